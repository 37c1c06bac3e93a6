// fuzz/ilcddataset_fuzz.cpp: the readers of ILCD data set files on arbitrary bytes: the source
// data set the source editor opens, the identity the reference dialogs read, and the source and
// flow-property references filled from a chosen file. Each reads or refuses a UUID that is no
// GUID (EConvertError), never a crash, hang, leak or runaway memory. The uris it names
// then go through the data folder's resolution, which must never lead out of the folder.
#include "editors/sourcedataset.h"
#include "fuzz/fuzzsupport.h"
#include "model/ilcdreference.h"
#include "numerics/errors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;
    const std::string& file = fuzzsupport::scratch().write(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string uris[2];
    try {
        if (const auto dataset = readsourcedataset(file)) {
            uris[0] = dataset->formatreference.uri;
            uris[1] = dataset->digitalfile;
        }
    } catch (const EConvertError&) {
    }
    if (const auto identity = readdatasetidentity(file)) checkdatasetidentity(*identity, file);
    for (auto read : {readsourcereference, readflowpropertyreference}) {
        Treference2 reference;
        try {
            read(file, reference);
        } catch (const EConvertError&) {
        }
    }
    // A folder that does not exist: the resolution is pure text then.
    const std::string folder = "/nonexistent/kavla-fuzz-elcd";
    for (const std::string& uri : uris) {
        const std::string path = elcdfilepath(uri, folder);
        require(path.empty() || (path.starts_with(folder + "/") && path.size() > folder.size() + 1));
    }
    return 0;
}
