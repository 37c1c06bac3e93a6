// fuzz/metainfofile_fuzz.cpp: the meta-information file beside a project file on arbitrary bytes,
// read into a small project whose items have the names the seed's items carry. Whatever the
// bytes, the reading must end with the project and a list of what it did not take: no crash, no
// hang, no leak, no memory out of proportion to the input. Every list element written has a line
// of its own, so the elements taken, of all lists together, nested ones included, are never more
// than the input's lines: checked after each input.
#include "fuzz/fuzzsupport.h"
#include "model/flows.h"
#include "model/metainfofile.h"
#include "model/processes.h"
#include "model/categories.h"
#include "model/projectdata.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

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

std::size_t references(const std::vector<Treference2>& list) { return list.size(); }

// The list elements of every record the project holds now.
std::size_t elementstaken()
{
    std::size_t n = 0;
    const auto ecospold = [&n](const auto& record) {
        n += record.synonyms.length + record.sources.size() + record.persons.size();
    };
    for (const Teconomicflow& f : economicflows->items)
        if (f.metainformation2) {
            const TFlowMetaInformation2& r = *f.metainformation2;
            n += r.statisticalClassification.size() + references(r.referenceToSupportedImpactAssessmentMethods) +
                 r.flowPropertiesList.size();
            for (const Tstatisticalclassification& c : r.statisticalClassification)
                n += references(c.referenceToSource);
        }
    for (const Tenvironmentalflow& f : environmentalflows->items)
        if (f.metainformation2) {
            const TFlowMetaInformation2& r = *f.metainformation2;
            n += r.statisticalClassification.size() + references(r.referenceToSupportedImpactAssessmentMethods) +
                 r.flowPropertiesList.size();
            for (const Tstatisticalclassification& c : r.statisticalClassification)
                n += references(c.referenceToSource);
        }
    for (const Tprocess& p : processes->items) {
        if (p.metainformation1) ecospold(*p.metainformation1);
        if (p.metainformation2)
            n += references(p.metainformation2->referenceToTechnologyFlowDiagrammOrPicture) +
                 references(p.metainformation2->referenceToDataSource);
    }
    for (const Tcategory& c : categories->items)
        if (c.metainformation1) ecospold(*c.metainformation1);
    return n;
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
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    applymetainformation(bytes, target);
    fuzzsupport::require(elementstaken() <= static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    return 0;
}
