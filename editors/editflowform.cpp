/*
 * Lets the user edit one economic or environmental flow in a modal window, with a second window
 * for its attribute values. The opening function sets kind and index, fills the controls from the
 * stored flow, places the focus and runs the dialog; after OK the controls are copied into the
 * caller's fields, which the caller has to store. Two things bypass that path and reach the
 * project immediately: a change of the meta-information format and an edited attribute value. New
 * units, regions, classes and compartments are likewise appended to their lists as soon as they
 * are chosen. While the user types, the rules of editflow decide whether OK is enabled.
 */
#include "editors/editflowform.h"

#include "editors/editflow.h"
#include "editors/smalldialogs.h"
#include "editors/smalldialogsform.h"
#include "model/flows.h"
#include "model/projectdata.h"
#include "toolkit/formlayout.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/outputform.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace {

// The one editor shared by all Edit flow windows. It may be unset, so it is tested before each
// call and before the View button is enabled.
FlowMetaInformationEditor& metainformationeditor()
{
    static FlowMetaInformationEditor editor;
    return editor;
}

// The cut-off box shows three states, but the user only checks (cut off by hand) and unchecks
// (in the system); cut off automatically is the project's to set.
class CutOffBox final : public QCheckBox {
public:
    explicit CutOffBox(const QString& caption) : QCheckBox(caption) { setTristate(true); }

protected:
    // Replaces Qt's cycle through three states. A partially checked box goes to checked at the
    // first click and to unchecked at the next, and no click leads back to partially checked.
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

// A combo box of a simple list after a choice: the new-item entry appends an item, lets the
// user name it and selects it.
template <class List> void followentry(QComboBox* box, List& list)
{
    // The new-item entry stands after the items, at position count. With 5 items the positions 0
    // to 4 are items and 5 is the new entry; the appended item gets number 6 and, after the
    // refill, is selected at position 5.
    if (box->currentIndex() != list.count) return;
    const std::int32_t item = appendnameditem(list);
    fillcombo(box, newitementries(list));
    setcurrent(box, item - 1);
}

}  // namespace

// Hands back the editor that was set before, so that a caller can restore it later.
FlowMetaInformationEditor setflowmetainformationeditor(FlowMetaInformationEditor editor)
{
    return std::exchange(metainformationeditor(), std::move(editor));
}

// ---- Edit flow

