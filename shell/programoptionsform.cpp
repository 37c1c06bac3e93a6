/*
 * Builds the tabbed window of the program options and ties its controls to the settings in memory.
 * A user's change is written to its setting at once; there is no OK step, and the storage page
 * writes the settings to a store or reads them back. FormClick carries values the other way: it
 * fills the controls from the settings, with signals blocked where an echo could count as a
 * change. Handlers therefore change the setting first and call FormClick afterwards. The simple
 * check boxes share one list of box and setting address, which both directions use.
 */
#include "shell/programoptionsform.h"

#include "model/projectdata.h"
#include "model/settings.h"
#include "shell/kavlaform.h"
#include "shell/programoptions.h"
#include "toolkit/widgets.h"
#include "toolkit/formlayout.h"
#include "toolkit/globals.h"
#include "toolkit/stringgrid.h"
#include "toolkit/uiservices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Gives the buttons the ids 0, 1, 2 in the order of the captions. The handlers store that id as
// the setting, so changing the order of captions changes what a stored value means. The button
// group is handed back through the reference and belongs to the box.
QGroupBox* radiogroup(QWidget* parent, const char* title, const std::vector<const char*>& captions,
                      QButtonGroup*& buttons)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    buttons = new QButtonGroup(box);
    int id = 0;
    for (const char* caption : captions) {
        auto* radio = new QRadioButton(qt(caption), box);
        buttons->addButton(radio, id++);
        layout->addWidget(radio);
    }
    return box;
}

// Checks the button of an item without counting as the user's click; -1 checks none.
void checkitem(QButtonGroup* buttons, int item)
{
    // Blocks the group's signals, not those of the single buttons; the handlers here listen to the
    // group.
    const QSignalBlocker quiet(buttons);
    if (QAbstractButton* b = buttons->button(item)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = buttons->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one step and restored at once.
        buttons->setExclusive(false);
        checked->setChecked(false);
        buttons->setExclusive(true);
    }
}

}  // namespace

// The pages must exist before the build methods run, since each of these puts its layout and
// controls on its own page. The controls get their values later, from FormClick.
TProgramOptionsForm::TProgramOptionsForm(QWidget* parent) : TZorForm(parent, "Program options")
{
    UserInterfacePage = addpage("&User interface");
    VisualSettingsPage = addpage("&Visual settings");
    AutomationPage = addpage("&Automation");
    WarningsPage = addpage("&Warnings");
    WasteStringsPage = addpage("&Waste strings");
    StoragePage = addpage("&Storage of settings");
    builduserinterface();
    buildvisualsettings();
    buildautomation();
    buildwarnings();
    buildwastestrings();
    buildstorage();
    // The button row, below the pages: a button placed nowhere sits on the first tab.
    buttonrow()->addWidget(closebutton());
    // Every tab shows its caption whole: the window is as wide as the row of tabs.
    PageControl->tabBar()->setUsesScrollButtons(false);
    setformlayout(this, formlayout::dialog);
    // A number half typed into a spin box (5 of 50 in "Width of label column") is not a setting
    // yet: the settings shown again would put the old number back over it.
    keepinputonclick();
    showpage(UserInterfacePage);
}

// Creates a check box for one bool and enters the pair in m_settingboxes, from which FormClick
// fills it. The address is kept for the life of the form, so the bool must outlive it. The signal
// is clicked and not toggled: setChecked from code does not write back.
QCheckBox* TProgramOptionsForm::settingbox(const char* caption, bool* setting)
{
    auto* box = new QCheckBox(qt(caption));
    m_settingboxes.emplace_back(box, setting);
    connect(box, &QCheckBox::clicked, this, [setting](bool checked) { *setting = checked; });
    return box;
}

