/*
 * Builds the dialogs for editing the meta-information of processes, categories and flows, and
 * connects them to the item editor and the Edit flow dialog. A record travels as a view: the
 * binding functions at the end turn the stored record into one, fill puts it into the controls,
 * read takes it out again, and the take functions store it after OK. Tables of BoxRow entries tie
 * an edit box to its caption, its group and its place in the view, so construction, filling and
 * reading work from the same list. Sources and persons live in grids whose rows are edited in
 * small dialogs, and the pick lists that refer to them by number are made again after a change.
 * Since those lists are filled in FormShow from the grids, the process editor needs fill first,
 * then showing, then read.
 */
#include "editors/metainfoform.h"

#include "editors/dataform.h"
#include "editors/detail/metainfowidgets.h"
#include "editors/editflowform.h"
#include "editors/metainfo2form.h"
#include "editors/smalldialogsform.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/ilcdreference.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "toolkit/formlayout.h"
#include "toolkit/globals.h"
#include "toolkit/uiservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace metainfodetail;

namespace {

// OK, Cancel and the foreign-character button at the end of a dialog's button row.
void dialogbuttons(QBoxLayout* row, QPushButton*& ok, QPushButton*& cancel, QPushButton*& foreign)
{
    // The three pointers are output parameters: the caller's button members are set here, so
    // nothing may use them before this call.
    foreign = new QPushButton;
    setstandardbutton(foreign, buttonrole::foreignchar);
    foreign->setVisible(allowforeign);
    // Position 0 puts the button ahead of whatever the row already holds, while okcancelbuttons
    // adds its own two to the same row.
    row->insertWidget(0, foreign);
    okcancelbuttons(row, ok, cancel);
}

// The size hint comes from a fixed 12 characters instead of the longest entry, so a long unit or
// person text cannot widen the whole dialog.
QComboBox* picklist()
{
    auto* box = new QComboBox;
    box->setMinimumContentsLength(12);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// The tooltip carries the number of the EcoSpold field, so a user can match the box with the data
// format.
QCheckBox* spoldcheckbox(const char* caption, int spoldid)
{
    auto* box = new QCheckBox(caption);
    box->setToolTip(qt("SpoldID " + std::to_string(spoldid)));
    return box;
}

// An id of 0 stands for a row without an EcoSpold field and leaves the label without a tooltip.
// The buddy lets a shortcut in the caption move the focus to the control.
QLabel* spoldlabel(const char* caption, int spoldid, QWidget* buddy)
{
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    if (spoldid != 0) label->setToolTip(qt("SpoldID " + std::to_string(spoldid)));
    return label;
}

// The entries go in first because the position refers to them.
void fillchoice(QComboBox* box, const NameChoice& choice)
{
    fillcombo(box, choice.entries);
    setcurrent(box, choice.position);
}

// The entries of a combo filled from a code list, `position` chosen (none when outside it).
void fillcodes(QComboBox* box, const std::vector<std::string>& codes, int position)
{
    // The list must be filled before the range test, since box->count() is the upper bound. A
    // stored code of 7 in a list of 5 entries selects nothing, and chosen() later hands the 7 back
    // unless the user picks an entry.
    fillcombo(box, codes);
    setcurrent(box, position >= 0 && position < box->count() ? position : -1);
}

// The position chosen, or the stored one when nothing is (a code outside the list).
int chosen(const QComboBox* box, int stored) { return box->currentIndex() >= 0 ? box->currentIndex() : stored; }

// Units, regions and numbers are read back as text, not as positions. With nothing selected the
// result is the empty string.
std::string choicetext(const QComboBox* box) { return box->currentIndex() >= 0 ? str(box->currentText()) : std::string(); }

// "new unit ..." or "new region ..." chosen: the list gets an item of that name, its name is asked,
// and the pick list, made again, shows it chosen.
template <class List>
void choosenewitem(QComboBox* box, List& list)
{
    // The "new ..." entry stands last in the list; choosing another one ends here and needs no
    // further work.
    if (box->currentIndex() != box->count() - 1) return;
    // Position count + 1 lies one past the present end, so the item is appended and the existing
    // items keep their indexes. After the insertion list.count is the new item's own index, which
    // the next two lines use.
    list.insertitem(list.count + 1);
    list.edititem(list.count);
    // The names are collected again after the edit, so the list shows what the user typed, and the
    // "new ..." text is put together again as its closing entry.
    fillchoice(box, namechoice(itemnames(list), list.getname(list.count), list.getdisplayname(0) + " ..."));
}

// Memo lines: a final line break ends the last line rather than starting an empty one.
std::vector<std::string> synonymlines(const QPlainTextEdit* memo)
{
    std::vector<std::string> lines;
    const QString text = memo->toPlainText();
    // Returning here also ensures that the split below yields at least one line for lines.back()
    // to look at.
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split('\n')) lines.push_back(str(line));
    // Just one empty line is dropped: "a\nb\n" splits into "a", "b", "" and gives two synonyms,
    // while "a\n\n" keeps one blank line after "a".
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

// Copies the grid's contents without its heading. Grid row 0 is the heading, so grid row r becomes
// entry r - 1 of the result; the code that indexes these rows relies on that shift. An empty list
// gives no rows.
GridRows rowsof(const StringGrid* grid)
{
    GridRows rows;
    const GridData& data = grid->griddata();
    for (int r = 1; r < data.RowCount(); ++r) {
        std::vector<std::string> row;
        // Cells is indexed by column first, then by row.
        for (int c = 0; c < data.ColCount(); ++c) row.push_back(data.Cells[c][r]);
        rows.push_back(std::move(row));
    }
    return rows;
}

// --- the process editor's boxes

using P1 = TProcessMetaInformation1Form;
// The group value in the first column of process1boxes decides which group box an edit is placed
// in; boxgroup is called with one of these values at a time.
enum P1Group { referencefunction, geography, technology, timeperiod, representativeness, validation, generator };
// The enumerator's value is the position of the text in view.texts, used for both filling and
// reading.
constexpr int text1(Meta1Text t) { return static_cast<int>(t); }
// The doubled backslashes reach the mask as single ones, which make the hyphens fixed characters
// instead of mask codes. The flow editor uses the same mask.
const char* const casmask = "000000\\-00\\-0;1;0";

// One entry per edit box: group, caption, the member that holds the box, the index into
// view.texts, then the field number and the input limits. The order within a group is the order of
// the rows on screen. Amount has index -1 because it is no member of view.texts: fill sets it
// separately from view.amount, and read does not take it from the box.
const BoxRow<P1> process1boxes[] = {
    {referencefunction, "Name", &P1::NameEdit, text1(Meta1Text::name), 401, 80},
    {referencefunction, "Local name", &P1::LocalNameEdit, text1(Meta1Text::localname), 490, 80},
    {referencefunction, "Amount", &P1::AmountEdit, -1, 404},
    {referencefunction, "Category", &P1::CategoryEdit, text1(Meta1Text::category), 495, 40},
    {referencefunction, "Subcategory", &P1::SubCategoryEdit, text1(Meta1Text::subcategory), 496, 40},
    {referencefunction, "Local category", &P1::LocalCategoryEdit, text1(Meta1Text::localcategory), 497, 40},
    {referencefunction, "Local subcategory", &P1::LocalSubCategoryEdit, text1(Meta1Text::localsubcategory), 498, 40},
    {referencefunction, "Included processes", &P1::IncludedProcessesEdit, text1(Meta1Text::includedprocesses), 402,
     32000},
    {referencefunction, "General comment", &P1::GeneralCommentEdit, text1(Meta1Text::generalcomment), 492, 32000},
    {referencefunction, "Formula", &P1::FormulaEdit, text1(Meta1Text::formula), 499, 40},
    {referencefunction, "CAS number", &P1::CASNumberMaskEdit, text1(Meta1Text::casnumber), 502, 0, casmask},
    {referencefunction, "Statistical classif.", &P1::StatisticalClassificationEdit,
     text1(Meta1Text::statisticalclassification), 501, 8},
    {geography, "Text", &P1::GeographyTextEdit, text1(Meta1Text::geographytext), 663, 32000},
    {technology, "Text", &P1::TechnologyTextEdit, text1(Meta1Text::technologytext), 692, 32000},
    {timeperiod, "Start year", &P1::StartYearEdit, text1(Meta1Text::startyear), 601, 10},
    {timeperiod, "End year", &P1::EndYearEdit, text1(Meta1Text::endyear), 602, 10},
    {timeperiod, "Text", &P1::TimePeriodTextEdit, text1(Meta1Text::timeperiodtext), 611, 32000},
    {representativeness, "Production volume", &P1::ProductionVolumeEdit, text1(Meta1Text::productionvolume), 724, 80},
    {representativeness, "Sampling procedure", &P1::SamplingProcedureEdit, text1(Meta1Text::samplingprocedure), 725,
     32000},
    {representativeness, "Extrapolations", &P1::ExtrapolationsEdit, text1(Meta1Text::extrapolations), 726, 32000},
    {representativeness, "Unc. adjustments", &P1::UncertaintyAdjustmentsEdit,
     text1(Meta1Text::uncertaintyadjustments), 727, 32000},
    {representativeness, "Percent", &P1::PercentMaskEdit, text1(Meta1Text::percent), 722, 0, "990\\.0;1; "},
    {validation, "Proof reading details", &P1::ProofReadingDetailsEdit, text1(Meta1Text::proofreadingdetails), 5615,
     32000},
    {generator, "Page numbers", &P1::PageNumbersEdit, text1(Meta1Text::pagenumbers), 762, 30},
};

}  // namespace

// ---- the process editor

TProcessMetaInformation1Form::TProcessMetaInformation1Form(QWidget* owner)
    : TZorForm(owner, "Meta-information (EcoSpold)")
{
    const std::span<const BoxRow<P1>> boxes(process1boxes);
    NumberEdit = new QLineEdit;
    auto* numberrow = new QFormLayout;
    numberrow->addRow(spoldlabel("Number", 0, NumberEdit), NumberEdit);
    body()->addLayout(numberrow);

    // "Process information"
    QWidget* processpage = addpage("Process information");
    QFormLayout* reference = nullptr;
    // boxgroup creates the edit boxes and stores them through the member pointers of the table, so
    // AmountEdit and the others exist only after this call. The last argument receives the form
    // layout, to which further rows are added below.
    QGroupBox* referencebox = boxgroup(this, "Reference function", boxes, referencefunction, &reference);
    AmountEdit->setReadOnly(true);
    // The labels were made by boxgroup along with the boxes. They are looked up and kept because
    // fill hides these rows for a category, and hiding the box alone would leave its caption
    // standing.
    IncludedProcessesLabel = qobject_cast<QLabel*>(reference->labelForField(IncludedProcessesEdit));
    FormulaLabel = qobject_cast<QLabel*>(reference->labelForField(FormulaEdit));
    CASNumberLabel = qobject_cast<QLabel*>(reference->labelForField(CASNumberMaskEdit));
    StatisticalClassificationLabel = qobject_cast<QLabel*>(reference->labelForField(StatisticalClassificationEdit));
    SynonymMemo = new QPlainTextEdit;
    SynonymMemo->setFixedHeight(60);
    SynonymMemo->setToolTip("One synonym per line");
    reference->addRow(spoldlabel("Synonym", 491, SynonymMemo), SynonymMemo);
    UnitComboBox = picklist();
    reference->addRow(spoldlabel("Unit", 403, UnitComboBox), UnitComboBox);
    InfrastructureProcessCheckBox = spoldcheckbox("Infrastructure process", 493);
    InfrastructureIncludedCheckBox = spoldcheckbox("Infrastructure included", 494);
    DatasetRelatesToProductCheckBox = spoldcheckbox("Dataset relates to product", 400);
    // Shows the stored value only. The user cannot change it, and read returns the state that fill
    // set.
    DatasetRelatesToProductCheckBox->setEnabled(false);
    reference->addRow(InfrastructureProcessCheckBox);
    reference->addRow(InfrastructureIncludedCheckBox);
    reference->addRow(DatasetRelatesToProductCheckBox);

    QFormLayout* place = nullptr;
    QGroupBox* geographybox = boxgroup(this, "Geography", boxes, geography, &place);
    LocationComboBox = picklist();
    // boxgroup has already added the Text row, so inserting at 0 is what puts Location above it.
    place->insertRow(0, spoldlabel("Location", 662, LocationComboBox), LocationComboBox);
    // This group box is a member, unlike its neighbours, because fill hides it as a whole for a
    // category.
    TechnologyGroupBox = boxgroup(this, "Technology", boxes, technology);
    QFormLayout* time = nullptr;
    QGroupBox* timebox = boxgroup(this, "Time period", boxes, timeperiod, &time);
    DataValidForEntirePeriodCheckBox = spoldcheckbox("Data valid for entire period", 603);
    time->addRow(DataValidForEntirePeriodCheckBox);
    DataSetInformationButton = button("Data set information ...", "Additional administrative issues of the data set");
    auto* processlayout = new QHBoxLayout(processpage);
    processlayout->addWidget(referencebox, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(geographybox);
    right->addWidget(TechnologyGroupBox);
    right->addWidget(timebox);
    right->addWidget(DataSetInformationButton, 0, Qt::AlignLeft);
    right->addStretch(1);
    processlayout->addLayout(right, 2);

    // "Modelling and validation"
    QWidget* modellingpage = addpage("Modelling and validation");
    QGroupBox* representativenessbox = boxgroup(this, "Representativeness", boxes, representativeness);
    SourcesStringGrid = listgrid();
    AddSourceButton = button("Add", "Add a source");
    EditSourceButton = button("Edit ...", "Edit the selected source");
    DeleteSourceButton = button("Delete ...", "Delete the selected source");
    auto* sourcebox = new QGroupBox("Source");
    (new QVBoxLayout(sourcebox))
        ->addWidget(gridbuttons(SourcesStringGrid, {AddSourceButton, EditSourceButton, DeleteSourceButton}, false));
    QFormLayout* checks = nullptr;
    QGroupBox* validationbox = boxgroup(this, "Validation", boxes, validation, &checks);
    ProofReadingValidatorComboBox = picklist();
    // The list stays empty until FormShow, as its entries are the numbers of the persons in the
    // grid on the next page.
    checks->addRow(spoldlabel("Proof reading validator", 5616, ProofReadingValidatorComboBox),
                   ProofReadingValidatorComboBox);
    auto* modellinglayout = new QVBoxLayout(modellingpage);
    modellinglayout->addWidget(representativenessbox);
    modellinglayout->addWidget(sourcebox, 1);
    modellinglayout->addWidget(validationbox);

    // "Administrative information"
    QWidget* administrativepage = addpage("Administrative information");
    DataEntryByPersonComboBox = picklist();
    QualityNetworkComboBox = picklist();
    auto* entrybox = new QGroupBox("Data entry by");
    auto* entry = new QFormLayout(entrybox);
    entry->addRow(spoldlabel("Person", 302, DataEntryByPersonComboBox), DataEntryByPersonComboBox);
    entry->addRow(spoldlabel("Quality network", 304, QualityNetworkComboBox), QualityNetworkComboBox);
    QFormLayout* publication = nullptr;
    QGroupBox* generatorbox = boxgroup(this, "Data generator and publication", boxes, generator, &publication);
    DataGeneratorAndPublicationPersonComboBox = picklist();
    DataPublishedInComboBox = picklist();
    ReferenceToPublishedSourceComboBox = picklist();
    AccessRestrictedToComboBox = picklist();
    publication->insertRow(0, spoldlabel("Person", 751, DataGeneratorAndPublicationPersonComboBox),
                           DataGeneratorAndPublicationPersonComboBox);
    publication->insertRow(1, spoldlabel("Data published in", 756, DataPublishedInComboBox), DataPublishedInComboBox);
    publication->insertRow(2, spoldlabel("Ref. to publ. source", 757, ReferenceToPublishedSourceComboBox),
                           ReferenceToPublishedSourceComboBox);
    publication->insertRow(3, spoldlabel("Access restricted to", 759, AccessRestrictedToComboBox),
                           AccessRestrictedToComboBox);
    CopyrightCheckBox = spoldcheckbox("Copyright", 760);
    publication->addRow(CopyrightCheckBox);
    PersonsStringGrid = listgrid();
    EditPersonButton = button("Edit ...", "Edit the selected person");
    AddPersonButton = button("Add", "Add a person");
    DeletePersonButton = button("Delete ...", "Delete the selected person");
    auto* personbox = new QGroupBox("Person");
    (new QVBoxLayout(personbox))
        ->addWidget(gridbuttons(PersonsStringGrid, {EditPersonButton, AddPersonButton, DeletePersonButton}, false));
    auto* administrativelayout = new QVBoxLayout(administrativepage);
    auto* top = new QHBoxLayout;
    top->addWidget(entrybox, 1);
    top->addWidget(generatorbox, 2);
    administrativelayout->addLayout(top);
    administrativelayout->addWidget(personbox, 1);

    dialogbuttons(buttonrow(), OKButton, CancelButton, ForeignCharButton);
    // OK depends on the number being an integer, so it is tested at every change of the text and
    // not just when the dialog closes.
    connect(NumberEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { NumberEditChange(); }); });
    // activated is sent when the user picks an entry, not when code sets the current index.
    // Refilling the list inside choosenewitem therefore does not call the handler again.
    connect(UnitComboBox, &QComboBox::activated, this, [this] { guarded([this] { UnitComboBoxChange(); }); });
    connect(LocationComboBox, &QComboBox::activated, this, [this] { guarded([this] { LocationComboBoxChange(); }); });
    onclick(AddSourceButton, [this] { AddSourceButtonClick(); });
    onclick(EditSourceButton, [this] { EditSourceButtonClick(); });
    onclick(DeleteSourceButton, [this] { DeleteSourceButtonClick(); });
    onclick(AddPersonButton, [this] { AddPersonButtonClick(); });
    onclick(EditPersonButton, [this] { EditPersonButtonClick(); });
    onclick(DeletePersonButton, [this] { DeletePersonButtonClick(); });
    onclick(DataSetInformationButton, [this] { DataSetInformationButtonClick(); });
    connectgrid(SourcesStringGrid);
    connectgrid(PersonsStringGrid);
    dialogsize(this, 900, 620);
}

