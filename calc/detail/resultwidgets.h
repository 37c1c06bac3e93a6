// calc/detail/resultwidgets.h: what the result windows show beyond the toolkit's widgets: the
// matrix grid that makes its cells when drawn, and the small questions their refresh asks.
#pragma once

#include "calc/matrixpages.h"
#include "numerics/nummatrix.h"

#include <initializer_list>
#include <string>

class StringGrid;

// Some uncertainty value is not 0.
bool anyuncertainty(std::initializer_list<const Tnummatrix*> matrices);

// Headers whose columns sort as numbers.
bool isnumberheading(const std::string& header);

// Shows a matrix table: a small one as a grid with its widths, a large one through the
// grid's cell source, so that only the cells on screen are made.
void showmatrixtable(StringGrid* grid, const MatrixTable& table, const ResultTableStyle& style);
