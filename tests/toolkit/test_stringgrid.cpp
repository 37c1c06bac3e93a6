#include "toolkit/stringgrid.h"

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