// Loads a record into the window. The name lists come from the caller with their selected position
// already worked out, so view.unit and view.location are not looked at here.
void TProcessMetaInformation1Form::fill(const ProcessMeta1View& view, const MetaNameLists& lists)
{
    // The whole view is kept because read starts from it: whatever has no editable control, such
    // as the amount or the category flag, comes back unchanged.
    m_filled = view;
    filltext(NumberEdit, view.number);
    fillboxes(this, std::span<const BoxRow<P1>>(process1boxes), view.texts);
    filltext(AmountEdit, view.amount);
    InfrastructureProcessCheckBox->setChecked(view.infrastructureprocess);
    InfrastructureIncludedCheckBox->setChecked(view.infrastructureincluded);
    DatasetRelatesToProductCheckBox->setChecked(view.datasetrelatestoproduct);
    DataValidForEntirePeriodCheckBox->setChecked(view.datavalidforentireperiod);
    CopyrightCheckBox->setChecked(view.copyright);
    fillchoice(UnitComboBox, lists.units);
    fillchoice(LocationComboBox, lists.regions);
    setlines(SynonymMemo, view.synonyms);
    fillcodes(QualityNetworkComboBox, qualitynetworktexts(), view.qualitynetwork);
    fillcodes(DataPublishedInComboBox, datapublishedintexts(), view.datapublishedin);
    fillcodes(AccessRestrictedToComboBox, accessrestrictedtexts(), view.accessrestrictedto);
    // Both grids have to be filled before the window is shown, since FormShow builds the number
    // lists from their rows.
    SourcesStringGrid->setData(sourcesgrid(view.sources));
    PersonsStringGrid->setData(personsgrid(view.persons));
    // The numbers chosen for validator, data entry, generator and published source cannot be
    // selected yet, because their lists are still empty. They wait in these members until
    // updatepersons and updatesources make the lists.
    validatortext = view.validator;
    dataentrypersontext = view.dataentryperson;
    datageneratortext = view.datagenerator;
    publishedsourcetext = view.publishedsource;
    // This part has no controls in the window itself; it is held here for the separate dialog and
    // returned by read.
    datasetinformation = view.datasetinformation;
    // A category has no infrastructure, included processes, formula, CAS number, statistical
    // classification or technology.
    for (QWidget* processonly :
         std::initializer_list<QWidget*>{InfrastructureProcessCheckBox, IncludedProcessesLabel, IncludedProcessesEdit,
                                         FormulaLabel, FormulaEdit, CASNumberLabel, CASNumberMaskEdit,
                                         StatisticalClassificationLabel, StatisticalClassificationEdit,
                                         InfrastructureIncludedCheckBox, TechnologyGroupBox})
        processonly->setHidden(view.category);
    // A category's record is shown for reading: nothing typed in it would be kept.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setReadOnly(view.category || edit == AmountEdit);
    // The memo is a QPlainTextEdit, so the loop over the line edits does not reach it.
    SynonymMemo->setReadOnly(view.category);
    // A combo box has no read-only state and is disabled instead.
    for (QWidget* control : findChildren<QComboBox*>()) control->setEnabled(!view.category);
    for (QWidget* control : std::initializer_list<QWidget*>{
             DataValidForEntirePeriodCheckBox, CopyrightCheckBox, AddSourceButton, EditSourceButton,
             DeleteSourceButton, AddPersonButton, EditPersonButton, DeletePersonButton})
        control->setEnabled(!view.category);
}

