// calc/matrixpages.h: the expert pages of the result windows, without a widget: the lines of
// the inventory information and of the diagnosis, and the matrix tables (the project's data
// matrices and the system's technology, intervention, process, intensity, characterisation
// and characterised intervention matrices in their varieties). A matrix table makes each cell
// only when it is asked for, so a system of 20,000 processes opens at once and scrolls.
#pragma once

#include "calc/inventorytables.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Tprojectdata;

// --- Information page

struct InformationChoice {
    bool processes = false;
    bool economicflows = false;
    bool transformed = true;
    bool results = true;
};
// The state the last solve left; the page solves nothing. With a solved alternative and a
// window alternative the caller has computed the supply (results.computesupply) first.
std::vector<std::string> inventoryinformationlines(const ResultSource& src, const Tprojectdata& options,
                                                   const InformationChoice& choice, std::uint32_t alternative);

// --- Diagnosis page

struct DiagnosisChoice {
    bool processesnotattached = false;
    bool nofunction = false;
    bool multifunction = true;
    bool flowsnotattached = false;
    bool nobrand = false;
    bool multibrand = true;
    bool environmentalnotattached = false;
    bool emptyrows = false;
    bool emptycolumns = false;
};
// Findings on the project's data (the system input's data matrices), not on the system.
std::vector<std::string> diagnosislines(const ResultSource& src, const DiagnosisChoice& choice);

// --- Matrix pages

enum class MatrixKind : std::uint8_t {
    technology,
    intervention,
    process,
    intensity,
    characterisation,            // the impact assessment window's two
    characterisedintervention,
};
// Varieties by their index in the variety list.
namespace variety {
inline constexpr int original = 0;
inline constexpr int transformed = 1;   // "Transposed" for the intensity matrix
inline constexpr int scaled = 2;
inline constexpr int inverted = 3;      // technology matrix only
}  // namespace variety

std::vector<std::string> varietyentries(MatrixKind kind);

// Which varieties need a solved alternative (scaling) or the whole inverse.
bool needsscaling(MatrixKind kind, int variety);
bool needsfullinverse(MatrixKind kind, int variety);

struct HeadingRule {
    bool labels = true;
    bool names = false;
};

struct MatrixChoice {
    MatrixKind kind = MatrixKind::technology;
    int variety = variety::original;
    bool nozeros = true;
    bool onlysign = false;
    HeadingRule rowid;
    HeadingRule columnid;
    std::uint32_t alternative = 0;      // active number; 0 none
    std::int32_t alternativeitem = 0;   // its item number, where the project data are read
};

// The cell rule: empty for 0 under "No zeros", else signchar under "Only sign", else numtostr.
std::string formatmatrixcell(long double x, bool nozeros, bool onlysign);

// A matrix page: its size in grid cells (heading row and column included) and the maker of
// each cell (grid coordinates). It reads `trans`, `results` and the data matrices when a cell
// is made: they must outlive it. The cells that read the results are blank while the solution
// (or the alternative's levels, or the intensity matrix) they were made from does not stand,
// as during a solve, whose progress window lets the page repaint.
struct MatrixTable {
    int cols = 1;
    int rows = 1;
    std::function<std::string(int col, int row)> cell;

    // Every cell at once, for print and tests.
    GridData grid() const;
};

// An empty variety (one cell) for a variety that does not exist for the matrix.
MatrixTable build_matrix_table(const ResultSource& src, const MatrixChoice& choice);

// The size of the dense inverse of the system and a rough estimate of the time to compute it,
// for the question before "Inverted" on a large system.
struct InverseEstimate {
    std::uint64_t elements = 0;
    double megabytes = 0;
    double seconds = 0;
};
InverseEstimate estimatefullinverse(std::uint32_t rows, std::uint32_t columns, std::uint64_t nonzeros);
// Above this many elements the window asks before computing the dense inverse.
inline constexpr std::uint64_t largeinverse = 25'000'000;
std::string fullinversequestion(const InverseEstimate& e, std::uint32_t rows, std::uint32_t columns);
