// calc/detail/resultwidgets.cpp
#include "calc/detail/resultwidgets.h"

#include "numerics/errors.h"
#include "toolkit/formlayout.h"
#include "toolkit/stringgrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace resultwidgets {

QPushButton* button(const std::string& caption, const std::string& hint)
{
    auto* b = new QPushButton(qt(caption));
    if (!hint.empty()) b->setToolTip(qt(hint));
    b->setAutoDefault(false);
    return b;
}

QCheckBox* checkbox(const std::string& caption, bool checked)
{
    auto* box = new QCheckBox(qt(caption));
    box->setChecked(checked);
    return box;
}

QComboBox* combo(const std::vector<std::string>& entries)
{
    auto* box = new QComboBox;
    fillcombo(box, entries);
    return box;
}

void fillcombo(QComboBox* box, const std::vector<std::string>& entries)
{
    const QSignalBlocker quiet(box);
    box->clear();
    for (const std::string& entry : entries) box->addItem(qt(entry));
    box->setCurrentIndex(entries.empty() ? -1 : 0);
}

QGroupBox* group(const std::string& title, std::initializer_list<QWidget*> controls, bool across)
{
    auto* box = new QGroupBox(qt(title));
    QBoxLayout* layout = across ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    for (QWidget* w : controls) layout->addWidget(w);
    return box;
}

QGroupBox* radiogroup(const std::string& title, const std::vector<std::string>& captions, QButtonGroup* buttons)
{
    auto* box = new QGroupBox(qt(title));
    auto* layout = new QVBoxLayout(box);
    for (std::size_t i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(qt(captions[i]));
        buttons->addButton(radio, static_cast<int>(i));
        layout->addWidget(radio);
        radio->setChecked(i == 0);
    }
    return box;
}

QPlainTextEdit* memo()
{
    auto* m = new QPlainTextEdit;
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m;
}

StringGrid* resultgrid()
{
    auto* grid = new StringGrid;
    GridData start(1, 1);
    start.FixedRows = 0;
    start.FixedCols = 1;
    start.RowSelect = true;
    grid->setData(start);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

QBoxLayout* filterrow(std::initializer_list<QWidget*> controls)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : controls) row->addWidget(w);
    row->addStretch(1);
    return row;
}

void sidelayout(QWidget* page, QBoxLayout* top, QWidget* main, std::initializer_list<QWidget*> side)
{
    auto* outer = new QVBoxLayout(page);
    if (top != nullptr) outer->addLayout(top);
    auto* body = new QHBoxLayout;
    body->addWidget(main, 1);
    if (side.size() > 0) {
        auto* column = new QVBoxLayout;
        for (QWidget* w : side) column->addWidget(w);
        column->addStretch(1);
        body->addLayout(column);
    }
    outer->addLayout(body, 1);
}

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
// Above this many cells a matrix is not turned into text at once for the output dialog.
constexpr long long printablecells = 20'000'000;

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

GridData printablematrix(const MatrixTable& table)
{
    if (static_cast<long long>(table.cols) * table.rows > printablecells)
        throw EInvalidArgument("Table too large to print: " + std::to_string(table.rows) + " rows of " +
                               std::to_string(table.cols) + " columns");
    return table.grid();
}

bool DoubleClickFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        m_action();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && text.at(0).isPrint() && text.at(0).unicode() < 128) {
            m_action(static_cast<char>(text.at(0).unicode()));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace resultwidgets
