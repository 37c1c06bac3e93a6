// Print project through the writers the windows install: the item editor's, the allocation
// window's and the families window's printouts of a project, written without a window shown.
#include "editors/allocationwindows.h"

#include "tests/editors/familiesproject.h"
#include "tests/shell/recordingsink.h"
#include "tests/toolkit/scopedhook.h"

#include <algorithm>

namespace {

TEST(windowprintwriters, PrintProjectWritesEachSectionThroughItsWindow)
{
    FamiliesProject project;   // P4, combined heat and power, is the first multifunctional process
    const ScopedHook<PrintWriters> writers(setprintwriters, windowprintwriters());
    PrintChoices choices;
    choices.sections[static_cast<std::size_t>(PrintSection::processes)] = {SectionChoice::selection, 4, 4, false};
    choices.sections[static_cast<std::size_t>(PrintSection::allocations)] = {SectionChoice::selection, 1, 1, false};
    choices.sections[static_cast<std::size_t>(PrintSection::families)] = {SectionChoice::selection, 1, 1, false};
    RecordingSink sink;
    printexport(choices, sink);
    const std::vector<std::string>& lines = sink.lines;
    const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };

    // The item editor's process, the allocation of the same process, then the family, each
    // section closed by its page break but the last.
    ASSERT_EQ(std::count(lines.begin(), lines.end(), "Process = combined heat and power"), 2);
    const auto editor = at("Process = combined heat and power");
    const auto allocation = std::find(editor + 1, lines.end(), "Process = combined heat and power");
    const auto family = at("Family = Alpha");
    ASSERT_NE(family, lines.end());
    EXPECT_EQ(*(allocation - 1), "<page>");
    EXPECT_EQ(*(allocation + 1), "Functional flows:");
    EXPECT_EQ(*(family - 1), "<page>");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<page>"), 2);
    EXPECT_EQ(at("Category weights") != lines.end(), true);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.find("left out") != std::string::npos; }));
}

}  // namespace