// Collects the present state of the controls into a view, starting from the one given to fill. It
// should be called after the window has been shown: the person and source lists are filled by
// then, whereas an unfilled list would read as an empty text and lose the stored number.
ProcessMeta1View TProcessMetaInformation1Form::read() const
{
    ProcessMeta1View view = m_filled;
    view.number = str(NumberEdit->text());
    readboxes(this, std::span<const BoxRow<P1>>(process1boxes), view.texts);
    view.infrastructureprocess = InfrastructureProcessCheckBox->isChecked();
    view.infrastructureincluded = InfrastructureIncludedCheckBox->isChecked();
    view.datasetrelatestoproduct = DatasetRelatesToProductCheckBox->isChecked();
    view.datavalidforentireperiod = DataValidForEntirePeriodCheckBox->isChecked();
    view.copyright = CopyrightCheckBox->isChecked();
    view.unit = choicetext(UnitComboBox);
    view.location = choicetext(LocationComboBox);
    view.synonyms = synonymlines(SynonymMemo);
    // If nothing is selected, the stored code is passed on, so a quality network outside the known
    // list survives an edit of other fields. The next line does the same for the publication code.
    view.qualitynetwork = chosen(QualityNetworkComboBox, m_filled.qualitynetwork);
    view.datapublishedin = chosen(DataPublishedInComboBox, m_filled.datapublishedin);
    view.accessrestrictedto = AccessRestrictedToComboBox->currentIndex();
    view.validator = choicetext(ProofReadingValidatorComboBox);
    view.dataentryperson = choicetext(DataEntryByPersonComboBox);
    view.datagenerator = choicetext(DataGeneratorAndPublicationPersonComboBox);
    view.publishedsource = choicetext(ReferenceToPublishedSourceComboBox);
    // The grids hold the current sources and persons themselves; edits in the row dialogs have
    // already been written into them.
    view.sources = rowsof(SourcesStringGrid);
    view.persons = rowsof(PersonsStringGrid);
    view.datasetinformation = datasetinformation;
    return view;
}

