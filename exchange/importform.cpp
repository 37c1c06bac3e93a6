/*
 * Builds the modal import window with its five pages and turns what the user enters there into one
 * run of the importers. The page builders fill the controls from m_options; from then on the
 * controls lead, and readcontrols copies them back into m_options before anything is decided.
 * FormClick is the hub: it reads the controls, asks refreshimportpage what the present choices
 * allow, and shows or enables the controls of the active page accordingly. OKButtonClick repeats
 * the reading and the question before it hands m_options and importoptions to an ImportRun.
 * Nothing opens this window until installimportwindow has hooked it to the import command.
 */
#include "exchange/importform.h"

#include "exchange/advancedimportoptionsform.h"
#include "exchange/importfiles.h"
#include "exchange/importpage.h"
#include "exchange/readingprogressform.h"
#include "exchange/tabsheet.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "shell/commands.h"
#include "toolkit/formlayout.h"
#include "toolkit/prog.h"
#include "toolkit/programfiles.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <tuple>

namespace {

// A click (or a double click) on a label runs its action.
class LabelClick : public QObject {
public:
    // The label becomes the parent, so the filter is deleted together with it and callers may drop
    // the pointer that new returns. Either action may be left empty and is then skipped.
    LabelClick(QLabel* label, std::function<void()> click, std::function<void()> doubleclick = {})
        : QObject(label), m_click(std::move(click)), m_doubleclick(std::move(doubleclick))
    {
        label->installEventFilter(this);
    }
    // Reacts to the release of any mouse button, not just the left one, and does not ask whether
    // the pointer is still over the label.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_click) m_click();
        if (event->type() == QEvent::MouseButtonDblClick && m_doubleclick) m_doubleclick();
        // Passing the event on lets the label handle the mouse as usual, in addition to the
        // action.
        return false;
    }

private:
    std::function<void()> m_click;
    std::function<void()> m_doubleclick;
};

// The label is returned without a parent; the layout it is put into on a page gives it one, and
// that page then owns it.
QLabel* linklabel(const char* text, std::function<void()> click)
{
    auto* label = new QLabel(text);
    setlinklabel(label, false);
    new LabelClick(label, std::move(click));
    return label;
}

QLabel* weblinklabel(const char* address)
{
    // The lambda keeps only the pointer, not a copy of the text, so the address must stay valid as
    // long as the label lives. String constants do; the c_str() of a temporary would not.
    return linklabel(address, [address] { openwithshell(address); });
}

// A file edit with its browse button beside it. The row is the buddy of its label: it hands
// the keyboard to the edit, so that the label's Alt key reaches the edit.
QWidget* filerow(QLineEdit* edit, QPushButton* browse)
{
    auto* row = new QWidget;
    // A plain QWidget has no focus policy, and a label's Alt key passes by a buddy without one.
    // The focus proxy below alone would therefore not be enough.
    row->setFocusPolicy(edit->focusPolicy());
    row->setFocusProxy(edit);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    return row;
}

QWidget* authorrow(QLineEdit* edit, QPushButton* button)
{
    return filerow(edit, button);
}

// Makes a titled box of radio buttons and hands its button group back through `buttons`. The pages
// read the choice by id and count from 0 in the order of the captions: with "Unaggregated" and
// "Aggregated", id 1 means aggregated. Reordering captions therefore changes what a stored id
// selects.
QGroupBox* radios(const std::string& title, const std::vector<std::string>& captions, QButtonGroup*& buttons,
                  bool across = false)
{
    buttons = new QButtonGroup;
    QGroupBox* box = radiogroup(title, captions, buttons);
    if (across) {
        auto* layout = new QHBoxLayout;
        for (QAbstractButton* b : buttons->buttons()) layout->addWidget(b);
        // A widget that already has a layout refuses another, so the old one must go before
        // setLayout. Deleting a layout leaves its widgets alive; the buttons still belong to the
        // box.
        delete box->layout();
        box->setLayout(layout);
    }
    // The group was made without a parent; from here the box deletes it, and the page's pointer to
    // it is valid as long as the box is.
    buttons->setParent(box);
    return box;
}

// Selects a button from the program's side. An id without a button, say 7 in a group of five,
// leaves the selection as it was.
void check(QButtonGroup* buttons, int id)
{
    // This holds back the signals of the group only; the button itself still reports that it was
    // toggled.
    const QSignalBlocker quiet(buttons);
    if (QAbstractButton* b = buttons->button(id)) b->setChecked(true);
}

