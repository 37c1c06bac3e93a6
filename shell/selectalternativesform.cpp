/*
 * Lists the alternatives in a sorted grid and runs the commands on them. FormClick is the one
 * place that redraws: it rebuilds m_order, gives the grid a source that makes cells from it, and
 * sets the buttons for the active row. The command handlers change the project through functions
 * outside the form and then call FormClick, so the window follows the data. Commands on a single
 * alternative get it from rowalternative, where 0 means none.
 */
#include "shell/selectalternativesform.h"

#include "model/itemlabel.h"
#include "model/processes.h"
#include "model/settings.h"
#include "shell/alternativeselection.h"
#include "toolkit/formlayout.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

bool TSelectAlternativesForm::details = false;
int TSelectAlternativesForm::sortcolumn = 0;

TSelectAlternativesForm::TSelectAlternativesForm(QWidget* parent) : TZorForm(parent, "Select alternatives")
{
    AlternativesStringGrid = resultgrid();
    connectgrid(AlternativesStringGrid);
    // A click can move the active row, and the captions and enabled states of the buttons depend
    // on that row.
    connect(AlternativesStringGrid, &StringGrid::clicked, this, [this] { guarded([this] { FormClick(); }); });

    SelectAllButton = button("Select &all", "Select every alternative for calculation");
    UnselectAllButton = button("&Unselect all", "Select no alternative for calculation");
    SelectButton = button("&Select", "Select the active alternative");
    SelectReferenceButton =
        button("Se&lect", "Take the present alternative as the reference alternative in comparative analysis");
    ClearReferenceButton = button("&Clear", "Clears any reference alternative");
    EditAlternativeButton = button("&Edit ...", "Edits the active alternative");
    NewAlternativeButton = button("&New ...", "Creates a new alternative");
    SelectionGroupBox = group("Selection", {SelectAllButton, UnselectAllButton, SelectButton});
    ReferenceGroupBox = group("Reference", {SelectReferenceButton, ClearReferenceButton});
    AlternativeGroupBox = group("Alternative", {EditAlternativeButton, NewAlternativeButton});
    auto* content = new QWidget;
    sidelayout(content, nullptr, AlternativesStringGrid, {SelectionGroupBox, ReferenceGroupBox, AlternativeGroupBox});
    body()->addWidget(content, 1);
    onclick(SelectAllButton, [this] { SelectAllButtonClick(); });
    onclick(UnselectAllButton, [this] { UnselectAllButtonClick(); });
    onclick(SelectButton, [this] { SelectButtonClick(); });
    onclick(SelectReferenceButton, [this] { SelectReferenceButtonClick(); });
    onclick(ClearReferenceButton, [this] { ClearReferenceButtonClick(); });
    onclick(EditAlternativeButton, [this] { EditAlternativeButtonClick(); });
    onclick(NewAlternativeButton, [this] { NewAlternativeButtonClick(); });

    buttonrow()->addWidget(printbutton());
    PrintButton->setToolTip("Print this list");
    buttonrow()->addWidget(closebutton());
    // Set before the Details button is made, which is handed the flag.
    details = programsettings->viewmode == 2;
    buttonrow()->addWidget(detailsbutton(details));
    resize(780, 480);
    setformlayout(this, formlayout::child);
}

// Reads the label shown in the active row and checks it against the project. The heading, a row
// past the end, a label of another kind and an alternative that no longer exists all give 0; a
// label A3 gives 3 while that alternative exists.
std::int32_t TSelectAlternativesForm::rowalternative() const
{
    const int row = AlternativesStringGrid->griddata().Row;
    if (row < 1 || row >= AlternativesStringGrid->gridrows()) return 0;
    // Commands find their item by the label in column 0, not by the row's number.
    Titemlabel label;
    parseitemlabel(AlternativesStringGrid->celltext(0, row), label);
    return label.kind == 'A' && alternatives->isitem(label.number) ? label.number : 0;
}

