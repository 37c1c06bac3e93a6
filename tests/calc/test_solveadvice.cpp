// What keeps a system from being solved, as the question that offers the diagnosis names it.
#include "calc/solveadvice.h"

#include "calc/hooks.h"
#include "tests/calc/calcfixture.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using SolveAdvice = CalcFixture;

// A failed normal inverse named only an allocation that does not hold ("which may be why"), not
// the two producers of one product or the unallocated process the Diagnosis lists. P1 and P2 make
// G1; P3 makes G2 and G3 in one column (no allocation); P4 makes G5 from G4, which nobody makes:
// five rows, four columns. Every cause is named, a line per kind.
TEST_F(SolveAdvice, TheQuestionAfterAFailedSolveNamesEveryCause)
{
    lists(5, 1, 4);
    tm.setelement(1, 1, 1);
    tm.setelement(1, 2, 1);
    tm.setelement(2, 3, 1);
    tm.setelement(3, 3, 0.5);
    tm.setelement(4, 4, -1);
    tm.setelement(5, 4, 1);
    fm.setelement(5, 1, 1);
    results->solve(1);
    ASSERT_EQ(results->solved, 0);
    EXPECT_EQ(unsolvable_causes(*trans),
              (std::vector<std::string>{
                  "the system has 5 economic flows and 4 processes: a normal inverse needs as many of each",
                  "flows that come from more than one process: economic flow [G1] ([P1] and [P2])",
                  "flows that come from no process: economic flow [G4]",
                  "processes that make several products in one column: process [P3] ([G2] and [G3], none)"}));
    EXPECT_EQ(nosolutionquestion(),
              "Could not solve inventory. What keeps it from being solved:\n"
              "* the system has 5 economic flows and 4 processes: a normal inverse needs as many of each\n"
              "* flows that come from more than one process: economic flow [G1] ([P1] and [P2])\n"
              "* flows that come from no process: economic flow [G4]\n"
              "* processes that make several products in one column: process [P3] ([G2] and [G3], none)\n"
              "Give diagnosis?");
}
