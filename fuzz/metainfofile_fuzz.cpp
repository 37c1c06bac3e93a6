// fuzz/metainfofile_fuzz.cpp: the meta-information file beside a project file on arbitrary bytes,
// read into a small project whose items have the names the seed's items carry. Whatever the
// bytes, the reading must end with the project and a list of what it did not take: no crash, no
// hang, no leak, no memory out of proportion to the input (a list is never longer than its
// lines).
#include "fuzz/fuzzsupport.h"
#include "model/flows.h"
#include "model/metainfofile.h"
#include "model/processes.h"
#include "model/categories.h"
#include "model/projectdata.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

// One project object for the whole run, as the program has, with two items of each kind.
Tprojectdata& fuzzproject()
{
    static const std::unique_ptr<Tprojectdata> project = std::make_unique<Tprojectdata>();
    return *project;
}

template <class List>
void two(List& list, std::vector<std::string>& names, const char* first, const char* second)
{
    for (const char* name : {first, second}) {
        list.insertitem(list.count + 1);
        list.items[static_cast<std::size_t>(list.count - 1)].name = name;
        names.emplace_back(name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Tprojectdata& project = fuzzproject();
    project.newproject();
    MetaFileTarget target;
    two(*economicflows, target.economicnames, "steel", "electricity");
    two(*environmentalflows, target.environmentalnames, "CO2", "methane");
    two(*processes, target.processnames, "steel production", "power plant");
    two(*categories, target.categorynames, "climate change", "acidification");
    target.taken = {{1, 2}, {1, 2}, {1, 2}, {1, 2}};
    // Odd inputs as an append, where the first flows were there before.
    if (size % 2 == 1) target.residenteconomicflows = target.residentenvironmentalflows = 1;
    applymetainformation(std::string_view(reinterpret_cast<const char*>(data), size), target);
    return 0;
}
