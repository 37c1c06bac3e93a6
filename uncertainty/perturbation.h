// uncertainty/perturbation.h: the perturbation analysis without a window. For one result R of
// one alternative and every element p of one parameter matrix (technology A, intervention B,
// characterisation factors Q, normalisation totals T, weights W) it computes the multiplier, the
// relative change of R per relative change of p: analytically m = (dR/dp) p / R, or numerically
// with a step Delta, m = (R' - R) / (R Delta) with R' the result after p is multiplied by
// 1 + Delta. Multipliers below a limit are left out; the rest are listed by absolute size or laid
// out as a matrix shaped like the parameter matrix.
//
// Analytically every multiplier of A comes from one transposed solve, lambda = A^-T c, as
// m = -lambda_i s_j A(i, j) / R, and those of B from the result's weights on the inventory; Q,
// T and W use the engine's derivative routines. Numerically the system is never factorised
// again: an entry of A changes R by a rank-one update, m = m_analytic / (1 + Delta A(i, j)
// A^-1(j, i)), with one solve per row of A for the column of the inverse; the other matrices
// change R without a solve, and R' is computed from the solved levels directly. An element
// that is 0 has a multiplier of 0 and costs nothing: with the limit 0 those rows are made when
// the table shows them, never stored.
#pragma once

#include "calc/inventorytables.h"
#include "calc/matrixpages.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The settings of the window, reset at every creation.
struct PerturbationSettings {
    bool analytical = true;   // else numerical with `delta`
    float delta = 0.01F;
    int suppress = 5;         // the limit in tenths: |m| >= suppress x 0.1 is tabulated
    bool matrix = false;      // the matrix layout instead of the list
};

// A multiplier is tabulated when |m| >= suppress x 0.1 (in single precision).
bool tabulated(float m, int suppress);

// Delta from its text: a number other than 0 and greater than -1 (at -1 or below the element
// would vanish or change its sign; at 0 nothing is perturbed); empty otherwise.
std::optional<float> deltaoftext(const std::string& text);

// Parameter matrices by code: 1 "Tech.matr.", 2 "Interv.matr.", 3 "Char.matr.", 4 "Totals",
// 5 "Weights". The characterisation matrix is laid out with a column per selected category
// and a row per environmental flow.
inline constexpr const char* parametercaptions[] = {"Tech.matr.", "Interv.matr.", "Char.matr.", "Totals", "Weights"};

// What a calculation is asked for.
struct PerturbationChoice {
    int level = 2;                   // 1 scaling factors .. 5 weighting
    int code = 1;                    // the parameter matrix, 1 .. level
    std::uint32_t alternative = 1;   // active number, solved by the caller
    std::uint32_t item = 1;          // column, flow or category (level 5: 1 the weighted index); 0 all
    PerturbationSettings settings;
};

// One multiplier: the element at (column, row) of the parameter matrix, for the result of
// item `item` of the level (1 where one item was chosen).
struct Multiplier {
    std::uint32_t column = 0;
    std::uint32_t row = 0;
    float m = 0;
    std::uint32_t item = 1;
};

// The multipliers that are tabulated, of one item or of every item of the level. Those of
// elements whose multiplier is 0 are stored only by count: with the limit 0 they follow the
// others in the list, item by item and column by column.
class Multipliers {
public:
    Multipliers() = default;
    // `kept`: the tabulated multipliers that are not 0, in any order; `zeros`: the limit is 0,
    // so every other element of the columns x rows matrix of each of `items` is tabulated
    // with 0.
    Multipliers(std::uint32_t columns, std::uint32_t rows, std::vector<Multiplier> kept, bool zeros,
                std::uint32_t items = 1);

    std::uint32_t columns() const { return m_columns; }
    std::uint32_t rows() const { return m_rows; }
    // Rows of the list: the kept multipliers by absolute size, largest first (equal sizes in
    // column order), then the zeros.
    std::uint64_t listrows() const;
    // Row r (0-based) of the list.
    Multiplier listrow(std::uint64_t r) const;
    // The multiplier tabulated at (column, row) of the first item: kept, 0 with the limit 0,
    // else nothing.
    std::optional<float> at(std::uint32_t column, std::uint32_t row) const;

private:
    // The multipliers lie in buckets, one per column of each item: bucket b (from 1) is column
    // (b - 1) % columns + 1 of item (b - 1) / columns + 1. Nothing is kept per bucket: a list of
    // every item can have more buckets than memory holds numbers.
    std::uint64_t bucket(const Multiplier& m) const { return std::uint64_t{m.item - 1} * m_columns + m.column; }
    // The kept multipliers in buckets before b, and the zeros of those buckets (limit 0).
    std::uint64_t keptbefore(std::uint64_t b) const;
    std::uint64_t zerosbefore(std::uint64_t b) const;

    std::uint32_t m_columns = 0;
    std::uint32_t m_rows = 0;
    std::uint64_t m_buckets = 0;
    std::vector<Multiplier> m_bycolumn;     // bucket by bucket, rows ascending
    std::vector<std::uint32_t> m_bysize;    // positions in m_bycolumn, largest |m| first
    bool m_withzeros = false;
};

// The size of the parameter matrix of a code on the dimensioned system: columns, rows.
std::pair<std::uint32_t, std::uint32_t> parametersize(int code);

enum class PerturbationEnd : std::uint8_t { done, cancelled, zeroresult };

// The multipliers of the choice for the alternative `results` has solved, under the running
// task's progress window with Cancel; R = 0 gives none (zeroresult). Item 0: the multipliers of
// the result of every item of the level, an item whose R is 0 giving none (zeroresult when
// every R is 0). Builds the intervention matrix where stale. EInvalidArgument for a code the
// level does not offer; ERectangularSystem, before any multiplier, for the numerical method on
// the technology matrix of a system only the pseudo-inverse solves.
PerturbationEnd calculatemultipliers(const PerturbationChoice& choice, Multipliers& out);

// The table of the choice: its headings alone without multipliers, else filled. The list has
// a heading row and no fixed column (item 0: four columns, the level's item first); the matrix
// a row and a column of labels. The cells are made when drawn (the table keeps the
// multipliers): `trans` must stay as it is while the table shows. `facts` names the
// environmental flows.
struct PerturbationTable {
    MatrixTable cells;
    bool matrix = false;
    std::vector<int> widths;   // by column; the others 64
};
PerturbationTable perturbationtable(const PerturbationChoice& choice, std::shared_ptr<const Multipliers> multipliers,
                                    const ItemFactsSource& facts);

// The bar chart of a filled table: a bar per data row, the value its last cell (EConvertError
// for a cell that is not a number) and the label the item labels at the start of its first two
// cells joined; the range reaches -1 and 1. EInvalidArgument for a table of more rows than a
// chart can show.
struct PerturbationChart {
    std::vector<float> values;
    std::vector<std::string> labels;
    float lower = -1;
    float upper = 1;
};
PerturbationChart perturbationchart(const MatrixTable& table);
