/*
 * Builds the main window and keeps its menu, classic, ISO and client panels and status bar in step
 * with the project. The menu, classic and ISO controls are made once from the command tables and
 * found again by command or label index in the window's arrays. Clicks on them go through
 * runcommand, which tries the window's own commands first and then the hook registered for the
 * command. FormClick gathers the facts anew, computes m_state from them and has applystate copy it
 * to the controls. Since runcommand also consults m_state, a command becomes available only after
 * such a refresh.
 */
#include "shell/kavlaform.h"

#include "calc/familyselection.h"
#include "calc/hooks.h"
#include "calc/impactresultsform.h"
#include "calc/inventoryresultsform.h"
#include "model/categories.h"
#include "model/settings.h"
#include "model/status.h"
#include "shell/listforms.h"
#include "shell/programoptions.h"
#include "shell/programoptionsform.h"
#include "toolkit/widgets.h"
#include "toolkit/formlayout.h"
#include "toolkit/globals.h"
#include "toolkit/help.h"
#include "toolkit/imagelist.h"
#include "toolkit/prog.h"
#include "toolkit/uiservices.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Set by the constructor and cleared by the destructor, so it is null whenever no main window
// exists.
TKAVLAForm* KAVLAForm = nullptr;
// A QPointer turns null by itself when its window is destroyed, so a plain test of it tells
// whether the list is there.
QPointer<TProcessListForm> processlistform;
QPointer<TEconomicFlowListForm> economicflowlistform;

namespace {

// The static lives inside the function, so it is constructed on first use and a dialog can be set
// before the main window is created.
std::function<bool()>& closeprojectdialog()
{
    static std::function<bool()> dialog;
    return dialog;
}

std::size_t at(Cmd cmd) { return static_cast<std::size_t>(cmd); }

// Commands this window carries out itself; the others wait for their window's hook.
constexpr std::array builtin{
    Cmd::exitprogram,     Cmd::inventorytable,   Cmd::inventoryinformation, Cmd::diagnose,
    Cmd::selectfamily,    Cmd::classification,   Cmd::characterisation,     Cmd::normalisationresults,
    Cmd::weightingresults, Cmd::impactinformation, Cmd::increasedigits,     Cmd::decreasedigits,
    Cmd::processlist,     Cmd::economicflowlist, Cmd::programoptions,       Cmd::helptopics,
    Cmd::manual,          Cmd::faq,              Cmd::termsofuse,           Cmd::registerfiles,
    Cmd::about,
};

// The page of the impact results window a command opens on.
QWidget* impactpage(const TImpactAssessmentResultsForm& form, Cmd cmd)
{
    // The default covers impactinformation, the one remaining command that runbuiltin sends here.
    switch (cmd) {
    case Cmd::classification: return form.ClassificationTabSheet;
    case Cmd::characterisation: return form.CharacterisationTabSheet;
    case Cmd::normalisationresults: return form.NormalisationTabSheet;
    case Cmd::weightingresults: return form.WeightingTabSheet;
    default: return form.InformationTabSheet;
    }
}

// The list has to agree with the cases of runbuiltin. A command handled there but absent here
// would be reported as unavailable unless it had a hook, and one listed here without a case would
// be offered although nothing runs it.
bool isbuiltin(Cmd cmd) { return std::find(builtin.begin(), builtin.end(), cmd) != builtin.end(); }

// The item manager's view of each status panel 0..7.
constexpr std::array<char, 8> panelkinds{'G', 'E', 'A', 'P', 'I', 'C', 'T', 'F'};

}  // namespace

// The dialog's result decides in FormCloseQuery whether the window may close. An empty function
// brings back the plain question about unsaved changes.
void setcloseprojectdialog(std::function<bool()> dialog) { closeprojectdialog() = std::move(dialog); }

// The client edition takes its icon from a file in the program folder named after the program. A
// QIcon made from a file that cannot be read reports no sizes, and then the built-in client image
// is used.
QIcon programicon()
{
    if (!programsettings->clientedition) return MainImageList.icon(programimage);
    const QIcon icon(qt(programfolder() + prog.programname + ".ico"));
    return icon.availableSizes().isEmpty() ? clientimage() : icon;
}

