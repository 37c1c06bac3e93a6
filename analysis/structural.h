// analysis/structural.h: what the pages of the structural analysis window show, without a
// widget: the sparsity plot of the technology, intervention or intensity matrix, the stability
// table, the intensity matrix transposed (one transposed solve per environmental flow), the
// dispersion and principal-component tables, and the partners of one functional flow of one
// process. They read the calculation in `trans` and `results`; the window reads its controls,
// calls these and fills its controls.
#pragma once

#include "analysis/structuralmath.h"
#include "calc/matrixpages.h"
#include "toolkit/canvas.h"
#include "toolkit/griddata.h"
#include "toolkit/numtext.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// --- Sparsity

// The world window of the plot of n columns by m rows (round(-0.1 n) - 1 .. round(1.1 n) + 1,
// halves to even, and the same for m) and its axes (0 .. n, 0 .. m).
struct SparsityFrame {
    Trectangle window;
    Trectangle axes;
};
SparsityFrame sparsityframe(std::uint32_t columns, std::uint32_t rows);

// The matrix a sparsity plot shows: its columns along x, its rows along y, the axis titles,
// and its non-zero entries row by row (columns ascending).
struct SparsitySource {
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    std::string xtitle;
    std::string ytitle;
    float density = 1;           // non-zero entries over rows x columns
    std::uint64_t nonzero = 0;
    std::function<void(std::uint32_t row, const std::function<void(std::uint32_t column)>& mark)> eachinrow;
};
// The matrices of the "Matrix" group: the technology matrix (columns by rows of A, "[P]" and
// "[G/W]"), the intervention matrix (columns by environmental flows, "[P]" and "[E]") and the
// intensity matrix (rows of A by environmental flows, "[G/W]" and "[E]"), in the group's order.
enum class SparsityMatrix : std::uint8_t { technology, intervention, intensity };
// The size and axis titles of a matrix of the dimensioned system, without its entries.
SparsitySource sparsityaxes(SparsityMatrix matrix);
// The entries of a matrix of the system on those axes (its used area may be smaller).
SparsitySource sparsityof(const Tnummatrix& m, SparsitySource axes);
// The intensity matrix Z (environmental flows x rows) from its transpose.
SparsitySource intensitysparsity(const ColumnTable& transposed);

// Draws the plot on the picture: empty axes and their titles, and with `dots` the title
// "Sparsity: " + the density (7 digits) and a circle at (column, row) of every non-zero entry,
// one step per matrix row. When the circles' pixels outnumber the picture's the circles are
// stamped into a mask first and painted as runs, which looks the same. False when the user
// cancelled.
bool drawsparsity(Canvas& image, const SparsitySource& source, bool dots, WorkSteps* steps = nullptr);

// --- Stability

// Heading "Property", "Value" and the six rows; values by the digits setting, "?" for a value
// that could not be computed; without values the value cells are empty.
GridData stabilitytable(const StabilityValues* values);
// A determinant as numtostr writes a number, also beyond the range of a single: the digits
// setting's significant digits of its mantissa and its power of ten ("3.05E-151").
std::string determinant_text(const DecimalDeterminant& d);

// --- The intensity matrix, transposed

// Z^T = A^-T B^T, one column per environmental flow, for the solved system: from the whole
// inverse when it stands, else one transposed solve per flow with the engine's factors (or,
// where the engine solved otherwise, with a factorisation of A made here). One step per flow.
// False when the user cancelled. ENotExecuted when the system is not solved or A cannot be
// factorised; EOutOfMemory, naming the matrix or the factorisation, where memory runs out.
bool buildtransposedintensity(ColumnTable& result, WorkSteps* steps = nullptr);

// What is said where memory runs out for a piece of work of the window (`work`: "the intensity
// matrix of ..."): that nothing is calculated, the project is as it was, and what to do.
std::string outofmemorytext(const std::string& work);

// What the dense tables behind the intensity pages cost on a system of `rows` rows, `flows`
// environmental flows and `entries` entries of A: the intensity matrix transposed (one solve per
// flow), the covariance matrix and the principal components, each counted when asked for.
struct DenseWork {
    double megabytes = 0;
    double seconds = 0;
};
DenseWork intensitywork(std::uint32_t rows, std::uint32_t flows, std::uint64_t entries, bool intensity, bool covariance,
                        bool components);
// Work beyond either bound is asked for first.
inline constexpr double largeworkmegabytes = 2048;
inline constexpr double largeworkseconds = 300;
bool largework(const DenseWork& work);
std::string largeworkquestion(const DenseWork& work, std::uint32_t rows, std::uint32_t flows);

// --- Dispersion and principal components

// "Cov. matrix", "Cor. matrix", "Cor. > 0.9", in the order of the "Ta&bulate" group.
enum class DispersionForm : std::uint8_t { covariance, correlation, above09 };

// The (E + 1) x (E + 1) grid: flow names around, element (i, j) in row i, column j; without a
// matrix only the names. "Cor. > 0.9" leaves a cell empty unless |r| > 0.9. A correlation that
// does not exist (NaN: a flow without variation) reads "-".
MatrixTable dispersiontable(const std::vector<std::string>& flownames, const SquareTable* matrix, DispersionForm form);
// One cell of the dispersion grid.
std::string dispersioncell(double value, DispersionForm form);

// The (E + 1) x (E + 2) grid: flows down, component numbers across, the coefficient of flow j
// in component k at column k, row j, and in row E + 1 the value of component k, headed
// "latent root" or, in the variance form, "variance".
MatrixTable componenttable(const std::vector<std::string>& flownames, const Components* components, bool variance);

// --- Functional links

// The rows of A that are functional flows of column p (a positive entry in a good's row, a
// negative one in a waste's row), in row order, with their display names.
struct LinkFlows {
    std::vector<std::uint32_t> rows;
    std::vector<std::string> names;
};
LinkFlows linkflowsof(std::uint32_t column);

// The caption of the flow combo's label: "Inflo&w" for a waste row, else "Outflo&w".
std::string linksflowcaption(std::uint32_t row);
// The table's heading row alone: "Process", "Value (" + the unit of the row + ")" (no unit
// for row 0, no flow), "%".
GridData linksheading(std::uint32_t row);

// The partners of the flow in `row` of column `column` for alternative `alternative` (its
// active number; solved): the final demand and the columns on the other side of the flow, each
// with its amount F and its rounded share P of the amount D of the column. A partner is listed
// when P > limit (so never with a negative share); the rows are sorted by P descending and
// closed by "All" with the sums. Nothing is listed when D = 0. A table without partners says
// why in `reason`: the process does not run for the alternative, every share lies at or below
// the limit, or nothing on the other side of the flow.
struct LinksTable {
    GridData grid;
    int partners = 0;
    std::string reason;
};
LinksTable functionallinks(std::uint32_t alternative, std::uint32_t column, std::uint32_t row, int limit);
// Why a process has no table at all: it has no functional flow.
std::string nofunctionalflowreason(std::uint32_t column);

// The pie of a partner table: the shares labelled by the item labels of the names, and a slice
// "other" for what the closing row lacks of 100.
struct LinksPie {
    std::vector<float> values;
    std::vector<std::string> labels;
};
LinksPie linkspie(const GridData& table);
