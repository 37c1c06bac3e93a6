#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QCoreApplication>
#include <QHeaderView>

#include <gtest/gtest.h>

namespace {
GridData table()
{
    GridData grid(3, 4);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r) grid.Cells[c][r] = "c" + std::to_string(c) + "r" + std::to_string(r);
    return grid;
}
}  // namespace

TEST(StringGrid, FixedRowAndColumnAreTheHeadersAndCellsKeepGridCoordinates)
{
    StringGrid grid;
    grid.setData(table());
    const QAbstractItemModel* model = grid.model();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "c1r0");
    EXPECT_EQ(model->headerData(2, Qt::Vertical).toString(), "c0r3");
    EXPECT_EQ(model->index(0, 0).data().toString(), "c1r1");
    EXPECT_FALSE(grid.horizontalHeader()->isHidden());

    GridData flat = table();
    flat.FixedRows = 0;
    flat.FixedCols = 0;
    grid.setData(flat);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(0, 0).data().toString(), "c0r0");
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
}

TEST(StringGrid, CurrentCellFollowsTheGridDataBothWays)
{
    StringGrid grid;
    GridData data = table();
    data.Row = 3;
    data.Col = 2;
    grid.setData(data);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(grid.currentIndex().column(), 1);
    grid.setCurrentIndex(grid.model()->index(0, 0));  // as a click does
    EXPECT_EQ(grid.griddata().Row, 1);
    EXPECT_EQ(grid.griddata().Col, 1);
}

TEST(StringGrid, LargeTablesMakeOnlyTheCellsThatAreDrawn)
{
    StringGrid grid;
    grid.resize(400, 300);
    int made = 0;
    grid.setsource(20001, 20001, [&made](int col, int row) {
        ++made;
        return std::to_string(col) + "," + std::to_string(row);
    });
    grid.grab();  // draws what a 400 x 300 window shows
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 2000);
    EXPECT_EQ(grid.model()->rowCount(), 20000);
    EXPECT_EQ(grid.celltext(20000, 7), "20000,7");
}

TEST(StringGrid, CellUnderAPointCountsTheFixedCells)
{
    StringGrid grid;
    grid.resize(400, 300);
    grid.setData(table());
    grid.show();
    const QRect first = grid.visualRect(grid.model()->index(0, 0));
    const QPoint incell = grid.viewport()->mapTo(&grid, first.center());
    EXPECT_EQ(grid.gridrowat(incell), 1);
    EXPECT_EQ(grid.gridcolat(incell), 1);
    const QPoint inheader(incell.x(), grid.horizontalHeader()->geometry().center().y());
    EXPECT_EQ(grid.gridrowat(inheader), 0);
    const QPoint below(incell.x(), grid.viewport()->mapTo(&grid, QPoint(0, grid.viewport()->height() - 2)).y());
    EXPECT_EQ(grid.gridrowat(below), -1);  // under the last row
}

namespace {

// The whole text of a heading or cell fits its column in the font it is drawn in.
bool fits(const StringGrid& grid, int col, int row)
{
    const QString text = qt(grid.celltext(col, row));
    const bool heading = row == 0 || col == 0;
    const QFontMetrics metrics(heading ? grid.horizontalHeader()->font() : grid.font());
    const int width = col == 0 ? grid.verticalHeader()->width() : grid.columnWidth(col - 1);
    return metrics.horizontalAdvance(text) < width;
}

}  // namespace