// The order matters: the menu, panels, status bar and timer must exist before FormCreate runs,
// since that starts the backup timer and may open the welcome dialog on top of the window.
TKAVLAForm::TKAVLAForm(QWidget* parent) : TZorForm(parent, "KAVLA")
{
    KAVLAForm = this;
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    MainMenu = new QMenuBar(this);
    layout()->setMenuBar(MainMenu);
    buildmenu();

    auto* panels = new QWidget(this);
    auto* panelslayout = new QVBoxLayout(panels);
    panelslayout->setContentsMargins(0, 0, 0, 0);
    ClassicPanel = new QWidget(panels);
    buildclassicpanel();
    ISOFrameworkGroupBox = new QGroupBox("ISO Framework", panels);
    buildisopanel();
    GREBEGroupBox = new QGroupBox("GREBE Main menu", panels);
    buildclientpanel();
    // The classic panel is the one left showing until the first applystate picks the panel from
    // m_state.
    ISOFrameworkGroupBox->hide();
    GREBEGroupBox->hide();
    panelslayout->addWidget(ClassicPanel);
    panelslayout->addWidget(ISOFrameworkGroupBox);
    panelslayout->addWidget(GREBEGroupBox);
    body()->addWidget(panels, 1);

    StatusBar = new QStatusBar(this);
    buildstatusbar();
    body()->addWidget(StatusBar);

    BackupTimer = new QTimer(this);
    connect(BackupTimer, &QTimer::timeout, this, [this] { guarded([this] { BackupTimerTimer(); }); });

    // Calculations report a missing solution through this hook. The handler that was set before is
    // kept in m_oldnosolution so that the destructor can put it back.
    CalcHooks calc;
    calc.nosolution = [this] { nosolution(); };
    m_oldnosolution = setcalchooks(calc).nosolution;
    FormCreate();
}

TKAVLAForm::~TKAVLAForm()
{
    BackupTimer->stop();
    // The pointer is cleared only if it still names this window; a main window created later keeps
    // its own entry.
    if (KAVLAForm == this) KAVLAForm = nullptr;
    CalcHooks old;
    old.nosolution = m_oldnosolution;
    setcalchooks(old);
}

// Creates the menus first and then the commands, as the actions are added to menus looked up in
// Menus. A row whose parent is itself is a top-level menu. For the others the parent must come
// earlier in the table, or its entry would not be filled yet.
void TKAVLAForm::buildmenu()
{
    for (const MenuSpec& spec : menutable()) {
        QMenu* menu = nullptr;
        if (spec.parent == spec.menu) {
            menu = MainMenu->addMenu(qt(spec.caption));
        } else {
            // The parent given here only settles ownership. The submenu does not appear until
            // addsubmenu inserts it into the impact menu.
            QMenu* parent = Menus[static_cast<std::size_t>(spec.parent)];
            // The submenus of impact assessment stand in their places among its items.
            menu = new QMenu(qt(spec.caption), parent);
        }
        sethelpcontext(menu->menuAction(), spec.help);
        Menus[static_cast<std::size_t>(spec.menu)] = menu;
    }
    QMenu* impact = Menus[static_cast<std::size_t>(Menu::impact)];
    const auto addsubmenu = [impact, this](Menu m, bool separator) {
        if (separator) impact->addSeparator();
        impact->addMenu(Menus[static_cast<std::size_t>(m)]);
    };
    // Added before any command, so the definition submenu stands at the top of the impact menu.
    addsubmenu(Menu::definition, false);
    for (const CommandSpec& spec : commandtable()) {
        QMenu* menu = Menus[static_cast<std::size_t>(spec.menu)];
        // The submenu goes in just ahead of this command's own separator and action, so its place
        // depends on where the command stands in the table.
        if (spec.cmd == Cmd::interventiontotals) addsubmenu(Menu::normalisation, true);
        if (spec.cmd == Cmd::categoryweights) addsubmenu(Menu::weighting, true);
        if (spec.separatorbefore) menu->addSeparator();
        QAction* action = menu->addAction(qt(spec.caption));
        if (*spec.key) action->setShortcut(QKeySequence(qt(spec.key)));
        // Plain-letter keys belong to this window alone, never to a list window or a dialog.
        action->setShortcutContext(Qt::WindowShortcut);
        const Cmd cmd = spec.cmd;
        connect(action, &QAction::triggered, this, [this, cmd] { runcommand(cmd); });
        // Qt flips the mark of a checkable action on a click; applystate then sets it again from
        // m_state, which keeps it from drifting when a list is closed by other means.
        if (cmd == Cmd::processlist || cmd == Cmd::economicflowlist) action->setCheckable(true);
        if (menuimage(cmd) >= 0) setactionimage(action, menuimage(cmd));
        sethelpcontext(action, spec.help);
        MenuItems[at(cmd)] = action;
    }
}

