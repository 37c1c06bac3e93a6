#include "calc/coefficientcheck.h"

#include "calc/detail/itemnames.h"
#include "toolkit/numtext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct Found {
    std::uint32_t row = 0, column = 0;
    long double value = 0;
};

// The first entry of m, row by row, in columns first..last that is not finite; rows and
// columns beyond the lists' counts are left behind by deletions and never read. The columns are
// walked, not the rows: a matrix opened from a file keeps its compressed columns, and a visit by
// row would build its whole row index (over 150 MB for a database of 200,000 processes).
std::optional<Found> firstnonfinite(const Tnummatrix* m, std::uint32_t rows, std::uint32_t first, std::uint32_t last)
{
    std::optional<Found> found;
    if (m == nullptr) return found;
    const auto before = [&found](std::uint32_t i, std::uint32_t j) {
        return !found || i < found->row || (i == found->row && j < found->column);
    };
    for (std::uint32_t j = std::max(first, 1u); j <= last && j <= m->usedcolumns; ++j)
        m->forEachInColumn(j, [&](std::uint32_t i, std::uint32_t, long double v) {
            if (i <= rows && !std::isfinite(v) && before(i, j)) found = Found{i, j, v};
        });
    return found;
}

std::optional<Found> firstnonfinite(const std::vector<float>& v, std::uint32_t count)
{
    for (std::uint32_t i = 1; i <= count && i <= v.size(); ++i)
        if (!std::isfinite(v[i - 1])) return Found{i, 1, v[i - 1]};
    return std::nullopt;
}

std::string message(const std::string& what, const std::string& of, const std::string& where, long double value)
{
    return "The " + what + " of " + of + " in " + where + " is " + numtostr(static_cast<float>(value)) +
           ", not a finite number. Correct it before calculating.";
}

}  // namespace

std::string find_nonfinite_coefficient(const SystemInput& in)
{
    struct Table {
        const char* what;
        const Tnummatrix* matrix;
        char rowkind, columnkind;
        std::uint32_t rows, firstcolumn, lastcolumn;
    };
    std::vector<Table> tables = {
        {"technology coefficient", in.tmatrix, 'G', 'P', in.economicflows, 1, in.processes},
        {"technology coefficient", in.hmatrix, 'I', 'P', in.industries, 1, in.processes},
        {"technology coefficient", in.industryhmatrix, 'G', 'I', in.economicflows, 1, in.industries},
        {"technology coefficient", in.industrytmatrix, 'I', 'I', in.industries, 1, in.industries},
        {"intervention", in.imatrix, 'E', 'P', in.environmentalflows, 1, in.processes},
        {"intervention", in.industryimatrix, 'E', 'I', in.environmentalflows, 1, in.industries},
        {"demand", in.fmatrix, 'G', 'A', in.economicflows, 1, in.alternatives},
        {"demand", in.ymatrix, 'I', 'A', in.industries, 1, in.alternatives},
        // categories by flows: the message names the flow first, as for the others
        {"characterisation factor", in.cmatrix, 'C', 'E', in.categories, 1, in.environmentalflows},
    };
    const bool family = in.currentfamily != 0;
    const auto set = static_cast<std::uint32_t>(in.totalset);
    if (family && set != 0)   // only the total set the family normalises with is read
        tables.push_back({"normalisation total", in.totmatrix, 'E', 'T', in.environmentalflows, set, set});
    for (const Table& t : tables)
        if (const auto found = firstnonfinite(t.matrix, t.rows, t.firstcolumn, t.lastcolumn)) {
            const std::string row = item_with_kind(in, t.rowkind, found->row);
            const std::string column = item_with_kind(in, t.columnkind, found->column);
            return t.rowkind == 'C' ? message(t.what, column, row, found->value)
                                    : message(t.what, row, column, found->value);
        }
    if (!family) return {};
    const auto current = [&in] { return item_with_kind(in, 'F', static_cast<std::uint32_t>(in.currentfamily)); };
    if (const auto found = firstnonfinite(in.familytotals, in.categories))
        return message("normalisation value", item_with_kind(in, 'C', found->row), current(), found->value);
    if (const auto found = firstnonfinite(in.familyweights, in.categories))
        return message("weight", item_with_kind(in, 'C', found->row), current(), found->value);
    return {};
}
