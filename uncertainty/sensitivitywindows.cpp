// uncertainty/sensitivitywindows.cpp
#include "uncertainty/sensitivitywindows.h"

#include "calc/derivatives.h"
#include "model/settings.h"
#include "shell/commands.h"
#include "toolkit/formlayout.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "uncertainty/discernibilityanalysisform.h"
#include "uncertainty/keyissueanalysisform.h"
#include "uncertainty/perturbationanalysisform.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {

// Above this many cells a table makes its cells when they are drawn.
constexpr long long lazycells = 100'000;

}  // namespace

void installsensitivitywindows()
{
    setcommandhook(Cmd::perturbation, [](const CommandPreset&) { showperturbationanalysis(); });
    setcommandhook(Cmd::keyissue, [](const CommandPreset&) { showkeyissueanalysis(); });
    setcommandhook(Cmd::discernibility, [](const CommandPreset&) { showdiscernibilityanalysis(); });
}

void showsensitivitytable(StringGrid* grid, GridData table, int fixedcols)
{
    const bool fit = programsettings != nullptr && programsettings->autowidth;
    // Must be worked out before `table` is moved into the grid. The product is formed in long long
    // because columns times rows can exceed an int.
    const bool measure = static_cast<long long>(table.ColCount()) * table.RowCount() <= lazycells;
    table.RowSelect = true;
    grid->setData(std::move(table));
    formatgrid(grid, (fixedcols == 0 ? gridflag::nofixedcol : 0) | (fit ? gridflag::fitwidths : 0));
    // Fitted widths need no measuring, and a table above the limit keeps the widths it came with.
    if (fit || !measure) return;
    const QFontMetrics metrics(grid->font());
    GridData& g = grid->griddata();
    for (int col = 0; col < g.ColCount(); ++col) {
        // Starts from the given width, so a column can only grow: at 80, a widest text of 75 makes
        // it 87, while one of 60 (72 with the margin) leaves it at 80.
        int widest = g.colwidth(col);
        for (int row = 0; row < g.RowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(qt(g.Cells[col][row])) + 12);
        g.setcolwidth(col, widest);
    }
    grid->refresh();
}

void showsensitivitytable(StringGrid* grid, const MatrixTable& table, int fixedcols, const std::vector<int>& widths)
{
    if (static_cast<long long>(table.cols) * table.rows <= lazycells) {
        GridData g = table.grid();
        // Surplus widths are ignored. They are set before the call below, which takes them as the
        // least widths when it measures.
        for (std::size_t col = 0; col < widths.size() && static_cast<int>(col) < g.ColCount(); ++col)
            g.setcolwidth(static_cast<int>(col), widths[col]);
        showsensitivitytable(grid, std::move(g), fixedcols);
        return;
    }
    // Only the look: fixed cells and widths; measuring every cell would make them all.
    GridData look(1, 1);
    look.FixedRows = 1;
    look.FixedCols = fixedcols;
    look.RowSelect = true;
    for (std::size_t col = 0; col < widths.size(); ++col) look.setcolwidth(static_cast<int>(col), widths[col]);
    grid->setsource(table.cols, table.rows, table.cell, look);
}

QLabel* notelabel()
{
    auto* label = new QLabel;
    label->setWordWrap(true);
    label->hide();
    return label;
}

void shownotelines(QLabel* label, const std::vector<std::string>& lines)
{
    std::string text;
    // The break goes in only once there is text, so an empty line at the start leaves no trace,
    // and nothing but empty lines hides the label if there is at most one.
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    label->setText(qt(text));
    label->setVisible(!text.empty());
}

void addnotelines(const QLabel* label, std::vector<std::string>& heading)
{
    // isHidden tells whether the label itself was hidden; isVisible would also be false while its
    // window is not on screen. Splitting at the breaks undoes the joining in shownotelines.
    if (!label->isHidden())
        for (const QString& line : label->text().split(QChar('\n'))) heading.push_back(str(line));
}

void showfirstordernote(QLabel* label, bool firstorder)
{
    // The note is asked for only when first-order figures are shown; an empty one becomes an empty
    // list, which hides the label.
    const std::string note = firstorder ? firstordernote() : std::string();
    shownotelines(label, note.empty() ? std::vector<std::string>{} : std::vector<std::string>{note});
}

void addfirstordernote(const QLabel* label, std::vector<std::string>& heading) { addnotelines(label, heading); }

EnabledAtEnd::~EnabledAtEnd()
{
    // Enables every control whatever its state was before, also while an exception unwinds. The
    // controls are plain pointers and must outlive this object.
    for (QWidget* control : m_controls) control->setEnabled(true);
}
