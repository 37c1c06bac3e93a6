/*
 * Builds the item dialogs, fills them from the program's lists and carries the answers back to the
 * callers. The functions that open a dialog keep the form as a local object: they set its fields,
 * run it modally and read the widgets before it goes. Combo boxes count from 0 and items from 1,
 * so the code shifts by one wherever a position becomes an item number. Positions set by code send
 * no signal, so the code that sets them also calls the handler where other widgets depend on the
 * choice.
 */
#include "editors/smalldialogsform.h"

#include "editors/editflowform.h"
#include "editors/smalldialogs.h"
#include "model/flowmatching.h"
#include "model/flows.h"
#include "model/simplelists.h"
#include "toolkit/formlayout.h"
#include "toolkit/globals.h"
#include "toolkit/imagelist.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

QLineEdit* readonlyedit()
{
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    return edit;
}

QLabel* buddylabel(const char* caption, QWidget* buddy)
{
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

// The blocker lasts until the function returns, so a handler connected to the box does not run. A
// caller whose other widgets depend on the position has to update them itself, as FormShow and
// FormClick do.
void setcurrent(QComboBox* box, int position)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(position);
}

// The minimum is cleared first because a resize cannot go below it, and a larger one would win
// over the design size. The constructors call this once their content is in place.
void dialogsize(QWidget* form, int width, int height)
{
    form->setMinimumSize(0, 0);
    form->resize(width, height);
    setformlayout(form, formlayout::dialog);
}

// The buttons are created without a parent and handed out through the reference arguments; adding
// them to the dialog's row gives them their owner. Cancel is added first, so it stands before OK.
void okcancelbuttons(QBoxLayout* row, QPushButton*& ok, QPushButton*& cancel)
{
    cancel = new QPushButton;
    setstandardbutton(cancel, buttonrole::cancel);
    ok = new QPushButton;
    setstandardbutton(ok, buttonrole::ok);
    row->addWidget(cancel);
    row->addWidget(ok);
}

// ---- Select item

namespace {

// The window's picture by the kind of item; an unknown kind keeps the program's. Totals show
// picture 20 here, not the 21 of the item manager and the item editor.
int selectitemimage(char kind)
{
    switch (kind) {
    case 'G': return 15;
    case 'E': return 13;
    case 'A': return 11;
    case 'P': return 10;
    case 'C': return 12;
    case 'T': return 20;
    case 'R': return 19;
    case 'U': return 22;
    default: return -1;
    }
}

}  // namespace

TSelectItemForm::TSelectItemForm(QWidget* owner) : TZorForm(owner, "Select item")
{
    ItemComboBox = new QComboBox;
    ItemComboBox->setMaxVisibleItems(20);
    ItemComboBox->setMinimumContentsLength(30);
    ItemLabel = buddylabel("Item", ItemComboBox);
    body()->addWidget(ItemLabel);
    body()->addWidget(ItemComboBox);
    body()->addStretch(1);
    okcancelbuttons(buttonrow(), OKButton, CancelButton);
    connect(ItemComboBox, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { ItemComboBoxChange(); }); });
    dialogsize(this, 360, 120);
    // The box has no entries yet, so there is nothing to accept. FormShow sets the button again
    // once the list is filled.
    OKButton->setEnabled(false);
}

// The caller must have set the kind by now, since entries, caption, label and picture all follow
// from it. The box is filled before the position is set, because the range check needs its count.
void TSelectItemForm::FormShow()
{
    const SelectItemSpec spec = selectitemspec(kind);
    fillcombo(ItemComboBox, spec.entries);
    // A selection set beforehand is shown if the list has that item. With 5 entries, selection 3
    // gives position 2, while 0 or 6 gives -1, no choice.
    setcurrent(ItemComboBox, selection >= 1 && selection <= ItemComboBox->count() ? selection - 1 : -1);
    setWindowTitle(qt(spec.caption));
    if (const int image = selectitemimage(kind); image >= 0) setwindowimage(this, image);
    ItemLabel->setText(qt(spec.label));
    // The position was set without a signal, so the OK button is brought into line by this call.
    ItemComboBoxChange();
}

void TSelectItemForm::ItemComboBoxChange()
{
    OKButton->setEnabled(ItemComboBox->currentIndex() >= 0);
}