void TKAVLAForm::buildclassicpanel()
{
    auto* grid = new QGridLayout(ClassicPanel);
    int column = 0;
    for (const PanelGroupSpec& group : classicpanel()) {
        auto* box = new QGroupBox(qt(group.caption), ClassicPanel);
        auto* boxlayout = new QVBoxLayout(box);
        for (const Cmd cmd : group.buttons) {
            const CommandSpec& spec = commandspec(cmd);
            auto* b = new QPushButton(qt(spec.button.caption), box);
            b->setToolTip(qt(spec.button.hint));
            sethelpcontext(b, spec.button.help);
            b->setMinimumHeight(32);
            connect(b, &QPushButton::clicked, this, [this, cmd] { runcommand(cmd); });
            boxlayout->addWidget(b);
            Buttons[at(cmd)] = b;
        }
        // The stretch takes the spare height below the buttons, so they stay together at the top
        // of a box taller than they need.
        boxlayout->addStretch(1);
        // The four phases side by side; project management below them.
        if (group.group == PanelGroup::project)
            grid->addWidget(box, 1, 0, 1, column);
        else
            grid->addWidget(box, 0, column++);
    }
    // Row 2 holds nothing and takes the spare height, which keeps the boxes of rows 0 and 1 at the
    // top.
    grid->setRowStretch(2, 1);
}

// Places the phase boxes first, then the labels that act as links. A label with a direct command
// runs it; for one without, Cmd::count stands for "none" and a popup menu is built. The label's
// group must be one of the four phases or project, because the other entries of boxes stay null.
void TKAVLAForm::buildisopanel()
{
    auto* grid = new QGridLayout(ISOFrameworkGroupBox);
    std::array<QVBoxLayout*, 6> boxes{};
    int column = 0;
    for (const PanelGroup group : {PanelGroup::goal, PanelGroup::inventory, PanelGroup::impact,
                                   PanelGroup::interpretation}) {
        auto* box = new QGroupBox(isogroupcaption(group), ISOFrameworkGroupBox);
        boxes[static_cast<std::size_t>(group)] = new QVBoxLayout(box);
        // Together with the stretch added at the end, this one centres the labels vertically in
        // their box.
        boxes[static_cast<std::size_t>(group)]->addStretch(1);
        grid->addWidget(box, 0, column++);
    }
    for (const IsoLabelSpec& spec : isopanel()) {
        auto* label = new QLabel(qt(spec.caption), ISOFrameworkGroupBox);
        label->setCursor(Qt::PointingHandCursor);
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setUnderline(true);
        font.setPointSizeF(font.pointSizeF() * 1.25);
        label->setFont(font);
        // A QLabel has no clicked signal, so eventFilter watches for the mouse release instead.
        label->installEventFilter(this);
        IsoLabels[static_cast<std::size_t>(spec.label)] = label;
        if (spec.direct == Cmd::count) {
            auto* popup = new QMenu(this);
            for (const Cmd cmd : spec.popup) {
                // Inside the popup list Cmd::count marks a separator, not a command.
                if (cmd == Cmd::count) {
                    popup->addSeparator();
                    continue;
                }
                // Within this loop the name spec means the command's entry; after the loop it is
                // the label's again, which the popup's index and the placement below rely on.
                const CommandSpec& spec = commandspec(cmd);
                QAction* item = popup->addAction(qt(spec.iso));
                // The command's help, as its menu item carries it.
                sethelpcontext(item, spec.help);
                connect(item, &QAction::triggered, this, [this, cmd] { runcommand(cmd); });
                IsoItems[at(cmd)] = item;
            }
            IsoPopups[static_cast<std::size_t>(spec.label)] = popup;
        }
        if (spec.group == PanelGroup::project)
            grid->addWidget(label, 1, 0, 1, column, Qt::AlignCenter);
        else
            boxes[static_cast<std::size_t>(spec.group)]->addWidget(label);
    }
    for (QVBoxLayout* box : boxes)
        if (box != nullptr) box->addStretch(1);
}

