// calc/detail/resultwidgets.cpp
#include "calc/detail/resultwidgets.h"

#include "toolkit/stringgrid.h"

bool anyuncertainty(std::initializer_list<const Tnummatrix*> matrices)
{
    for (const Tnummatrix* m : matrices)
        if (m != nullptr && m->countnonzero() > 0) return true;
    return false;
}

bool isnumberheading(const std::string& header)
{
    return header.rfind("Value", 0) == 0 || header == "Demand" || header == "Supply" || header == "Discrepancy" ||
           header == "Contribution (%)";
}

namespace {

// Above this many cells a matrix grid makes its cells when they are drawn.
constexpr long long lazycells = 100'000;

}  // namespace

void showmatrixtable(StringGrid* grid, const MatrixTable& table, const ResultTableStyle& style)
{
    const int flags = (style.autowidth ? gridflag::fitwidths : 0) | (table.cols <= 1 ? gridflag::nofixedcol : 0);
    if (static_cast<long long>(table.cols) * table.rows <= lazycells) {
        GridData g = table.grid();
        g.setcolwidth(0, style.labelwidth);
        g.RowSelect = false;
        formatgrid(g, flags);
        grid->setData(std::move(g));
        return;
    }
    // Only the look: fixed cells and widths; measuring every cell would make them all.
    GridData look(1, 1);
    look.FixedRows = 1;
    look.FixedCols = table.cols > 1 ? 1 : 0;
    look.setcolwidth(0, style.labelwidth);
    grid->setsource(table.cols, table.rows, table.cell, look);
}
