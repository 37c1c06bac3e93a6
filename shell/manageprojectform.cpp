/*
 * Presents the project on four tabbed pages and writes edits straight into the global projectdata,
 * protection and programsettings, with no apply step. The constructor builds the pages and
 * connects their signals; handlers change the data, often through shell/manageproject.h, and call
 * FormClick where the window has to follow. FormClick sets what is visible and enabled and then
 * fills the active page alone, with signals blocked so that showing a value does not count as
 * editing it. Many handlers keep references into projectdata, so that object must stay in place
 * while the window lives. Closing passes through done, which refuses while the analysis method is
 * undefined.
 */
#include "shell/manageprojectform.h"

#include "calc/results.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/metainfo.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/status.h"
#include "shell/kavlaform.h"
#include "toolkit/formlayout.h"
#include "toolkit/globals.h"
#include "toolkit/outputform.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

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
#include <QTabWidget>
#include <QVBoxLayout>

// Shared by all instances; the constructor overwrites this starting value from
// programsettings->viewmode.
bool TManageProjectForm::details = true;

namespace {

QLineEdit* readonlyedit()
{
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    return edit;
}

// Sets a box without counting as the user's click.
void setchecked(QCheckBox* box, bool checked)
{
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

// An index of -1 is allowed and shows no selection, which is what a field counting from 1 gives
// when it holds 0.
void setindex(QComboBox* box, int index)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
}

// setText leaves the cursor at the end, so it is moved back to show the beginning of a text longer
// than the field.
void settext(QLineEdit* edit, const std::string& text)
{
    const QSignalBlocker quiet(edit);
    edit->setText(qt(text));
    edit->setCursorPosition(0);
}

// The permissions in the order of the boxes.
std::array<bool*, 6> permissions()
{
    // These point into the global protection, so a write through them changes the project's own
    // permissions. The order must match the captions in buildprotection.
    return {&protection.editalternatives, &protection.editprocesses, &protection.editindustries,
            &protection.editcategories,   &protection.editfamilies,  &protection.edittotals};
}

// A group of rows, each a control after its caption ("": the control alone, full width).
QGroupBox* formgroup(const char* title, std::initializer_list<std::pair<const char*, QWidget*>> rows)
{
    // The layouts take over the controls, so nothing here needs deleting by hand. A missing
    // caption is the empty string, never a null pointer, because its first character is read.
    auto* box = new QGroupBox(title);
    auto* layout = new QFormLayout(box);
    for (const auto& [caption, control] : rows) {
        if (*caption)
            layout->addRow(caption, control);
        else
            layout->addRow(control);
    }
    return box;
}

// The first control gets stretch 1 and the others 0, so in a row of a text field and buttons the
// field takes the spare width.
QWidget* across(std::initializer_list<QWidget*> controls)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : controls) layout->addWidget(w, w == *controls.begin() ? 1 : 0);
    return row;
}

}  // namespace

// m_commands is handed m_dialogs, and members are initialised in the order of their declaration,
// so m_dialogs has to be declared first. The pages are all built before the closing FormClick,
// which touches controls on several of them.
TManageProjectForm::TManageProjectForm(QWidget* parent)
    : TZorForm(parent, "Manage project"), m_dialogs(this), m_commands(m_dialogs)
{
    OpenProjectButton = button("&Open ...", "Open a project file, or append one to this project");
    SaveProjectButton = button("&Save ...", "Save the project, or a part of it, or in an older version");
    NewProjectButton = button("&New ...", "Start a new project");
    ProjectGroupBox = group("Project", {OpenProjectButton, SaveProjectButton, NewProjectButton}, true);
    onclick(OpenProjectButton, [this] { OpenProjectButtonClick(); });
    onclick(SaveProjectButton, [this] { SaveProjectButtonClick(); });
    onclick(NewProjectButton, [this] { NewProjectButtonClick(); });
    ItemLabel = new QLabel("Project");
    ItemEdit = readonlyedit();
    auto* top = new QHBoxLayout;
    top->addWidget(ItemLabel);
    top->addWidget(ItemEdit, 1);
    top->addWidget(ProjectGroupBox);
    body()->addLayout(top);

    // The sheets must exist before the build functions run, since each of those installs its
    // layout on one of them.
    NameTabSheet = addpage("Name e&tc.");
    SettingsTabSheet = addpage("Settin&gs");
    ProtectionTabSheet = addpage("Prote&ction and memory");
    AdvancedTabSheet = addpage("Ad&vanced inventory calculation");
    buildname();
    buildsettings();
    buildprotection();
    buildadvanced();

    buttonrow()->addWidget(printbutton());
    buttonrow()->addWidget(closebutton());
    // Read from the settings before the details button is made, so that the button starts in the
    // state the user last chose as view mode.
    details = programsettings->viewmode != 0;
    buttonrow()->addWidget(detailsbutton(details));
    // Wide and high enough for the fullest page: no caption is cut.
    resize(QSize(640, 480).expandedTo(sizeHint()));
    setformlayout(this, formlayout::child);
    // A text is stored when its field is left, and a click on the window leaves no field: the
    // project's data shown again would put the old text back over the one typed.
    keepinputonclick();
    // The page is chosen before the refresh because FormClick fills just the active one.
    showpage(NameTabSheet);
    // With nothing unsaved, opening a project is offered first by giving that button the focus.
    if (!status->modified) OpenProjectButton->setFocus();
    FormClick();
}

