// uncertainty/sensitivitywindows.h: how the program reaches the perturbation, key issue and
// discernibility windows, and what their grids share.
#pragma once

#include "calc/matrixpages.h"
#include "toolkit/griddata.h"

#include <initializer_list>
#include <string>
#include <vector>

class QLabel;
class QWidget;
class StringGrid;

// Registers the three windows with the main window's commands (the hooks of every other
// command are kept).
void installsensitivitywindows();

// Shows a table with one heading row and `fixedcols` label columns in the grid look of the
// analyses (an empty table greyed). The widths the table gives are least widths: a column of a
// table small enough to measure is as wide as its widest cell, so that no name is cut either.
void showsensitivitytable(StringGrid* grid, GridData table, int fixedcols);
// The same for a table whose cells are made when drawn: a large one shows through the grid's
// cell source; `widths` the least widths of the first columns.
void showsensitivitytable(StringGrid* grid, const MatrixTable& table, int fixedcols, const std::vector<int>& widths);

// A note under the tables of an analysis, wrapped, hidden until it has something to say. Added to
// the window's body by its maker.
QLabel* notelabel();
// Shows the lines, one under the other, or hides the label where there are none. Print puts each
// line of a shown note under its heading (addnotelines).
void shownotelines(QLabel* label, const std::vector<std::string>& lines);
void addnotelines(const QLabel* label, std::vector<std::string>& heading);
// The note of an analysis that shows first-order figures (the uncertainty analysis's analytical
// method, the key issues, the analytical multipliers): the note of calc/derivatives.h for a
// system the pseudo-inverse solved, shown when the figures shown are first-order ones and the
// system asks for it; hidden otherwise. Print puts a shown note under its heading.
void showfirstordernote(QLabel* label, bool firstorder);
void addfirstordernote(const QLabel* label, std::vector<std::string>& heading);

// Enables controls when the scope ends: however a calculation ends (done, cancelled, without
// solution or by an error), the user can start it again.
class EnabledAtEnd {
public:
    explicit EnabledAtEnd(std::initializer_list<QWidget*> controls) : m_controls(controls) {}
    ~EnabledAtEnd();
    EnabledAtEnd(const EnabledAtEnd&) = delete;
    EnabledAtEnd& operator=(const EnabledAtEnd&) = delete;

private:
    std::vector<QWidget*> m_controls;
};