void TProcessMetaInformation1Form::setlocked(bool lock)
{
    // The flag is remembered as well as applied, because NumberEditChange sets the state of OK
    // again while the user types and would otherwise enable it in a locked record.
    locked = lock;
    OKButton->setEnabled(!lock);
}

void TProcessMetaInformation1Form::FormShow()
{
    for (QLineEdit* edit : {NameEdit, LocalNameEdit, CategoryEdit, SubCategoryEdit, LocalCategoryEdit,
                            LocalSubCategoryEdit, IncludedProcessesEdit, GeneralCommentEdit, FormulaEdit,
                            GeographyTextEdit, TechnologyTextEdit, TimePeriodTextEdit})
        setedithint(edit, false);
    setsourcebuttons();
    setpersonbuttons();
    // updatepersons adds to this list without clearing it, so a second showing would double the
    // entries if it were not emptied here. The other number lists are cleared where they are
    // filled.
    ProofReadingValidatorComboBox->clear();
    updatepersons();
    updatesources();
}

void TProcessMetaInformation1Form::setsourcebuttons()
{
    // The heading counts as a row, so a grid with one source has RowCount 2 and an empty one 1.
    // The category test is repeated here because this runs after fill and would otherwise enable
    // the buttons that fill had disabled.
    const bool rows = SourcesStringGrid->griddata().RowCount() > 1 && !m_filled.category;
    EditSourceButton->setEnabled(rows);
    DeleteSourceButton->setEnabled(rows);
    formatgrid(SourcesStringGrid, gridflag::fitwidths);
}

void TProcessMetaInformation1Form::setpersonbuttons()
{
    // Same rule as for the sources: at least one row below the heading, and not a category.
    const bool rows = PersonsStringGrid->griddata().RowCount() > 1 && !m_filled.category;
    EditPersonButton->setEnabled(rows);
    DeletePersonButton->setEnabled(rows);
    formatgrid(PersonsStringGrid, gridflag::fitwidths);
}

namespace {
// The entries `numbers`, the last one equal to `text` chosen.
void fillnumbers(QComboBox* box, const std::vector<std::string>& numbers, const std::string& text)
{
    // Adding the first entry to an empty combo box makes it current and would send change signals;
    // they are held back until the right entry has been set.
    const QSignalBlocker quiet(box);
    box->addItems(qtlist(numbers));
    // The texts are read back from the box rather than taken from `numbers`, so the position found
    // fits the box even if it held entries before. With entries 1, 2, 2 and the text 2, the third
    // one is chosen.
    std::vector<std::string> entries;
    for (int k = 0; k < box->count(); ++k) entries.push_back(str(box->itemText(k)));
    box->setCurrentIndex(lastequal(entries, text));
}

// What the user chose in a list since it was made stays chosen when it is made again.
void keepchoice(const QComboBox* box, std::string& text)
{
    // An empty list means that it has not been made yet, and the text from fill has to stay. Once
    // there are entries the box decides, and having nothing selected makes the text empty.
    if (box->count() > 0) text = choicetext(box);
}
}  // namespace

void TProcessMetaInformation1Form::updatesources()
{
    // The choice must be saved before clear(), which would discard it. The saved text then finds
    // the same number in the new list, even if its position has moved.
    keepchoice(ReferenceToPublishedSourceComboBox, publishedsourcetext);
    ReferenceToPublishedSourceComboBox->clear();
    fillnumbers(ReferenceToPublishedSourceComboBox, rownumbers(rowsof(SourcesStringGrid)), publishedsourcetext);
}

// Makes the three person lists from the numbers now in the grid. Two of them are saved and cleared
// here; for the validator list the caller does both beforehand, as FormShow and personschanged
// show.
void TProcessMetaInformation1Form::updatepersons()
{
    const std::vector<std::string> numbers = rownumbers(rowsof(PersonsStringGrid));
    // Both choices have to be saved while the old entries are still there, ahead of the clear()
    // calls below.
    keepchoice(DataEntryByPersonComboBox, dataentrypersontext);
    keepchoice(DataGeneratorAndPublicationPersonComboBox, datageneratortext);
    fillnumbers(ProofReadingValidatorComboBox, numbers, validatortext);
    DataEntryByPersonComboBox->clear();
    fillnumbers(DataEntryByPersonComboBox, numbers, dataentrypersontext);
    DataGeneratorAndPublicationPersonComboBox->clear();
    fillnumbers(DataGeneratorAndPublicationPersonComboBox, numbers, datageneratortext);
}

void TProcessMetaInformation1Form::NumberEditChange()
{
    // Text that does not parse as an integer disables OK until it is corrected. A locked record
    // keeps OK disabled whatever the number is.
    OKButton->setEnabled(!locked && integervalue(str(NumberEdit->text())).has_value());
}

// An ordinary choice needs no action, because read takes the text from the box. The work is done
// for the closing "new ..." entry, which adds to the program's unit list at once and independently
// of how this dialog ends.
void TProcessMetaInformation1Form::UnitComboBoxChange() { choosenewitem(UnitComboBox, *units); }

// The same for regions: the new region stays in the list even if the dialog is cancelled
// afterwards.
void TProcessMetaInformation1Form::LocationComboBoxChange() { choosenewitem(LocationComboBox, *regions); }

