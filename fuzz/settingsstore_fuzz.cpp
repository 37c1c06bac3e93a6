// fuzz/settingsstore_fuzz.cpp: the settings store's reading and rewriting of an arbitrary
// settings file. Reads never raise; a write of a good value reads back exactly, a removal leaves
// no line of the key, and neither changes another setting the file held. The store opens the file anew for every access, so the target
// drives what the store makes of the file's bytes in memory (the same routines), not the file
// system, and runs a good many inputs a second.
#include "fuzz/fuzzsupport.h"
#include "numerics/errors.h"
#include "toolkit/settingsstore.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every allocation of this target lives within one input, and an input holds at most a few
// kilobytes: a quarantine of 16 MB keeps a freed block out of use for thousands of inputs, so a
// use after free is caught as surely as with the default 256 MB. With the default, every block
// handed out is memory not touched for a long while, and touching it costs more than the
// input's own work. ASAN_OPTIONS still overrides this.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace {
const char* const keys[] = {"digits", "path", "lastproject", "KAVLA", "a", "mainscreen", "=", "[KAVLA]"};
constexpr const char* section = "KAVLA";

// One change per input, a write or a removal. A removal takes out whatever the file holds of the
// key (no line, one, several, in sections named twice) and must leave every other setting as it
// was. Making both changes on every input found no more in the time the build gives a target,
// and cost more. The size chooses, not a byte, so that the change does not follow the file's
// first letter.
bool removes_the_key(std::size_t size) { return (size & 1) != 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;
    using namespace settingsdetail;
    SettingsText file(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::optional<std::string>> before;
    before.reserve(std::size(keys));
    for (const char* key : keys) {
        before.push_back(file.value(section, key));
        if (before.back()) parseinteger(*before.back());
    }
    const bool removes = removes_the_key(size);
    const std::optional<std::string_view> value =
        removes ? std::nullopt : std::optional<std::string_view>("/home/user/projects");
    try {
        file.change(section, "path", value);
        SettingsText written(file.bytes());
        require(written.value(section, "path") == value);
        for (std::size_t k = 0; k < std::size(keys); ++k)
            if (std::string_view(keys[k]) != "path") require(written.value(section, keys[k]) == before[k]);
    } catch (const EInvalidArgument&) {
        __builtin_trap();   // the key and the value are good: nothing to refuse
    }
    return 0;
}
