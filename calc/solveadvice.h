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

// That the answer is one of many, for every alternative given (active numbers): the processes
// (columns, 1-based) whose runs the pseudo-inverse chose, those that make a product another of them
// makes first, and what to do, amounts in their units. Empty when there are no such processes or
// alternatives.
std::string one_of_many_message(const Ttrans& t, const ResultInput& input, const std::vector<std::uint32_t>& nullcolumns,
                                const std::vector<std::uint32_t>& alternatives);

// That the data as stored do not determine the runs of the alternatives given: by how far the
// rounding of the stored entries can move them, the processes it moves most, and what to look at
// (a loop that takes all it makes, processes that make the same products in the same
// proportions). Empty when `undetermined` is.
std::string undetermined_runs_message(const Ttrans& t, const ResultInput& input,
                                      const std::vector<UndeterminedDemand>& undetermined);

// That memory ran out while the runs were judged against the rounding of the stored data, that
// the user cancelled the judgement, or that the route could solve none of the systems with the data
// moved: the results stand, but whether the data determine them is not known.
// `failure`: the words of a route that could solve none of the systems with the data moved.
std::string undetermined_unjudged_message(bool cancelled = false, const std::string& failure = {});

// Why Gauss-Jordan elimination or the singular value decomposition (the inversion method of
// `input`) did not solve the system of `t` (A built) that the LU factorisation solves:
// `condition`, its estimate for A as the solve rescaled it (0 where it finds A singular too: then
// the diagnosis speaks, and the text is empty), against what the precision chosen tells from a
// singular matrix; and what solves it: LU factorisation, and those of the lowest higher precision
// and the other rescalings that a trial solve of the same method shows to solve it (on systems of
// up to 1,000 rows; a larger one is only told that they may).
std::string precisionlimittext(const Ttrans& t, const ResultInput& input, float condition);

// Processes of the system as built (A) whose runs no data can tell apart.
struct Degeneracy {
    enum class Kind : std::uint8_t {
        loop,           // a loop that takes all it makes: its gain is 1 within the rounding of the entries
        proportional,   // processes that make the same products in the same proportions
    };
    Kind kind = Kind::loop;
    std::vector<std::uint32_t> columns;   // 1-based, ascending
    // A loop: the row each of its columns makes; proportional: the products they make.
    std::vector<std::uint32_t> rows;
    // A loop: its gain as stored (within the rounding of 1).
    long double gain = 1;
};
// Every loop whose gain is 1 within the rounding of single-precision entries (its runs are then
// whatever the rounding makes them, or none exist), among the processes that make one product
// each; and every group of processes that make the same two or more products in the same
// proportions. Empty when A is not built.
std::vector<Degeneracy> find_degeneracies(const Ttrans& t);

// A new value of an entry of A as built (1-based row and column).
struct EntryChange {
    std::uint32_t row = 0, column = 0;
    long double value = 0;
};
// The values, each within a few steps of its single, that take the degeneracy `closing` of the way
// to exact (1: exact; 63/64: 64 times nearer than stored): what the processes of a loop take of
// each other's products, so that its gain comes that much nearer 1 (divided by the gain it takes
// all it makes); the products of the other processes in proportions that much nearer the first's.
std::vector<EntryChange> exact_degeneracy(const Ttrans& t, const Degeneracy& d, long double closing = 1);

// What keeps the system as built from having a normal inverse, one line each: more flows or more
// processes, flows that come from no process or from several, processes that make several
// products in one column, rows and columns without an entry, partitionings that do not hold,
// loops that take all they make, and processes that make the same products in the same
// proportions.
// Empty when A is not built or none of these is found (the matrix is singular all the same).
std::vector<std::string> unsolvable_causes(const Ttrans& t);