namespace {

using GridBuilder = GridData (*)(const GridRows&);

// The rows of a sources or persons grid as they become after `change`, shown again.
void changerows(StringGrid* grid, GridBuilder build, const std::function<void(GridRows&)>& change)
{
    // The change is made on a copy of the rows without the heading, and build makes a complete
    // grid from it again. The builder has to match the grid: sourcesgrid for sources, personsgrid
    // for persons.
    GridRows rows = rowsof(grid);
    change(rows);
    showgrid(grid, build(rows), gridflag::fitwidths);
}

// A new last row, made current.
void appendrow(StringGrid* grid, GridBuilder build, std::vector<std::string> row)
{
    GridRows rows = rowsof(grid);
    rows.push_back(std::move(row));
    GridData data = build(rows);
    // The heading is row 0, so RowCount - 1 is the new row: two sources and the new one give
    // RowCount 4 and row 3. Making it current is what lets the edit step that follows an Add find
    // it.
    data.Row = data.RowCount() - 1;
    grid->setData(std::move(data));
}

// The current row in its dialog; OK writes the dialog's boxes back into the row.
template <class Dialog>
void editrow(QWidget* owner, StringGrid* grid, GridBuilder build)
{
    // Row 0 means there is no data row to work on. It must be ruled out before r - 1 is used as an
    // index below.
    const int r = currentrow(grid);
    if (r == 0) return;
    Dialog dialog(owner);
    dialog.fill(rowsof(grid)[static_cast<std::size_t>(r - 1)]);
    // Cancel leaves the grid as it was. After an Add this means that the new row remains with its
    // initial contents.
    if (dialog.exec() != QDialog::Accepted) return;
    // The rows are read from the grid again and just row r - 1 is replaced. The dialog is modal,
    // so r still refers to the same row.
    changerows(grid, build, [&](GridRows& rows) { rows[static_cast<std::size_t>(r - 1)] = dialog.row(); });
}

// The current row goes once the user confirms "Delete <noun> <number>?"; false when it stays.
bool deleterow(StringGrid* grid, GridBuilder build, const std::string& noun)
{
    // A result of 0 means no row is current; the caller then gets false and skips its refresh.
    const int r = currentrow(grid);
    if (r == 0) return false;
    // Column 0 holds the number in both the sources and the persons grid, so the question names
    // the entry by it.
    if (!askconfirmation("Delete " + noun + " " + rowsof(grid)[static_cast<std::size_t>(r - 1)][0] + "?")) return false;
    // removeentry is handed the grid's own row number r, while the direct indexing above uses r -
    // 1.
    changerows(grid, build, [r](GridRows& rows) { removeentry(rows, r); });
    return true;
}

}  // namespace

void TProcessMetaInformation1Form::AddSourceButtonClick()
{
    // The row is put into the grid first, because the edit step works on the grid's current row
    // and has no way to start from a blank one.
    appendrow(SourcesStringGrid, sourcesgrid, newsourcerow());
    // This also refreshes the buttons and lists: it calls sourceschanged even when its dialog is
    // cancelled, so the added row is counted either way.
    EditSourceButtonClick();
}

// A source's number can change in Edit and vanish in Delete: the lists that refer to sources by
// number are made again after each, as after Add, so they never offer a number that is gone.
void TProcessMetaInformation1Form::EditSourceButtonClick()
{
    editrow<TSourceMetaInformationForm>(this, SourcesStringGrid, sourcesgrid);
    sourceschanged();
}

void TProcessMetaInformation1Form::DeleteSourceButtonClick()
{
    // Nothing has changed if the user declines or no row is current, and the refresh is skipped.
    if (deleterow(SourcesStringGrid, sourcesgrid, "source")) sourceschanged();
}

// To be called after each change to the sources grid: Edit and Delete depend on there being a row,
// and the published source list on the numbers in the rows.
void TProcessMetaInformation1Form::sourceschanged()
{
    setsourcebuttons();
    updatesources();
}

void TProcessMetaInformation1Form::AddPersonButtonClick()
{
    appendrow(PersonsStringGrid, personsgrid, newpersonrow());
    // As with sources, the edit step handles the new current row and does the refresh, whether its
    // dialog is accepted or not.
    EditPersonButtonClick();
}

void TProcessMetaInformation1Form::EditPersonButtonClick()
{
    // The persons grid's columns are in the order that TPersonMetaInformationForm expects, as its
    // table refers to them by index.
    editrow<TPersonMetaInformationForm>(this, PersonsStringGrid, personsgrid);
    personschanged();
}

void TProcessMetaInformation1Form::DeletePersonButtonClick()
{
    if (deleterow(PersonsStringGrid, personsgrid, "person")) personschanged();
}

void TProcessMetaInformation1Form::personschanged()
{
    setpersonbuttons();
    // updatepersons saves the other two choices but not the validator's, so it is saved here, and
    // before the list is cleared. Changing the order would lose the user's choice; leaving out
    // clear() would list the numbers twice.
    keepchoice(ProofReadingValidatorComboBox, validatortext);
    ProofReadingValidatorComboBox->clear();
    updatepersons();
}

void TProcessMetaInformation1Form::DataSetInformationButtonClick()
{
    TDataSetInformationForm dialog(this);
    // The dialog works on its own copy, which replaces this one on OK only. The result stays in
    // this window and leaves it through read, so cancelling the editor drops it too.
    dialog.datasetinformation = datasetinformation;
    if (dialog.exec() == QDialog::Accepted) datasetinformation = dialog.datasetinformation;
}

// Closes the window only if the contents pass the check; otherwise the message is shown and
// everything typed stays in place. A locked record is refused here too, in addition to the
// disabled button.
void TProcessMetaInformation1Form::accept()
{
    if (locked) return;
    // A category's record is not stored afterwards, so there is nothing to check and OK simply
    // closes the window.
    if (!m_filled.category) {
        const std::string problem = checkmeta1view(read());
        if (!problem.empty()) {
            showwarning(problem);
            return;
        }
    }
    QDialog::accept();
}

// ---- source and person dialogs

