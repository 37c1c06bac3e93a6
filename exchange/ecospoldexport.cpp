/*
 * Holds one process-wide writer, empty until set, which both functions reach through installed().
 */
#include "exchange/ecospoldexport.h"

#include <utility>

namespace {

EcospoldWriter& installed()
{
    // Constructed on first call, hence usable during static initialisation.
    static EcospoldWriter writer;
    return writer;
}

}  // namespace

EcospoldWriter setecospoldwriter(EcospoldWriter writer) { return std::exchange(installed(), std::move(writer)); }

const EcospoldWriter& ecospoldwriter() { return installed(); }
