// calc/detail/resultwidgets.h: the small pieces the result windows are built from: captioned
// controls, groups, the page layout of a grid with its side groups, item combos, the matrix
// grid that makes its cells when drawn, and event filters for double clicks and typed keys.
#pragma once

#include "calc/matrixpages.h"
#include "numerics/nummatrix.h"

#include <QComboBox>
#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class StringGrid;

namespace resultwidgets {

inline QString qt(const std::string& text) { return QString::fromStdString(text); }

QPushButton* button(const std::string& caption, const std::string& hint);
QCheckBox* checkbox(const std::string& caption, bool checked);
QComboBox* combo(const std::vector<std::string>& entries);
// A group of controls stacked (or side by side).
QGroupBox* group(const std::string& title, std::initializer_list<QWidget*> controls, bool across = false);
// Radio buttons numbered from 0 in `buttons`; the first is selected.
QGroupBox* radiogroup(const std::string& title, const std::vector<std::string>& captions, QButtonGroup* buttons);
QPlainTextEdit* memo();
// A result grid as it starts: one row, no fixed row, one fixed column, row selection.
StringGrid* resultgrid();
QBoxLayout* filterrow(std::initializer_list<QWidget*> controls);
// A page: the optional filter row above, the grid or memo, the side groups on the right.
void sidelayout(QWidget* page, QBoxLayout* top, QWidget* main, std::initializer_list<QWidget*> side);

// `first`, the display names of items 1..count of `list`, then `last` when given; entry 0.
template <class List>
void fillitemcombo(QComboBox* box, const char* first, const List* list, const char* last);
void fillcombo(QComboBox* box, const std::vector<std::string>& entries);

// Some uncertainty value is not 0.
bool anyuncertainty(std::initializer_list<const Tnummatrix*> matrices);

// Headers whose columns sort as numbers.
bool isnumberheading(const std::string& header);

// Shows a matrix table: a small one as a grid with its widths, a large one through the
// grid's cell source, so that only the cells on screen are made.
void showmatrixtable(StringGrid* grid, const MatrixTable& table, const ResultTableStyle& style);
// Every cell of the table for the output dialog. Raises EInvalidArgument with a message
// when the table is too large to hold in memory as text.
GridData printablematrix(const MatrixTable& table);

class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_action;
};

// A printable key typed into a combo box; the box's own search is replaced.
class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, std::function<void(char)> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(char)> m_action;
};

}  // namespace resultwidgets

template <class List>
void resultwidgets::fillitemcombo(QComboBox* box, const char* first, const List* list, const char* last)
{
    std::vector<std::string> entries{first};
    if (list != nullptr)
        for (std::int32_t k = 1; k <= list->count; ++k) entries.push_back(list->getdisplayname(k));
    if (last != nullptr) entries.emplace_back(last);
    fillcombo(box, entries);
}