TManageProjectForm::~TManageProjectForm() = default;

// Description, author and date are stored on editingFinished, that is on Enter or when the field
// loses the focus. Name, file date and version are read-only here.
void TManageProjectForm::buildname()
{
    NameEdit = readonlyedit();
    DescriptionEdit = new QLineEdit;
    AuthorEdit = new QLineEdit;
    DateEdit = new QLineEdit;
    SavedEdit = readonlyedit();
    VersionEdit = readonlyedit();
    TodayButton = button("Today", "Today's date");
    DefaultAuthorButton = button("Default author", "The default author of this project");
    ForeignButton1 = new QPushButton;
    ForeignButton2 = new QPushButton;
    setstandardbutton(ForeignButton1, buttonrole::foreignchar);
    setstandardbutton(ForeignButton2, buttonrole::foreignchar);

    QGroupBox* identification =
        formgroup("Identification", {{"Name", NameEdit}, {"Description", across({DescriptionEdit, ForeignButton1})}});
    DataEntryGroupBox = formgroup("Data entry", {{"Author", across({AuthorEdit, ForeignButton2, DefaultAuthorButton})},
                                                 {"Date", across({DateEdit, TodayButton})}});
    FilePropertiesGroupBox = formgroup("Project data file properties", {{"Saved on", SavedEdit}, {"Version", VersionEdit}});
    auto* layout = new QVBoxLayout(NameTabSheet);
    layout->addWidget(identification);
    layout->addWidget(DataEntryGroupBox);
    layout->addWidget(FilePropertiesGroupBox);
    layout->addStretch(1);

    // A reference into the global projectdata. The handlers below keep using it after this
    // function has returned, so the object must not be replaced while the window is open.
    Tproject& project = projectdata->project;
    connect(DescriptionEdit, &QLineEdit::editingFinished, this,
            [this, &project] { guarded([&] { storetext(DescriptionEdit, project.description); }); });
    connect(AuthorEdit, &QLineEdit::editingFinished, this,
            [this, &project] { guarded([&] { storetext(AuthorEdit, project.author); }); });
    connect(DateEdit, &QLineEdit::editingFinished, this,
            [this, &project] { guarded([&] { storetext(DateEdit, project.date); }); });
    // The date is changed in the project and not in the field; FormClick then brings it into view.
    onclick(TodayButton, [this, &project] {
        project.date = todaytext();
        status->markmodified();
        FormClick();
    });
    // Copies the default author once; a later change of the default does not alter the author
    // stored in the project.
    onclick(DefaultAuthorButton, [this, &project] {
        project.author = projectdata->defaultauthor;
        status->markmodified();
        FormClick();
    });
}

