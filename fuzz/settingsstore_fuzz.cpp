// fuzz/settingsstore_fuzz.cpp: the settings store on an arbitrary settings file. Reads never
// raise; a write of a good value either raises EFileError (the file cannot be kept) or reads
// back exactly and changes no other setting the file held.
#include "fuzz/fuzzsupport.h"
#include "numerics/errors.h"
#include "toolkit/settingsstore.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {
const char* const keys[] = {"digits", "path", "lastproject", "KAVLA", "a", "mainscreen", "=", "[KAVLA]"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& name = fuzzsupport::scratch().write(bytes);
    SettingsStore store(name, "KAVLA");
    std::vector<std::optional<std::string>> before;
    for (const char* key : keys) {
        before.push_back(store.read(key));
        store.readinteger(key, 3);
        store.readboolean(key, false);
    }
    try {
        store.writestring("path", "/home/user/projects");
        require(store.readstring("path", "") == "/home/user/projects");
        for (std::size_t k = 0; k < std::size(keys); ++k)
            if (std::string(keys[k]) != "path") require(store.read(keys[k]) == before[k]);
    } catch (const EFileError&) {
    } catch (const EInvalidArgument&) {
        __builtin_trap();   // the key and the value are good: nothing to refuse
    }
    return 0;
}