void TSelectAlternativesForm::FormClick()
{
    AlternativeGroupBox->setVisible(showdetails());
    setWindowTitle(qt(selectalternativescaption()));

    // Replaced before setsource, because the grid's cell function reads m_order through `this`
    // whenever it draws. Row count and order must change together, or a drawn row could index past
    // the end.
    m_order = selectionorder(sortcolumn);
    const std::vector<std::string> headings = selectionheadings(sortcolumn);
    const auto rows = static_cast<int>(m_order.size()) + 1;
    GridData look(selectioncolumns, 1);
    look.RowSelect = true;
    // The row number is kept, not the alternative: after a new sort the same row may hold another
    // one, and the buttons below follow it.
    look.Row = AlternativesStringGrid->griddata().Row;
    // One width per column; the loop below indexes it up to selectioncolumns, so a new column
    // needs an entry here.
    std::vector<int> widths{programsettings->labelwidth, 200, 64, 64, 64, 64, 64};
    if (programsettings->autowidth) {
        // The names and flows of the first rows decide: a table of any length is not measured whole.
        const QFontMetrics metrics = AlternativesStringGrid->fontMetrics();
        const std::size_t measured = std::min<std::size_t>(m_order.size(), 500);
        for (const int col : {1, 4}) {
            int& width = widths[static_cast<std::size_t>(col)];
            for (std::size_t r = 0; r < measured; ++r)
                width = std::max(width, metrics.horizontalAdvance(qt(selectioncell(m_order[r], col))) + 8);
        }
    }
    for (int c = 0; c < selectioncolumns; ++c) look.setcolwidth(c, widths[static_cast<std::size_t>(c)]);
    // Without alternatives only the headings show, grey.
    look.Enabled = rows > 1;
    look.Color = rows > 1 ? GridColor::window : GridColor::buttonface;
    // The headings are captured by copy, since the local vector is gone when the grid draws later.
    // Row 0 is the heading, so data row 1 shows m_order[0].
    AlternativesStringGrid->setsource(selectioncolumns, rows, [this, headings](int col, int row) {
        if (row == 0) return headings[static_cast<std::size_t>(col)];
        return selectioncell(m_order[static_cast<std::size_t>(row - 1)], col);
    }, look);

    // Asked only after setsource, as rowalternative reads the row and the label from the grid's
    // new contents.
    const SelectionButtons b = selectionbuttons(rowalternative());
    SelectButton->setText(qt(b.selectcaption));
    SelectButton->setToolTip(qt(b.selecthint));
    SelectButton->setEnabled(b.select);
    SelectReferenceButton->setEnabled(b.reference);
    ClearReferenceButton->setEnabled(b.clearreference);
    SelectAllButton->setEnabled(b.selectall);
    UnselectAllButton->setEnabled(b.unselectall);
    EditAlternativeButton->setEnabled(b.edit);
    NewAlternativeButton->setEnabled(canedit(true));
}

void TSelectAlternativesForm::FormShow()
{
    // Adds the maximized flag and keeps the other window states.
    if (programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
    FormClick();
}

void TSelectAlternativesForm::PrintButtonClick() { printgrid({}, AlternativesStringGrid); }

void TSelectAlternativesForm::SelectAllButtonClick()
{
    selectallalternatives();
    FormClick();
}

void TSelectAlternativesForm::UnselectAllButtonClick()
{
    unselectallalternatives();
    FormClick();
}

void TSelectAlternativesForm::SelectButtonClick()
{
    if (const std::int32_t a = rowalternative()) togglealternative(a);
    FormClick();
}

void TSelectAlternativesForm::SelectReferenceButtonClick()
{
    if (const std::int32_t a = rowalternative()) setreferencealternative(a);
    FormClick();
}

void TSelectAlternativesForm::ClearReferenceButtonClick()
{
    clearreferencealternative();
    FormClick();
}

void TSelectAlternativesForm::EditAlternativeButtonClick()
{
    // The test for 0 matters here: editalternative(0) is the call that New makes, so Edit without
    // an active alternative must not reach it.
    if (const std::int32_t a = rowalternative()) editalternative(a);
    FormClick();
}

void TSelectAlternativesForm::NewAlternativeButtonClick()
{
    editalternative(0);
    FormClick();
}

void TSelectAlternativesForm::AlternativesStringGridDblClick(int col, int row)
{
    if (row == 0) {
        // sortcolumn is static and also serves windows opened later, so only a valid column is
        // stored. A double click on the heading outside the columns just redraws.
        if (col >= 0 && col < selectioncolumns) sortcolumn = col;
        FormClick();
        return;
    }
    // Works on the grid's active row, not on `row`, so the grid must have made the clicked row
    // active before this runs.
    SelectButtonClick();
}

void TSelectAlternativesForm::griddoubleclick(StringGrid* grid, int col, int row)
{
    if (grid == AlternativesStringGrid) AlternativesStringGridDblClick(col, row);
}
