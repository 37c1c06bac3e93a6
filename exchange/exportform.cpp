/*
 * Builds the export window with its three pages and hands the user's choices to the writers.
 * Changes of the matrix, the option, the alternative or the EcoSpold selection end in FormClick(),
 * which works out afresh whether OK and Preview can be pressed. OK and Preview read the widgets
 * only when pressed, gather them into a choice record, an options record or plain texts, and pass
 * these on. Before a file is written overwriteallowed() asks about files that exist, and a refusal
 * there keeps the window open for another name.
 */
#include "exchange/exportform.h"

#include "editors/smalldialogsform.h"
#include "exchange/ecospoldexport.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/processes.h"
#include "shell/commands.h"
#include "toolkit/dialogs.h"
#include "toolkit/formlayout.h"
#include "toolkit/griddata.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <filesystem>
#include <limits>
#include <tuple>

namespace {

// The edit of a file name with its browse button, as one row of a form.
void addfilerow(QFormLayout* form, QLineEdit* edit, QPushButton* browse)
{
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    // The label is made by hand because addRow() gives a row that holds a layout a label without a
    // buddy; without the buddy the shortcut of "&File" would not lead to the edit.
    auto* label = new QLabel("&File");
    label->setBuddy(edit);
    form->addRow(label, row);
    edit->setToolTip("Name of the file or files to be exported");
}

constexpr int maxnamewidth = 360;   // pixels of the preview's name column

std::string incurrentfolder(const char* name)
{
    // With an error code current_path() reports failure by an empty path instead of throwing, so
    // the edit then starts on the bare name, such as Data.txt, and the window still opens.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    return (folder / name).string();
}

QCheckBox* hintedbox(const char* caption, const char* hint, bool checked)
{
    QCheckBox* box = checkbox(caption, checked);
    box->setToolTip(hint);
    return box;
}

}  // namespace

TExportForm::TExportForm(QWidget* parent) : TZorForm(parent, "Export data")
{
    TabDelimitedTabSheet = addpage("&Tab-delimited");
    EcospoldTabSheet = addpage("&Ecospold");
    HypertextTabSheet = addpage("&Hypertext");
    buildtabdelimited();
    buildecospold();
    buildhypertext();

    PreviewButton = button("Pre&view", "Show the table before it is exported");
    buttonrow()->insertWidget(0, PreviewButton);
    // The window closes once the OK handler has returned, unless the handler called keepopen() on
    // its way, as overwriteallowed() does.
    std::tie(OKButton, CancelButton) = runandclosebuttons([this] { OKButtonClick(); });
    onclick(PreviewButton, [this] { PreviewButtonClick(); });

    setformlayout(this, formlayout::dialog);
    showpage(TabDelimitedTabSheet);
    // Must stay behind the building of the pages and buttons: it reads the radio buttons, fills
    // the selection list and ends in FormClick(), which sets OKButton and PreviewButton. Without
    // this call the selection list would start without entries.
    TabDelimitedAlternativeComboBoxChange();
    setMinimumWidth(560);   // the file names of the pages show whole in most folders
    adjustSize();
}

