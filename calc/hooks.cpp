// calc/hooks.cpp
#include "calc/hooks.h"

#include "calc/results.h"
#include "calc/solveadvice.h"
#include "calc/trans.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace {

// Passes calls from the calculation to windows through replaceable functions, and holds back
// warnings of dropped demands while a HeldReports lives. Both sets of hooks and the pointer to the
// innermost holder are function-local statics. Installing swaps a whole set and returns the former
// one, so a caller can put it back. Holders form a stack through m_outer and must be destroyed in
// reverse order of construction; tell_dropped_demands queues in the innermost one, or shows the
// text at once when there is none.
CalcHooks& installed()
{
    static CalcHooks hooks;
    return hooks;
}

}  // namespace

CalcHooks setcalchooks(CalcHooks hooks) { return std::exchange(installed(), std::move(hooks)); }

void nosolution()
{
    // Tested first, so a cancelled run shows neither the text in unsolved nor the offer of a
    // diagnosis.
    if (results != nullptr && results->cancelled) {
        showinformation("The inventory is not solved: the calculation was cancelled.");
        return;
    }
    // Memory ran out, or the work would not fit: no diagnosis of the data helps.
    if (results != nullptr && !results->unsolved.empty()) {
        showwarning(results->unsolved);
        return;
    }
    if (installed().nosolution) {
        installed().nosolution();
        return;
    }
    askconfirmation(nosolutionquestion());
}

std::string nosolutionquestion()
{
    const std::vector<std::string> causes = trans != nullptr ? unsolvable_causes(*trans) : std::vector<std::string>{};
    if (causes.empty()) return "Could not solve inventory. Give diagnosis?";
    std::string text = "Could not solve inventory. What keeps it from being solved:";
    // Causes a and b each get a line, "* a" and "* b", before the closing question.
    for (const std::string& cause : causes) text += "\n* " + cause;
    return text + "\nGive diagnosis?";
}

namespace {

HeldReports*& innermostholder()
{
    static HeldReports* holder = nullptr;
    return holder;
}

}  // namespace

// The count of exceptions in flight is kept because a holder may itself be made during unwinding:
// 1 at the start and 1 at the end is a normal exit, 2 at the end means a new exception is passing.
HeldReports::HeldReports() : m_outer(innermostholder()), m_exceptions(std::uncaught_exceptions())
{
    innermostholder() = this;
}

HeldReports::~HeldReports()
{
    // Must come before the loop: tell_dropped_demands would otherwise add to the very m_reports
    // being walked. It also precedes the early return, so the pointer never outlasts this object.
    innermostholder() = m_outer;
    if (std::uncaught_exceptions() > m_exceptions) return;
    try {
        // The callbacks of one text travel as a single function, so an outer holder can keep them
        // until the text is really shown.
        for (Report& report : m_reports)
            tell_dropped_demands(report.text, [shown = std::move(report.shown)] {
                for (const std::function<void()>& f : shown) f();
            });
    } catch (...) {   // a box that cannot be shown must not end the program from a destructor
    }
}

void tell_dropped_demands(const std::string& text, std::function<void()> shown)
{
    if (HeldReports* holder = innermostholder()) {
        std::vector<HeldReports::Report>& reports = holder->m_reports;
        // The same text told twice gives one box, but both callbacks run after it.
        auto same = std::find_if(reports.begin(), reports.end(), [&text](const auto& r) { return r.text == text; });
        if (same == reports.end()) {
            reports.push_back({text, {}});
            same = std::prev(reports.end());
        }
        if (shown) same->shown.push_back(std::move(shown));
        return;
    }
    showwarning(text);
    if (shown) shown();
}

// --- The result windows

namespace {

ResultWindowHooks& resulthooks()
{
    static ResultWindowHooks hooks;
    return hooks;
}

}  // namespace

ResultWindowHooks setresultwindowhooks(ResultWindowHooks hooks) { return std::exchange(resulthooks(), std::move(hooks)); }

void opencontributionanalysis(const ContributionPreset& preset)
{
    // Calling an empty std::function throws std::bad_function_call, hence the test here and in the
    // functions below.
    if (resulthooks().contributionanalysis) resulthooks().contributionanalysis(preset);
}

void opencomparativeanalysis(int level)
{
    if (resulthooks().comparativeanalysis) resulthooks().comparativeanalysis(level);
}

void openuncertaintyanalysis(int level, std::uint32_t alternative)
{
    if (resulthooks().uncertaintyanalysis) resulthooks().uncertaintyanalysis(level, alternative);
}

void openitemeditorresults(char kind, std::int32_t alternativeitem)
{
    if (resulthooks().itemeditorresults) resulthooks().itemeditorresults(kind, alternativeitem);
}

void openmanageprojectadvanced()
{
    if (resulthooks().manageprojectadvanced) resulthooks().manageprojectadvanced();
}