namespace {

using S1 = TSourceMetaInformationForm;
// Groups of the source dialog, used in the same way as those of the process editor: boxgroup or
// addboxes picks the entries of one value. The source type belongs to no group because it is a
// combo box and not an edit box.
enum S1Group { sourcenumber, authors, article, book, bookorarticle, comment };
// The boxes, each with the sources grid's column it shows.
const BoxRow<S1> sourceboxes[] = {
    {sourcenumber, "Number", &S1::NumberEdit, 0, 801, 3},
    {authors, "First author", &S1::FirstAuthorEdit, 2, 1002, 40},
    {authors, "Additional authors", &S1::AdditionalAuthorsEdit, 3, 1003, 255},
    {article, "Journal", &S1::JournalEdit, 11, 1011, 40},
    {article, "Volume No", &S1::VolumeNoEdit, 12, 1012, 3},
    {article, "Issue No", &S1::IssueNoEdit, 13, 1013},
    {book, "Name of editors", &S1::NameOfEditorsEdit, 7, 1007, 40},
    {book, "Title of anthology", &S1::TitleOfAnthologyEdit, 8, 1008, 255},
    {book, "Place of publication", &S1::PlaceOfPublicationEdit, 9, 1009, 40},
    {book, "Publisher", &S1::PublisherEdit, 10, 1010, 40},
    {bookorarticle, "Year", &S1::YearEdit, 4, 1004, 4},
    {bookorarticle, "Title", &S1::TitleEdit, 5, 1005, 32000},
    {bookorarticle, "Page numbers", &S1::PageNumbersEdit, 6, 1006, 15},
    {comment, "Text", &S1::TextEdit, 14, 803, 32000},
};

using R1 = TPersonMetaInformationForm;
// The number stands alone at the top of the dialog, and the remaining boxes share one framed
// group.
enum R1Group { personnumber, personaldata };
// The index after the member pointer is the column of the persons grid. The entries cover columns
// 0 to 7, so a row built from the boxes alone is complete.
const BoxRow<R1> personboxes[] = {
    {personnumber, "Number", &R1::NumberEdit, 0, 5800, 10},
    {personaldata, "Name", &R1::NameEdit, 1, 5802, 40},
    {personaldata, "Address", &R1::AddressEdit, 2, 5803, 255},
    {personaldata, "Telephone", &R1::TelephoneEdit, 3, 5804, 40},
    {personaldata, "Telefax", &R1::TelefaxEdit, 4, 5805, 40},
    {personaldata, "Email", &R1::EmailEdit, 5, 5806, 80},
    {personaldata, "Company code", &R1::CompanyCodeEdit, 6, 5807, 7},
    {personaldata, "Country code", &R1::CountryCodeEdit, 7, 5808, 2},
};

// Puts one grid row into the boxes. A row that is too short for a column gives an empty box
// instead of an access past its end.
template <class Form, std::size_t N>
void fillrow(Form* form, const BoxRow<Form> (&boxes)[N], const std::vector<std::string>& row)
{
    for (const BoxRow<Form>& box : boxes)
        filltext(form->*box.edit, box.field < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(box.field)]
                                                                           : std::string());
}

// The reverse of fillrow, but without its length test: the row passed in must already have an
// element for the highest column in the table. Columns that the table does not mention keep their
// value.
template <class Form, std::size_t N>
void readrow(const Form* form, const BoxRow<Form> (&boxes)[N], std::vector<std::string>& row)
{
    for (const BoxRow<Form>& box : boxes) row[static_cast<std::size_t>(box.field)] = str((form->*box.edit)->text());
}

}  // namespace

TSourceMetaInformationForm::TSourceMetaInformationForm(QWidget* owner) : TZorForm(owner, "Source (EcoSpold)")
{
    const std::span<const BoxRow<S1>> boxes(sourceboxes);
    auto* top = new QFormLayout;
    addboxes(this, top, boxes, sourcenumber);
    SourceTypeComboBox = picklist();
    // The type texts are fixed, so they are loaded once here, and fill merely selects one of them.
    fillcombo(SourceTypeComboBox, sourcetypetexts());
    top->addRow("Source type", SourceTypeComboBox);
    body()->addLayout(top);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(boxgroup(this, "Authors", boxes, authors));
    left->addWidget(boxgroup(this, "Article", boxes, article));
    left->addWidget(boxgroup(this, "Comment", boxes, comment));
    auto* right = new QVBoxLayout;
    right->addWidget(boxgroup(this, "Book", boxes, book));
    right->addWidget(boxgroup(this, "Book or article", boxes, bookorarticle));
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    body()->addLayout(columns);
    body()->addStretch(1);
    dialogbuttons(buttonrow(), OKButton, CancelButton, ForeignCharButton);
    dialogsize(this, 640, 380);
}

void TSourceMetaInformationForm::fill(const std::vector<std::string>& row)
{
    m_filled = row;
    // The table goes up to column 14, so 15 elements are needed for readrow to write into. A
    // shorter row is padded with empty texts, a longer one is cut.
    m_filled.resize(15);
    fillrow(this, sourceboxes, m_filled);
    const std::string& type = m_filled[1];
    // Column 1 holds the type as a text that begins with its code digit, and the digit is also the
    // position in the list: a text starting with '3' selects entry 3. An empty text or another
    // first character selects nothing.
    setcurrent(SourceTypeComboBox, !type.empty() && type[0] >= '0' && type[0] <= '7' ? type[0] - '0' : -1);
}

std::vector<std::string> TSourceMetaInformationForm::row() const
{
    // Starts from the row given to fill, which has the required 15 columns, so fill must have been
    // called before. Column 1 also comes from there if no type is selected.
    std::vector<std::string> row = m_filled;
    readrow(this, sourceboxes, row);
    // The full text of the entry goes into the grid, not just its digit; fill can read it again
    // because the digit comes first.
    if (SourceTypeComboBox->currentIndex() >= 0) row[1] = str(SourceTypeComboBox->currentText());
    return row;
}

TPersonMetaInformationForm::TPersonMetaInformationForm(QWidget* owner) : TZorForm(owner, "Person (EcoSpold)")
{
    const std::span<const BoxRow<R1>> boxes(personboxes);
    auto* top = new QFormLayout;
    addboxes(this, top, boxes, personnumber);
    body()->addLayout(top);
    body()->addWidget(boxgroup(this, "Personal data", boxes, personaldata));
    body()->addStretch(1);
    dialogbuttons(buttonrow(), OKButton, CancelButton, ForeignCharButton);
    dialogsize(this, 420, 340);
}

// No copy of the row is kept, unlike in the source dialog, because the boxes cover each of its
// columns.
void TPersonMetaInformationForm::fill(const std::vector<std::string>& row) { fillrow(this, personboxes, row); }

std::vector<std::string> TPersonMetaInformationForm::row() const
{
    // The eight columns have to exist before readrow assigns to them.
    std::vector<std::string> row(8);
    readrow(this, personboxes, row);
    return row;
}

// ---- data set information

namespace {
// Written in the same mask notation as casmask, with an escaped dot as a fixed character. It must
// go through qtinputmask before a line edit can use it.
const char* const versionmask = "90\\.09;1; ";
}

TDataSetInformationForm::TDataSetInformationForm(QWidget* owner) : TZorForm(owner, "Data set information (EcoSpold)")
{
    TypeComboBox = picklist();
    fillcombo(TypeComboBox, datasettypetexts());
    // The type is displayed but cannot be changed here, and accept does not write it back.
    TypeComboBox->setEnabled(false);
    EnergyValuesComboBox = picklist();
    fillcombo(EnergyValuesComboBox, energyvaluestexts());
    TimeStampEdit = lengthbox(16);
    TimeStampNowButton = button("Now", "The current date and time");
    VersionMaskEdit = lengthbox(0);
    InternalVersionMaskEdit = lengthbox(0);
    // These two boxes do not come from a BoxRow table with a mask column, so the mask is converted
    // and set by hand. The converted mask is also attached as a property of the box.
    for (QLineEdit* edit : {VersionMaskEdit, InternalVersionMaskEdit}) {
        edit->setInputMask(qt(qtinputmask(versionmask)));
        edit->setProperty(maskproperty, qt(qtinputmask(versionmask)));
    }
    LanguageCodeEdit = lengthbox(2);
    LocalLanguageCodeEdit = lengthbox(2);
    ImpactAssessmentResultCheckBox = spoldcheckbox("Impact assessment result", 208);
    auto* form = new QFormLayout;
    form->addRow(spoldlabel("Type", 201, TypeComboBox), TypeComboBox);
    form->addRow(spoldlabel("Energy values", 203, EnergyValuesComboBox), EnergyValuesComboBox);
    auto* stamp = new QHBoxLayout;
    stamp->addWidget(TimeStampEdit, 1);
    stamp->addWidget(TimeStampNowButton);
    form->addRow(spoldlabel("Timestamp", 204, TimeStampEdit), stamp);
    form->addRow(spoldlabel("Version", 202, VersionMaskEdit), VersionMaskEdit);
    form->addRow(spoldlabel("Internal version", 207, InternalVersionMaskEdit), InternalVersionMaskEdit);
    form->addRow(spoldlabel("Language code", 205, LanguageCodeEdit), LanguageCodeEdit);
    form->addRow(spoldlabel("Local language code", 206, LocalLanguageCodeEdit), LocalLanguageCodeEdit);
    form->addRow(ImpactAssessmentResultCheckBox);
    body()->addLayout(form);
    body()->addStretch(1);
    dialogbuttons(buttonrow(), OKButton, CancelButton, ForeignCharButton);
    onclick(TimeStampNowButton, [this] { TimeStampNowButtonClick(); });
    dialogsize(this, 420, 300);
}