// Puts the welcome text, the skill choice and the main screen choice on one page. The same page
// serves the first run, when setwelcome shows the text and hides the main screen choice.
void TProgramOptionsForm::builduserinterface()
{
    auto* layout = new QVBoxLayout(UserInterfacePage);
    WelcomeGroupBox = new QGroupBox("Welcome to KAVLA", UserInterfacePage);
    WelcomeMemo = new QPlainTextEdit(WelcomeGroupBox);
    WelcomeMemo->setReadOnly(true);
    for (const std::string& line : welcomelines()) WelcomeMemo->appendPlainText(qt(line));
    // Room for eight lines in the memo's own font, so the height follows the font size; the text
    // has six lines, which leaves some space for wrapping.
    WelcomeMemo->setMinimumHeight(WelcomeMemo->fontMetrics().lineSpacing() * 8);
    (new QVBoxLayout(WelcomeGroupBox))->addWidget(WelcomeMemo);
    // Hidden in normal use; setwelcome shows it.
    WelcomeGroupBox->hide();
    const auto& skills = skillcaptions();
    UserSkillRadioGroup =
        radiogroup(UserInterfacePage, "User skill", {skills[0], skills[1], skills[2]}, UserSkillButtons);
    const auto& screens = mainscreencaptions();
    MainScreenRadioGroup = radiogroup(UserInterfacePage, "Main screen", {screens[0], screens[1]}, MainScreenButtons);
    layout->addWidget(WelcomeGroupBox);
    layout->addWidget(UserSkillRadioGroup);
    layout->addWidget(MainScreenRadioGroup);
    layout->addStretch(1);
    // Reacts to user clicks only, so the checking of a button in FormClick does not start the
    // handler again.
    connect(UserSkillButtons, &QButtonGroup::idClicked, this,
            [this](int id) { guarded([&] { UserSkillRadioGroupClick(id); }); });
    connect(MainScreenButtons, &QButtonGroup::idClicked, this,
            [this](int id) { guarded([&] { MainScreenRadioGroupClick(id); }); });
}

// Lays out two columns: check boxes on the left, texts and numbers on the right. The check boxes
// write through the addresses given here, while the other controls have connections of their own.
void TProgramOptionsForm::buildvisualsettings()
{
    Tprogramsettings& s = *programsettings;
    auto* layout = new QGridLayout(VisualSettingsPage);
    ShowLabelsCheckBox = settingbox("Show labels in full item name", &s.includelabels);
    ShowSizesCheckBox = settingbox("Show sizes of lists", &s.includesizes);
    ShowCodesCheckBox = settingbox("Show codes of flows", &s.includecodes);
    FullsizeCheckBox = settingbox("Maximize windows", &s.fullsize);
    // Points to a global and not to a member of the program settings; the list of boxes treats
    // both alike.
    AllowForeignCheckBox = settingbox("Allow foreign characters", &allowforeign);
    AdaptColumnWidthCheckBox = settingbox("Adapt column width", &s.autowidth);
    SeparateColumnsCheckBox = settingbox("Separate columns for comp/reg", &s.separatecolumns);
    auto* left = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ShowLabelsCheckBox, ShowSizesCheckBox, ShowCodesCheckBox,
                                                      FullsizeCheckBox, AllowForeignCheckBox,
                                                      AdaptColumnWidthCheckBox, SeparateColumnsCheckBox})
        left->addWidget(w);
    left->addStretch(1);

    auto* allocated = new QGroupBox("Allocated processes", VisualSettingsPage);
    auto* allocatedlayout = new QFormLayout(allocated);
    AllocatedInputsEdit = new QLineEdit(allocated);
    AllocatedOutputsEdit = new QLineEdit(allocated);
    allocatedlayout->addRow("Inputs", AllocatedInputsEdit);
    allocatedlayout->addRow("Outputs", AllocatedOutputsEdit);
    // textEdited is sent for typing but not for setText, so each keystroke is stored while a
    // refresh is not.
    connect(AllocatedInputsEdit, &QLineEdit::textEdited, this,
            [](const QString& text) { programsettings->inputtext = str(text); });
    connect(AllocatedOutputsEdit, &QLineEdit::textEdited, this,
            [](const QString& text) { programsettings->outputtext = str(text); });

    auto* numbers = new QFormLayout;
    DecimalSignComboBox = new QComboBox(VisualSettingsPage);
    DecimalSignComboBox->addItems({".", ","});
    DecimalSignComboBox->setToolTip("Choose between decimal point and decimal comma in opening, saving, and showing data");
    DigitsSpinEdit = new QSpinBox(VisualSettingsPage);
    // The same range as clampdigits. The two must be changed together, or the box could show a
    // number that is not the one stored.
    DigitsSpinEdit->setRange(1, 7);
    DigitsSpinEdit->setToolTip("Number of significant digits displayed");
    LabelWidthSpinEdit = new QSpinBox(VisualSettingsPage);
    LabelWidthSpinEdit->setRange(10, 100);
    numbers->addRow("Decimal sign", DecimalSignComboBox);
    numbers->addRow("Number of digits", DigitsSpinEdit);
    numbers->addRow("Width of label column", LabelWidthSpinEdit);
    // activated is sent for a user's choice, even of the entry already shown, and not when code
    // sets the index.
    connect(DecimalSignComboBox, &QComboBox::activated, this,
            [this](int item) { guarded([&] { DecimalSignComboBoxChange(item); }); });
    // valueChanged is also sent when code sets the value, unlike the signals used for the texts
    // and the list. FormClick must therefore block this box while filling it.
    connect(DigitsSpinEdit, &QSpinBox::valueChanged, this, [](int value) { digits = clampdigits(value); });
    // The clamp to 10..100 comes before the cast, so the value fits the eight bits of the setting.
    connect(LabelWidthSpinEdit, &QSpinBox::valueChanged, this,
            [](int value) { programsettings->labelwidth = static_cast<std::uint8_t>(clamplabelwidth(value)); });

    auto* right = new QVBoxLayout;
    right->addWidget(allocated);
    right->addLayout(numbers);
    right->addStretch(1);
    layout->addLayout(left, 0, 0);
    layout->addLayout(right, 0, 1);
}

