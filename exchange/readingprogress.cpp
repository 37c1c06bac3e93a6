/*
 * Turns reading events into label texts and tells a derived window about each change. The
 * constructor fills the texts from the project's lists; after that each setter rewrites one text
 * and then calls changed(), so an override already finds the new text. Counts come either from the
 * caller or, through updatecount, from the list itself.
 */
#include "exchange/readingprogress.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/simplelists.h"

namespace {

// Indexed by the value of CountLabel, so the order must follow the enum; a caption left out would
// shift the later ones and leave a null pointer at the end.
constexpr std::array<const char*, countlabelcount> captions{
    "Processes: ", "Economic flows: ", "Environmental flows: ", "Categories: ", "Units: ", "Compartments: ",
    "Stages: ",    "Classes: ",        "Regions: ",             "Alternatives: ", "Families: ", "Totals: ",
    "Industries: "};

template <class List>
std::int32_t countof(const List* list)
{
    // A null list counts as 0, which lets the labels be built without a project.
    return list != nullptr ? list->count : 0;
}

}  // namespace

const char* countcaption(CountLabel label) { return captions[static_cast<std::size_t>(label)]; }

std::int32_t listcount(CountLabel label)
{
    switch (label) {
    case CountLabel::processes: return countof(processes);
    case CountLabel::economicflows: return countof(economicflows);
    case CountLabel::environmentalflows: return countof(environmentalflows);
    case CountLabel::categories: return countof(categories);
    case CountLabel::units: return countof(units);
    case CountLabel::compartments: return countof(compartments);
    case CountLabel::stages: return countof(stages);
    case CountLabel::classes: return countof(klasses);
    case CountLabel::regions: return countof(regions);
    case CountLabel::alternatives: return countof(alternatives);
    case CountLabel::families: return countof(families);
    case CountLabel::totals: return countof(totals);
    case CountLabel::industries: return countof(industries);
    // The enum's end marker has no list and falls through to 0.
    case CountLabel::count: break;
    }
    return 0;
}

ReadingProgress::ReadingProgress() : m_file("File: -"), m_line("Line: 0")
{
    // Writes the texts directly, since a virtual changed() called here would not reach a derived
    // class.
    for (std::size_t k = 0; k < countlabelcount; ++k) {
        const auto label = static_cast<CountLabel>(k);
        m_counts[k] = countcaption(label) + std::to_string(listcount(label));
    }
}

ReadingProgress::~ReadingProgress() = default;

void ReadingProgress::setfile(const std::string& name)
{
    m_file = "File: " + name;
    changed();
}

void ReadingProgress::setline(std::int64_t line)
{
    m_line = "Line: " + std::to_string(line);
    changed();
}

void ReadingProgress::setcount(CountLabel label, std::int64_t count)
{
    // The index is unchecked, so label must be below CountLabel::count. With units and 12 the text
    // becomes "Units: 12".
    m_counts[static_cast<std::size_t>(label)] = countcaption(label) + std::to_string(count);
    changed();
}

void ReadingProgress::updatecount(CountLabel label) { setcount(label, listcount(label)); }