void TExportForm::buildtabdelimited()
{
    TabDelimitedAlternativeComboBox = new QComboBox;
    TabDelimitedAlternativeComboBox->setMaxVisibleItems(20);
    TabDelimitedAlternativeComboBox->setToolTip("Select product alternative");
    // "None" takes entry 0, so the index in the box is the number of the alternative itself: entry
    // 2 is alternative 2.
    fillitemcombo(TabDelimitedAlternativeComboBox, "None", alternatives, nullptr);
    TabDelimitedAlternativeComboBox->setCurrentIndex(alternative);
    TabDelimitedActionButtons = new QButtonGroup(this);
    TabDelimitedActionRadioGroup = radiogroup(
        "Data", {"&Technology matrix", "&Intervention matrix", "&Process matrix", "&Characterisation matrix"},
        TabDelimitedActionButtons);
    // Button ids follow the order of TabData, so the enumerator serves as the id here and
    // tabchoice() can cast the id back. A button added or moved in the list above needs the same
    // change in the enumeration.
    TabDelimitedActionButtons->button(static_cast<int>(TabData::process))->setChecked(true);
    TabDelimitedOptionsButtons = new QButtonGroup(this);
    TabDelimitedOptionsRadioGroup =
        radiogroup("Options", {"&Unallocated", "T&ransformed", "&Scaled"}, TabDelimitedOptionsButtons);
    TabDelimitedCodesCheckBox = checkbox("With &codes", true);
    TabDelimitedSelectionComboBox = new QComboBox;
    // The box takes its width from the 30 characters asked for below and not from its longest
    // entry; otherwise one long item name would stretch the whole window.
    TabDelimitedSelectionComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    TabDelimitedSelectionComboBox->setMinimumContentsLength(30);
    TabDelimitedFileEdit = new QLineEdit(qt(incurrentfolder("Data.txt")));
    TabDelimitedBrowseButton = button("&Browse ...", "Choose the file");

    auto* top = new QFormLayout;
    top->addRow("&Alternative", TabDelimitedAlternativeComboBox);
    auto* choices = new QHBoxLayout;
    choices->addWidget(TabDelimitedActionRadioGroup);
    choices->addWidget(TabDelimitedOptionsRadioGroup);
    choices->addWidget(TabDelimitedCodesCheckBox, 0, Qt::AlignTop);
    choices->addStretch(1);
    auto* bottom = new QFormLayout;
    bottom->addRow("Selection", TabDelimitedSelectionComboBox);
    addfilerow(bottom, TabDelimitedFileEdit, TabDelimitedBrowseButton);
    auto* layout = new QVBoxLayout(TabDelimitedTabSheet);
    layout->addLayout(top);
    layout->addLayout(choices);
    layout->addLayout(bottom);
    layout->addStretch(1);

    // One handler serves all three controls, since the selection list depends on the data and the
    // option, and the state of the buttons on the whole choice.
    const auto change = [this] { guarded([this] { TabDelimitedAlternativeComboBoxChange(); }); };
    // activated and idClicked report what the user does, not setCurrentIndex() or setChecked(), so
    // the presets above run no handler while the page is half built.
    connect(TabDelimitedAlternativeComboBox, &QComboBox::activated, this, change);
    connect(TabDelimitedActionButtons, &QButtonGroup::idClicked, this, change);
    connect(TabDelimitedOptionsButtons, &QButtonGroup::idClicked, this, change);
    onclick(TabDelimitedBrowseButton, [this] { TabDelimitedBrowseButtonClick(); });
}

void TExportForm::buildecospold()
{
    EcospoldFileEdit = new QLineEdit(qt(incurrentfolder("Data.xml")));
    EcospoldBrowseButton = button("&Browse ...", "Choose the file");
    DatasetEdit = new QLineEdit;
    // "All processes" of a big project makes a list far past a line edit's default limit of
    // 32,767 characters, which would cut it in the middle of a label.
    DatasetEdit->setMaxLength(std::numeric_limits<int>::max());
    DatasetEdit->setToolTip("Item labels separated by commas, such as [P3],[E12]");
    AddProcessButton = button("Add process ...", "Choose a process");
    AllProcessesButton = button("All processes", "Every process of the project");
    AddCategoryButton = button("Add category ...", "Choose a category");
    AllCategoriesButton = button("All categories", "Every category of the project");
    AddEnvironmentalFlowButton = button("Add env. flow ...", "Choose an environmental flow");
    AllEnvironmentalFlowsButton = button("All env. flows", "Every environmental flow of the project");
    // Set once, when the window is built. The handlers of the "All" buttons test the count again
    // before they add anything.
    for (QPushButton* b : {AddProcessButton, AllProcessesButton}) b->setEnabled(processes->count > 0);
    for (QPushButton* b : {AddCategoryButton, AllCategoriesButton}) b->setEnabled(categories->count > 0);
    for (QPushButton* b : {AddEnvironmentalFlowButton, AllEnvironmentalFlowsButton})
        b->setEnabled(environmentalflows->count > 0);

    auto* file = new QFormLayout;
    addfilerow(file, EcospoldFileEdit, EcospoldBrowseButton);
    auto* datasets = new QGroupBox("Dataset(s)");
    auto* grid = new QGridLayout(datasets);
    grid->addWidget(new QLabel("Selection"), 0, 0);
    grid->addWidget(DatasetEdit, 0, 1, 1, 2);
    grid->addWidget(AddProcessButton, 1, 1);
    grid->addWidget(AllProcessesButton, 1, 2);
    grid->addWidget(AddCategoryButton, 2, 1);
    grid->addWidget(AllCategoriesButton, 2, 2);
    grid->addWidget(AddEnvironmentalFlowButton, 3, 1);
    grid->addWidget(AllEnvironmentalFlowsButton, 3, 2);
    auto* layout = new QVBoxLayout(EcospoldTabSheet);
    layout->addLayout(file);
    layout->addWidget(datasets);
    layout->addStretch(1);

    onclick(EcospoldBrowseButton, [this] { EcospoldBrowseButtonClick(); });
    onclick(AddProcessButton, [this] { AddProcessButtonClick(); });
    onclick(AllProcessesButton, [this] { AllProcessesButtonClick(); });
    onclick(AddCategoryButton, [this] { AddCategoryButtonClick(); });
    onclick(AllCategoriesButton, [this] { AllCategoriesButtonClick(); });
    onclick(AddEnvironmentalFlowButton, [this] { AddEnvironmentalFlowButtonClick(); });
    onclick(AllEnvironmentalFlowsButton, [this] { AllEnvironmentalFlowsButtonClick(); });
    // textChanged also fires for setText(), so labels added by the buttons enable OK just as typed
    // ones do; textEdited would report typing alone.
    connect(DatasetEdit, &QLineEdit::textChanged, this, [this] { guarded([this] { DatasetEditChange(); }); });
}