// Sets up the naming options and the wizard options. The four boxes below the first choose the
// parts of an automatic name and can be used only while automatic naming is on.
void TProgramOptionsForm::buildautomation()
{
    Tprogramsettings& s = *programsettings;
    auto* layout = new QHBoxLayout(AutomationPage);
    auto* naming = new QVBoxLayout;
    AlternativesNamesCheckBox = settingbox("Automatical name assignment", &s.automaticalternativenames);
    // A second connection on the same signal. Qt calls slots in the order of connection, so the
    // one made in settingbox has already stored the new state when FormClick enables or disables
    // the four boxes below.
    connect(AlternativesNamesCheckBox, &QCheckBox::clicked, this, [this] { guarded([this] { FormClick(); }); });
    AlternativeInputOutputCheckBox = settingbox("Input of/output of", &s.alternativedirection);
    AlternativeValueUnitCheckBox = settingbox("Value and unit", &s.alternativevalueunit);
    AlternativeLabelCheckBox = settingbox("Label of reference flow", &s.alternativelabel);
    AlternativeNameCheckBox = settingbox("Name of reference flow", &s.alternativeflow);
    naming->addWidget(AlternativesNamesCheckBox);
    for (QCheckBox* box : {AlternativeInputOutputCheckBox, AlternativeValueUnitCheckBox, AlternativeLabelCheckBox,
                           AlternativeNameCheckBox}) {
        box->setContentsMargins(20, 0, 0, 0);
        naming->addWidget(box);
    }
    naming->addStretch(1);
    auto* wizards = new QGroupBox("Wizards", AutomationPage);
    auto* wizardlayout = new QVBoxLayout(wizards);
    WizardNewProcessCheckBox = settingbox("For new processes", &s.wizardnewprocess);
    WizardNewAlternativeCheckBox = settingbox("For new alternatives", &s.wizardnewalternative);
    WizardNewEconomicFlowCheckBox = settingbox("For new economic flows", &s.wizardneweconomicflow);
    WizardNewEnvironmentalFlowCheckBox = settingbox("For new environmental flows", &s.wizardnewenvironmentalflow);
    for (QCheckBox* box : {WizardNewProcessCheckBox, WizardNewAlternativeCheckBox, WizardNewEconomicFlowCheckBox,
                           WizardNewEnvironmentalFlowCheckBox})
        wizardlayout->addWidget(box);
    layout->addLayout(naming);
    layout->addWidget(wizards, 0, Qt::AlignTop);
}

