// shell/printproject.h: the printout of the whole project without its dialog: the seven sections
// with their ranges, the number of items they print, the plan of items, page breaks and ends of
// item that the dialog's choices give, the writers of each kind of item, and the sink they all
// write to, so that every printout runs on windows that are never shown.
#pragma once

#include "toolkit/outputsink.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class OutputText;

// The sink over the lines the output dialog collects.
using OutputTextSink = OutputTo<OutputText>;

// The sections in the order of the dialog and of the output.
enum class PrintSection : std::uint8_t { alternatives, processes, allocations, industries, totals, categories, families };
inline constexpr std::size_t printsectioncount = 7;

// "alternatives", ... (the plural of the radio buttons) and "alternative", ... (the new-page box).
const char* sectionplural(PrintSection section);
const char* sectionsingular(PrintSection section);

enum class SectionChoice : std::uint8_t { none, all, selection };

// A section as the user left it. A "No" section keeps From 1 and To 0, whatever its spin boxes
// can show, so that it counts no item.
struct SectionRange {
    SectionChoice choice = SectionChoice::none;
    std::int32_t from = 1;
    std::int32_t to = 0;
    bool newpage = false;
};

struct PrintChoices {
    bool projectinformation = false;
    std::array<SectionRange, printsectioncount> sections{};
};

// What the dialog shows of one section after its refresh.
struct SectionView {
    bool groupenabled = true;
    bool spinsenabled = false;
    bool newpageenabled = true;
    std::int32_t frommax = 1;   // spin ranges from 1 (both 0 for a "No" section)
    std::int32_t tomax = 1;
    std::int32_t spinmin = 1;
};

// The processes with at least two functional flows, in list order, from one pass over the
// non-zero entries of the process table.
std::vector<std::int32_t> multifunctionalprocesses();

// The items of each section now: alternatives, processes, the multifunctional processes,
// industries, totals, categories, families.
std::array<std::int32_t, printsectioncount> printsectionsizes();

// The refresh of one section with n items (`processcount` is the From maximum of Allocations):
// a section without items is "No" and disabled; "No" is From 1 to 0; "All" 1 to n; a
// "Selection" keeps its range in 1..maximum, a 0 becoming 1 (From) or n (To).
SectionView refreshsection(SectionRange& range, std::int32_t n, std::int32_t frommax);
// The refresh of every section against the project as it stands.
std::array<SectionView, printsectioncount> refreshprintchoices(PrintChoices& choices);

// Items a range prints: max(0, To - From + 1).
std::int32_t rangeitems(const SectionRange& range);
// Every section's items, plus 1 with the project information.
std::int32_t printitemcount(const PrintChoices& choices);
// "Print project", with " (" + n + " items)" when n > 0.
std::string printprojectcaption(std::int32_t items);

// One step of a printout.
struct PrintStep {
    enum class Kind : std::uint8_t { projectinformation, item, pagebreak, enditem };
    Kind kind;
    PrintSection section = PrintSection::alternatives;
    std::int32_t number = 0;   // k of its section (for allocations the k-th multifunctional process)
    friend bool operator==(const PrintStep&, const PrintStep&) = default;
};
// The steps of the choices: the project information and a page break; then each section whose
// To is at least 1, its items each followed by a page break (new page for every item, not the
// last) or an end of item, and a page break after the section except after Families.
std::vector<PrintStep> printplan(const PrintChoices& choices);

// How each kind of item is written. An empty writer leaves its sections out with a line that
// says so.
struct PrintWriters {
    std::function<void(OutputSink&)> projectinformation;
    // Kind 'A', 'P', 'I', 'T' or 'C' and the item number, all pages.
    std::function<void(OutputSink&, char kind, std::int32_t index)> itemeditor;
    std::function<void(OutputSink&, std::int32_t process)> allocation;
    std::function<void(OutputSink&, std::int32_t family)> family;
};
// Installs the writers; returns those in force before. The project information is written by
// Manage project's lines until something else is installed.
PrintWriters setprintwriters(PrintWriters writers);
const PrintWriters& printwriters();

// The kind letter the item editor prints a section with; 0 for allocations and families.
char sectionkind(PrintSection section);

// Writes the plan of the choices through the installed writers (`printexport`).
void printexport(const PrintChoices& choices, OutputSink& sink);
