// uncertainty/propagation.h: the uncertainty calculation of the uncertainty window, without a
// window. It carries the distributions of the input data to a result level by Monte Carlo runs
// (every input drawn anew and the system solved again, N times) or by first-order expansion; and it gives the input matrices with their means and variances for
// the Matrices tab. Each routine solves what it needs through `results`, shows its progress
// with Cancel, and changes no project data.
#pragma once

#include "calc/inventorytables.h"
#include "calc/matrixpages.h"
#include "numerics/nummatrix.h"
#include "uncertainty/runstore.h"
#include "uncertainty/uncertaintyrules.h"

#include <cstdint>
#include <string>

// How a calculation ended. `nosolution`: the alternative (or the system) could not be solved;
// the caller offers the diagnosis. `outofmemory`: memory ran out on the way; nothing stands
// calculated and the project is as it was (firstordermemorytext says so).
enum class PropagationEnd : std::uint8_t { done, cancelled, nosolution, outofmemory };

// The items of a level: columns of the system, environmental flows, selected categories (levels
// 3 and 4), and the one weighted index. `trans` must be dimensioned.
std::uint32_t levelitemcount(int level);

// Monte Carlo runs for the view: view.runs draws of the level's inputs, each solved. One
// alternative: a column per item of the level (every item, so a change of item only tabulates
// again). All alternatives: one sampled system solved for the demands of every active
// alternative at once, a column per alternative holding the view's item. A draw whose system
// has no solution is counted in the store and left out. The engine's final demand and the
// alternative `results` reports as solved stay together. Writes Tresults.montecarlotime, the
// processor seconds per run. A cancel leaves the store empty. Layout A draws nothing.
// ERectangularSystem, before any run, for a system only the pseudo-inverse solves.
PropagationEnd drawruns(const UncertaintyView& view, RunStore& store);

// The deterministic result of item `item` of a level for the alternative `results` has solved
// (level 5: the weighted index); 0 beyond the vectors.
float levelbaseline(int level, std::uint32_t item);

// First-order variances of the view's level: var(R) = the sum over the uncertain parameters p
// of (dR/dp)^2 var(p), where every data entry of A and B is one parameter however many
// coefficients it feeds (calc/derivatives.h), with dR/dA by transposed solves with the factors
// of A (no inverse). One alternative, all items: a column per item of the level; one
// alternative, one item: that item's column only; all alternatives, one item: a column per
// active alternative (`results` is then left solved for the last one). A normalised result of
// a category without normalisation value has variance 0. Layout A computes nothing.
PropagationEnd firstorder(const UncertaintyView& view, FirstOrderResult& result);
// What is said where memory runs out for the first-order figures of a system of `rows` x
// `columns`: they factorise the technology matrix once more for the derivatives.
std::string firstordermemorytext(std::uint32_t rows, std::uint32_t columns);

// The input matrices of the Matrices tab.
enum class InputMatrix : std::uint8_t { technology, intervention, characterisation, totals };
enum class InputValues : std::uint8_t { baseline, mean, variance };

// Means and variances of one input matrix, on the positions of its entries. First order: the
// engine's matrix and its variance store. Monte Carlo: the mean and the sample variance of
// `runs` draws (sums of the deviations from the matrix's value in double precision, so that a
// coefficient without spread gets its value and variance 0 exactly).
struct InputMatrixStatistics {
    InputMatrix matrix = InputMatrix::technology;
    bool sampled = false;
    std::uint32_t runs = 0;
    Tnummatrix mean;       // sampled only; in the matrix's own orientation
    Tnummatrix variance;   // sampled only
};
PropagationEnd inputmatrixstatistics(InputMatrix matrix, bool sampling, std::uint32_t runs, InputMatrixStatistics& out);

// The Matrices tab's table: technology matrix rows x columns, intervention matrix flows x
// columns, characterisation matrix flows x categories (the factor of category i for flow k in
// row k, column i), headed by labels; the totals have none. Without statistics the value cells
// are empty. The cells are made when drawn: `trans`, `results` and `statistics` must outlive
// the table unchanged.
MatrixTable inputmatrixtable(InputMatrix matrix, InputValues values, const InputMatrixStatistics* statistics,
                             const ItemFactsSource& facts);