// Three kinds of handler live here: those that restart the calculation, those that mark the
// project modified, and the region flags, which do neither. A new control has to be joined to the
// helper with the right effect.
void TManageProjectForm::buildsettings()
{
    Tprojectdata& p = *projectdata;
    AnalysisMethodA11Button = button("A11", "The process block");
    AnalysisMethodA12Button = button("A12", "Economic flows into industries");
    AnalysisMethodA21Button = button("A21", "Industry outputs into processes");
    AnalysisMethodA22Button = button("I-A22", "The industry block");
    ProcessAnalysisButton = button("Process analysis", "Processes only");
    IOAnalysisButton = button("IO analysis", "Industries only");
    HybridAnalysisButton = button("Hybrid analysis", "Processes and industries, coupled both ways");
    MethodLabel = new QLabel;
    AnalysisMethodGroupBox = new QGroupBox("Analysis method");
    auto* method = new QGridLayout(AnalysisMethodGroupBox);
    method->addWidget(AnalysisMethodA11Button, 0, 0);
    method->addWidget(AnalysisMethodA12Button, 0, 1);
    method->addWidget(AnalysisMethodA21Button, 1, 0);
    method->addWidget(AnalysisMethodA22Button, 1, 1);
    method->addWidget(ProcessAnalysisButton, 0, 2);
    method->addWidget(IOAnalysisButton, 1, 2);
    method->addWidget(HybridAnalysisButton, 2, 2);
    method->addWidget(MethodLabel, 2, 0, 1, 2);
    // The inner handler refers to the flag in projectdata itself, not to this helper's parameter,
    // so it remains valid after the helper returns.
    const auto toggle = [this](QPushButton* b, bool& block) {
        onclick(b, [this, &block] {
            toggleanalysisblock(block);
            FormClick();
        });
    };
    toggle(AnalysisMethodA11Button, p.blockA11);
    toggle(AnalysisMethodA12Button, p.blockA12);
    toggle(AnalysisMethodA21Button, p.blockA21);
    toggle(AnalysisMethodA22Button, p.blockA22);
    const auto preset = [this](QPushButton* b, std::array<bool, 4> blocks) {
        onclick(b, [this, blocks] {
            setanalysisblocks(blocks[0], blocks[1], blocks[2], blocks[3]);
            FormClick();
        });
    };
    // The order is A11, A12, A21, A22, as setanalysisblocks takes them: process analysis turns on
    // the first alone, IO analysis the last alone.
    preset(ProcessAnalysisButton, {true, false, false, false});
    preset(IOAnalysisButton, {false, false, false, true});
    preset(HybridAnalysisButton, {true, true, true, true});

    DefaultAuthorEdit = new QLineEdit;
    // This list can grow while the window is open, so fillsettings fills it again at each refresh.
    // The unit and allocation lists are filled once, here.
    DefaultRegionComboBox = combo(defaultregiontexts());
    DefaultProcessUnitComboBox = combo(processunittexts());
    DefaultProcessAllocationComboBox = combo(defaultallocationtexts());
    DefaultProcessesCheckBox = checkbox("Processes", true);
    DefaultIndustriesCheckBox = checkbox("Industries", true);
    DefaultCategoriesCheckBox = checkbox("Categories", true);
    DefaultTotalsCheckBox = checkbox("Totals", true);
    auto* regionflags = new QGroupBox("Use region of item also for flow list");
    auto* regionlayout = new QGridLayout(regionflags);
    regionlayout->addWidget(DefaultProcessesCheckBox, 0, 0);
    regionlayout->addWidget(DefaultIndustriesCheckBox, 0, 1);
    regionlayout->addWidget(DefaultCategoriesCheckBox, 1, 0);
    regionlayout->addWidget(DefaultTotalsCheckBox, 1, 1);
    QGroupBox* defaults = formgroup("Default properties", {{"Default author", DefaultAuthorEdit},
                                                           {"Default region", DefaultRegionComboBox},
                                                           {"Default process unit", DefaultProcessUnitComboBox},
                                                           {"Default allocation", DefaultProcessAllocationComboBox},
                                                           {"", regionflags}});
    // The last argument suppresses the refresh: no other control on this page shows the default
    // author.
    connect(DefaultAuthorEdit, &QLineEdit::editingFinished, this,
            [this, &p] { guarded([&] { storetext(DefaultAuthorEdit, p.defaultauthor, false); }); });
    connect(DefaultRegionComboBox, &QComboBox::activated, this,
            [this](int entry) { guarded([&] { DefaultRegionComboBoxChange(entry); }); });
    // For fields whose value is the entry's index without an offset. The activated signal also
    // comes when the user picks the entry already shown, so the comparison keeps that from marking
    // the project modified.
    const auto storeindex = [this](QComboBox* box, std::int32_t& field) {
        connect(box, &QComboBox::activated, this, [this, &field](int index) {
            guarded([&] {
                if (index != field) {
                    field = index;
                    status->markmodified();
                }
                FormClick();
            });
        });
    };
    storeindex(DefaultProcessUnitComboBox, p.defaultprocessunit);
    storeindex(DefaultProcessAllocationComboBox, p.defaultprocessallocation);
    // The region flags are preferences of the data entry, not project data.
    const auto flag = [this](QCheckBox* box, bool& setting) {
        onclick(box, [this, &setting] {
            setting = !setting;
            FormClick();
        });
    };
    flag(DefaultProcessesCheckBox, p.flowregionprocesses);
    flag(DefaultIndustriesCheckBox, p.flowregionindustries);
    flag(DefaultCategoriesCheckBox, p.flowregioncategories);
    flag(DefaultTotalsCheckBox, p.flowregiontotals);

    CurrencyComboBox = combo(currencytexts());
    // Editable, so a currency outside the list can be typed; the text itself is what gets stored.
    CurrencyComboBox->setEditable(true);
    FinancialEconomicFlowsCheckBox = checkbox("Include financial information for economic &flows", false);
    FinancialEnvironmentalFlowsCheckBox = checkbox("Include financial information for environmental flows", false);
    FinancialAlternativesCheckBox = checkbox("Include financial information for &alternatives", false);
    QGroupBox* financial = formgroup("Financial information", {{"Currency", CurrencyComboBox},
                                                               {"", FinancialEconomicFlowsCheckBox},
                                                               {"", FinancialEnvironmentalFlowsCheckBox},
                                                               {"", FinancialAlternativesCheckBox}});
    // Joined to two signals, since a currency can be picked or typed. Picking one and then leaving
    // the field calls this twice; the second call finds the text already stored and returns.
    const auto storecurrency = [this, &p] {
        guarded([&] {
            const std::string text = str(CurrencyComboBox->currentText());
            if (text == p.costunit) return;
            p.costunit = text;
            status->markmodified();
            FormClick();
        });
    };
    connect(CurrencyComboBox, &QComboBox::activated, this, storecurrency);
    connect(CurrencyComboBox->lineEdit(), &QLineEdit::editingFinished, this, storecurrency);
    // Differs from the region flag helper above in one step: these settings belong to the project,
    // so a click marks it modified.
    const auto financialflag = [this](QCheckBox* box, bool& setting) {
        onclick(box, [this, &setting] {
            setting = !setting;
            status->markmodified();
            FormClick();
        });
    };
    financialflag(FinancialEconomicFlowsCheckBox, p.financialeconomicflows);
    financialflag(FinancialEnvironmentalFlowsCheckBox, p.financialenvironmentalflows);
    financialflag(FinancialAlternativesCheckBox, p.financialalternatives);

    auto* layout = new QGridLayout(SettingsTabSheet);
    layout->addWidget(AnalysisMethodGroupBox, 0, 0, Qt::AlignTop);
    layout->addWidget(defaults, 0, 1);
    layout->addWidget(financial, 1, 0, 1, 2);
    layout->setRowStretch(2, 1);
}

