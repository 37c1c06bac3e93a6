// uncertainty/sensitivitywindows.h: how the program reaches the perturbation, key issue and
// discernibility windows, and what their grids share.
#pragma once

#include "calc/matrixpages.h"

#include <vector>

class StringGrid;

// Registers the three windows with the main window's commands (the hooks of every other
// command are kept).
void installsensitivitywindows();

// Shows a table whose cells are made when drawn: a small one as a grid whose columns fit
// their cells (an empty one greyed), a large one through the grid's cell source. One heading
// row; `fixedcols` label columns; `widths` the least widths of the first columns.
void showsensitivitytable(StringGrid* grid, const MatrixTable& table, int fixedcols, const std::vector<int>& widths);