// A result table as the builders make it: column 0 at the label width 40, the name column 200,
// the others at the default 64.
TEST(StringGrid, NumbersUnitsAndLabelsShowWholeAndNumbersAlignRight)
{
    GridData data(5, 5);
    const char* const rows[5][5] = {
        {"Label", "Environmental flow", "Value (EUR)", "Unit", "Note"},
        {"[P20000]", "Carbon dioxide, fossil, to air, unspecified, long name", "0.000451", "kg CO2 eq", "a"},
        {"[P1234b]", "Sulphur dioxide", "-1.23E-5", "mol H+ eq", "b"},
        {"[E1]", "Methane", "123456.7", "kg", "c"},
        {"-", "Aggregated", "undefined", "", "d"},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) data.Cells[c][r] = rows[r][c];
    data.setcolwidth(0, 40);
    data.setcolwidth(1, 200);
    data.RowSelect = true;
    StringGrid grid;
    grid.resize(900, 300);
    grid.setData(data);
    grid.show();
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(fits(grid, 0, r));   // the labels, at a label width of 40
        EXPECT_TRUE(fits(grid, 2, r));   // the numbers and their heading
        EXPECT_TRUE(fits(grid, 3, r));   // the units
    }
    EXPECT_GE(grid.columnWidth(0), 200);   // a name keeps at least the width it is given
    const QAbstractItemModel* model = grid.model();
    EXPECT_EQ(model->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(model->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::Alignment());
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
    // The name column, not the last one, takes the rest of the width, so that the long name
    // shows whole; no row starts selected.
    QCoreApplication::processEvents();
    const QHeaderView* header = grid.horizontalHeader();
    EXPECT_EQ(header->sectionViewportPosition(3) + header->sectionSize(3), grid.viewport()->width());
    EXPECT_EQ(grid.columnWidth(3), 64);
    EXPECT_TRUE(fits(grid, 1, 1));
    EXPECT_TRUE(grid.selectionModel()->selectedIndexes().isEmpty());
}

TEST(StringGrid, LargeTablesWidenTheColumnsTheyDraw)
{
    StringGrid grid;
    grid.resize(400, 300);
    GridData look(1, 1);
    look.setcolwidth(0, 20);
    grid.setsource(101, 101, [](int col, int row) { return row == 0 || col == 0 ? "[P" + std::to_string(col + row) + "]" : "-1.23456E-15"; }, look);
    grid.grab();
    QCoreApplication::processEvents();   // the columns drawn too narrow widen after the drawing
    EXPECT_TRUE(fits(grid, 1, 1));
    EXPECT_TRUE(fits(grid, 1, 0));
    EXPECT_TRUE(fits(grid, 0, 1));
    EXPECT_EQ(grid.model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::Alignment());   // only the delegate knows the cells it drew
}

// A list of multipliers as the perturbation analysis lays it out: two columns of names as wide
// as their longest names, the one number last. In a narrow view the names give way, the widest
// first, so that the number stands in view; in a wide one every column shows whole again.
TEST(StringGrid, TextColumnsGiveWayToANumberBeyondTheRightEdge)
{
    GridData data(3, 3);
    const char* const rows[3][3] = {
        {"Process", "Economic flow", "Multiplier"},
        {"[P2a] combined heat and power plant; output of electricity, natural gas, 160 kW", "[G2] electricity",
         "-1.23E-5"},
        {"[P3] electric boiler", "[G4] hot water, from an electric boiler of 12 kW", "0.5"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) data.Cells[c][r] = rows[r][c];
    data.FixedCols = 0;
    data.setcolwidth(0, 520);
    data.setcolwidth(1, 330);
    StringGrid grid;
    grid.resize(600, 200);
    grid.setData(data);
    grid.show();
    QCoreApplication::processEvents();
    const QHeaderView* header = grid.horizontalHeader();
    const auto right = [&](int c) { return header->sectionViewportPosition(c) + header->sectionSize(c); };
    EXPECT_LE(right(2), grid.viewport()->width());
    EXPECT_LT(grid.fontMetrics().horizontalAdvance("-1.23E-5"), grid.columnWidth(2));   // the number whole
    EXPECT_NEAR(grid.columnWidth(0), grid.columnWidth(1), 1);   // both names elided to one width
    EXPECT_LT(grid.columnWidth(0), 330);

    grid.resize(1200, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(1), 330);
    EXPECT_EQ(right(2), grid.viewport()->width());   // the name column takes the rest
    EXPECT_GE(grid.columnWidth(0), 520);
}