void TKAVLAForm::buildstatusbar()
{
    for (int i = 0; i < statuspanelcount; ++i) {
        auto* panel = new QLabel(StatusBar);
        panel->setMinimumWidth(statuspanelwidths[static_cast<std::size_t>(i)]);
        panel->installEventFilter(this);
        // Only the last panel gets a stretch factor, so it receives the width the others leave.
        StatusBar->addWidget(panel, i + 1 == statuspanelcount ? 1 : 0);
        StatusPanels[static_cast<std::size_t>(i)] = panel;
    }
    StatusBar->setSizeGripEnabled(false);
}

void TKAVLAForm::FormCreate()
{
    // Wide enough for the status bar of a small project where the window is not maximised
    // (no window manager); it may be made smaller, down to the design size.
    resize(1024, 640);
    setformlayout(this, formlayout::mainsize);
    sethelpcontext(this, helptopicscontext);
    if (programsettings->clientedition)
        setWindowIcon(programicon());
    else
        setwindowimage(this, programimage);
    setMinimumSize(800, 560);
    // Set before the client edition returns, so backups are timed in both editions.
    setbackupinterval(programsettings->backupfreq);
    if (programsettings->clientedition) return;
    if (firstrun() != FirstRun::ask) return;
    TProgramOptionsForm welcome(this);
    welcome.setwelcome();
    welcome.exec();
    // The skill is read from the dialog and stored however the dialog was closed, as the result of
    // exec is not consulted.
    storefirstrunskill(welcome.chosenskill());
}

// Restarts the timer with the interval for this setting. An interval of zero or less leaves it
// stopped, so no backups are timed.
void TKAVLAForm::setbackupinterval(std::uint8_t backupfreq)
{
    const int interval = backupinterval(backupfreq);
    BackupTimer->stop();
    if (interval > 0) BackupTimer->start(interval);
}

// Hooks are looked up on each call, so one registered after the window was built counts from the
// next FormClick.
std::array<bool, commandcount> TKAVLAForm::availablecommands() const
{
    std::array<bool, commandcount> available{};
    for (const CommandSpec& spec : commandtable())
        available[at(spec.cmd)] = isbuiltin(spec.cmd) || hascommandhook(spec.cmd);
    return available;
}

// The central refresh: facts, state, controls, and then the open list windows. The list flags are
// filled in here because the pointers belong to this window's code. Call it after a change that
// affects what the window shows or offers.
void TKAVLAForm::FormClick()
{
    MainFacts facts = gathermainfacts(availablecommands());
    facts.processlistopen = !processlistform.isNull();
    facts.economicflowlistopen = !economicflowlistform.isNull();
    m_state = computemainstate(facts);
    applystate();
    if (processlistform) processlistform->FormClick();
    if (economicflowlistform) economicflowlistform->FormClick();
}