// Builds the notices for finished tasks on the left and the warnings on the right. The notice
// boxes share one set of flags and so cannot use settingbox, which needs a bool for each box.
void TProgramOptionsForm::buildwarnings()
{
    auto* layout = new QHBoxLayout(WarningsPage);
    auto* ready = new QGroupBox("Notification when ready", WarningsPage);
    auto* readylayout = new QVBoxLayout(ready);
    for (std::size_t k = 0; k < NoticeCheckBoxes.size(); ++k) {
        // A copy, so that the connection below can hold its own caption and bit after the loop has
        // moved on.
        const NoticeBox box = noticeboxes()[k];
        NoticeCheckBoxes[k] = new QCheckBox(box.caption, ready);
        connect(NoticeCheckBoxes[k], &QCheckBox::clicked, this, [box](bool checked) {
            // Reads the present flags at the moment of the click, so bits set through the other
            // boxes are kept.
            programsettings->noticeflags = withnoticebit(programsettings->noticeflags, box.bit, checked);
        });
        readylayout->addWidget(NoticeCheckBoxes[k]);
    }
    AfterComboBox = new QComboBox(ready);
    for (const char* caption : noticedelaycaptions()) AfterComboBox->addItem(caption);
    auto* after = new QFormLayout;
    after->addRow("After: ", AfterComboBox);
    readylayout->addLayout(after);
    // The list index is stored as the level: choosing "30 sec" stores 2.
    connect(AfterComboBox, &QComboBox::activated, this,
            [](int item) { programsettings->longtasknotice = static_cast<std::uint8_t>(item); });

    Tprogramsettings& s = *programsettings;
    auto* warnings = new QGroupBox("Notification of warnings/errors", WarningsPage);
    auto* warninglayout = new QVBoxLayout(warnings);
    AllocationChangesCheckBox = settingbox("Allocation changes", &s.notifyallocationchanges);
    AllocationErrorsCheckBox = settingbox("Possible allocation errors", &s.notifyallocationerrors);
    WastesCheckBox = settingbox("Possible wastes", &s.notifywastes);
    for (QCheckBox* box : {AllocationChangesCheckBox, AllocationErrorsCheckBox, WastesCheckBox})
        warninglayout->addWidget(box);
    warninglayout->addStretch(1);
    layout->addWidget(ready, 0, Qt::AlignTop);
    layout->addWidget(warnings, 0, Qt::AlignTop);
}

// Builds the keyword grid with its three buttons. Edit and Delete act on the grid's current row,
// so a click in the grid must refresh the form to enable or disable them.
void TProgramOptionsForm::buildwastestrings()
{
    auto* layout = new QHBoxLayout(WasteStringsPage);
    WasteStringGrid = new StringGrid(WasteStringsPage);
    AddWasteStringButton = new QPushButton("Add", WasteStringsPage);
    EditWasteStringButton = new QPushButton("Edit", WasteStringsPage);
    DeleteWasteStringButton = new QPushButton("Delete", WasteStringsPage);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {AddWasteStringButton, EditWasteStringButton, DeleteWasteStringButton}) buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addWidget(WasteStringGrid, 1);
    layout->addLayout(buttons);
    connect(AddWasteStringButton, &QPushButton::clicked, this, [this] { guarded([this] { AddWasteStringButtonClick(); }); });
    connect(EditWasteStringButton, &QPushButton::clicked, this,
            [this] { guarded([this] { EditWasteStringButtonClick(); }); });
    connect(DeleteWasteStringButton, &QPushButton::clicked, this,
            [this] { guarded([this] { DeleteWasteStringButtonClick(); }); });
    // Without this the two buttons would keep the state of the row chosen before.
    connect(WasteStringGrid, &QAbstractItemView::clicked, this, [this] { guarded([this] { FormClick(); }); });
}

