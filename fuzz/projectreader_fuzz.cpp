// fuzz/projectreader_fuzz.cpp: the project file reader on arbitrary bytes. Whatever the bytes,
// it must end with a project or a message: no crash, no hang, no leak, no memory out of
// proportion to the input. Inputs of even length are opened, odd ones appended to a small
// project, so that both paths are explored. Messages go nowhere and no file opened here
// joins the user's recent documents.
#include "fuzz/fuzzsupport.h"
#include "model/projectdata.h"
#include "model/projectreader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

// One project object for the whole run, as the program has; the headless user interface
// answers every question with Cancel.
Tprojectdata& fuzzproject()
{
    static const std::unique_ptr<Tprojectdata> project = std::make_unique<Tprojectdata>();
    return *project;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Tprojectdata& project = fuzzproject();
    project.newproject();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (size % 2 == 0) {
        readprojectbytes(bytes, "fuzz.lca", false);
    } else {
        // Something to append to: units and a flow that appended flows may match.
        units->findoradd("kg");
        readprojectbytes(bytes, "fuzz.lca", true);
    }
    return 0;
}