void TExportForm::buildhypertext()
{
    HypertextFileEdit = new QLineEdit(qt(incurrentfolder("Data.html")));
    HypertextBrowseButton = button("&Browse ...", "Choose the file");
    WithQuantitiesCheckBox = hintedbox("Include quantitative information", "Also exports the numbers", true);
    WithAllocationCheckBox = hintedbox("Include information on allocation of multifunctional processes",
                                       "Also exports allocation factors and related information", true);
    WithMetaInformationCheckBox = hintedbox(
        "Include meta-information", "Also exports EcoSpold meta-information for processes and categories", false);
    FramesCheckBox = hintedbox("Layout using frames", "Creates a html-file that contains a navigation panel", true);
    LaunchBrowserCheckBox = hintedbox("Launch browser with the resulting file",
                                      "Starts the standard internet browser with the resulting file", true);

    auto* file = new QFormLayout;
    addfilerow(file, HypertextFileEdit, HypertextBrowseButton);
    auto* layout = new QVBoxLayout(HypertextTabSheet);
    layout->addLayout(file);
    layout->addWidget(group("Options", {WithQuantitiesCheckBox, WithAllocationCheckBox, WithMetaInformationCheckBox}));
    layout->addWidget(group("View", {FramesCheckBox, LaunchBrowserCheckBox}));
    layout->addStretch(1);
    onclick(HypertextBrowseButton, [this] { HypertextBrowseButtonClick(); });
}

TabExportChoice TExportForm::tabchoice() const
{
    TabExportChoice choice;
    // checkedId() is -1 while no button of the group is checked; max() turns that into 0, the
    // first enumerator, so the cast stays within the enumeration.
    choice.data = static_cast<TabData>(std::max(0, TabDelimitedActionButtons->checkedId()));
    choice.option = static_cast<TabOption>(std::max(0, TabDelimitedOptionsButtons->checkedId()));
    choice.codes = TabDelimitedCodesCheckBox->isChecked();
    // Taken from the field and not from the combo box, so the field has to be brought up to date
    // before this method is called, as the change handler does.
    choice.alternative = alternative;
    // Entry 0 is "All" and entry k the k-th text of tabselectionentries(). An empty list has index
    // -1, which counts as "All" too.
    choice.selection = std::max(0, TabDelimitedSelectionComboBox->currentIndex());
    return choice;
}

HypertextOptions TExportForm::hypertextoptions() const
{
    HypertextOptions options;
    options.filename = str(HypertextFileEdit->text());
    options.withquantities = WithQuantitiesCheckBox->isChecked();
    options.withallocation = WithAllocationCheckBox->isChecked();
    options.withmetainformation = WithMetaInformationCheckBox->isChecked();
    options.frames = FramesCheckBox->isChecked();
    options.launchbrowser = LaunchBrowserCheckBox->isChecked();
    return options;
}