bool programfileexists(const char* name)
{
    // With the error code, a path that cannot be examined counts as missing instead of throwing
    // while the window is being built.
    std::error_code ec;
    return std::filesystem::exists(programfile(name), ec);
}

}  // namespace

TImportForm::TImportForm(QWidget* parent) : TZorForm(parent, "Import data")
{
    TabPage = addpage("&Tab-delimited");
    ETH3Page = addpage("ET&H-3");
    EcospoldPage = addpage("&Ecospold");
    ZEFIAPage = addpage("&ZEF-IA");
    ELCDPage = addpage("E&LCD");
    // The advanced options start afresh with each new window; what AdvancedOptionsButtonClick
    // changes in them does not outlive it in importoptions.
    resetimportoptions(importoptions);
    // Must precede the page builders, which take the starting state of their controls from
    // m_options.
    m_options = openingimportoptions();
    // The builders make the controls that readcontrols reads on all five pages, so none may be
    // left out. buildelcd has to come after buildecospold, because it ties its replace box to
    // ReplaceCheckBox, which is made there.
    buildtab();
    buildeth3();
    buildecospold();
    buildzefia();
    buildelcd();

    SampleButton = button("Sample ...", "Show a sample sheet of the chosen kind");
    buttonrow()->insertWidget(0, SampleButton);
    std::tie(OKButton, CancelButton) = runandclosebuttons([this] { OKButtonClick(); });
    onclick(SampleButton, [this] { SampleButtonClick(); });
    // The wiring waits until the controls and the two buttons exist, as FormClick uses them
    // without testing for null.
    for (QWidget* page : {TabPage, ETH3Page, EcospoldPage, ZEFIAPage, ELCDPage}) refreshonchange(page);
    // textChanged also comes when the program sets the text, so a name put in by a browse button
    // refreshes the page like a typed one. It does not come when the new text equals the old.
    for (QLineEdit* edit : {TabFileEdit, ETH3PathEdit, EcospoldFilesEdit, ZEFIAFileEdit, ELCDFilesEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { guarded([this] { FormClick(); }); });
    setformlayout(this, formlayout::dialog);
    showpage(TabPage);
    // Brings the controls in line with the opening choices, hiding what does not apply, before
    // adjustSize measures the window.
    FormClick();
    adjustSize();
}

void TImportForm::buildtab()
{
    const TabPageOptions& o = m_options.tab;
    // The edit starts empty even if the opening options hold a file name, and the first
    // readcontrols then stores the empty text in m_options.
    TabFileEdit = new QLineEdit;
    TabFileBrowseButton = button("&Browse ...", "Choose the sheet");
    TabAuthorEdit = new QLineEdit(qt(o.author));
    DefaultTabAuthorButton = button("Default author", "The project's default author");
    TabDataRadioGroup =
        radios("Data", {"&Alternatives", "&Processes", "Cate&gories", "&Totals", "&Industries"}, TabDataButtons);
    check(TabDataButtons, o.kind);
    AppendCheckBox = checkbox("Append to existing data", o.append);
    AppendCheckBox->setToolTip("Check if you do not want to loose the present data");
    // Asked once while the page is built; data that reach the project while the window is open do
    // not change it.
    AppendCheckBox->setEnabled(projecthasdata());
    InsertIndustriesTabCheckBox = checkbox("Insert missing industries", o.insertindustries);
    AdvancedOptionsButton = button("Ad&vanced import options ...", "Numbers, names, codes and wastes of the import");
    TabStatusLabel = new QLabel("Status: ");
    auto* form = new QFormLayout;
    form->addRow("&File", filerow(TabFileEdit, TabFileBrowseButton));
    form->addRow("&Author", authorrow(TabAuthorEdit, DefaultTabAuthorButton));
    auto* right = new QVBoxLayout;
    right->addWidget(AppendCheckBox);
    right->addWidget(InsertIndustriesTabCheckBox);
    right->addWidget(AdvancedOptionsButton);
    right->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(TabDataRadioGroup);
    row->addLayout(right, 1);
    auto* layout = new QVBoxLayout(TabPage);
    layout->addLayout(form);
    layout->addLayout(row);
    layout->addWidget(TabStatusLabel);
    layout->addStretch(1);
    onclick(TabFileBrowseButton, [this] { BrowseButtonClick(); });
    // The default author is looked up at the click, not when the page is built, so a change in the
    // project is picked up.
    onclick(DefaultTabAuthorButton, [this] { TabAuthorEdit->setText(qt(projectdata->defaultauthor)); });
    onclick(AdvancedOptionsButton, [this] { AdvancedOptionsButtonClick(); });
}

void TImportForm::buildeth3()
{
    const ETH3PageOptions& o = m_options.eth3;
    ETH3PathEdit = new QLineEdit(qt(o.path));
    ETH3FilesBrowseButton = button("&Browse ...", "Choose the folder of the data files");
    ETH3AuthorEdit = new QLineEdit(qt(o.author));
    DefaultETH3AuthorButton = button("Default author", "The project's default author");
    ETH3DataRadioGroup = radios("Data", {"&Unaggregated", "A&ggregated"}, ETH3DataButtons);
    check(ETH3DataButtons, o.aggregated ? 1 : 0);
    MergeETH3CheckBox = checkbox("&Merge air flows with p/s/m", o.merge);
    TranslateCheckBox = checkbox("&Translate flows with list", o.translate);
    RemoveQuotesETH3CheckBox = checkbox("Remove &quotation marks", o.removequotes);
    EditETH3ListButton = button("Edit &list", "Open the translation list ETH3_CAS.txt");
    // Translating and editing both need the list, which is looked for once, here. A list put
    // beside the program later is noticed when the window is opened again.
    const bool list = programfileexists("ETH3_CAS.txt");
    TranslateCheckBox->setEnabled(list);
    EditETH3ListButton->setEnabled(list);
    // The two escaped bytes are the UTF-8 form of "Ö", which Qt expects in a plain char text. The
    // second escape ends where it should only because the "k" after it is no hexadecimal digit.
    ETH3StatusLabel = new QLabel("Please insert the CD \"\xC3\x96koinventare von Energiesystemen, 3. Auflage\"");
    new LabelClick(ETH3StatusLabel, [] { TProg::opencddoor(); }, [] { TProg::closecddoor(); });
    auto* form = new QFormLayout;
    form->addRow("&Path", filerow(ETH3PathEdit, ETH3FilesBrowseButton));
    form->addRow("&Author", authorrow(ETH3AuthorEdit, DefaultETH3AuthorButton));
    auto* right = new QVBoxLayout;
    // The element type is spelled out because check boxes and a push button share the list, and
    // the compiler would not find a common type by itself.
    for (QWidget* w : std::initializer_list<QWidget*>{MergeETH3CheckBox, TranslateCheckBox, RemoveQuotesETH3CheckBox,
                                                      EditETH3ListButton})
        right->addWidget(w, 0, Qt::AlignLeft);
    right->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(ETH3DataRadioGroup);
    row->addLayout(right, 1);
    auto* layout = new QVBoxLayout(ETH3Page);
    layout->addLayout(form);
    layout->addLayout(row);
    layout->addWidget(ETH3StatusLabel);
    layout->addStretch(1);
    onclick(ETH3FilesBrowseButton, [this] { ETH3FilesBrowseButtonClick(); });
    onclick(DefaultETH3AuthorButton, [this] { ETH3AuthorEdit->setText(qt(projectdata->defaultauthor)); });
    onclick(EditETH3ListButton, [] { openwithshell(programfile("ETH3_CAS.txt").string()); });
    // idClicked comes from the user's clicks only, so the check() above does not send the saved
    // folder through the switch.
    connect(ETH3DataButtons, &QButtonGroup::idClicked, this, [this] { guarded([this] { ETH3DataRadioGroupClick(); }); });
}

void TImportForm::buildecospold()
{
    const EcospoldPageOptions& o = m_options.ecospold;
    EcospoldFilesEdit = new QLineEdit;
    EcospoldFilesBrowseButton = button("&Browse ...", "Choose the files in a folder");
    EcospoldAuthorEdit = new QLineEdit(qt(o.author));
    EcospoldAuthorButton = button("Default author", "The project's default author");
    CreateFamilyCheckBox = checkbox("Create &new family", o.createfamily);
    EcospoldWithMetaInformationCheckBox = checkbox("Import meta-information", o.withmetainformation);
    GenuineEcoinventCheckBox = checkbox("Data from &ecoinvent", o.genuineecoinvent);
    IncludeSubcategoryInStageCheckBox = checkbox("Include subcat. in stage", o.subcategoryinstage);
    IncludeSubcategoryInClassCheckBox = checkbox("Include subcat. in class", o.subcategoryinclass);
    AssignCASCheckBox = checkbox("Assign ID as &CAS-code", o.assigncas);
    ReplaceCheckBox = checkbox("&Replace existing data", o.replace);
    MergeSubcompartmentsEcoinventCheckBox = checkbox("&Merge subcompartments", o.mergesubcompartments);
    MergeBiogenicEcoinventCheckBox = checkbox("Merge biogenic and fossil", o.mergebiogenic);
    EditEcoinventListButton = button("Edit &list", "Open the list EIID.txt");
    // Looked up once, like the ETH3 list: without EIID.txt neither the merging of subcompartments
    // nor the list button can be used.
    const bool list = programfileexists("EIID.txt");
    MergeSubcompartmentsEcoinventCheckBox->setEnabled(list);
    EditEcoinventListButton->setEnabled(list);
    // Replacing acts on every EcoSpold data set, not only on ecoinvent's: the box stays in view.
    EcoinventOptionsGroupBox =
        group("Options for ecoinvent data",
              {AssignCASCheckBox, MergeSubcompartmentsEcoinventCheckBox, MergeBiogenicEcoinventCheckBox, EditEcoinventListButton});
    // FormClick shows and hides this label together with the ecoinvent group.
    EcoinventStatusLabel = weblinklabel(ecoinventaddress);
    auto* form = new QFormLayout;
    form->addRow("&File(s)", filerow(EcospoldFilesEdit, EcospoldFilesBrowseButton));
    form->addRow("&Author", authorrow(EcospoldAuthorEdit, EcospoldAuthorButton));
    auto* left = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{CreateFamilyCheckBox, EcospoldWithMetaInformationCheckBox,
                                                      GenuineEcoinventCheckBox, IncludeSubcategoryInStageCheckBox,
                                                      IncludeSubcategoryInClassCheckBox, ReplaceCheckBox})
        left->addWidget(w);
    left->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addLayout(left);
    row->addWidget(EcoinventOptionsGroupBox, 1);
    auto* layout = new QVBoxLayout(EcospoldPage);
    layout->addLayout(form);
    layout->addLayout(row);
    layout->addWidget(EcoinventStatusLabel);
    layout->addStretch(1);
    onclick(EcospoldFilesBrowseButton, [this] { EcospoldFilesBrowseButtonClick(); });
    onclick(EcospoldAuthorButton, [this] { EcospoldAuthorEdit->setText(qt(projectdata->defaultauthor)); });
    onclick(EditEcoinventListButton, [] { openwithshell(programfile("EIID.txt").string()); });
    // A handler of its own, since this box also changes the author and not only what the page
    // shows.
    onclick(GenuineEcoinventCheckBox, [this] { GenuineEcoinventCheckBoxClick(); });
}

