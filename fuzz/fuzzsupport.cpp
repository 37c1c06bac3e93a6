/*
 * Sets process-wide state once, before libFuzzer's first input.
 */
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, since later inputs still use the registered pointer.
    static fuzzsupport::QuietUiServices quiet;
    setuiservices(&quiet);
    prog.recentdocuments = false;
    return 0;
}