void TManageProjectForm::buildprotection()
{
    BackupTimeComboBox = combo(backupfrequencytexts());
    LastBackupLabel = new QLabel;
    BackupNowButton = button("Backup now", "Write the backup copy beside the project file now");
    auto* backup = group("Backup of project", {BackupTimeComboBox, LastBackupLabel, BackupNowButton});
    connect(BackupTimeComboBox, &QComboBox::activated, this,
            [this](int index) { guarded([&] { BackupTimeComboBoxChange(index); }); });
    onclick(BackupNowButton, [this] { BackupNowButtonClick(); });

    // Position k ties together a caption, its box in EditCheckBoxes and the pointer from
    // permissions(). Reordering one of the three alone would make a box switch another permission.
    const char* captions[] = {"Edit alternatives", "Edit processes", "Edit industries",
                              "Edit categories",   "Edit families",  "Edit totals"};
    auto* editing = new QGroupBox("Allow editing of data");
    auto* editinglayout = new QVBoxLayout(editing);
    for (std::size_t k = 0; k < EditCheckBoxes.size(); ++k) {
        EditCheckBoxes[k] = checkbox(captions[k], true);
        editinglayout->addWidget(EditCheckBoxes[k]);
        // k is captured by value, because the loop variable is gone by the time a click arrives.
        onclick(EditCheckBoxes[k], [this, k] { EditCheckBoxClick(k); });
    }
    PasswordStatusLabel = new QLabel;
    SetPasswordButton = button("Set ...", "Set or change the project password");
    ClearPasswordButton = button("Clear ...", "Remove the project password");
    editinglayout->addWidget(group("Password", {PasswordStatusLabel, SetPasswordButton, ClearPasswordButton}, true));
    onclick(SetPasswordButton, [this] { SetPasswordButtonClick(); });
    onclick(ClearPasswordButton, [this] { ClearPasswordButtonClick(); });

    SparseMatricesCheckBox = checkbox("Use sparse matrix representation", true);
    MinimizeButton = button("Minimize project data", "Give back the memory of unused records");
    CleanupUnusedButton = button("Cleanup unused items", "Delete the items that nothing uses");
    DestroyTemporaryDataButton = button("Destroy temporary data", "Free the matrices of the calculation");
    CleanupAllocationButton = button("Cleanup allocation", "Remove allocation data of entries that are gone");
    CheckMemoryCheckBox = checkbox("Check after every change", false);
    CheckButton = button("Check now", "Check the memory allocation of the data matrices");
    auto* memory = group("Memory management",
                         {SparseMatricesCheckBox, MinimizeButton, CleanupUnusedButton, DestroyTemporaryDataButton,
                          CleanupAllocationButton, group("Check memory allocation", {CheckMemoryCheckBox, CheckButton})});
    // Qt has already changed the box when the handler runs, so its present state is the one
    // wanted.
    onclick(SparseMatricesCheckBox, [this] {
        setsparsematrices(SparseMatricesCheckBox->isChecked());
        FormClick();
    });
    onclick(CheckMemoryCheckBox, [this] {
        programsettings->checkmemory = CheckMemoryCheckBox->isChecked();
        FormClick();
    });
    onclick(CheckButton, [] { projectdata->checkmemory(true); });
    onclick(MinimizeButton, [this] { MinimizeButtonClick(); });
    // Purging can empty the lists that decide whether SaveProjectButton is enabled, hence the
    // refresh.
    onclick(CleanupUnusedButton, [this] {
        cleanupunuseditems();
        FormClick();
    });
    // No refresh follows here or after the allocation cleanup: this page displays nothing that
    // they change.
    onclick(DestroyTemporaryDataButton, [] { destroytemporarydata(); });
    onclick(CleanupAllocationButton, [] { cleanupallocation(); });

    auto* layout = new QGridLayout(ProtectionTabSheet);
    layout->addWidget(backup, 0, 0);
    layout->addWidget(editing, 1, 0);
    layout->addWidget(memory, 0, 1, 2, 1);
    layout->setRowStretch(2, 1);
}