void TImportForm::buildzefia()
{
    const ZEFIAPageOptions& o = m_options.zefia;
    ZEFIAFileEdit = new QLineEdit;
    ZEFIAFileBrowseButton = button("&Browse ...", "Choose the workbook or text file");
    ZEFIAAuthorEdit = new QLineEdit(qt(o.author));
    ZEFIADefaultButton = button("Default author", "The project's default author");
    // The format decides which of the two data groups below is seen: the radio buttons for text,
    // where one kind is chosen, or the check boxes for a workbook, where both may be ticked. Both
    // groups are built, and FormClick shows one of them.
    ZEFIAFormatRadioGroup = radios("Format", {"Tab-delimited ASCII", "MS-Excel"}, ZEFIAFormatButtons, true);
    check(ZEFIAFormatButtons, o.format);
    ZEFIATabDataRadioGroup = radios("Data", {"Cate&gories", "&Totals"}, ZEFIATabDataButtons);
    check(ZEFIATabDataButtons, o.tabdata);
    ZEFIAXLSCategoriesCheckBox = checkbox("Cate&gories", o.xlscategories);
    ZEFIAXLSTotalsCheckBox = checkbox("&Totals", o.xlstotals);
    ZEFIAXLSDataGroupBox = group("Data", {ZEFIAXLSCategoriesCheckBox, ZEFIAXLSTotalsCheckBox});
    ZEFIAOrganizeFamilyCheckBox = checkbox("&Organize in families", o.organizefamilies);
    ZEFIAProgressCheckBox = checkbox("Show progress", o.showprogress);
    ZEFIAStatusLabel = linklabel(zefialinktext, [] { showhelppage(zefiahelppage); });
    ZEFIAStatusLabel->setWordWrap(true);
    auto* form = new QFormLayout;
    auto* filelabel = new QLabel("&File");
    filelabel->setObjectName("ZEFCIAFileLabel");
    QWidget* file = filerow(ZEFIAFileEdit, ZEFIAFileBrowseButton);
    // addRow makes a buddy by itself only when it is given the label as text. This label is made
    // by hand for its object name, so the buddy has to be set here for Alt+F to work.
    filelabel->setBuddy(ZEFIAFileEdit);
    form->addRow(filelabel, file);
    form->addRow("&Author", authorrow(ZEFIAAuthorEdit, ZEFIADefaultButton));
    auto* right = new QVBoxLayout;
    right->addWidget(ZEFIAOrganizeFamilyCheckBox);
    right->addWidget(ZEFIAProgressCheckBox);
    right->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(ZEFIATabDataRadioGroup);
    row->addWidget(ZEFIAXLSDataGroupBox);
    row->addLayout(right, 1);
    auto* layout = new QVBoxLayout(ZEFIAPage);
    layout->addLayout(form);
    layout->addWidget(ZEFIAFormatRadioGroup);
    layout->addLayout(row);
    layout->addWidget(ZEFIAStatusLabel);
    layout->addStretch(1);
    onclick(ZEFIAFileBrowseButton, [this] { BrowseButtonClick(); });
    onclick(ZEFIADefaultButton, [this] { ZEFIAAuthorEdit->setText(qt(projectdata->defaultauthor)); });
}