// Loads the controls from datasetinformation, which the caller sets between constructing the
// dialog and running it. Values put into the controls before showing would be overwritten.
void TDataSetInformationForm::FormShow()
{
    const DatasetInformationView& d = datasetinformation;
    // A type or energy code outside its list leaves the box without a selection instead of showing
    // a wrong entry.
    fillcodes(TypeComboBox, datasettypetexts(), d.type);
    ImpactAssessmentResultCheckBox->setChecked(d.impactassessmentresult);
    filltext(TimeStampEdit, d.timestamp);
    filltext(VersionMaskEdit, d.version);
    filltext(InternalVersionMaskEdit, d.internalversion);
    fillcodes(EnergyValuesComboBox, energyvaluestexts(), d.energyvalues);
    filltext(LanguageCodeEdit, d.languagecode);
    filltext(LocalLanguageCodeEdit, d.locallanguagecode);
}

void TDataSetInformationForm::TimeStampNowButtonClick()
{
    // Changes the box and nothing else; the time reaches datasetinformation in accept, so Cancel
    // also undoes this button.
    filltext(TimeStampEdit, nowtext());
}

// Writes the controls back into the dialog's own datasetinformation, from where the caller copies
// it after OK. On Cancel this does not run and the member keeps what the caller put in.
void TDataSetInformationForm::accept()
{
    DatasetInformationView& d = datasetinformation;
    d.impactassessmentresult = ImpactAssessmentResultCheckBox->isChecked();
    d.timestamp = str(TimeStampEdit->text());
    d.version = boxtext(VersionMaskEdit, d.version);
    d.internalversion = boxtext(InternalVersionMaskEdit, d.internalversion);
    // Without a selection the stored code stays, so a value unknown to the list is not lost.
    d.energyvalues = chosen(EnergyValuesComboBox, d.energyvalues);
    d.languagecode = str(LanguageCodeEdit->text());
    d.locallanguagecode = str(LocalLanguageCodeEdit->text());
    QDialog::accept();
}

// ---- the flow editor

namespace {
using F1 = TFlowMetaInformation1Form;
// Position of the text in the flow view's texts, the counterpart of text1 for processes.
constexpr int flowtext(Flow1Text t) { return static_cast<int>(t); }
// All boxes belong to one group, 0. The order matters beyond the look of the window: the
// constructor inserts the Unit row at a fixed position between two of these entries. The last two
// have no field number.
const BoxRow<F1> flow1boxes[] = {
    {0, "Name", &F1::NameEdit, flowtext(Flow1Text::name), 401, 80},
    {0, "Local name", &F1::LocalNameEdit, flowtext(Flow1Text::localname), 490, 80},
    {0, "Category", &F1::CategoryEdit, flowtext(Flow1Text::category), 495, 40},
    {0, "Local category", &F1::LocalCategoryEdit, flowtext(Flow1Text::localcategory), 497, 40},
    {0, "Subcategory", &F1::SubCategoryEdit, flowtext(Flow1Text::subcategory), 496, 40},
    {0, "Local subcategory", &F1::LocalSubCategoryEdit, flowtext(Flow1Text::localsubcategory), 498, 40},
    {0, "Formula", &F1::FormulaEdit, flowtext(Flow1Text::formula), 499, 40},
    {0, "CAS number", &F1::CASNumberMaskEdit, flowtext(Flow1Text::casnumber), 502, 0, casmask},
    {0, "Ref. to source", &F1::ReferenceToSourceEdit, flowtext(Flow1Text::referencetosource)},
    {0, "Page numbers", &F1::PageNumbersEdit, flowtext(Flow1Text::pagenumbers)},
};
}  // namespace

TFlowMetaInformation1Form::TFlowMetaInformation1Form(QWidget* owner) : TZorForm(owner, "Meta-information (EcoSpold)")
{
    const std::span<const BoxRow<F1>> boxes(flow1boxes);
    NumberEdit = new QLineEdit;
    auto* numberrow = new QFormLayout;
    numberrow->addRow("Number", NumberEdit);
    body()->addLayout(numberrow);

    QWidget* processpage = addpage("Process information");
    QFormLayout* reference = nullptr;
    QGroupBox* referencebox = boxgroup(this, "Reference function", boxes, 0, &reference);
    UnitComboBox = picklist();
    // Rows 0 to 7 are Name to CAS number from flow1boxes, so index 8 places Unit after CAS number
    // and before the reference to the source. Adding or removing a box ahead of that point
    // requires changing this index.
    reference->insertRow(8, spoldlabel("Unit", 403, UnitComboBox), UnitComboBox);
    InfrastructureProcessCheckBox = spoldcheckbox("Infrastructure process", 493);
    DatasetRelatesToProductCheckBox = spoldcheckbox("Dataset relates to product", 400);
    // For display only, as in the process editor; the stored value passes through read unchanged.
    DatasetRelatesToProductCheckBox->setEnabled(false);
    reference->addRow(InfrastructureProcessCheckBox);
    reference->addRow(DatasetRelatesToProductCheckBox);
    DataSetInformationButton = button("Data set information ...", "Additional administrative issues of the data set");
    LocationComboBox = picklist();
    auto* geographybox = new QGroupBox("Geography");
    (new QFormLayout(geographybox))->addRow(spoldlabel("Location", 662, LocationComboBox), LocationComboBox);
    auto* processlayout = new QVBoxLayout(processpage);
    processlayout->addWidget(referencebox);
    processlayout->addWidget(DataSetInformationButton, 0, Qt::AlignLeft);
    processlayout->addWidget(geographybox);
    processlayout->addStretch(1);

    QWidget* administrativepage = addpage("Administrative information");
    QualityNetworkComboBox = picklist();
    auto* entrybox = new QGroupBox("Data entry by");
    (new QFormLayout(entrybox))->addRow(spoldlabel("Quality network", 304, QualityNetworkComboBox), QualityNetworkComboBox);
    auto* administrativelayout = new QVBoxLayout(administrativepage);
    administrativelayout->addWidget(entrybox);
    administrativelayout->addStretch(1);

    dialogbuttons(buttonrow(), OKButton, CancelButton, ForeignCharButton);
    connect(NumberEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { NumberEditChange(); }); });
    connect(UnitComboBox, &QComboBox::activated, this, [this] { guarded([this] { UnitComboBoxChange(); }); });
    connect(LocationComboBox, &QComboBox::activated, this, [this] { guarded([this] { LocationComboBoxChange(); }); });
    onclick(DataSetInformationButton, [this] { DataSetInformationButtonClick(); });
    dialogsize(this, 520, 560);
}

