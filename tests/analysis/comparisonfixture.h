// tests/analysis/comparisonfixture.h: the small hand-solved system of analysisfixture.h with four
// alternatives for the comparative and eco-efficiency analyses. A1 demands one G1: s = (1, 0.5),
// g = (4, 1), C1 = 29, normalised 2.9. A2 demands one G2 but is not calculated (inactive). A3
// demands one G2: s = (0, 1), g = (4, 0), C1 = 4, normalised 0.4. A4 demands one G3, which no
// process makes. Active numbers: A1 1, A3 2, A4 3. Costs: 12.5, 3, 0.1 and 2.
#pragma once

#include "analysis/comparison.h"
#include "model/flows.h"
#include "model/processes.h"
#include "tests/analysis/analysisfixture.h"
#include "toolkit/progress.h"

class ComparisonProject : public AnalysisProject {
public:
    ComparisonProject()
    {
        lists(3, 2, 2, 4);
        in.flowcutoff = {1, 1, 2};   // G3 has no producer: cut off, as the project's adapter does
        fm.setelement(2, 2, 1);
        fm.setelement(2, 3, 1);
        fm.setelement(3, 4, 1);
        in.alternativeactive = {1, 0, 1, 1};
        in.alternativecost = {12.5F, 3.0F, 0.1F, 2.0F};
    }

    // The solve of A4 fails (a demand of a flow outside the system, where the solution method
    // cannot serve it) while the others succeed; `results` keep the levels solved before.
    static bool failsforA4(std::uint32_t a) { return a != 3 && solveactivealternative(a); }

    // The openers name the environmental flows and the alternatives from the project's lists.
    static void namelists()
    {
        for (std::int32_t e = 1; e <= 2; ++e) {
            environmentalflows->insertitem(e);
            environmentalflows->items[static_cast<std::size_t>(e - 1)].name = "e" + std::to_string(e);
        }
        for (std::int32_t a = 1; a <= 4; ++a) {
            alternatives->insertitem(a);
            alternatives->items[static_cast<std::size_t>(a - 1)].name = "a" + std::to_string(a);
        }
    }

    // Names the flows and alternatives as the project's lists would.
    static ItemFacts facts(char kind, std::int32_t item)
    {
        ItemFacts f = AnalysisProject::facts(kind, item);
        f.fullname = f.name;
        return f;
    }
};

// Cancel is pressed as soon as the task lets events run.
class CancellingProgress : public ProgressReporter {
protected:
    void processmessages() override { requestcancel(); }
};