void TImportForm::buildelcd()
{
    const ELCDPageOptions& o = m_options.elcd;
    ELCDPathEdit = new QLineEdit(qt(o.path));
    ELCDBrowsePathButton = button("Bro&wse ...", "Choose the ELCD folder");
    ELCDFilesEdit = new QLineEdit;
    ELCDFilesBrowseButton = button("&Browse ...", "Choose the process files");
    ELCDWithMetaInformationCheckBox = checkbox("Import meta-information", o.withmetainformation);
    ELCDImportEconomicFlowsCheckBox = checkbox("Import all economic flows", o.importeconomicflows);
    ELCDImportUnitsCheckBox = checkbox("Import all units, regions, stages, classes and compartments", o.importunits);
    ELCDFullRegionNamesCheckBox = checkbox("Full region names", o.fullregionnames);
    ELCDDetailedStageNamesCheckBox = checkbox("Full stage names", o.fullstagenames);
    ELCDImportEnvironmentalFlowsCheckBox = checkbox("Import all environmental flows", o.importenvironmentalflows);
    ELCDDetailedClassNamesCheckBox = checkbox("Full class names", o.fullclassnames);
    // Starts from the EcoSpold option on purpose: there is one replace setting for both pages, and
    // none in the ELCD options.
    ELCDReplaceCheckBox = checkbox("&Replace existing data", m_options.ecospold.replace);
    ELCDStatusLabel = weblinklabel(elcdaddress);
    auto* form = new QFormLayout;
    form->addRow("&Path", filerow(ELCDPathEdit, ELCDBrowsePathButton));
    form->addRow("&File(s)", filerow(ELCDFilesEdit, ELCDFilesBrowseButton));
    auto* grid = new QGridLayout;
    grid->addWidget(ELCDWithMetaInformationCheckBox, 0, 0);
    grid->addWidget(ELCDImportUnitsCheckBox, 1, 0, 1, 2);
    grid->addWidget(ELCDFullRegionNamesCheckBox, 2, 0);
    grid->addWidget(ELCDDetailedStageNamesCheckBox, 2, 1);
    grid->addWidget(ELCDImportEconomicFlowsCheckBox, 3, 0);
    grid->addWidget(ELCDImportEnvironmentalFlowsCheckBox, 3, 1);
    grid->addWidget(ELCDDetailedClassNamesCheckBox, 4, 0);
    grid->addWidget(ELCDReplaceCheckBox, 5, 0);
    auto* layout = new QVBoxLayout(ELCDPage);
    layout->addLayout(form);
    layout->addLayout(grid);
    layout->addWidget(ELCDStatusLabel);
    layout->addStretch(1);
    onclick(ELCDBrowsePathButton, [this] { ELCDBrowsePathButtonClick(); });
    onclick(ELCDFilesBrowseButton, [this] { ELCDFilesBrowseButtonClick(); });
    // One option, two boxes: each follows the other without firing its handlers.
    const auto follow = [](QCheckBox* from, QCheckBox* to) {
        // The target box is the context of the connection, so the connection ends when that box is
        // deleted.
        connect(from, &QCheckBox::toggled, to, [to](bool checked) {
            const QSignalBlocker quiet(to);
            to->setChecked(checked);
        });
    };
    // Both directions are needed, as readcontrols asks only ReplaceCheckBox. A tick on the ELCD
    // page reaches ecospold.replace through this link alone.
    follow(ReplaceCheckBox, ELCDReplaceCheckBox);
    follow(ELCDReplaceCheckBox, ReplaceCheckBox);
}