// Loads a flow's record. Unlike in the process editor, no list depends on a grid here, so the
// controls are complete when this returns and nothing is left for the moment of showing.
void TFlowMetaInformation1Form::fill(const FlowMeta1View& view, const MetaNameLists& lists)
{
    m_filled = view;
    filltext(NumberEdit, view.number);
    DatasetRelatesToProductCheckBox->setChecked(view.datasetrelatestoproduct);
    fillboxes(this, std::span<const BoxRow<F1>>(flow1boxes), view.texts);
    fillchoice(LocationComboBox, lists.regions);
    fillchoice(UnitComboBox, lists.units);
    InfrastructureProcessCheckBox->setChecked(view.infrastructureprocess);
    // The box is meant for economic flows. For others it is hidden but still set, so read returns
    // the stored value.
    InfrastructureProcessCheckBox->setHidden(!view.economic);
    datasetinformation = view.datasetinformation;
}

// Starts from the view given to fill, so fields without a control, such as whether the flow is
// economic, are carried through.
FlowMeta1View TFlowMetaInformation1Form::read() const
{
    FlowMeta1View view = m_filled;
    view.number = str(NumberEdit->text());
    view.datasetrelatestoproduct = DatasetRelatesToProductCheckBox->isChecked();
    readboxes(this, std::span<const BoxRow<F1>>(flow1boxes), view.texts);
    view.location = choicetext(LocationComboBox);
    view.unit = choicetext(UnitComboBox);
    view.infrastructureprocess = InfrastructureProcessCheckBox->isChecked();
    view.datasetinformation = datasetinformation;
    return view;
}

void TFlowMetaInformation1Form::NumberEditChange()
{
    // There is no locked state in this window, so the number alone decides about OK.
    OKButton->setEnabled(integervalue(str(NumberEdit->text())).has_value());
}

void TFlowMetaInformation1Form::UnitComboBoxChange() { choosenewitem(UnitComboBox, *units); }

void TFlowMetaInformation1Form::LocationComboBoxChange() { choosenewitem(LocationComboBox, *regions); }

void TFlowMetaInformation1Form::DataSetInformationButtonClick()
{
    TDataSetInformationForm dialog(this);
    // Same exchange as in the process editor: the dialog gets a copy, and the copy comes back on
    // OK only.
    dialog.datasetinformation = datasetinformation;
    if (dialog.exec() == QDialog::Accepted) datasetinformation = dialog.datasetinformation;
}

void TFlowMetaInformation1Form::accept()
{
    // The check looks at the same view that the caller will store after OK. An empty message means
    // that it passed; any other text is shown and keeps the window open.
    const std::string problem = checkflowmeta1view(read());
    if (!problem.empty()) {
        showwarning(problem);
        return;
    }
    QDialog::accept();
}

// ---- the bindings: View of the item editor and of the Edit flow dialog

namespace {

// The item editor's "Edit ...": the record of the process or category being edited in its editor;
// on OK the process takes it back and the item editor is refreshed. A category is shown only.
void viewmetainformation(TDataForm& form)
{
    const bool locked = form.LockedCheckBox->isChecked();
    if (form.kind == 'P') {
        const std::int32_t p = form.processindex;
        Tprocess& process = processes->item(p);
        // The format tells which of the two records applies, and the pointer must be tested as
        // well before it is dereferenced.
        if (process.metaformat == metaformat_ecospold && process.metainformation1) {
            TProcessMetaInformation1Form editor(&form);
            const ProcessMeta1View view = processmeta1view(*process.metainformation1);
            // The lists of units and regions are made for this record, with its own unit and
            // location as the entries to select.
            editor.fill(view, metanamelists(view.unit, view.location));
            editor.setlocked(locked);
            if (editor.exec() != QDialog::Accepted) return;
            // The record is addressed by the index p and not by the reference, and it is stored
            // only after the editor's check has passed.
            takeprocessmeta1(p, editor.read());
        } else if (process.metaformat == metaformat_elcd && process.metainformation2) {
            TProcessMetaInformation2Form editor(&form);
            editor.fill(processmeta2view(*process.metainformation2));
            editor.setlocked(locked);
            if (editor.exec() != QDialog::Accepted) return;
            takeprocessmeta2(p, editor.read());
        } else {
            return;
        }
        // Reached only after a record was taken back: cancelling either editor, or finding no
        // record, returns earlier. The item editor then shows the new data.
        form.FormClick();
    } else if (form.kind == 'C') {
        const Tcategory& category = categories->item(form.categoryindex);
        // Categories are handled with the EcoSpold record only; without one the button does
        // nothing.
        if (category.metaformat != metaformat_ecospold || !category.metainformation1) return;
        TProcessMetaInformation1Form editor(&form);
        const ProcessMeta1View view = categorymeta1view(*category.metainformation1);
        editor.fill(view, metanamelists(view.unit, view.location));
        // The view carries the category flag that makes fill protect the controls. The lock
        // additionally disables OK, leaving Cancel to close the window.
        editor.setlocked(locked);
        editor.exec();   // shown for reading: nothing is stored
    }
}

// One function serves both flow lists, which share the record members used here but are different
// types. The kind is needed besides the list because the take functions find the flow by kind and
// index. A flow without a matching record opens nothing.
template <class List>
void viewflowmetainformation(List& list, char kind, std::int32_t index)
{
    auto& flow = list.item(index);
    // Any kind other than 'E' counts as economic, in line with the choice of list in
    // installmetainformationeditors.
    const bool economic = kind != 'E';
    if (flow.metaformat == metaformat_ecospold && flow.metainformation1) {
        std::string warning;
        // The conversion can report a problem through `warning` and still deliver a view. The
        // message is shown before the editor opens, so the user knows about it while looking at
        // the data.
        const FlowMeta1View view = flowmeta1view(*flow.metainformation1, economic, warning);
        if (!warning.empty()) showwarning(warning);
        TFlowMetaInformation1Form editor(ownerwindow());
        editor.fill(view, metanamelists(view.unit, view.location));
        if (editor.exec() == QDialog::Accepted) takeflowmeta1(kind, index, editor.read());
    } else if (flow.metaformat == metaformat_elcd && flow.metainformation2) {
        TFlowMetaInformation2Form editor(ownerwindow());
        editor.fill(flowmeta2view(*flow.metainformation2, economic));
        if (editor.exec() == QDialog::Accepted) takeflowmeta2(kind, index, editor.read());
    }
}

}  // namespace

// Registers the editors with the parts of the program that open them, which thus need no knowledge
// of these window classes.
void installmetainformationeditors()
{
    // The present hooks are fetched, one is replaced and the whole set is written back, so hooks
    // installed elsewhere are kept. Starting from an empty DataFormHooks would remove them.
    DataFormHooks hooks = dataformhooks();
    hooks.viewmetainformation = viewmetainformation;
    setdataformhooks(hooks);
    // The flow lists are looked up when the editor is opened, not when it is registered, so a list
    // that has been replaced in the meantime is the one used.
    setflowmetainformationeditor([](char kind, std::int32_t index) {
        if (kind == 'E')
            viewflowmetainformation(*environmentalflows, kind, index);
        else
            viewflowmetainformation(*economicflows, kind, index);
    });
    setreferencedialog(referencedialog);
}