void TExportForm::FormClick()
{
    const QWidget* page = activepage();
    // Worked out whichever page is shown, because both buttons may need it. On the hypertext page
    // the result has no effect: OK is enabled there in any case.
    const bool tab = tabexportready(tabchoice());
    PreviewButton->setEnabled(page == TabDelimitedTabSheet && tab);
    // Only an empty text is held back; the labels themselves are not looked up here. The writer is
    // tested as well because ecospoldwriter() can hold no function, and calling an empty one would
    // throw.
    if (page == EcospoldTabSheet)
        OKButton->setEnabled(!DatasetEdit->text().isEmpty() && static_cast<bool>(ecospoldwriter()));
    else
        OKButton->setEnabled(page != TabDelimitedTabSheet || tab);
}

void TExportForm::TabDelimitedAlternativeComboBoxChange()
{
    // The field comes first, since tabchoice() on the next line copies it; in the other order the
    // choice would still carry the previous alternative.
    alternative = std::max(0, TabDelimitedAlternativeComboBox->currentIndex());
    const TabExportChoice choice = tabchoice();
    std::vector<std::string> entries{"All"};
    for (std::string& entry : tabselectionentries(choice.data, choice.option)) entries.push_back(std::move(entry));
    {
        // Refilling a combo box can make it report a new current entry. The blocker lasts for this
        // block alone, so that such a report is not taken for a choice of the user.
        const QSignalBlocker quiet(TabDelimitedSelectionComboBox);
        fillcombo(TabDelimitedSelectionComboBox, entries);
    }
    // Last, because tabchoice() is read again in there and must see the index in the new list, not
    // one left from the old list.
    FormClick();
}

void TExportForm::OKButtonClick()
{
    const QWidget* page = activepage();
    if (page == TabDelimitedTabSheet)
        ExportTabDelimitedData(false);
    else if (page == EcospoldTabSheet)
        ExportEcospoldData();
    else
        ExportHypertextData();
}

void TExportForm::PreviewButtonClick()
{
    if (activepage() == TabDelimitedTabSheet) ExportTabDelimitedData(true);
}

void TExportForm::ExportTabDelimitedData(bool preview)
{
    const TabExportChoice choice = tabchoice();
    // The order matters: preparetabexport() runs only for a choice that is ready, and a table is
    // built only after the preparation succeeded. If either says no, nothing is written and no
    // question about overwriting appears.
    if (!tabexportready(choice) || !preparetabexport(choice)) return;
    if (!preview) {
        const std::string filename = str(TabDelimitedFileEdit->text());
        // The question comes before the table is built, so a refusal costs no calculation of a
        // large matrix.
        if (overwriteallowed({filename})) writetabexportfile(TabExportTable(choice), filename);
        return;
    }
    // The table is built inside a function of its own so that the busy cursor ends with it;
    // declared in the method itself, it would last as long as the grid window is open.
    const TabExportTable table = [&choice] {
        const BusyCursor busy;
        return TabExportTable(choice);
    }();
    const TabExportPreview cells(table);
    TStringGridForm grid(this);
    GridData look(cells.cols(), 0);   // the look alone: widths, no cells
    look.Row = 0;                     // no cell starts selected
    // The row names are what the rows are read by: their column shows the longest whole, up to
    // a width that leaves room for the numbers.
    const QFontMetrics metrics(grid.Grid->font());
    int namewidth = look.DefaultColWidth;
    // The first three rows do not count for the width. A name 200 pixels wide asks for 212; one of
    // 400 asks for 412, which ends the loop early, as no further name can matter, and is cut to
    // 360 below.
    for (int row = 3; row < cells.rows() && namewidth < maxnamewidth; ++row)
        namewidth = std::max(namewidth, metrics.horizontalAdvance(qt(cells.cell(1, row))) + 12);
    look.setcolwidth(1, std::min(namewidth, maxnamewidth));
    // The grid asks for a cell's text when it needs it, through a function that refers to cells.
    // Both cells and table therefore have to live until exec() returns, which their place in this
    // method ensures.
    grid.Grid->setsource(cells.cols(), cells.rows(), [&cells](int col, int row) { return cells.cell(col, row); },
                         std::move(look));
    grid.resize(800, 500);
    grid.exec();
}

void TExportForm::ExportEcospoldData()
{
    const EcospoldWriter& writer = ecospoldwriter();
    const std::string filename = str(EcospoldFileEdit->text());
    // Without a writer the test stops before the question, so nobody is asked about a file that
    // would not be written. The selection goes to the writer as typed.
    if (writer && overwriteallowed({filename})) writer(filename, str(DatasetEdit->text()));
}