// Compares the active page with the known ones; the tab-delimited page is the answer for whatever
// matches none of the other four. A new page needs a line here, or it would be read as
// tab-delimited.
ImportPage TImportForm::page() const
{
    const QWidget* active = activepage();
    if (active == ETH3Page) return ImportPage::eth3;
    if (active == EcospoldPage) return ImportPage::ecospold;
    if (active == ZEFIAPage) return ImportPage::zefia;
    if (active == ELCDPage) return ImportPage::elcd;
    return ImportPage::tabdelimited;
}

// Copies the controls of all five pages, not just the active one, so the choices on the others are
// kept too. Hidden or disabled boxes still report their tick. The lists of scanned files are not
// touched: only the browse handlers set them.
void TImportForm::readcontrols()
{
    ImportPageOptions& o = m_options;
    o.page = page();
    o.tab.filename = str(TabFileEdit->text());
    o.tab.author = str(TabAuthorEdit->text());
    // checkedId is -1 when no button is chosen; the lower bound turns that into 0, the first kind.
    // The ZEF-IA groups below are read in the same way.
    o.tab.kind = std::max(0, TabDataButtons->checkedId());
    o.tab.append = AppendCheckBox->isChecked();
    o.tab.insertindustries = InsertIndustriesTabCheckBox->isChecked();
    o.eth3.path = str(ETH3PathEdit->text());
    o.eth3.author = str(ETH3AuthorEdit->text());
    o.eth3.aggregated = ETH3DataButtons->checkedId() == 1;
    o.eth3.merge = MergeETH3CheckBox->isChecked();
    o.eth3.translate = TranslateCheckBox->isChecked();
    o.eth3.removequotes = RemoveQuotesETH3CheckBox->isChecked();
    o.ecospold.files = str(EcospoldFilesEdit->text());
    o.ecospold.author = str(EcospoldAuthorEdit->text());
    o.ecospold.createfamily = CreateFamilyCheckBox->isChecked();
    o.ecospold.withmetainformation = EcospoldWithMetaInformationCheckBox->isChecked();
    o.ecospold.genuineecoinvent = GenuineEcoinventCheckBox->isChecked();
    o.ecospold.subcategoryinstage = IncludeSubcategoryInStageCheckBox->isChecked();
    o.ecospold.subcategoryinclass = IncludeSubcategoryInClassCheckBox->isChecked();
    o.ecospold.assigncas = AssignCASCheckBox->isChecked();
    o.ecospold.replace = ReplaceCheckBox->isChecked();
    o.ecospold.mergesubcompartments = MergeSubcompartmentsEcoinventCheckBox->isChecked();
    o.ecospold.mergebiogenic = MergeBiogenicEcoinventCheckBox->isChecked();
    o.zefia.filename = str(ZEFIAFileEdit->text());
    o.zefia.author = str(ZEFIAAuthorEdit->text());
    o.zefia.format = std::max(0, ZEFIAFormatButtons->checkedId());
    o.zefia.tabdata = std::max(0, ZEFIATabDataButtons->checkedId());
    o.zefia.xlscategories = ZEFIAXLSCategoriesCheckBox->isChecked();
    o.zefia.xlstotals = ZEFIAXLSTotalsCheckBox->isChecked();
    o.zefia.organizefamilies = ZEFIAOrganizeFamilyCheckBox->isChecked();
    o.zefia.showprogress = ZEFIAProgressCheckBox->isChecked();
    o.elcd.path = str(ELCDPathEdit->text());
    o.elcd.files = str(ELCDFilesEdit->text());
    o.elcd.withmetainformation = ELCDWithMetaInformationCheckBox->isChecked();
    o.elcd.importeconomicflows = ELCDImportEconomicFlowsCheckBox->isChecked();
    o.elcd.importunits = ELCDImportUnitsCheckBox->isChecked();
    o.elcd.fullregionnames = ELCDFullRegionNamesCheckBox->isChecked();
    o.elcd.fullstagenames = ELCDDetailedStageNamesCheckBox->isChecked();
    o.elcd.importenvironmentalflows = ELCDImportEnvironmentalFlowsCheckBox->isChecked();
    o.elcd.fullclassnames = ELCDDetailedClassNamesCheckBox->isChecked();
}