// The choice is tested here too, so that the dialog stays open without one even when it is
// accepted by another way than the button. A cancel does not pass through here and leaves
// selection as it was.
void TSelectItemForm::accept()
{
    if (ItemComboBox->currentIndex() < 0) return;
    selection = ItemComboBox->currentIndex() + 1;
    QDialog::accept();
}

// After a cancel the result is 0 whatever the form's selection holds; choosing the third entry
// returns 3.
std::int32_t selectitem(QWidget* owner, char kind)
{
    TSelectItemForm form(owner);
    form.kind = kind;
    return form.exec() == QDialog::Accepted ? form.selection : 0;
}

// ---- Adjust name of imported flow

TAdjustNameForm::TAdjustNameForm(QWidget* owner) : TZorForm(owner, "Adjust name of imported flow")
{
    auto* note = new QLabel("Resident and imported flows have equal codes and units but their names do not match");
    note->setWordWrap(true);
    body()->addWidget(note);

    // The imported boxes stay empty until adjustnamedialog writes them, while the resident ones
    // are filled from the lists by ResidentFlowComboBoxChange.
    ImportedFlowEdit = readonlyedit();
    ImportedNameEdit = readonlyedit();
    ImportedCodeEdit = readonlyedit();
    ImportedRegionEdit = readonlyedit();
    ImportedUnitEdit = readonlyedit();
    ImportedKindCompartmentEdit = readonlyedit();
    ImportedIDEdit = readonlyedit();
    ImportedKindCompartmentLabel = new QLabel("Kind/Comp.");
    auto* imported = new QGroupBox("Imported flow");
    auto* importedform = new QFormLayout(imported);
    importedform->addRow("Name", ImportedNameEdit);
    importedform->addRow("Code", ImportedCodeEdit);
    importedform->addRow("Region", ImportedRegionEdit);
    importedform->addRow("Unit", ImportedUnitEdit);
    importedform->addRow(ImportedKindCompartmentLabel, ImportedKindCompartmentEdit);
    importedform->addRow("Flow", ImportedFlowEdit);
    importedform->addRow("ID", ImportedIDEdit);

    ResidentNameEdit = readonlyedit();
    ResidentCodeEdit = readonlyedit();
    ResidentRegionEdit = readonlyedit();
    ResidentUnitEdit = readonlyedit();
    ResidentKindCompartmentEdit = readonlyedit();
    ResidentIDEdit = readonlyedit();
    ResidentKindCompartmentLabel = new QLabel("Kind/Comp.");
    ResidentFlowComboBox = new QComboBox;
    ResidentFlowComboBox->setMinimumContentsLength(24);
    // Its width follows the texts shown, not the longest name of the whole list.
    ResidentFlowComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The merge goes into the flow the matching found: the list shows it and cannot be changed.
    ResidentFlowComboBox->setEnabled(false);
    QLabel* flowlabel = buddylabel("&Flow", ResidentFlowComboBox);
    auto* resident = new QGroupBox("Resident flow");
    auto* residentform = new QFormLayout(resident);
    residentform->addRow("Name", ResidentNameEdit);
    residentform->addRow("Code", ResidentCodeEdit);
    residentform->addRow("Region", ResidentRegionEdit);
    residentform->addRow("Unit", ResidentUnitEdit);
    residentform->addRow(ResidentKindCompartmentLabel, ResidentKindCompartmentEdit);
    residentform->addRow(flowlabel, ResidentFlowComboBox);
    residentform->addRow("ID", ResidentIDEdit);

    // Kept in a member because fitfields turns this row into a column on a narrow screen. The
    // equal stretch gives both sides the same share of the width.
    m_sides = new QHBoxLayout;
    m_sides->addWidget(imported, 1);
    m_sides->addWidget(resident, 1);
    body()->addLayout(m_sides);

    ActionButtons = new QButtonGroup(this);
    // adjustnamedialog passes the checked button's id on as the action, so a change in the order
    // of these captions would change what the caller is told.
    ActionRadioGroup = radiogroup("Action",
                                  {"Merge; use &resident name", "Merge; use &imported name",
                                   "Keep imported flow &separate"},
                                  ActionButtons);
    NoRepeatCheckBox = checkbox("&Do not ask again", false);
    NoRepeatCheckBox->setToolTip("Check this when for the rest the resident name is to be used");
    body()->addWidget(ActionRadioGroup);
    body()->addWidget(NoRepeatCheckBox);
    buttonrow()->addWidget(closebutton());
    dialogsize(this, 640, 420);
}