// Builds the choice for closing a project, the two stores and the ways to read settings again. The
// labels and the state of the Open buttons are left to FormClick, which looks at the stores each
// time.
void TProgramOptionsForm::buildstorage()
{
    auto* layout = new QGridLayout(StoragePage);
    const auto& close = closeprojectcaptions();
    CloseProjectRadioGroup = radiogroup(StoragePage, "Close project", {close[0], close[1], close[2]}, CloseProjectButtons);
    connect(CloseProjectButtons, &QButtonGroup::idClicked, this,
            [this](int id) { guarded([&] { CloseProjectRadioGroupClick(id); }); });
    // Makes the group for one store and hands its label and buttons back through the references to
    // members. The connections copy the store letter, since the parameter is gone by the time of a
    // click.
    const auto storegroup = [this](const char* title, QLabel*& label, QPushButton*& save, QPushButton*& open, char store) {
        auto* box = new QGroupBox(title, StoragePage);
        auto* boxlayout = new QVBoxLayout(box);
        label = new QLabel(box);
        save = new QPushButton("Save", box);
        open = new QPushButton("Open", box);
        boxlayout->addWidget(label);
        auto* row = new QHBoxLayout;
        row->addWidget(save);
        row->addWidget(open);
        boxlayout->addLayout(row);
        connect(save, &QPushButton::clicked, this, [this, store] { guarded([&] { SaveSettingsClick(store); }); });
        connect(open, &QPushButton::clicked, this, [this, store] { guarded([&] { OpenSettingsClick(store); }); });
        return box;
    };
    // The letters 'R' and 'F' are passed on unchanged to writesettings and readsettings, so they
    // must stay the ones those calls expect.
    QGroupBox* registry = storegroup("Registry", RegistryLabel, SaveRegistryButton, OpenRegistryButton, 'R');
    QGroupBox* inifile = storegroup("Inifile", InifileLabel, SaveInifileButton, OpenInifileButton, 'F');
    auto* opensettings = new QGroupBox("Open settings", StoragePage);
    auto* openlayout = new QHBoxLayout(opensettings);
    OpenRecentButton = new QPushButton("Most recent", opensettings);
    OpenDefaultsButton = new QPushButton("Defaults", opensettings);
    openlayout->addWidget(OpenRecentButton);
    openlayout->addWidget(OpenDefaultsButton);
    connect(OpenRecentButton, &QPushButton::clicked, this, [this] { guarded([this] { OpenRecentButtonClick(); }); });
    connect(OpenDefaultsButton, &QPushButton::clicked, this, [this] { guarded([this] { OpenDefaultsButtonClick(); }); });
    SourceLabel = new QLabel(StoragePage);
    layout->addWidget(CloseProjectRadioGroup, 0, 0, 2, 1);
    layout->addWidget(registry, 0, 1);
    layout->addWidget(inifile, 1, 1);
    layout->addWidget(opensettings, 2, 1);
    layout->addWidget(SourceLabel, 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
}

// Turns the form into the first-run question: the other pages are hidden and the first shows just
// the welcome text and the skill choice. The form does not store the answer here; chosenskill
// gives it.
void TProgramOptionsForm::setwelcome()
{
    for (QWidget* page : {VisualSettingsPage, AutomationPage, WarningsPage, WasteStringsPage, StoragePage})
        setpagevisible(page, false);
    WelcomeGroupBox->show();
    MainScreenRadioGroup->hide();
    showpage(UserInterfacePage);
}

// The id equals the skill number 0..2, or -1 when no button is checked; storefirstrunskill ignores
// -1.
int TProgramOptionsForm::chosenskill() const { return UserSkillButtons->checkedId(); }

// Brings the whole form in line with the settings, whatever changed them. It can be called at any
// time and as often as wanted, since filling a control does not count as a user's change. The one
// thing taken from the form itself is the grid's current row.
void TProgramOptionsForm::FormClick()
{
    const Tprogramsettings& s = *programsettings;
    if (s.clientedition) {
        // Moves to another page before this one is hidden, so the form does not stand on a page
        // that is no longer visible.
        if (activepage() == UserInterfacePage) showpage(VisualSettingsPage);
        setpagevisible(UserInterfacePage, false);
    }
    checkitem(UserSkillButtons, s.viewmode);
    checkitem(MainScreenButtons, s.mainscreen);

    // Every box made by settingbox is filled here, so a new one needs no line of its own in this
    // method.
    for (const auto& [box, setting] : m_settingboxes) {
        const QSignalBlocker quiet(box);
        box->setChecked(*setting);
    }
    {
        // The spin boxes need this most: their valueChanged would write the clamped number back
        // into the setting during a mere refresh. The blockers end with the block, before the rest
        // of the form is filled.
        const QSignalBlocker q1(AllocatedInputsEdit), q2(AllocatedOutputsEdit), q3(DecimalSignComboBox),
            q4(DigitsSpinEdit), q5(LabelWidthSpinEdit), q6(AfterComboBox);
        AllocatedInputsEdit->setText(qt(s.inputtext));
        AllocatedOutputsEdit->setText(qt(s.outputtext));
        DecimalSignComboBox->setCurrentIndex(decimalsignitem());
        DigitsSpinEdit->setValue(clampdigits(digits));
        LabelWidthSpinEdit->setValue(clamplabelwidth(s.labelwidth));
        AfterComboBox->setCurrentIndex(s.longtasknotice);
    }
    // Disabled boxes keep their check marks, so the chosen parts of the name come back when
    // automatic naming is turned on again.
    for (QCheckBox* box : {AlternativeInputOutputCheckBox, AlternativeValueUnitCheckBox, AlternativeLabelCheckBox,
                           AlternativeNameCheckBox})
        box->setEnabled(s.automaticalternativenames);
    for (std::size_t k = 0; k < NoticeCheckBoxes.size(); ++k) {
        const QSignalBlocker quiet(NoticeCheckBoxes[k]);
        // A box is checked when its own bit is set: flags 10 check the boxes with bits 2 and 8.
        NoticeCheckBoxes[k]->setChecked((s.noticeflags & noticeboxes()[k].bit) != 0);
    }

    // One column, with a row for the heading and one for each keyword. Row 0 is the heading, so
    // grid row i holds keyword i and the row can go to the waste functions unchanged.
    GridData grid(1, static_cast<int>(s.wastes.length) + 1);
    grid.Cells[0][0] = wasteheading();
    for (std::uint32_t i = 1; i <= s.wastes.length; ++i) grid.Cells[0][static_cast<int>(i)] = s.wastes.getelement(i);
    // Keeps the user's row but not past the end. With 5 keywords and row 5 current, a deletion
    // leaves 5 rows numbered 0..4, and row 4 becomes current. It must be read before the old grid
    // data is replaced in the next line.
    grid.Row = std::min(WasteStringGrid->griddata().Row, grid.RowCount() - 1);
    WasteStringGrid->griddata() = std::move(grid);
    formatgrid(WasteStringGrid, gridflag::nofixedcol);
    // At least 200 wide, so short keywords do not leave a narrow column; a wider one from
    // formatgrid stays.
    WasteStringGrid->griddata().setcolwidth(0, std::max(WasteStringGrid->griddata().colwidth(0), 200));
    WasteStringGrid->refresh();
    // Asked after the row has been limited, so the buttons match the row now current. They are off
    // on the heading and on the first keyword.
    const bool editable = wasteeditable(WasteStringGrid->griddata().Row);
    EditWasteStringButton->setEnabled(editable);
    DeleteWasteStringButton->setEnabled(editable);

    checkitem(CloseProjectButtons, s.closeproject);
    // Read afresh at each refresh, so a save shows its new stamp at once and its Open button
    // becomes usable.
    const StorageView view = storageview();
    RegistryLabel->setText(qt(view.registry.label));
    OpenRegistryButton->setEnabled(view.registry.saved);
    InifileLabel->setText(qt(view.inifile.label));
    OpenInifileButton->setEnabled(view.inifile.saved);
    SourceLabel->setText(qt(view.source));
}

// The main window shows things that depend on the skill and the screen choice. The pointer is
// tested because this form may be in use while there is no main window.
void TProgramOptionsForm::refreshmainwindow()
{
    if (KAVLAForm != nullptr) KAVLAForm->FormClick();
}

void TProgramOptionsForm::UserSkillRadioGroupClick(int item)
{
    programsettings->viewmode = static_cast<std::uint8_t>(item);
    // Refreshes this form first and the main window after it; both read the value just stored.
    FormClick();
    refreshmainwindow();
}

void TProgramOptionsForm::MainScreenRadioGroupClick(int item)
{
    programsettings->mainscreen = static_cast<std::uint8_t>(item);
    FormClick();
    refreshmainwindow();
}

void TProgramOptionsForm::DecimalSignComboBoxChange(int item)
{
    // Changes the global sign, not a program setting, and the refresh reads it back through
    // decimalsignitem.
    setdecimalsign(item);
    FormClick();
}

// Adds the placeholder keyword and opens it for editing at once. If the user cancels the input,
// "new waste" stays in the list.
void TProgramOptionsForm::AddWasteStringButtonClick()
{
    const std::int32_t row = addwaste();
    // Must come before the row is set: only now does the grid have the new row, and a refresh
    // limits the current row to those that exist.
    FormClick();
    WasteStringGrid->griddata().Row = row;
    WasteStringGrid->refresh();
    EditWasteStringButtonClick();
}

void TProgramOptionsForm::EditWasteStringButtonClick()
{
    // Taken once before the input dialog, so the text goes back to the keyword it was read from.
    const std::int32_t row = WasteStringGrid->griddata().Row;
    if (wasteeditable(row)) {
        std::string text = programsettings->wastes.getelement(static_cast<std::uint32_t>(row));
        // The text is edited as a copy and stored only on the result 1, so any other result leaves
        // the keyword as it was.
        if (inputtextwithcheck(text, "Edit waste str", InputCheck::notempty) == 1) setwaste(row, text);
    }
    FormClick();
}

void TProgramOptionsForm::DeleteWasteStringButtonClick()
{
    // The result is not needed: for a row that may not be deleted nothing changes, and the refresh
    // then shows the same list.
    deletewaste(WasteStringGrid->griddata().Row);
    FormClick();
}

void TProgramOptionsForm::CloseProjectRadioGroupClick(int item)
{
    programsettings->closeproject = static_cast<std::uint8_t>(item);
    // Only the setting changes here; nothing is saved until a save is asked for elsewhere.
    FormClick();
}

// A store that cannot be written gives a message instead of ending the handler, so the refresh
// still runs and the labels show what the stores really hold.
void TProgramOptionsForm::SaveSettingsClick(char store)
{
    try {
        projectdata->writesettings(store);
    } catch (const std::exception& error) {
        showinformation(error.what());
    }
    FormClick();
}

void TProgramOptionsForm::OpenSettingsClick(char store)
{
    // Replaces the settings in memory, so the refresh must follow. If reading throws, the refresh
    // is skipped and the exception goes on to the guarded call around the click.
    projectdata->readsettings(store);
    FormClick();
}

void TProgramOptionsForm::OpenDefaultsButtonClick()
{
    // Afterwards the form shows the default values; the label of the source follows from the store
    // mode that is then in force.
    projectdata->readdefaultsettings();
    FormClick();
}

void TProgramOptionsForm::OpenRecentButtonClick()
{
    // The choice of the store is left to the call; the refresh then shows in the source label
    // which one it was.
    projectdata->readrecentsettings();
    FormClick();
}