// Reads the controls first, so the caller sees the present entries. The result refers to the
// form's own options: it changes with the next reading and ends with the form.
const ImportPageOptions& TImportForm::pageoptions()
{
    readcontrols();
    return m_options;
}

// Runs at the opening and after changes, and may run twice for one change, so it must give the
// same result when repeated. It adjusts the active page only; another page is brought up to date
// when this runs with that page active.
void TImportForm::FormClick()
{
    readcontrols();
    const ImportPageState state = refreshimportpage(m_options);
    OKButton->setEnabled(state.ok);
    SampleButton->setEnabled(state.sample);
    switch (m_options.page) {
    case ImportPage::tabdelimited:
        InsertIndustriesTabCheckBox->setEnabled(state.insertindustries);
        if (!state.insertindustries) {
            // Unticking the box from here must not fire its handlers while the page is still being
            // refreshed. m_options keeps the old value until the next readcontrols, which
            // OKButtonClick calls before it runs anything.
            const QSignalBlocker quiet(InsertIndustriesTabCheckBox);
            InsertIndustriesTabCheckBox->setChecked(false);
        }
        break;
    case ImportPage::ecospold:
        EcoinventOptionsGroupBox->setVisible(state.ecoinventgroup);
        EcoinventStatusLabel->setVisible(state.ecoinventgroup);
        // The scanner may be unset, and browsing is then switched off. The cast is needed because
        // the test for a set function does not convert to a bool argument by itself.
        EcospoldFilesBrowseButton->setEnabled(static_cast<bool>(ecospoldreaders().scan));
        break;
    case ImportPage::zefia:
        ZEFIATabDataRadioGroup->setVisible(state.zefiatext);
        ZEFIAXLSDataGroupBox->setVisible(!state.zefiatext);
        ZEFIAOrganizeFamilyCheckBox->setEnabled(state.organizefamilies);
        break;
    case ImportPage::elcd: ELCDFilesBrowseButton->setEnabled(static_cast<bool>(elcdreaders().scan)); break;
    case ImportPage::eth3: break;
    }
}