// Needs kind and resident set. It can run more than once, and does: adjustnamedialog calls it,
// then FormShow. It refills the box and leaves the texts of the imported fields alone.
void TAdjustNameForm::FormClick()
{
    const bool environmental = kind == 'E';
    fillcombo(ResidentFlowComboBox, residentflowentries(kind));
    for (QLabel* label : {ImportedKindCompartmentLabel, ResidentKindCompartmentLabel})
        label->setText(environmental ? "Comp." : "Kind");
    // Resident flow 7 is position 6. A resident of 0 gives -1, no entry, and the call below then
    // leaves the resident fields as they are.
    setcurrent(ResidentFlowComboBox, resident - 1);
    ResidentFlowComboBoxChange();
}

// The widths are measured from the texts, so the resident side is filled first; the imported texts
// must already be there when the window is shown.
void TAdjustNameForm::FormShow()
{
    FormClick();
    fitfields();
}

namespace {

// The width of a field that shows `text` whole in its font: the text, the two pixels the field
// keeps on each side of it and one for the cursor behind it, its margins and its frame.
int fieldwidthfor(const QLineEdit* edit, const QString& text)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    // A field without a frame gets a line width of 0, so that the style has no frame to add.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    // A text 200 pixels wide in a field without margins gives 200 + 4 + 1 = 205, to which the
    // style adds the frame.
    const int inner = edit->fontMetrics().horizontalAdvance(text) + 2 * 2 + 1 + margins.left() + margins.right();
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, edit->sizeHint().height()), edit).width();
}

// The same for the entry a pick list shows, its arrow included.
int combowidthfor(const QComboBox* box, const QString& text)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QSize contents(box->fontMetrics().horizontalAdvance(text), box->fontMetrics().height());
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, box).width();
}

}  // namespace

// Works in three steps: find one width that suits all the fields, reduce it if the screen is too
// narrow, then enlarge the window. The fields must hold their final texts, since a text set later
// is not measured.
void TAdjustNameForm::fitfields()
{
    const std::vector<QLineEdit*> edits{ImportedNameEdit,  ImportedCodeEdit,  ImportedRegionEdit, ImportedUnitEdit,
                                        ImportedKindCompartmentEdit, ImportedFlowEdit, ImportedIDEdit,
                                        ResidentNameEdit,  ResidentCodeEdit,  ResidentRegionEdit, ResidentUnitEdit,
                                        ResidentKindCompartmentEdit, ResidentIDEdit};
    // The box's need is the starting value and the widest edit may raise it. With 180 for the box
    // and 120 and 260 for two edits, all get 260, which keeps the two sides alike.
    int width = combowidthfor(ResidentFlowComboBox, ResidentFlowComboBox->currentText());
    for (QLineEdit* edit : edits) {
        width = std::max(width, fieldwidthfor(edit, edit->text()));
        setedithint(edit, false);   // a text wider than the screen allows is read in the hint
        // Setting a text leaves the cursor at its end, which would scroll a long one; from
        // position 0 a cut text shows its beginning.
        edit->setCursorPosition(0);
    }
    // Activating the layout makes it take in the new minimum widths at once, so that the sizes
    // read next are current ones.
    const auto apply = [&](int w) {
        for (QLineEdit* edit : edits) edit->setMinimumWidth(w);
        ResidentFlowComboBox->setMinimumWidth(w);
        layout()->activate();
    };
    apply(width);
    // Within the screen, less what a window manager's frame takes: sides too wide to stand side
    // by side stand one above the other, and a text wider than the screen is cut at its end.
    if (const QScreen* shown = screen()) {
        const int room = shown->availableGeometry().width() - 16;
        // Each run starts again from the row, so an earlier switch to a column does not decide
        // this one. On a screen 1366 pixels wide the room is 1350: a row that needs 1500 becomes a
        // column, one that needs 1300 stays.
        m_sides->setDirection(QBoxLayout::LeftToRight);
        layout()->activate();
        if (layout()->totalMinimumSize().width() > room) {
            m_sides->setDirection(QBoxLayout::TopToBottom);
            layout()->activate();
        }
        // Measured again, because the column needs less width than the row did. A row that was
        // kept fits, so its excess is not above 0 and the width stands. In a column the whole
        // excess comes off the one width: 900 with 40 too many becomes 860, but not less than a
        // field's own size hint.
        const int excess = layout()->totalMinimumSize().width() - room;
        const int sides = m_sides->direction() == QBoxLayout::LeftToRight ? 2 : 1;
        if (excess > 0) apply(std::max(width - (excess + sides - 1) / sides, ImportedNameEdit->sizeHint().width()));
    }
    // The dialog's size is fixed at its design size: it grows about its middle to what the fields
    // now need.
    const QSize before = size();
    // The larger value is taken for width and height separately, so the window does not shrink:
    // 640 by 420 with a hint of 900 by 400 becomes 900 by 420.
    setFixedSize(before.expandedTo(sizeHint()));
    const QSize grown = size() - before;
    // Half the growth goes to each side: 260 pixels wider moves the window 130 to the left, and an
    // unchanged height leaves its top where it was.
    move(pos() - QPoint(grown.width() / 2, grown.height() / 2));
}

