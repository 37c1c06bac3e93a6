// calc/hooks.h: the calls from the calculation up into windows that are built later (the main
// window's diagnosis offer), and the warning of demands that drop out of the system, held until
// the progress window is gone and the page it explains is filled. Each hook has a plain
// default; the window fills it in when it exists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CalcHooks {
    // A solve left the results unsolved: the main window offers its diagnosis. Default: asks
    // nosolutionquestion() and, having no diagnosis window, does no more.
    std::function<void()> nosolution;
};

// Installs the hooks; an empty member keeps the default. Returns the hooks in force before.
CalcHooks setcalchooks(CalcHooks hooks);
// TKAVLAForm.nosolution through the installed hook; but a solve the user cancelled failed in
// nothing, and says only that it was cancelled.
void nosolution();
// The question of the diagnosis offer: "Could not solve inventory. Give diagnosis?", with what
// keeps the system from being solved between its two sentences (calc/solveadvice.h).
std::string nosolutionquestion();
// Warns through the UI services that demands drop out of the system; held while a HeldReports
// lives. `shown` runs once the user has been shown the text, and not when it is dropped, so that
// the caller counts it as told only then.
void tell_dropped_demands(const std::string& text, std::function<void()> shown = {});

// Holds the reports of the calculation for one scope: a box shown in the middle of a solve
// would stand over the progress window and before the page it explains. On leaving the scope
// what was held is told (to the next holder out, when scopes nest), each text once however
// often it came; when an exception passes, it is dropped, as the failure has its own message.
class HeldReports {
public:
    HeldReports();
    ~HeldReports();
    HeldReports(const HeldReports&) = delete;
    HeldReports& operator=(const HeldReports&) = delete;

private:
    friend void tell_dropped_demands(const std::string& text, std::function<void()> shown);
    struct Report {
        std::string text;
        std::vector<std::function<void()>> shown;
    };
    HeldReports* m_outer;
    int m_exceptions;
    std::vector<Report> m_reports;
};

// --- The result windows: the analyses, the item editor and Manage project they open.

// What the result windows preset in a contribution analysis (active numbers; 1 where unused).
struct ContributionPreset {
    int level = 1;                  // the page: 1 scaling factors .. 5 weighting
    std::uint32_t alternative = 1;
    std::uint32_t column = 1;       // column of the system (level 1)
    std::uint32_t flow = 1;         // environmental flow (level 2)
    std::uint32_t category = 1;     // selected category (levels 3, 4)
    std::uint32_t indexitem = 1;    // entry of the index combo (level 5)
};

struct ResultWindowHooks {
    std::function<void(const ContributionPreset&)> contributionanalysis;
    std::function<void(int level)> comparativeanalysis;
    std::function<void(int level, std::uint32_t alternative)> uncertaintyanalysis;
    // The item editor's result view: kind '2'/'3' inventory, '5'/'6' characterisation results
    // per process or stage, of the alternative with this item number.
    std::function<void(char kind, std::int32_t alternativeitem)> itemeditorresults;
    // "Manage project" on its page "Ad&vanced inventory calculation".
    std::function<void()> manageprojectadvanced;
};

// Installs the hooks; an empty member keeps its default. Returns the hooks in force before.
ResultWindowHooks setresultwindowhooks(ResultWindowHooks hooks);
// Each runs its hook; the defaults open nothing.
void opencontributionanalysis(const ContributionPreset& preset);
void opencomparativeanalysis(int level);
void openuncertaintyanalysis(int level, std::uint32_t alternative);
void openitemeditorresults(char kind, std::int32_t alternativeitem);
void openmanageprojectadvanced();