void TImportForm::OKButtonClick()
{
    readcontrols();
    // Asked again on the values just read, so the run does not depend on the button's state being
    // up to date.
    if (!refreshimportpage(m_options).ok) return;
    // These two kinds get a factory for the progress window; the others get an empty one, which
    // tells the run that there is none to open.
    const bool reading = m_options.page == ImportPage::ecospold || m_options.page == ImportPage::eth3;
    // The run opens its progress window itself, and closes it before it shows its report.
    ImportRun run(m_options, importoptions,
                  reading ? ReadingProgressFactory([this] { return makereadingprogressform(this); })
                          : ReadingProgressFactory(),
                  ui());
    // Must be set before run(). The messages go to the label of the ETH3 page, and the captured
    // form outlives the run, which is local to this method.
    run.onstatus = [this](const std::string& text) { ETH3StatusLabel->setText(qt(text)); };
    run.run();
}

// Serves the browse buttons of both the tab-delimited and the ZEF-IA page, and tells them apart by
// the active page. The ZEF-IA format picks the filter: only its workbook choice offers
// spreadsheets. A cancelled dialog changes nothing.
void TImportForm::BrowseButtonClick()
{
    const bool zefia = activepage() == ZEFIAPage;
    const bool workbook = zefia && ZEFIAFormatButtons->checkedId() == zefformat::workbook;
    FileRequest request;
    request.title = "Open";
    request.filter = workbook ? "MS-Excel files (*.xls *.xlsx *.ods);;All files (*)" : "Text files (*.txt);;All files (*)";
    request.initialpath = programsettings->path;
    const std::optional<std::string> file = ui().openfilename(request);
    if (!file) return;
    (zefia ? ZEFIAFileEdit : TabFileEdit)->setText(qt(*file));
    // Needed when the same file is chosen again: the text is then unchanged, and the edit sends no
    // signal.
    FormClick();
}