// Position 0 is flow 1. With no entry chosen it returns early, so flow number 0 is not looked up
// and the old texts stay.
void TAdjustNameForm::ResidentFlowComboBoxChange()
{
    const int position = ResidentFlowComboBox->currentIndex();
    if (position < 0) return;
    const ResidentFlowFields fields = residentflowfields(kind, position + 1);
    ResidentNameEdit->setText(qt(fields.name));
    ResidentCodeEdit->setText(qt(fields.code));
    ResidentRegionEdit->setText(qt(fields.region));
    ResidentUnitEdit->setText(qt(fields.unit));
    ResidentKindCompartmentEdit->setText(qt(fields.kindcompartment));
    ResidentIDEdit->setText(qt(fields.id));
}

// ---- Change unit

TChangeUnitForm::TChangeUnitForm(QWidget* owner) : TZorForm(owner, "Change unit")
{
    OldUnitEdit = readonlyedit();
    NewUnitEdit = readonlyedit();
    auto* unitsgroup = new QGroupBox("Units");
    auto* unitsform = new QFormLayout(unitsgroup);
    unitsform->addRow("Old unit", OldUnitEdit);
    unitsform->addRow("New unit", NewUnitEdit);
    OldConversionLabel = new QLabel("1 Old = ");
    // The text is set before the handler is connected, so it does not call it. As 1 is an
    // acceptable factor, OK can start enabled.
    ConversionEdit = new QLineEdit("1");
    NewConversionLabel = new QLabel("New");
    auto* conversion = group("Conversion", {OldConversionLabel, ConversionEdit, NewConversionLabel}, true);
    body()->addWidget(unitsgroup);
    body()->addWidget(conversion);
    okcancelbuttons(buttonrow(), OKButton, CancelButton);
    connect(ConversionEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { ConversionEditChange(); }); });
    dialogsize(this, 320, 200);
}

// Runs at each change of the text, so OK follows the typing: off at 0 or -2, on at 2.
void TChangeUnitForm::ConversionEditChange()
{
    OKButton->setEnabled(conversionacceptable(str(ConversionEdit->text())));
}

// The same test as for the button, so the two cannot disagree. A refused factor leaves the dialog
// open with the text as typed.
void TChangeUnitForm::accept()
{
    if (conversionacceptable(str(ConversionEdit->text()))) QDialog::accept();
}

// ---- Edit attribute

