// calc/solveadvice.h: what the user is told of a solve, in words: the demands a solution leaves
// unmet, with why and what to do; that its answer is one of many; and what keeps a system from
// being solved, for the question that offers the diagnosis. The solve finds (SolveFindings of
// calc/results.h), the system says why (trans), and this unit words it, so that each message
// fits a screen: a few lines of each kind, the rest counted.
#pragma once

#include "calc/results.h"

#include <cstdint>
#include <string>
#include <vector>

class Ttrans;

// One warning for every active alternative whose demand is not met (`solved`: 1 normal inverse,
// 2 pseudo-inverse): the rows of each, its demanded rows first, each with what is supplied and
// demanded in the row's own unit; then what to do, by cause: a flow its supply chain takes that
// no process makes, a process of its chain that makes several products in one column, or the
// cut-off (or rounding) of the precision and rescaling chosen. Empty when `unmet` is.
std::string unmet_demands_message(const Ttrans& t, const ResultInput& input, std::uint8_t solved,
                                  const std::vector<UnmetDemand>& unmet);

// That the answer is one of many: the processes (columns, 1-based) whose runs the pseudo-inverse
// chose, and what to do. Empty when there are none.
std::string one_of_many_message(const Ttrans& t, const std::vector<std::uint32_t>& nullcolumns);

// What keeps the system as built from having a normal inverse, one line each: more flows or more
// processes, flows that come from no process or from several, processes that make several
// products in one column, rows and columns without an entry, and partitionings that do not hold.
// Empty when A is not built or none of these is found (the matrix is singular all the same).
std::vector<std::string> unsolvable_causes(const Ttrans& t);