// Copies m_state to the controls without deciding anything about the project itself. Code further
// down may override what the loops set, so the order of the steps has to stay.
void TKAVLAForm::applystate()
{
    const MainState& s = m_state;
    for (const MenuSpec& spec : menutable()) {
        const ControlState& c = s.menu[static_cast<std::size_t>(spec.menu)];
        QMenu* menu = Menus[static_cast<std::size_t>(spec.menu)];
        menu->menuAction()->setVisible(c.visible);
        menu->setEnabled(c.enabled);
    }
    for (const CommandSpec& spec : commandtable()) {
        const std::size_t i = at(spec.cmd);
        // A command in a hidden or disabled menu is not offered, by its key either.
        const ControlState& menu = s.menu[static_cast<std::size_t>(spec.menu)];
        // A top-level menu is its own parent, so for its commands this merely repeats the menu's
        // test; for a command in a submenu it also brings in the menu above.
        const ControlState& parent = s.menu[static_cast<std::size_t>(menuspec(spec.menu).parent)];
        MenuItems[i]->setVisible(s.menuitem[i].visible && menu.visible && parent.visible);
        MenuItems[i]->setEnabled(s.menuitem[i].enabled && menu.enabled && parent.enabled);
        // Not all commands have a classic button or an ISO item, and their entries are then null.
        // The menu items need no such test, since buildmenu makes one for each row of the same
        // table.
        if (Buttons[i] != nullptr) {
            Buttons[i]->setVisible(s.button[i].visible);
            Buttons[i]->setEnabled(s.button[i].enabled);
        }
        if (IsoItems[i] != nullptr) {
            IsoItems[i]->setVisible(s.isoitem[i].visible);
            IsoItems[i]->setEnabled(s.isoitem[i].enabled);
        }
    }
    for (std::size_t l = 0; l < isolabelcount; ++l) {
        IsoLabels[l]->setVisible(s.isolabel[l].visible);
        IsoLabels[l]->setEnabled(s.isolabel[l].enabled);
    }
    for (std::size_t b = 0; b < clientbuttoncount; ++b)
        if (ClientButtons[b] != nullptr) ClientButtons[b]->setEnabled(s.clientbutton[b].enabled);
    applyclientpanel();
    MenuItems[at(Cmd::openlastproject)]->setText(qt(s.lastprojectcaption));
    MenuItems[at(Cmd::increasedigits)]->setText(qt(s.increasedigitscaption));
    MenuItems[at(Cmd::decreasedigits)]->setText(qt(s.decreasedigitscaption));
    MenuItems[at(Cmd::processlist)]->setChecked(s.processlistchecked);
    MenuItems[at(Cmd::economicflowlist)]->setChecked(s.economicflowlistchecked);

    ClassicPanel->setVisible(s.panel == MainPanel::classic);
    ISOFrameworkGroupBox->setVisible(s.panel == MainPanel::iso);
    GREBEGroupBox->setVisible(s.panel == MainPanel::client);

    // A panel is at least its design width and takes the width of its text where there is room.
    std::array<int, statuspanelcount> widths = statuspanelwidths;
    // The layout's three widths belong to panels 0, 3 and 4, so panelwidths[1] goes to panel 3.
    // The other panels keep their design width.
    if (s.layout) {
        const std::array<std::size_t, 3> laidout{0, 3, 4};
        for (std::size_t k = 0; k < laidout.size(); ++k) widths[laidout[k]] = s.layout->panelwidths[k];
    }
    for (std::size_t p = 0; p < StatusPanels.size(); ++p) {
        QLabel* panel = StatusPanels[p];
        panel->setText(qt(s.statustexts[p]));
        // A width of 0 hides the panel of a block the project does not use; a shown panel is
        // never narrower than its text, so a count is not cut by its neighbour.
        const bool shown = widths[p] > 0;
        panel->setVisible(shown);
        // The last panel (the current family) takes what is left and is the one clipped on a
        // narrow window.
        const bool last = p + 1 == StatusPanels.size();
        // The 8 pixels leave room around the text. A text of 74 pixels needs 82, so a panel with a
        // design width of 60 gets a minimum of 82, while one of 100 keeps 100.
        const int textwidth = panel->fontMetrics().horizontalAdvance(panel->text()) + 8;
        panel->setMinimumWidth(!shown ? 0 : last ? widths[p] : std::max(widths[p], textwidth));
    }
    ApplicationTitle = s.applicationtitle;
    setWindowTitle(qt(s.caption));

    // This has to follow the loop over the commands, which has already set the visibility of these
    // two buttons; the layout has the last word.
    if (s.layout) {
        const BlockLayout& l = *s.layout;
        if (QPushButton* b = Buttons[at(Cmd::processeditor)]) {
            b->setVisible(l.processesvisible);
            b->setFixedHeight(l.processesheight);
        }
        if (QPushButton* b = Buttons[at(Cmd::industryeditor)]) {
            b->setVisible(l.industriesvisible);
            b->setFixedHeight(l.industriesheight);
        }
    }
}

void TKAVLAForm::runcommand(Cmd cmd)
{
    const CommandSpec& spec = commandspec(cmd);
    // The key of a disabled command, or one whose window is not there, does nothing.
    const std::size_t i = at(cmd);
    // It is enough that one of the command's controls is enabled. The button and ISO states count
    // only when the command has a caption there, so the state of a control that does not exist
    // cannot let it through.
    const bool offered = m_state.menuitem[i].enabled || (*spec.button.caption && m_state.button[i].enabled) ||
                         (*spec.iso && m_state.isoitem[i].enabled);
    if (!offered) return;
    bool ran = false;
    guarded([&] {
        // The hook is tried only when runbuiltin returns false, so a command handled by the window
        // never reaches a hook. If the command throws, ran stays false and no refresh follows.
        ran = runbuiltin(cmd, spec.preset) || runcommandhook(cmd, spec.preset);
        if (ran && cmd == Cmd::interventiontotals) afterinterventiontotals();
    });
    // After exitprogram the window may already be closing; m_closing then prevents a refresh of a
    // project on its way out.
    if (ran && spec.refreshafter && !m_closing) FormClick();
}