TEditAttributeForm::TEditAttributeForm(QWidget* owner) : TZorForm(owner, "Edit attribute")
{
    NameEdit = new QLineEdit;
    UnitComboBox = new QComboBox;
    auto* fields = new QFormLayout;
    fields->addRow(buddylabel("&Name", NameEdit), NameEdit);
    fields->addRow(buddylabel("&Unit", UnitComboBox), UnitComboBox);
    body()->addLayout(fields);
    ForeignCharButton = new QPushButton;
    setstandardbutton(ForeignCharButton, buttonrole::foreignchar);
    // The button is created either way, so its pointer is valid; without allowforeign it is only
    // hidden.
    ForeignCharButton->setVisible(allowforeign);
    buttonrow()->insertWidget(0, ForeignCharButton);
    okcancelbuttons(buttonrow(), OKButton, CancelButton);
    // Filled here and not at showing, because editattributedialog sets the position as soon as the
    // form is constructed.
    fillcombo(UnitComboBox, newitementries(*units));
    // This signal comes only from a choice by the user, even of the entry already shown, so
    // filling the box or setting its position in code cannot append a unit.
    connect(UnitComboBox, &QComboBox::activated, this, [this] { guarded([this] { UnitComboBoxChange(); }); });
    dialogsize(this, 360, 120);
}

// With 4 units, positions 0 to 3 are the units and position 4, equal to the count, is the new-item
// entry. Appending makes the count 5 and returns 5, so the box is refilled and position 4, now the
// new unit, is chosen. The comparison must come before the append, which changes the count. The
// unit stays in the list even if this dialog is then cancelled.
void TEditAttributeForm::UnitComboBoxChange()
{
    if (UnitComboBox->currentIndex() != units->count) return;
    const std::int32_t unit = appendnameditem(*units);
    fillcombo(UnitComboBox, newitementries(*units));
    setcurrent(UnitComboBox, unit - 1);
}

// ---- the model's dialogs

bool changeunitdialog(ChangeUnitFields& fields)
{
    TChangeUnitForm form(ownerwindow());
    form.OldUnitEdit->setText(qt(fields.oldunit));
    form.NewUnitEdit->setText(qt(fields.newunit));
    form.OldConversionLabel->setText(qt(fields.oldconversion));
    form.NewConversionLabel->setText(qt(fields.newconversion));
    // A proposal other than the initial 1 sets off ConversionEditChange, so OK already fits it
    // when the window opens.
    form.ConversionEdit->setText(qt(fields.conversion));
    // The factor is the one thing to type: the keys go to it, the proposal selected, and not to
    // the read-only unit names above it.
    form.ConversionEdit->setFocus();
    form.ConversionEdit->selectAll();
    // A cancel returns before anything is written, so the caller's conversion stays as it was.
    // After OK it gets the text as typed, not a converted number.
    if (form.exec() != QDialog::Accepted) return false;
    fields.conversion = str(form.ConversionEdit->text());
    return true;
}

// The unit goes in and out as a position in the box, not as an item number: unit 3 is 2, and no
// choice is -1. Both arguments are written only after OK.
bool editattributedialog(const std::string& caption, std::string& name, std::int32_t& unitposition)
{
    TEditAttributeForm form(ownerwindow());
    form.setWindowTitle(qt(caption));
    form.NameEdit->setText(qt(name));
    setcurrent(form.UnitComboBox, unitposition);
    if (form.exec() != QDialog::Accepted) return false;
    name = str(form.NameEdit->text());
    unitposition = form.UnitComboBox->currentIndex();
    return true;
}

void adjustnamedialog(AdjustNameFields& fields)
{
    TAdjustNameForm form(ownerwindow());
    form.kind = fields.letter;
    form.resident = fields.resident;
    // Comes after kind and resident, which it reads.
    form.FormClick();
    // The imported texts are written before exec because showing the window measures them for the
    // field widths.
    form.ImportedFlowEdit->setText(qt(fields.flow));
    form.ImportedNameEdit->setText(qt(fields.name));
    form.ImportedCodeEdit->setText(qt(fields.code));
    form.ImportedRegionEdit->setText(qt(fields.region));
    form.ImportedUnitEdit->setText(qt(fields.unit));
    form.ImportedKindCompartmentEdit->setText(qt(fields.kindcompartment));
    form.ImportedIDEdit->setText(qt(fields.id));
    form.exec();   // the choice counts however the window is closed
    // The form outlives exec, so its widgets can still be read. The id is -1 if no button is
    // checked.
    fields.action = form.ActionButtons->checkedId();
    fields.norepeat = form.NoRepeatCheckBox->isChecked();
}