// Joins a choice box to an option, with offset as the difference between stored value and entry:
// entry 2 with offset 1 stores 3. A null option stands for completeness, which is a bool and is
// set through setcompleteness, with entry 0 as full. The pointer is kept by the handler, so it
// must point into lasting data.
void TManageProjectForm::optionbox(QComboBox* box, std::int32_t* option, int offset)
{
    connect(box, &QComboBox::activated, this, [this, option, offset](int index) {
        guarded([&] {
            if (option != nullptr)
                setcalculationoption(*option, index + offset);
            else
                setcompleteness(index == 0);
            FormClick();
        });
    });
}

void TManageProjectForm::buildadvanced()
{
    Tprojectdata& p = *projectdata;
    SolutionMethodComboBox = combo(solutionmethodtexts());
    SkipEmptyComboBox = combo(skipemptytexts());
    CompletenessComboBox = combo(completenesstexts());
    InversionMethodComboBox = combo(inversionmethodtexts());
    PseudoInversionMethodComboBox = combo(pseudoinversiontexts());
    InversionPrecisionComboBox = combo(precisiontexts());
    RescalingComboBox = combo(rescalingtexts());
    RestoreButton = button("Restore settings", "The settings of the algorithm as for a new project");
    // The offsets here must mirror the subtractions in filladvanced, and the printout uses the
    // same ones. A mismatch would make a box jump to another entry after each choice.
    optionbox(SolutionMethodComboBox, &p.solutionmethod, 1);
    optionbox(SkipEmptyComboBox, &p.skipempty, 0);
    optionbox(CompletenessComboBox, nullptr, 0);
    optionbox(InversionMethodComboBox, &p.inversionmethod, 1);
    optionbox(PseudoInversionMethodComboBox, &p.pseudoinversionmethod, 1);
    optionbox(InversionPrecisionComboBox, &p.inversionprecision, 0);
    optionbox(RescalingComboBox, &p.rescaling, 0);
    onclick(RestoreButton, [this] {
        restorecalculationsettings();
        FormClick();
    });

    QGroupBox* algorithm = formgroup("Algorithm", {{"Solution method", SolutionMethodComboBox},
                                                   {"Skip empty rows/columns", SkipEmptyComboBox},
                                                   {"Completeness", CompletenessComboBox}});
    QGroupBox* solver =
        formgroup("Solver", {{"Inversion", InversionMethodComboBox}, {"Pseudo-inversion", PseudoInversionMethodComboBox}});
    QGroupBox* precision = formgroup("Precision", {{"Inversion precision", InversionPrecisionComboBox},
                                                   {"Rescaling", RescalingComboBox}});
    auto* layout = new QVBoxLayout(AdvancedTabSheet);
    layout->addWidget(algorithm);
    layout->addWidget(solver);
    layout->addWidget(precision);
    layout->addWidget(RestoreButton, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

// Leaving a field without changing it returns early and does not mark the project modified. The
// field is stored before the refresh, because FormClick writes the stored text back into the edit.
void TManageProjectForm::storetext(QLineEdit* edit, std::string& field, bool refresh)
{
    const std::string text = str(edit->text());
    if (text == field) return;
    field = text;
    status->markmodified();
    if (refresh) FormClick();
}

// The one place that brings the window in line with the data; handlers call it after a change, and
// it can be repeated freely since it does not alter the project's fields. Controls on pages that
// are not active keep their old contents until a refresh finds their page active.
void TManageProjectForm::FormClick()
{
    const bool shown = showdetails();
    DataEntryGroupBox->setVisible(shown);
    FilePropertiesGroupBox->setVisible(shown);
    AnalysisMethodGroupBox->setVisible(shown);
    // In the advanced-only mode the page visibility set by showadvancedonly must stand, so the
    // details setting is not applied to the pages.
    if (!m_advancedonly) {
        setpagevisible(ProtectionTabSheet, shown);
        setpagevisible(AdvancedTabSheet, shown);
    }
    ForeignButton1->setVisible(allowforeign);
    ForeignButton2->setVisible(allowforeign);
    // The main window may not exist, hence the test.
    if (KAVLAForm != nullptr) KAVLAForm->FormClick();

    const Tproject& project = projectdata->project;
    const bool named = !project.name.empty();
    // A project without a name counts as none: the user is taken to the first page, and the pages
    // are disabled until there is a name.
    if (!named && !m_advancedonly) showpage(NameTabSheet);
    PageControl->setEnabled(named);
    ItemLabel->setEnabled(named);
    ItemEdit->setEnabled(named);
    settext(ItemEdit, named ? project.filename : std::string());

    // Asked for only now, because the lines above may have switched or hidden pages.
    QWidget* page = activepage();
    if (page == NameTabSheet) fillname();
    if (page == SettingsTabSheet) fillsettings();
    if (page == ProtectionTabSheet) fillprotection();
    if (page == AdvancedTabSheet) filladvanced();

    // Saving is offered as soon as there is one process, flow or category. Other lists, such as
    // units or regions, do not count.
    SaveProjectButton->setEnabled(processes->count > 0 || economicflows->count > 0 ||
                                  environmentalflows->count > 0 || categories->count > 0);
}

// Without a project name the fields are shown empty whatever the project still holds. FormClick
// disables the pages in that state, so the blanks are not there to be edited.
void TManageProjectForm::fillname()
{
    const Tproject& project = projectdata->project;
    const bool named = !project.name.empty();
    const auto show = [named](QLineEdit* edit, const std::string& text) { settext(edit, named ? text : std::string()); };
    show(NameEdit, project.name);
    show(DescriptionEdit, project.description);
    show(AuthorEdit, project.author);
    show(DateEdit, project.date);
    show(SavedEdit, project.savedon);
    show(VersionEdit, project.version);
}

void TManageProjectForm::fillsettings()
{
    const Tprojectdata& p = *projectdata;
    settext(DefaultAuthorEdit, p.defaultauthor);
    // The list comes first and the selection second, since refilling replaces the entries the
    // index refers to. Region 3 is then selected as entry 2.
    fillcombo(DefaultRegionComboBox, defaultregiontexts());
    setindex(DefaultRegionComboBox, p.defaultregion - 1);
    setindex(DefaultProcessUnitComboBox, p.defaultprocessunit);
    setindex(DefaultProcessAllocationComboBox, p.defaultprocessallocation);
    setchecked(DefaultProcessesCheckBox, p.flowregionprocesses);
    setchecked(DefaultIndustriesCheckBox, p.flowregionindustries);
    setchecked(DefaultCategoriesCheckBox, p.flowregioncategories);
    setchecked(DefaultTotalsCheckBox, p.flowregiontotals);
    setchecked(FinancialEconomicFlowsCheckBox, p.financialeconomicflows);
    setchecked(FinancialEnvironmentalFlowsCheckBox, p.financialenvironmentalflows);
    setchecked(FinancialAlternativesCheckBox, p.financialalternatives);
    {
        // setEditText shows the stored currency even when the list lacks it. The blocker keeps the
        // box from announcing the new text as an edit.
        const QSignalBlocker quiet(CurrencyComboBox);
        CurrencyComboBox->setEditText(qt(p.costunit));
    }
    AnalysisMethodA11Button->setText(qt(blockbuttontext(p.blockA11, "A11")));
    AnalysisMethodA21Button->setText(qt(blockbuttontext(p.blockA21, "A21")));
    AnalysisMethodA12Button->setText(qt(blockbuttontext(p.blockA12, "A12")));
    AnalysisMethodA22Button->setText(qt(blockbuttontext(p.blockA22, "I-A22")));
    MethodLabel->setText(qt("Method: " + analysismethodname()));
    // The button mirrors the rule that FormCloseQuery enforces. Other ways of closing do not pass
    // through the button, so that check is still needed.
    if (CloseButton != nullptr) CloseButton->setEnabled(analysismethoddefined());
    setchecked(CheckMemoryCheckBox, programsettings->checkmemory);
}

// Shows whether a password is set but not the password itself. Clearing is offered only while
// there is one.
void TManageProjectForm::fillprotection()
{
    const auto flags = permissions();
    for (std::size_t k = 0; k < flags.size(); ++k) setchecked(EditCheckBoxes[k], *flags[k]);
    const bool password = !protection.password.empty();
    PasswordStatusLabel->setText(password ? "Password: on" : "Password: off");
    ClearPasswordButton->setEnabled(password);
    setindex(BackupTimeComboBox, programsettings->backupfreq);
    LastBackupLabel->setText(qt("Last backuped: " + status->backuptime));
    // A project that was never saved has no place beside its file for the copy.
    BackupNowButton->setEnabled(!status->backupfilename.empty());
    setchecked(SparseMatricesCheckBox, projectdata->sparsematrices);
    setchecked(CheckMemoryCheckBox, programsettings->checkmemory);
}

// The reverse of optionbox: an inversionmethod of 3 selects entry 2, and a completeness of true
// selects entry 0.
void TManageProjectForm::filladvanced()
{
    const Tprojectdata& p = *projectdata;
    setindex(SolutionMethodComboBox, p.solutionmethod - 1);
    setindex(SkipEmptyComboBox, p.skipempty);
    setindex(CompletenessComboBox, p.completeness ? 0 : 1);
    setindex(InversionMethodComboBox, p.inversionmethod - 1);
    setindex(PseudoInversionMethodComboBox, p.pseudoinversionmethod - 1);
    setindex(InversionPrecisionComboBox, p.inversionprecision);
    setindex(RescalingComboBox, p.rescaling);
}

void TManageProjectForm::FormShow()
{
    // The maximised flag is added to the present state so that other window state flags survive.
    if (programsettings->fullsize) setWindowState(windowState() | Qt::WindowMaximized);
    FormClick();
}

// Refuses to close while the block flags form no known method, and takes the user to the page
// where they are set. For a defined method it returns true without a message.
bool TManageProjectForm::FormCloseQuery()
{
    if (analysismethoddefined()) return true;
    showinformation("Please set the analysis method");
    showpage(SettingsTabSheet);
    FormClick();
    return false;
}

// QDialog's accept and reject both end in done, so overriding it covers the buttons and the Escape
// key alike. mayclose starts as false, so the window stays open if the check does not run to its
// end.
void TManageProjectForm::done(int result)
{
    bool mayclose = false;
    guarded([&] { mayclose = FormCloseQuery(); });
    if (mayclose) TZorForm::done(result);
}

// The refresh runs whatever came of the command, because opening or appending may have changed all
// that the window shows.
void TManageProjectForm::OpenProjectButtonClick()
{
    m_commands.open();
    FormClick();
}

void TManageProjectForm::SaveProjectButtonClick()
{
    m_commands.save();
    FormClick();
}

void TManageProjectForm::NewProjectButtonClick()
{
    m_commands.newproject();
    FormClick();
    // This still goes through FormCloseQuery, so the window stays open if the analysis method is
    // undefined.
    done(QDialog::Accepted);
}

// The refresh brings the new backup time into LastBackupLabel.
void TManageProjectForm::BackupNowButtonClick()
{
    m_commands.backupnow();
    FormClick();
}

// The six entries fit the narrow field. This is a setting of the program, so the project is not
// marked modified; the main window, if there is one, is told the new interval at once.
void TManageProjectForm::BackupTimeComboBoxChange(int index)
{
    programsettings->backupfreq = static_cast<std::uint8_t>(index);
    if (KAVLAForm != nullptr) KAVLAForm->setbackupinterval(programsettings->backupfreq);
}

// Qt flips the box before this runs, so after a cancelled or wrong password the refresh has to
// flip it back. at() throws for an index beyond the six permissions.
void TManageProjectForm::EditCheckBoxClick(std::size_t permission)
{
    togglepermission(*permissions().at(permission));
    FormClick();   // the box shows the permission as it stands
}

void TManageProjectForm::SetPasswordButtonClick()
{
    setprojectpassword();
    FormClick();
}

void TManageProjectForm::ClearPasswordButtonClick()
{
    clearprojectpassword();
    FormClick();
}

// After the adding entry was picked, the refresh rebuilds the list: with 3 regions, entry 3
// creates region 4, which then stands at entry 3 while the adding entry moves to 4.
void TManageProjectForm::DefaultRegionComboBoxChange(int entry)
{
    choosedefaultregion(entry);
    FormClick();
}

// The returned lines are not needed, since minimizeprojectdata has already shown them.
void TManageProjectForm::MinimizeButtonClick() { minimizeprojectdata(); }

// The file name and append choice start from the last ones used and are remembered only on OK, so
// a cancelled dialog changes nothing. The dialog object also does the writing, so it has to live
// until outputitem returns.
void TManageProjectForm::PrintButtonClick()
{
    TOutputForm output(this, 0);
    output.filename = status->outputfilename;
    output.append = status->outputappend;
    output.OptionCheckBox->setText("Only this page of the form");
    if (output.exec() != QDialog::Accepted) return;
    status->outputfilename = output.filename;
    status->outputappend = output.append;
    outputitem(output, output.OptionCheckBox->isChecked());
}

void TManageProjectForm::outputitem(TOutputForm& output, bool onlythispage)
{
    // The order must be that of ManagePage, because the position is cast to it. The lines come
    // from the stored data and not from the controls, so pages that were never filled print
    // correctly too.
    const std::array<QWidget*, managepagecount> pages{NameTabSheet, SettingsTabSheet, ProtectionTabSheet,
                                                      AdvancedTabSheet};
    for (std::size_t k = 0; k < pages.size(); ++k) {
        if (onlythispage && pages[k] != activepage()) continue;
        for (const std::string& line : manageprojectlines(static_cast<ManagePage>(k))) output.writeline(line);
        // Ends an item between pages but not after the last: four pages give three breaks, and a
        // single page gives none.
        if (!onlythispage && k + 1 < pages.size()) output.enditem();
    }
}

// Narrows the window to the advanced page; nothing in this code turns the mode off again. The flag
// is set before FormClick, which would otherwise apply the details setting to the pages and move
// an unnamed project to the first one. The advanced page is activated before the others are
// hidden, so the active page is one that remains.
void TManageProjectForm::showadvancedonly()
{
    m_advancedonly = true;
    showpage(AdvancedTabSheet);
    setpagevisible(NameTabSheet, false);
    setpagevisible(SettingsTabSheet, false);
    setpagevisible(ProtectionTabSheet, false);
    ProjectGroupBox->hide();
    ItemLabel->hide();
    ItemEdit->hide();
    FormClick();
}