// Returns true when the command was handled here, even if the user cancelled its dialog, and false
// to pass it on to the hooks. The result windows are local objects shown with exec, so the call
// returns only after they are closed.
bool TKAVLAForm::runbuiltin(Cmd cmd, const CommandPreset& preset)
{
    switch (cmd) {
    case Cmd::exitprogram: close(); return true;
    case Cmd::inventorytable:
    case Cmd::inventoryinformation: {
        TInventoryResultsForm form(this);
        form.alternative = startalternative(preset.alternative);
        form.showpage(cmd == Cmd::inventorytable ? form.InventoryTableTabSheet : form.InformationTabSheet);
        form.exec();
        return true;
    }
    case Cmd::diagnose: DiagnoseMenuItemClick(); return true;
    case Cmd::classification:
    case Cmd::characterisation:
    case Cmd::normalisationresults:
    case Cmd::weightingresults:
    case Cmd::impactinformation: {
        TImpactAssessmentResultsForm form(this);
        form.alternative = startalternative(preset.alternative);
        form.category = preset.secondfield;
        form.showpage(impactpage(form, cmd));
        form.exec();
        return true;
    }
    case Cmd::selectfamily: {
        TSelectFamilyForm form(this);
        form.exec();
        return true;
    }
    // The number of digits stays between 1 and 7: at 7 an increase gives min(8, 7), which is 7
    // again, and at 1 a decrease gives max(0, 1), which is 1.
    case Cmd::increasedigits: digits = std::min(digits + 1, 7); return true;
    case Cmd::decreasedigits: digits = std::max(digits - 1, 1); return true;
    case Cmd::processlist: toggleprocesslist(); return true;
    case Cmd::economicflowlist: toggleeconomicflowlist(); return true;
    case Cmd::programoptions: {
        TProgramOptionsForm form(this);
        form.exec();
        return true;
    }
    case Cmd::helptopics: showhelp(helptopicscontext); return true;
    case Cmd::manual: openprogramdocument(programsettings->clientedition ? "GREBE.pdf" : "KAVLA.pdf"); return true;
    case Cmd::faq: openwithshell(faqaddress(prog.link)); return true;
    case Cmd::termsofuse: showtextfile(programfolder() + "readme.txt", "Terms of use"); return true;
    case Cmd::registerfiles: registerfiles(); return true;
    case Cmd::about: prog.showabout(); return true;
    default: return false;
    }
}

void TKAVLAForm::openprogramdocument(const std::string& name)
{
    // Only a file of the program's own folder, by its fixed name; the desktop opens it.
    openprogramfile(programfolder() + name);
}

void TKAVLAForm::registerfiles()
{
    const bool client = programsettings->clientedition;
    const std::string extension = client ? ".grb" : ".lca";
    if (!askconfirmation("This will associate files with extension " + extension +
                         " with this program and its icon. The action may fail if you have insufficient privilege."))
        return;
    const BusyCursor busy;
    try {
        // For this user only: the desktop's per-user MIME and application folders.
        prog.associatefiletype(extension, client ? "GREBE" : "KAVLA", client ? "GREBE project file" : "KAVLA project file");
    } catch (const std::exception&) {
        showinformation("Insufficient privilege?");
    }
}

// Takes the command's usual preset and changes only the kind. The hook is called directly, so
// runcommand's test of m_state and its refresh do not apply; StatusBarDblClick refreshes by itself
// afterwards.
void TKAVLAForm::openitemmanager(char kind)
{
    CommandPreset preset = commandspec(Cmd::manageitems).preset;
    preset.kind = kind;
    guarded([&] { runcommandhook(Cmd::manageitems, preset); });
}

// Closes the list if there is one and otherwise opens it without blocking the main window. The
// check mark is not touched here but follows with the next refresh.
void TKAVLAForm::toggleprocesslist()
{
    if (processlistform) {
        processlistform->close();
        return;
    }
    processlistform = new TProcessListForm(this);
    processlistform->show();
}

void TKAVLAForm::toggleeconomicflowlist()
{
    if (economicflowlistform) {
        economicflowlistform->close();
        return;
    }
    economicflowlistform = new TEconomicFlowListForm(this);
    economicflowlistform->show();
}