void TExportForm::ExportHypertextData()
{
    const HypertextOptions options = hypertextoptions();
    const HypertextFiles files = hypertextfiles(options.filename);
    std::vector<std::string> written{files.main};
    // The question has to name each file the export will replace: three with frames, but the main
    // file alone without them, when the data page itself goes there.
    if (options.frames) written.insert(written.end(), {files.contents, files.data});
    // The leading :: is needed: inside the class the name finds this method, which takes no
    // arguments and hides the function that does the writing.
    if (overwriteallowed(written)) ::ExportHypertextData(options);
}

bool TExportForm::overwriteallowed(const std::vector<std::string>& filenames)
{
    // The window keeps its file names from one export to the next: one OK too many would replace
    // the last export, or any file whose name was typed, without a word.
    if (askoverwrite(filenames)) return true;
    // Cancels the closing that otherwise follows OK, so the choices made in the window are kept
    // along with it.
    keepopen();
    return false;
}

void TExportForm::browse(QLineEdit* edit, const char* filter, const char* extension)
{
    FileRequest request;
    request.title = "Save as";
    request.filter = filter;
    request.initialpath = str(edit->text());
    request.defaultextension = extension;
    request.confirmoverwrite = false;   // OK asks, for a name typed as for one chosen here
    // A cancelled dialog gives no value and leaves the edit as it was.
    if (const std::optional<std::string> file = ui().savefilename(request)) edit->setText(qt(*file));
}

void TExportForm::TabDelimitedBrowseButtonClick()
{
    browse(TabDelimitedFileEdit, "Text files (*.txt);;All files (*)", "");
}

void TExportForm::EcospoldBrowseButtonClick()
{
    browse(EcospoldFileEdit, "Ecospold files (*.xml);;All files (*)", "xml");
}

void TExportForm::HypertextBrowseButtonClick()
{
    browse(HypertextFileEdit, "HTML files (*.html);;All files (*)", "html");
}

void TExportForm::appendlabel(const std::string& label)
{
    const QString text = DatasetEdit->text();
    // With "[P3]" in the edit, adding "[E12]" gives "[P3],[E12]"; an empty edit takes the label
    // without a comma. Labels already there are not looked for, so adding one twice lists it
    // twice.
    DatasetEdit->setText(text.isEmpty() ? qt(label) : text + "," + qt(label));
}

void TExportForm::AddProcessButtonClick()
{
    // Items are numbered from 1, so a result below 1 stands for no choice and leaves the selection
    // alone. The two handlers below keep the same rule.
    if (const std::int32_t i = selectitem(this, 'P'); i >= 1) appendlabel(processes->getlabel(i));
}

void TExportForm::AddCategoryButtonClick()
{
    if (const std::int32_t i = selectitem(this, 'C'); i >= 1) appendlabel(categories->getlabel(i));
}

void TExportForm::AddEnvironmentalFlowButtonClick()
{
    if (const std::int32_t i = selectitem(this, 'E'); i >= 1) appendlabel(environmentalflows->getlabel(i));
}

namespace {

// Every label of a list, joined by commas.
template <class List>
std::string alllabels(const List& list)
{
    std::string labels;
    // The comma goes before each label but the first, so a list of one gives its bare label and an
    // empty list an empty text.
    for (std::int32_t k = 1; k <= list.count; ++k) labels += (k == 1 ? "" : ",") + list.getlabel(k);
    return labels;
}

}  // namespace

void TExportForm::AllProcessesButtonClick()
{
    // The test keeps an empty list away from appendlabel(), which would otherwise turn "[P3]" into
    // "[P3]," with nothing after the comma.
    if (processes->count > 0) appendlabel(alllabels(*processes));
}

void TExportForm::AllCategoriesButtonClick()
{
    if (categories->count > 0) appendlabel(alllabels(*categories));
}

void TExportForm::AllEnvironmentalFlowsButtonClick()
{
    if (environmentalflows->count > 0) appendlabel(alllabels(*environmentalflows));
}

void installexportwindow()
{
    // The window starts on "None", as the command's preset asks.
    setcommandhook(Cmd::exportdata, [](const CommandPreset&) {
        // Each run of the command builds a new window, so the lists, the enabled buttons and the
        // proposed file names fit the project and the current folder of that moment.
        TExportForm form(mainwindow());
        form.exec();
    });
}