TEditFlowForm::TEditFlowForm(QWidget* owner) : TZorForm(owner, "Edit flow")
{
    // Shows the display name of the stored flow; it does not follow what is typed into the name
    // box.
    ItemEdit = readonlyedit();
    ItemEdit->setToolTip("Full present name of flow");
    body()->addWidget(ItemEdit);

    NameEdit = new QLineEdit;
    CodeEdit = new QLineEdit;
    CodeEdit->setToolTip("Optional code (e.g., CAS-number) of flow");
    NameLabel = buddylabel("&Name", NameEdit);
    CodeLabel = buddylabel("C&ode", CodeEdit);
    IdentificationGroupBox = new QGroupBox("Identification");
    auto* identification = new QFormLayout(IdentificationGroupBox);
    identification->addRow(NameLabel, NameEdit);
    identification->addRow(CodeLabel, CodeEdit);

    // The order matters: position 0 stands for a stored kind of 0 and position 1 for a waste,
    // which is how FormClick selects an entry and input() reads it.
    KindComboBox = combo({Teconomicflows::getkindtext(0, true), Teconomicflows::getkindtext(1, true)});
    UnitComboBox = new QComboBox;
    KindLabel = buddylabel("&Kind", KindComboBox);
    UnitLabel = buddylabel("&Unit", UnitComboBox);
    CutOffCheckBox = new CutOffBox("Cu&t off");
    InfraCheckBox = checkbox("&Infra", false);
    AttributesButton = button("&Attributes", "");
    PropertiesGroupBox = new QGroupBox("Properties");
    auto* properties = new QGridLayout(PropertiesGroupBox);
    properties->addWidget(KindLabel, 0, 0);
    properties->addWidget(KindComboBox, 0, 1);
    properties->addWidget(UnitLabel, 1, 0);
    properties->addWidget(UnitComboBox, 1, 1);
    auto* marks = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CutOffCheckBox, InfraCheckBox}) marks->addWidget(w);
    marks->addStretch(1);
    marks->addWidget(AttributesButton);
    properties->addLayout(marks, 2, 0, 1, 2);
    properties->setColumnStretch(1, 1);

    PriceEdit = new QLineEdit;
    PriceUnitEdit = readonlyedit();
    FinancialGroupBox = group("Financial information (price)", {PriceEdit, PriceUnitEdit}, true);

    RegionComboBox = new QComboBox;
    KlassComboBox = new QComboBox;
    CompartmentComboBox = new QComboBox;
    RegionLabel = buddylabel("&Region", RegionComboBox);
    KlassLabel = buddylabel("C&lass", KlassComboBox);
    CompartmentLabel = buddylabel("&Compartment", CompartmentComboBox);
    PlacementGroupBox = new QGroupBox("Placement");
    auto* placement = new QGridLayout(PlacementGroupBox);
    placement->addWidget(RegionLabel, 0, 0);
    placement->addWidget(RegionComboBox, 0, 1);
    placement->addWidget(KlassLabel, 1, 0);
    placement->addWidget(KlassComboBox, 1, 1);
    placement->addWidget(CompartmentLabel, 2, 0);
    placement->addWidget(CompartmentComboBox, 2, 1);
    placement->setColumnStretch(1, 1);

    // The position in this list is the stored format number itself, 0 for none, and is converted
    // without a table. Reordering the entries would change the meaning of stored flows.
    MetaInformationFormatComboBox = combo({"None", "EcoSpold", "ELCD"});
    IDEdit = readonlyedit();
    IDLabel = buddylabel("ID", IDEdit);
    ViewMetaInformationButton = button("&View", "");
    MetaInformationGroupBox = new QGroupBox("Meta-information");
    auto* meta = new QHBoxLayout(MetaInformationGroupBox);
    meta->addWidget(MetaInformationFormatComboBox);
    meta->addWidget(IDLabel);
    meta->addWidget(IDEdit, 1);
    meta->addWidget(ViewMetaInformationButton);

    for (QWidget* w : std::initializer_list<QWidget*>{IdentificationGroupBox, PropertiesGroupBox, FinancialGroupBox,
                                                      PlacementGroupBox, MetaInformationGroupBox})
        body()->addWidget(w);
    body()->addStretch(1);

    ForeignCharButton = new QPushButton;
    setstandardbutton(ForeignCharButton, buttonrole::foreignchar);
    ForeignCharButton->setVisible(allowforeign);
    buttonrow()->insertWidget(0, ForeignCharButton);
    buttonrow()->insertWidget(1, printbutton());
    buttonrow()->insertWidget(2, detailsbutton(m_details));
    okcancelbuttons(buttonrow(), OKButton, CancelButton);

    fillcombo(UnitComboBox, newitementries(*units));
    fillcombo(RegionComboBox, newitementries(*regions));
    fillcombo(KlassComboBox, newitementries(*klasses));
    fillcombo(CompartmentComboBox, newitementries(*compartments));

    // These signals also fire when code changes a control, not just the user, which is why
    // FormClick blocks them while it fills the window.
    const auto rule = [this] { guarded([this] { checkok(); }); };
    connect(NameEdit, &QLineEdit::textChanged, this, rule);
    connect(KindComboBox, &QComboBox::currentIndexChanged, this, rule);
    connect(PriceEdit, &QLineEdit::textChanged, this, rule);
    const auto wire = [this](QComboBox* box, void (TEditFlowForm::*handler)()) {
        // Qt emits activated on a choice by the user only, so the selections that FormClick and
        // the handlers make themselves do not start a handler again.
        connect(box, &QComboBox::activated, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    wire(UnitComboBox, &TEditFlowForm::UnitComboBoxChange);
    wire(RegionComboBox, &TEditFlowForm::RegionComboBoxChange);
    wire(KlassComboBox, &TEditFlowForm::KlassComboBoxChange);
    wire(CompartmentComboBox, &TEditFlowForm::CompartmentComboBoxChange);
    wire(MetaInformationFormatComboBox, &TEditFlowForm::MetaInformationFormatComboBoxChange);
    onclick(ViewMetaInformationButton, [this] { ViewMetaInformationButtonClick(); });
    onclick(AttributesButton, [this] { AttributesButtonClick(); });

    m_details = programsettings->viewdetails;
    // The fields wait for OK: a refresh from the stored flow would throw away what was typed.
    keepinputonclick();
    dialogsize(this, 460, 560);
}

void TEditFlowForm::showlayout()
{
    const bool details = showdetails();
    const EditFlowLayout shown =
        editflowlayout(kind, details, programsettings->viewmode, programsettings->clientedition,
                       projectdata->financialeconomicflows, projectdata->financialenvironmentalflows, attributes->count);
    const auto show = [](std::initializer_list<QWidget*> widgets, bool visible) {
        for (QWidget* w : widgets) w->setVisible(visible);
    };
    show({CodeLabel, CodeEdit}, shown.code);
    show({CutOffCheckBox, InfraCheckBox}, shown.cutoff);
    show({KindLabel, KindComboBox}, shown.kind);
    show({KlassLabel, KlassComboBox}, shown.klass);
    show({RegionLabel, RegionComboBox}, shown.region);
    show({CompartmentLabel, CompartmentComboBox}, shown.compartment);
    show({PlacementGroupBox}, shown.placement);
    show({MetaInformationGroupBox}, shown.metainformation);
    show({IDLabel, IDEdit}, shown.id);
    show({AttributesButton}, shown.attributes);
    AttributesButton->setEnabled(shown.attributesenabled);
    show({FinancialGroupBox}, shown.financial);
    // Has to follow the visibility changes above, since it does nothing while the price group is
    // hidden.
    showpriceunit();
}

void TEditFlowForm::showpriceunit()
{
    // Asks whether the group would show once the form does. A plain visibility test would fail
    // here on the first fill, which happens before the dialog is on screen.
    if (!FinancialGroupBox->isVisibleTo(this)) return;
    const int unit = UnitComboBox->currentIndex();
    // Position count is the new-item entry, which has no name in the list yet. With cost unit EUR
    // and unit kg the text becomes "EUR/kg", on the new entry "EUR/new unit".
    const std::string name = unit >= 0 && unit < units->count ? units->getname(unit + 1) : "new unit";
    const std::string text = projectdata->costunit + "/" + name;
    PriceUnitEdit->setText(qt(text));
    PriceUnitEdit->setToolTip(qt(text));
}

void TEditFlowForm::FormClick()
{
    // Without the blockers each filled box would start the OK rule on a mixture of old and new
    // contents. They last until the function returns, so the rule is called directly at the end.
    const QSignalBlocker quiet1(NameEdit), quiet2(KindComboBox), quiet3(PriceEdit), quiet4(MetaInformationFormatComboBox);
    // The lists are read again because they may have grown since the window was built. Refilling
    // comes before the selections below, which need the entries to be there.
    fillcombo(UnitComboBox, newitementries(*units));
    fillcombo(RegionComboBox, newitementries(*regions));
    fillcombo(KlassComboBox, newitementries(*klasses));
    fillcombo(CompartmentComboBox, newitementries(*compartments));
    std::uint8_t format = 0;
    if (kind == 'E') {
        const Tenvironmentalflow& flow = environmentalflows->item(index);
        setWindowTitle(qt("Edit environmental flow " + environmentalflows->getlabel(index)));
        ItemEdit->setText(qt(environmentalflows->getdisplayname(index)));
        NameEdit->setText(qt(flow.name));
        CodeEdit->setText(qt(flow.code));
        // Flows refer to units, regions, classes and compartments by numbers from 1, combo
        // positions start at 0: unit 3 is position 2.
        setcurrent(UnitComboBox, flow.unit - 1);
        setcurrent(CompartmentComboBox, flow.compartment - 1);
        setcurrent(RegionComboBox, flow.region - 1);
        PriceEdit->setText(qt(numtostr(flow.price)));
        IDEdit->setText(qt(sourceidtext(flow.sourceid)));
        format = flow.metaformat;
    } else {
        const Teconomicflow& flow = economicflows->item(index);
        setWindowTitle(qt("Edit economic flow " + economicflows->getlabel(index)));
        ItemEdit->setText(qt(economicflows->getdisplayname(index)));
        NameEdit->setText(qt(flow.name));
        CodeEdit->setText(qt(flow.code));
        setcurrent(UnitComboBox, flow.unit - 1);
        setcurrent(KindComboBox, flow.kind == 0 ? 0 : 1);
        // Checked means cut off, so the stored 0 is the checked state, 2 the partial one and any
        // other value unchecked. The readback applies the same mapping in reverse, and the two
        // must change together.
        CutOffCheckBox->setCheckState(flow.cutoff == 0 ? Qt::Checked
                                      : flow.cutoff == 2 ? Qt::PartiallyChecked
                                                         : Qt::Unchecked);
        InfraCheckBox->setChecked(flow.infra != 0);
        setcurrent(RegionComboBox, flow.region - 1);
        setcurrent(KlassComboBox, flow.klass - 1);
        PriceEdit->setText(qt(numtostr(flow.price)));
        IDEdit->setText(qt(sourceidtext(flow.sourceid)));
        format = flow.metaformat;
    }
    setcurrent(MetaInformationFormatComboBox, format);
    // Viewing needs both a record, which format 0 does not have, and an editor to open it.
    ViewMetaInformationButton->setEnabled(format != 0 && metainformationeditor());
    showlayout();
    checkok();
}

void TEditFlowForm::FormShow()
{
    FormClick();
    // Selecting comes after the fill, because setting a line edit's text clears its selection.
    // Other focused controls have no text to select and are left alone.
    if (QWidget* focused = focusWidget(); focused == NameEdit || focused == CodeEdit)
        static_cast<QLineEdit*>(focused)->selectAll();
}

void TEditFlowForm::DetailsButtonClick()
{
    // Only visibility changes. Hidden controls keep their contents and are still read back on OK.
    m_details = !m_details;
    showlayout();
}

void TEditFlowForm::focusfield(const std::string& field)
{
    const bool economic = kind != 'E';
    // The name box is the fallback, also for a field that the flow's kind does not have: "kind"
    // asked for an environmental flow leads here, as its control is hidden.
    QWidget* target = NameEdit;
    if (field == "code") target = CodeEdit;
    if (field == "region") target = RegionComboBox;
    if (field == "unit") target = UnitComboBox;
    if (field == "price") target = PriceEdit;
    if (field == "meta-information") target = MetaInformationFormatComboBox;
    if (economic && field == "kind") target = KindComboBox;
    if (economic && field == "class") target = KlassComboBox;
    if (economic && field == "cut-off") target = CutOffCheckBox;
    if (economic && field == "infra") target = InfraCheckBox;
    if (!economic && field == "compartment") target = CompartmentComboBox;
    target->setFocus();
    // The values have a window of their own, which opens on top with the focus already put on the
    // name. When called from editflowdialog this happens before the main dialog runs.
    if (field == "attributes") AttributesButtonClick();
}

EditFlowInput TEditFlowForm::input() const
{
    EditFlowInput in;
    in.kind = kind;
    in.index = index;
    in.name = str(NameEdit->text());
    // The kind box is hidden and not filled for an environmental flow; that does no harm, because
    // the price rule ignores the waste mark for kind 'E'.
    in.waste = KindComboBox->currentIndex() == 1;
    // Back from positions to item numbers from 1, the form in which the duplicate search compares
    // them with stored flows.
    in.region = RegionComboBox->currentIndex() + 1;
    in.compartment = CompartmentComboBox->currentIndex() + 1;
    in.price = str(PriceEdit->text());
    in.viewmode = programsettings->viewmode;
    return in;
}

void TEditFlowForm::checkok()
{
    OKButton->setEnabled(editflowokallowed(input()));
}

void TEditFlowForm::UnitComboBoxChange()
{
    // Runs first, because it may append a unit and refill the box; the price unit can then show
    // the name just given instead of the placeholder.
    followentry(UnitComboBox, *units);
    showpriceunit();
    checkok();
}

void TEditFlowForm::RegionComboBoxChange()
{
    followentry(RegionComboBox, *regions);
    // The place is part of a flow's identity: a name refused in one region can become acceptable
    // in another, and the other way round.
    checkok();
}

void TEditFlowForm::KlassComboBoxChange()
{
    followentry(KlassComboBox, *klasses);
    checkok();
}

void TEditFlowForm::CompartmentComboBoxChange()
{
    followentry(CompartmentComboBox, *compartments);
    checkok();
}

void TEditFlowForm::MetaInformationFormatComboBoxChange()
{
    const auto format = static_cast<std::uint8_t>(MetaInformationFormatComboBox->currentIndex());
    // The comparison is with the flow, not with an earlier state of the box, so choosing the
    // format it already has keeps the record and leaves the project unmodified.
    const std::uint8_t stored = kind == 'E' ? environmentalflows->item(index).metaformat
                                            : economicflows->item(index).metaformat;
    if (format == stored) return;
    if (format == 0) {
        const std::string noun = kind == 'E' ? "environmental flow." : "economic flow.";
        if (!askconfirmation("This will delete the present meta-information for this " + noun)) {
            // On refusal the box must go back to the stored format, or it would show None while
            // the record still exists.
            setcurrent(MetaInformationFormatComboBox, stored);
            return;
        }
    }
    // The record of the format shown goes; a new one of the chosen format is filled from the flow.
    const auto replace = [&](auto& list) {
        // The old record goes first, and the new one is filled only after it has been made. This
        // acts on the stored flow directly, so closing the dialog with Cancel does not bring the
        // old record back.
        list.disposemetainformation(index);
        if (format != 0) {
            list.newmetainformation(index, format);
            list.fillmetainformation(index);
        }
    };
    if (kind == 'E')
        replace(*environmentalflows);
    else
        replace(*economicflows);
    status->markmodified();
    ViewMetaInformationButton->setEnabled(format != 0 && metainformationeditor());
}

void TEditFlowForm::ViewMetaInformationButtonClick()
{
    if (metainformationeditor()) metainformationeditor()(kind, index);
    FormClick();
}

void TEditFlowForm::AttributesButtonClick()
{
    // The disabled button does not cover every way in: focusfield calls this directly, also when
    // the project has no attributes.
    if (attributes->count == 0) return;
    TAttributesForm grid(this);
    grid.kind = kind;
    grid.index = index;
    const std::string name = kind == 'E' ? environmentalflows->getdisplayname(index)
                                         : economicflows->getdisplayname(index);
    grid.setWindowTitle(qt("Attributes - " + name));
    // The result is not needed, since each edited value is stored while the window is open.
    grid.exec();
}

void TEditFlowForm::accept()
{
    // The rule is evaluated once more on the present contents, and the button's state then serves
    // as the answer.
    checkok();
    if (!OKButton->isEnabled()) return;
    // The kind box has its entries for an environmental flow too, although hidden, hence the test
    // of kind before its text.
    if (kind != 'E' && programsettings->notifywastes && KindComboBox->currentText() == "good") {
        for (const std::string& keyword : matchingwastekeywords(str(NameEdit->text()), programsettings->wastes)) {
            (void)keyword;   // one question per keyword found
            // Any answer but yes leaves the dialog open with the input intact. A name with two
            // keywords asks twice, and both answers must be yes.
            if (ui().ask("Are you sure that the flow is not a waste?", ButtonSet::yesno) != DialogButton::yes) return;
        }
    }
    QDialog::accept();
}

void TEditFlowForm::readback(EditFlowFields& fields) const
{
    // Hands over what the controls hold without touching the flow. List choices are positions from
    // 0, unlike the item numbers in EditFlowInput, and the price stays a text that the OK rule has
    // found to be a number.
    fields.name = str(NameEdit->text());
    fields.kindtext = str(KindComboBox->currentText());
    fields.klassposition = KlassComboBox->currentIndex();
    fields.unitposition = UnitComboBox->currentIndex();
    fields.regionposition = RegionComboBox->currentIndex();
    fields.compartmentposition = CompartmentComboBox->currentIndex();
    fields.code = str(CodeEdit->text());
    const Qt::CheckState cut = CutOffCheckBox->checkState();
    // The reverse of the mapping in FormClick: checked gives 0, partially checked 2 and unchecked
    // 1. An automatic cut-off that the user leaves alone thus comes back as 2.
    fields.cutoffstate = cut == Qt::Checked ? 0 : cut == Qt::PartiallyChecked ? 2 : 1;
    fields.infra = InfraCheckBox->isChecked();
    fields.price = str(PriceEdit->text());
}

void TEditFlowForm::PrintButtonClick()
{
    printwith([this](TOutputForm& form) {
        const auto line = [&form](bool shown, const std::string& text) {
            if (shown) form.writeline(text);
        };
        // Takes the enclosing groups into account: the price box itself is never hidden, but
        // counts as invisible when its group is, so the printout follows the layout on screen.
        const auto visible = [this](QWidget* w) { return w->isVisibleTo(this); };
        line(visible(NameEdit), "Name = " + str(NameEdit->text()));
        line(visible(CodeEdit), "Code = " + str(CodeEdit->text()));
        line(visible(IDEdit), "ID = " + str(IDEdit->text()));
        line(true, "Unit = " + str(UnitComboBox->currentText()));
        line(visible(KindComboBox), "Kind = " + str(KindComboBox->currentText()));
        // The partial state counts as cut off as well, so only an unchecked box prints "no".
        line(visible(CutOffCheckBox), CutOffCheckBox->checkState() == Qt::Unchecked ? "Cut off = no" : "Cut off = yes");
        line(visible(InfraCheckBox), InfraCheckBox->isChecked() ? "Infra = yes" : "Infra = no");
        line(visible(RegionComboBox), "Region = " + str(RegionComboBox->currentText()));
        line(visible(KlassComboBox), "Class = " + str(KlassComboBox->currentText()));
        line(visible(CompartmentComboBox), "Compartment = " + str(CompartmentComboBox->currentText()));
        line(visible(MetaInformationFormatComboBox),
             "Meta-information = " + str(MetaInformationFormatComboBox->currentText()));
        line(visible(PriceEdit), "Price = " + str(PriceEdit->text()) + " " + str(PriceUnitEdit->text()));
        form.enditem();
    });
}

// ---- Attributes

TAttributesForm::TAttributesForm(QWidget* owner) : TZorForm(owner, "Attributes")
{
    AttributesStringGrid = new StringGrid;
    body()->addWidget(AttributesStringGrid);
    EditButton = button("&Edit", "");
    buttonrow()->insertWidget(0, EditButton);
    buttonrow()->addWidget(printbutton());
    buttonrow()->addWidget(closebutton());
    onclick(EditButton, [this] { EditButtonClick(); });
    connectgrid(AttributesStringGrid);
    dialogsize(this, 460, 300);
}

void TAttributesForm::FormClick()
{
    GridData grid = attributestable(kind, index);
    grid.RowSelect = true;
    grid.setcolwidth(0, programsettings->labelwidth);
    // Read before the new data replaces the old, so that the selection survives the refill after
    // an edit. A row beyond the new grid is dropped, and the grid keeps its own default row.
    const int row = AttributesStringGrid->griddata().Row;
    if (row >= 1 && row < grid.RowCount()) grid.Row = row;
    AttributesStringGrid->setData(std::move(grid));
    formatgrid(AttributesStringGrid, programsettings->autowidth ? gridflag::fitwidths : 0);
}

void TAttributesForm::EditButtonClick()
{
    const int attribute = AttributesStringGrid->griddata().Row;
    // Row 0 is the heading and names no attribute; the upper bound rejects a row for which the
    // list has no attribute.
    if (attribute < 1 || attribute > attributes->count) return;
    float value = getattributevalue(kind, index, attribute);
    // Any result other than 1 leaves the stored value alone, so a cancelled input neither
    // invalidates the calculation nor marks the project modified.
    if (inputnum(value, "Edit value") == 1) setattributevalue(kind, index, attribute, value);
    FormClick();
}

void TAttributesForm::griddoubleclick(StringGrid*, int, int row)
{
    // A double click on the heading row must not open the value input for whichever row was
    // current.
    if (row <= 0) return;
    // EditButtonClick takes the attribute from the grid's current row, so the clicked row is made
    // current first.
    AttributesStringGrid->griddata().Row = row;
    EditButtonClick();
}

// ---- the list's dialog

bool editflowdialog(EditFlowFields& fields)
{
    TEditFlowForm form(ownerwindow());
    form.kind = fields.kind;
    form.index = fields.flow;
    // Kind and index must be set before this call, which reads the flow they name. The focus
    // follows, because the fill decides which controls are visible.
    form.FormClick();
    form.focusfield(fields.focus);
    // Without OK the caller's fields stay exactly as they were passed in.
    if (form.exec() != QDialog::Accepted) return false;
    form.readback(fields);
    return true;
}