// Asks whether the project may be closed and, after a yes, shuts down what still works on it. A
// refusal returns before anything is changed, so the timer and the list windows carry on.
bool TKAVLAForm::FormCloseQuery()
{
    bool mayclose = false;
    if (closeprojectdialog())
        mayclose = closeprojectdialog()();
    else
        mayclose = !status->modified || askconfirmation("The project has changes that are not saved. Close it anyway?");
    if (!mayclose) return false;
    // Nothing may start a backup of a project on its way out.
    BackupTimer->stop();
    // Set before the lists are closed, so that a command still in progress skips its refresh from
    // here on.
    m_closing = true;
    if (processlistform) processlistform->close();
    if (economicflowlistform) economicflowlistform->close();
    return true;
}

void TKAVLAForm::closeEvent(QCloseEvent* event)
{
    // Starts as false, so a query that ends in an error keeps the window open.
    bool may = false;
    guarded([&] { may = FormCloseQuery(); });
    if (may)
        event->accept();
    else
        event->ignore();
}

void TKAVLAForm::BackupTimerTimer() { m_backup.tick(); }

void TKAVLAForm::nosolution()
{
    if (askconfirmation(nosolutionquestion())) DiagnoseMenuItemClick();
}

// An inventory window that is already open is switched to its diagnosis page and refreshed, which
// avoids a second one on top of it. Otherwise a modal one is opened for alternative 1.
void TKAVLAForm::DiagnoseMenuItemClick()
{
    if (inventoryresultsform != nullptr) {
        inventoryresultsform->showpage(inventoryresultsform->DiagnosisTabSheet);
        inventoryresultsform->FormClick();
    } else {
        TInventoryResultsForm form(this);
        form.alternative = 1;
        form.showpage(form.DiagnosisTabSheet);
        form.exec();
    }
    FormClick();
}

// Only lower-case letters count. Both g and w lead to kind G.
void TKAVLAForm::FormKeyPress(char key)
{
    if (key == 'e') openitemmanager('E');
    if (key == 'g' || key == 'w') openitemmanager('G');
}

// Panels 0 to 7 open the item manager for the kind in panelkinds, so panel 3 opens P. Panel 8
// shows the current family and opens the choice of one only if the project has families.
void TKAVLAForm::StatusBarDblClick(int panel)
{
    if (panel == 8) {
        if (families->count > 0) runcommand(Cmd::selectfamily);
    } else if (panel >= 0 && panel < 8) {
        openitemmanager(panelkinds[static_cast<std::size_t>(panel)]);
    }
    FormClick();
}

void TKAVLAForm::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // A single ASCII character without modifiers other than Shift ends here, whether or not
    // FormKeyPress has a use for it. Combinations with Ctrl or Alt go on to the base class.
    if (text.size() == 1 && (event->modifiers() & ~Qt::ShiftModifier) == 0 && text[0].unicode() < 128) {
        FormKeyPress(static_cast<char>(text[0].unicode()));
        return;
    }
    // Escape is swallowed so that the base class cannot act on it.
    if (event->key() == Qt::Key_Escape) return;
    TZorForm::keyPressEvent(event);
}

// Serves the widgets that have no click signal of their own: the status panels by double click and
// the ISO labels by mouse release. Returning true ends the event there; the rest goes to the base
// class.
bool TKAVLAForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (std::size_t p = 0; p < StatusPanels.size(); ++p)
            if (watched == StatusPanels[p]) {
                guarded([&] { StatusBarDblClick(static_cast<int>(p)); });
                return true;
            }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        for (const IsoLabelSpec& spec : isopanel()) {
            const auto l = static_cast<std::size_t>(spec.label);
            // Event filters run before a widget considers its own enabled state, so a disabled
            // label has to be passed over here.
            if (watched != IsoLabels[l] || !IsoLabels[l]->isEnabled()) continue;
            showisopopup(spec.label);
            return true;
        }
    }
    return TZorForm::eventFilter(watched, event);
}

void TKAVLAForm::showisopopup(IsoLabel label)
{
    const IsoLabelSpec& spec = isolabelspec(label);
    Cmd direct = spec.direct;
    // For the impact results label m_state may name a command to run at once instead of the popup;
    // Cmd::count there means that it names none.
    if (label == IsoLabel::impactresults && m_state.impactresultsdirect != Cmd::count) direct = m_state.impactresultsdirect;
    if (direct != Cmd::count) {
        runcommand(direct);
        return;
    }
    // Reached only without a direct command, the case in which buildisopanel has made a popup for
    // the label.
    IsoPopups[static_cast<std::size_t>(label)]->popup(QCursor::pos());
}