// Lets the installed scanner ask for a folder and its files, starting from the last one used.
// Settings, options and edit are changed only after the scanner has returned true, so a scan given
// up leaves them as they were.
void TImportForm::EcospoldFilesBrowseButtonClick()
{
    const ImportScanner& scan = ecospoldreaders().scan;
    if (!scan) return;
    // A copy, so that the scanner can change it without touching the setting before success is
    // known.
    std::string folder = programsettings->Ecoinventpath;
    std::vector<std::string> files;
    if (!scan(folder, files)) return;
    const BusyCursor busy;
    programsettings->Ecoinventpath = folder;
    if (files.size() > 1) std::sort(files.begin(), files.end());
    // The scanned list and its text form must both be stored before the edit is set. setText
    // triggers FormClick at once, and refreshimportpage would otherwise see the new text beside
    // the old list.
    m_options.ecospoldscanned = files;
    m_options.ecospoldscannedtext = filelisttext(files);
    EcospoldFilesEdit->setText(qt(m_options.ecospoldscannedtext));
    FormClick();
}

// Goes the same way as the EcoSpold handler, with the scanned list stored before the text, but the
// folder is a local copy here and is not written back to the settings.
void TImportForm::ELCDFilesBrowseButtonClick()
{
    const ImportScanner& scan = elcdreaders().scan;
    if (!scan) return;
    std::string folder = programsettings->importpathELCD;
    std::vector<std::string> files;
    if (!scan(folder, files)) return;
    const BusyCursor busy;
    if (files.size() > 1) std::sort(files.begin(), files.end());
    m_options.elcdscanned = files;
    m_options.elcdscannedtext = filelisttext(files);
    ELCDFilesEdit->setText(qt(m_options.elcdscannedtext));
    FormClick();
}

// The chosen kind only changes the wording of the dialog: Res-files for aggregated data, Ein-files
// for unaggregated. The new folder is kept in the settings right away, whether or not an import
// follows.
void TImportForm::ETH3FilesBrowseButtonClick()
{
    const bool aggregated = ETH3DataButtons->checkedId() == 1;
    const std::optional<std::string> folder =
        ui().choosefolder(aggregated ? "Select folder where the Res-files are located"
                                     : "Select folder where the Ein-files are located",
                          str(ETH3PathEdit->text()));
    if (!folder) return;
    ETH3PathEdit->setText(qt(*folder));
    programsettings->ETH3path = *folder;
}

void TImportForm::ELCDBrowsePathButtonClick()
{
    const std::optional<std::string> folder =
        ui().choosefolder("Select folder where the ELCD-files are located", str(ELCDPathEdit->text()));
    if (!folder) return;
    ELCDPathEdit->setText(qt(*folder));
    programsettings->importpathELCD = *folder;
}

// Replaces the folder text by what switcheth3folder makes of it. A click on the button already
// chosen comes here too, so the text is then passed through once more.
void TImportForm::ETH3DataRadioGroupClick()
{
    ETH3PathEdit->setText(qt(switcheth3folder(str(ETH3PathEdit->text()))));
}

// The author is worked out from the new tick and the author now in the edit. FormClick is called
// explicitly because the author edit is not among those whose text changes refresh the page.
void TImportForm::GenuineEcoinventCheckBoxClick()
{
    EcospoldAuthorEdit->setText(
        qt(ecoinventauthor(GenuineEcoinventCheckBox->isChecked(), str(EcospoldAuthorEdit->text()))));
    FormClick();
}

// Works on the same importoptions that OKButtonClick passes to the run, so the changes count from
// the next import started in this window.
void TImportForm::AdvancedOptionsButtonClick() { editimportoptions(this, importoptions); }

// The sheet follows the data kind chosen on the tab-delimited page; with nothing chosen it is the
// first kind.
void TImportForm::SampleButtonClick()
{
    ui().showtable("Sample", samplesheet(std::max(0, TabDataButtons->checkedId())));
}

// Has to run once before the import command is used. Each command then makes a new form on the
// stack, and exec keeps it alive until the window closes; entries not saved elsewhere are gone
// after that. The main window is asked for at the command, so it need not exist yet when the hook
// is set.
void installimportwindow()
{
    setcommandhook(Cmd::importdata, [](const CommandPreset&) {
        TImportForm form(mainwindow());
        form.exec();
    });
}
