// A practitioner's day through the real windows, offscreen: the main window's menu opens each
// window, its buttons and edits are worked as a user works them, and modal dialogs are answered
// as they come up (windows by a posted handler, message boxes and file dialogs by the script).
// The keyboard tests type every key into the window that has the keyboard, dialogs included.
// Nothing here calls the model behind a window; the model is only read to check.
#include "analysis/comparativeform.h"
#include "analysis/contributionanalysisform.h"
#include "analysis/ecoefficiencyform.h"
#include "analysis/structuralform.h"
#include "app/windows.h"
#include "calc/impactresultsform.h"
#include "calc/inventoryresultsform.h"
#include "editors/dataform.h"
#include "editors/editflowform.h"
#include "editors/familiesform.h"
#include "editors/selectflowform.h"
#include "editors/smalldialogsform.h"
#include "editors/valueeditorform.h"
#include "editors/wizardsform.h"
#include "exchange/exportform.h"
#include "exchange/importform.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "shell/functionalunitform.h"
#include "shell/kavlaform.h"
#include "shell/manageitemsform.h"
#include "shell/manageprojectform.h"
#include "shell/programoptionsform.h"
#include "shell/projectforms.h"
#include "shell/savespecialform.h"
#include "tests/app/demoproject.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/dialogs.h"
#include "toolkit/progressform.h"
#include "toolkit/qtuiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "uncertainty/discernibilityanalysisform.h"
#include "uncertainty/keyissueanalysisform.h"
#include "uncertainty/perturbationanalysisform.h"
#include "uncertainty/uncertaintyanalysisform.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using Shown = ScriptedUiServices::Shown;

// The handlers of whenmodal still waiting for their dialog, and the round they belong to. A
// command's dialogs all come up before its trigger returns, so a handler still waiting then
// waits for a dialog that never comes: Workflow::run fails it and starts a new round, which
// leaves the old handlers idle rather than acting on a later dialog of the same class.
int waitinghandlers = 0;
int handlerround = 0;

template <class Dialog>
void pollformodal(std::function<void(Dialog&)> act, int round, int tries)
{
    QTimer::singleShot(5, [act, round, tries] {
        if (round != handlerround) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<Dialog*>(modal)) {
            --waitinghandlers;
            act(*dialog);
        } else if (tries > 0) {
            pollformodal<Dialog>(act, round, tries - 1);
        } else {
            --waitinghandlers;
            ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " came up; "
                          << (modal != nullptr ? modal->metaObject()->className() : "none") << " stands";
            if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        }
    });
}

// Runs `act` on the next modal dialog of this type once it is the one up. Whatever modal window
// stands instead for half a minute is closed, so that the test ends rather than waits.
template <class Dialog>
void whenmodal(std::function<void(Dialog&)> act, int tries = 6000)
{
    ++waitinghandlers;
    pollformodal<Dialog>(std::move(act), handlerround, tries);
}

// Counts the windows of a class that come up while it lives, and closes each as Cancel does.
template <class Dialog>
class Refusing : public QObject {
public:
    Refusing() { qApp->installEventFilter(this); }
    ~Refusing() override { qApp->removeEventFilter(this); }
    Refusing(const Refusing&) = delete;
    Refusing& operator=(const Refusing&) = delete;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<Dialog*>(watched)) {
                ++shown;
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        return false;
    }
    int shown = 0;
};

// A page chosen as a user clicks its tab: the window refreshes for it (showpage alone, meant for
// the program's own switching, does not).
void clicktab(TZorForm& form, QWidget* page)
{
    form.PageControl->setCurrentWidget(page);
    if (form.PageControl->currentWidget() != page) ADD_FAILURE() << "the tab is not offered";
}

// Typing replaces the text, as a user selects it all and types.
void type(QLineEdit* edit, const std::string& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, qt(text));
    if (edit->text() != qt(text)) {   // a validator or completer kept keys out
        edit->setText(qt(text));
        emit edit->textEdited(edit->text());
    }
}

// Chooses the entry that shows `text` as a user picks it from the list.
bool pick(QComboBox* box, const std::string& text)
{
    const int index = box->findText(qt(text), Qt::MatchContains);
    if (index < 0) {
        std::string entries;
        for (int k = 0; k < box->count(); ++k) entries += str(box->itemText(k)) + "; ";
        ADD_FAILURE() << "no " << text << " among " << entries;
        return false;
    }
    box->setCurrentIndex(index);
    emit box->activated(index);
    return true;
}

// The flow chooser on flow `item` of list `list` ('G' economic, 'E' environmental), then the
// value editor with this value; a flow not offered cancels the chooser.
void chooseflow(char list, std::int32_t item, const std::string& value)
{
    whenmodal<TSelectFlowForm>([list, item, value](TSelectFlowForm& chooser) {
        const auto& rows = chooser.rows();
        const auto found =
            std::find_if(rows.begin(), rows.end(), [&](const FlowRow& r) { return r.list == list && r.item == item; });
        if (found == rows.end()) {
            ADD_FAILURE() << list << item << " is not offered";
            chooser.reject();
            return;
        }
        chooser.FlowStringGrid->griddata().Row = static_cast<int>(found - rows.begin()) + 1;
        whenmodal<TEditValueAndUncertaintyForm>([value](TEditValueAndUncertaintyForm& editor) {
            type(editor.ValueEdit, value);
            editor.OKButtonClick();
        });
        chooser.OKButtonClick();
    });
}

// The texts of a grid's row that begins with `first` in any of its columns.
std::vector<std::string> gridrow(const StringGrid* grid, const std::string& first)
{
    const GridData& data = grid->griddata();
    for (int r = 1; r < data.RowCount(); ++r)
        for (int c = 0; c < data.ColCount(); ++c)
            if (data.Cells(c, r).find(first) != std::string::npos) {
                std::vector<std::string> cells;
                for (int k = 0; k < data.ColCount(); ++k) cells.push_back(data.Cells(k, r));
                return cells;
            }
    return {};
}

// A visible grid of the window with a number below its heading (it may be followed by a blank
// and the stars of its significance): the names of the rows alone, which a refresh shows before
// anything is calculated, are not a result.
bool showsnumbers(QWidget& window)
{
    const auto number = [](std::string cell) {
        cell = cell.substr(0, cell.find(' '));
        std::replace(cell.begin(), cell.end(), ',', '.');
        double x = 0;
        const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), x);
        return !cell.empty() && error == std::errc() && end == cell.data() + cell.size();
    };
    for (const StringGrid* grid : window.findChildren<StringGrid*>()) {
        if (!grid->isVisibleTo(&window)) continue;
        const GridData& data = grid->griddata();
        for (int r = 1; r < data.RowCount(); ++r)
            for (int c = 0; c < data.ColCount(); ++c)
                if (number(data.Cells(c, r))) return true;
    }
    return false;
}

// The program's windows, wired once for the whole test program as the program wires them.
void installprogramwindows()
{
    static const bool installed = [] {
        installwindows();
        return true;
    }();
    (void)installed;
}

// The program installed in a private folder with its main window up, the user played by a script.
struct Workflow : ::testing::Test, InstalledProject {
    testfiles::TempFolder work;
    // The progress window of every long task, as the program shows it.
    const ScopedHook<ProgressFactory> progress{setprogressfactory,
                                               [] { return std::unique_ptr<ProgressReporter>(new TProgressForm); }};
    std::unique_ptr<TKAVLAForm> main;

    Workflow()
    {
        installprogramwindows();
        // No handler of an earlier test waits on into this one.
        waitinghandlers = 0;
        ++handlerround;
        // The editors, not the wizards: this user types every field.
        programsettings->wizardnewprocess = programsettings->wizardnewalternative = false;
        programsettings->wizardneweconomicflow = programsettings->wizardnewenvironmentalflow = false;
        programsettings->includelabels = true;
        programsettings->viewmode = 2;   // scientist: every analysis and every page of it is offered
        // Stored, as the program options store them: each new or opened project reads them again.
        projectdata->writesettingstoregistry();
        main = std::make_unique<TKAVLAForm>();
        main->show();
        main->FormClick();
    }

    QAction* menu(Cmd c) const { return main->MenuItems[static_cast<std::size_t>(c)]; }
    void run(Cmd c)
    {
        QAction* item = menu(c);
        if (item->isEnabled())
            item->trigger();
        else
            ADD_FAILURE() << str(item->text()) << " is disabled";
        if (waitinghandlers > 0) {
            ADD_FAILURE() << str(item->text()) << ": " << waitinghandlers << " dialog(s) the script waited for did not come up";
            waitinghandlers = 0;
            ++handlerround;
        }
    }

    // A key as the user types it. It goes to the program's top window, the one typed into (under
    // X with a window manager that follows the pointer, or with none, the window under the
    // pointer takes the keys), whose control in focus takes it; whether the window's own keys
    // fire depends on Qt's idea of the active window. The event loop runs first, as it does
    // between two keystrokes, and the keyboard must be in that window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QApplication::processEvents();
        QWidget* top = QApplication::activeModalWidget();
        if (top == nullptr) top = main.get();
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus != nullptr && focus->window() == top)
            << "the keyboard is not in " << str(top->windowTitle()) << " for key " << key;
        if (key >= ' ' && key <= '~' && modifiers == Qt::NoModifier)
            QTest::keyClick(top->windowHandle(), static_cast<char>(key));
        else
            QTest::keyClick(top->windowHandle(), static_cast<Qt::Key>(key), modifiers);
    }
    void typetext(const std::string& text)
    {
        for (const char c : text) press(c);
    }
    // The dialogs the script waited for after `step` came up; a handler still waiting is idled,
    // so that it does not act on a later dialog.
    void expectdialogs(const std::string& step)
    {
        QApplication::processEvents();
        if (waitinghandlers > 0) {
            ADD_FAILURE() << step << ": " << waitinghandlers << " dialog(s) did not come up";
            waitinghandlers = 0;
            ++handlerround;
        }
    }
    // F9 on the main window opens the item manager, `act` works in it, Esc closes it. Offscreen
    // every request to give a window the focus is granted; under X it changes nothing where
    // the focus already is, which is where the item manager's focus goes back after a dialog.
    // So the item manager's requests are refused here, as X leaves them.
    void inmanagerbykeys(std::function<void(TManageItemsForm&)> act)
    {
        bool closed = false;
        whenmodal<TManageItemsForm>([this, act, &closed](TManageItemsForm& manager) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&manager));
            manager.windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus);
            act(manager);
            press(Qt::Key_Escape);
            QApplication::processEvents();
            closed = !manager.isVisible();
            if (!closed) manager.reject();
        });
        press(Qt::Key_F9);
        expectdialogs("F9");
        EXPECT_TRUE(closed) << "Esc left the item manager open";
    }

    // Manage items on a kind, `act` done in it, then closed.
    void inmanager(ItemKind kind, std::function<void(TManageItemsForm&)> act)
    {
        whenmodal<TManageItemsForm>([kind, act](TManageItemsForm& manager) {
            manager.KindMenuItemClick(kind);
            act(manager);
            manager.ExitMenuItemClick();
        });
        run(Cmd::manageitems);
    }

    // Add in the manager on the flow editor: name and unit, then OK.
    static void addflow(TManageItemsForm& manager, const std::string& name, const std::string& unit,
                        const std::string& compartment = {})
    {
        whenmodal<TEditFlowForm>([name, unit, compartment](TEditFlowForm& editor) {
            type(editor.NameEdit, name);
            if (pick(editor.UnitComboBox, unit) && (compartment.empty() || pick(editor.CompartmentComboBox, compartment)))
                editor.OKButton->click();
            else
                editor.reject();
        });
        // A flow made a moment before has no amounts to convert to its unit.
        const Refusing<TChangeUnitForm> conversions;
        manager.AddButton->trigger();
        EXPECT_EQ(conversions.shown, 0) << name;
    }

    // Alternatives added in the functional unit window, each as (unit, reference flow, amount).
    void addalternatives(std::vector<std::tuple<std::string, std::string, std::string>> added)
    {
        whenmodal<TFunctionalUnitForm>([added](TFunctionalUnitForm& window) {
            for (const auto& [unit, flow, amount] : added) {
                clicktab(window, window.AddTabSheet);
                if (!pick(window.UnitComboBox, unit)) continue;
                for (int k = 0; k < window.ReferenceFlowsCheckListBox->count(); ++k)
                    if (window.ReferenceFlowsCheckListBox->item(k)->text().contains(qt(flow)))
                        window.ReferenceFlowsCheckListBox->item(k)->setCheckState(Qt::Checked);
                type(window.AmountEdit, amount);
                EXPECT_TRUE(window.AddButton->isEnabled()) << flow;
                window.AddButton->click();
            }
            window.reject();
        });
        run(Cmd::functionalunit);
    }

    // The characterisation result of the category in the impact results window, as shown.
    std::string characterisation(const std::string& category)
    {
        std::vector<std::string> row;
        whenmodal<TZorForm>([&row, category](TZorForm& window) {
            for (const StringGrid* grid : window.findChildren<StringGrid*>())
                if (row.empty() && grid->isVisibleTo(&window)) row = gridrow(grid, category);
            window.reject();
        });
        run(Cmd::characterisation);
        EXPECT_FALSE(row.empty()) << "no row of " << category;
        std::string shown;
        for (const std::string& cell : row) shown += cell + "|";
        return shown;
    }
};

// One kilogram of steel takes two kilowatt hours of electricity. The power plant emits 0.5 kg
// methane per kWh, the steel mill 0.25 kg per kg; climate change counts methane 4 kg CO2-eq
// per kg. The functional unit is 3 kg steel:
//   steel mill 3 (x 1 kg), power plant 3 x 2 = 6 (x 1 kWh);
//   methane 6 x 0.5 + 3 x 0.25 = 3 + 0.75 = 3.75 kg;  climate change 3.75 x 4 = 15 kg CO2-eq.
// Every number is a sum of powers of two, so single precision holds it exactly.
constexpr const char* expectedclimatechange = "15";

// The steel project built through the real windows, from New project to its functional unit.
void buildsteelproject(Workflow& w)
{
    // New project.
    whenmodal<TOpenProjectForm>([](TOpenProjectForm& dialog) {
        dialog.setaction(0);
        dialog.OKButton->click();
    });
    w.run(Cmd::newproject);
    EXPECT_FALSE(status->modified);
    EXPECT_EQ(processes->count, 0);
    EXPECT_EQ(programsettings->viewmode, 2);

    // Units, named in the prompt the item manager's Add opens.
    w.inmanager(ItemKind::units, [&w](TManageItemsForm& manager) {
        w.user.answertext("kWh");
        manager.AddButton->trigger();
        w.user.answertext("kg");
        manager.AddButton->trigger();
    });
    EXPECT_GE(units->count, 2);
    EXPECT_EQ(w.user.pending(), 0U);

    // The economic flows (electricity links the two processes, steel is the product) and the
    // environmental flow.
    w.inmanager(ItemKind::economicflows, [](TManageItemsForm& manager) {
        Workflow::addflow(manager, "electricity", "kWh");
        Workflow::addflow(manager, "steel", "kg");
    });
    w.inmanager(ItemKind::environmentalflows, [](TManageItemsForm& manager) { Workflow::addflow(manager, "methane", "kg"); });
    ASSERT_EQ(economicflows->count, 2);
    ASSERT_EQ(environmentalflows->count, 1);
    EXPECT_EQ(economicflows->items[0].name, "electricity");
    EXPECT_EQ(units->getname(economicflows->items[1].unit), "kg");

    // Two processes in the item editor, which the manager's Add opens on a new process.
    w.inmanager(ItemKind::processes, [](TManageItemsForm& manager) {
        whenmodal<TDataForm>([](TDataForm& editor) {
            type(editor.NameEdit, "power plant");
            clicktab(editor, editor.EconomicOutflowsTabSheet);
            chooseflow('G', 1, "1");
            editor.ConnectEconomicOutflowButton->click();
            clicktab(editor, editor.EnvironmentalEmissionsTabSheet);
            chooseflow('E', 1, "0.5");
            editor.ConnectEnvironmentalEmissionButton->click();

            editor.AddItemButton->click();
            type(editor.NameEdit, "steel mill");
            clicktab(editor, editor.EconomicOutflowsTabSheet);
            chooseflow('G', 2, "1");
            editor.ConnectEconomicOutflowButton->click();
            clicktab(editor, editor.EconomicInflowsTabSheet);
            chooseflow('G', 1, "2");
            editor.ConnectEconomicInflowButton->click();
            clicktab(editor, editor.EnvironmentalEmissionsTabSheet);
            chooseflow('E', 1, "0.25");
            editor.ConnectEnvironmentalEmissionButton->click();
            editor.reject();
        });
        manager.AddButton->trigger();
    });
    ASSERT_EQ(processes->count, 2);
    EXPECT_EQ(processes->items[1].name, "steel mill");
    EXPECT_FLOAT_EQ(float(processdata->tmatrix.getelement(1, 2)), -2.0F);
    EXPECT_FLOAT_EQ(float(processdata->imatrix.getelement(1, 1)), 0.5F);

    // A category with its factor, also from the manager.
    w.inmanager(ItemKind::categories, [](TManageItemsForm& manager) {
        whenmodal<TDataForm>([](TDataForm& editor) {
            type(editor.NameEdit, "climate change");
            editor.DirectionButtons->button(1)->click();   // "Emissions": the page of the factors
            clicktab(editor, editor.EnvironmentalEmissionsTabSheet);
            chooseflow('E', 1, "4");
            editor.ConnectEnvironmentalEmissionButton->click();
            editor.reject();
        });
        manager.AddButton->trigger();
    });
    ASSERT_EQ(categories->count, 1);
    EXPECT_FLOAT_EQ(float(categorydata->cmatrix.getelement(1, 1)), 4.0F);

    // A family that selects it, made the family the calculation uses (a new family is not).
    whenmodal<TFamiliesForm>([](TFamiliesForm& families) {
        families.AddItemButton->click();
        type(families.NameEdit, "my method");
        families.SelectFamilyCheckBox->click();
        clicktab(families, families.SelectionTabSheet);
        // Each category ticked as with the keyboard: the current entry, then the space bar.
        QListWidget* list = families.SelectCheckListBox;
        for (int k = 0; k < list->count(); ++k) {
            list->setCurrentRow(k);
            QTest::keyClick(list, Qt::Key_Space);
        }
        families.reject();
    });
    w.run(Cmd::familieswindow);
    ASSERT_EQ(families->count, 1);
    EXPECT_EQ(familydata->currentfamily, 1);
    EXPECT_EQ(familydata->selectedcategorycount(1), 1);

    // The functional unit: 3 kg steel; beside it, for the analyses that compare, 6 kWh electricity.
    w.addalternatives({{"kg", "steel", "3"}, {"kWh", "electricity", "6"}});
    ASSERT_EQ(alternatives->count, 2);
    EXPECT_FLOAT_EQ(float(alternativedata->fmatrix.getelement(2, 1)), 3.0F);
    EXPECT_FLOAT_EQ(float(alternativedata->fmatrix.getelement(1, 2)), 6.0F);
    EXPECT_TRUE(status->modified);
}

TEST_F(Workflow, FromANewProjectToItsFunctionalUnitThroughTheRealWindows) { buildsteelproject(*this); }

TEST_F(Workflow, FromANewProjectToItsResultsSavedReopenedExtendedAnalysedAndExported)
{
    buildsteelproject(*this);
    if (HasFatalFailure()) return;

    // Calculate and read the result.
    const std::string result = characterisation("climate change");
    EXPECT_NE(result.find(std::string("|") + expectedclimatechange + "|"), std::string::npos) << result;

    // Save under a new name in a folder of its own.
    const fs::path saved = work.path / "steel.lca";
    whenmodal<TSaveProjectForm>([saved](TSaveProjectForm& dialog) {
        whenmodal<TSaveSelectionForm>([saved](TSaveSelectionForm& special) {
            type(special.FileEdit, saved.string());
            special.OKButton->click();
        });
        dialog.OKButton->click();
    });
    run(Cmd::saveproject);
    EXPECT_TRUE(fs::is_regular_file(saved));
    EXPECT_FALSE(status->modified);
    EXPECT_EQ(projectdata->project.filename, saved.string());

    // Close (a new project in its place), reopen: the same result, and nothing changed.
    whenmodal<TOpenProjectForm>([](TOpenProjectForm& dialog) {
        dialog.setaction(0);
        dialog.OKButton->click();
    });
    run(Cmd::newproject);
    EXPECT_EQ(processes->count, 0);
    user.answertext(saved.string());
    run(Cmd::openproject);
    ASSERT_EQ(processes->count, 2);
    EXPECT_FALSE(status->modified);
    const std::string reopened = characterisation("climate change");
    EXPECT_NE(reopened.find(std::string("|") + expectedclimatechange + "|"), std::string::npos) << reopened;
    EXPECT_FALSE(status->modified);
    // Looked at, nothing changed: the windows the project was built in, each of their pages
    // clicked. A page may refuse and show another: a family whose weights are all zero is read
    // back as a family without weighting, whose weights page is not shown.
    const auto everypage = [](TZorForm& window) {
        for (int k = 0; k < window.PageControl->count(); ++k)
            if (window.PageControl->isTabVisible(k)) window.PageControl->setCurrentIndex(k);
        window.reject();
    };
    inmanager(ItemKind::processes, [](TManageItemsForm&) {});
    EXPECT_FALSE(status->modified);
    whenmodal<TFamiliesForm>(everypage);
    run(Cmd::familieswindow);
    EXPECT_FALSE(status->modified);
    whenmodal<TFunctionalUnitForm>(everypage);
    run(Cmd::functionalunit);
    EXPECT_FALSE(status->modified);
    whenmodal<TManageProjectForm>(everypage);
    run(Cmd::manageproject);
    EXPECT_FALSE(status->modified);

    // Import a data set of our own with an uncertain emission.
    const fs::path dataset = work.path / "transport.xml";
    testfiles::spit(dataset, R"(<?xml version="1.0" encoding="UTF-8"?>
<ecoSpold xmlns="http://www.EcoInvent.org/EcoSpold01">
  <dataset number="1">
    <metaInformation>
      <processInformation>
        <referenceFunction name="lorry transport" unit="tkm" category="transport" subCategory="road"/>
        <dataSetInformation type="1"/>
      </processInformation>
    </metaInformation>
    <flowData>
      <exchange number="1" name="lorry transport" category="transport" unit="tkm" meanValue="1"><outputGroup>0</outputGroup></exchange>
      <exchange number="2" name="methane" category="air" unit="kg" uncertaintyType="2" standardDeviation95="0.25" meanValue="0.125"><outputGroup>4</outputGroup></exchange>
    </flowData>
  </dataset>
</ecoSpold>
)");
    whenmodal<TImportForm>([dataset](TImportForm& window) {
        clicktab(window, window.EcospoldPage);
        type(window.EcospoldFilesEdit, dataset.string());
        window.OKButton->click();
    });
    run(Cmd::importdata);
    ASSERT_EQ(processes->count, 3);
    EXPECT_EQ(processes->items[2].name, "lorry transport");
    bool uncertain = false;
    for (std::int32_t e = 1; e <= environmentalflows->count; ++e)
        uncertain = uncertain || processdata->imatrixdistr.getelement(std::uint32_t(e), 3) != 0;
    EXPECT_TRUE(uncertain);
    EXPECT_TRUE(status->modified);

    // The transport as an alternative of its own, so that its uncertain emission enters a
    // result; and the alternatives' costs, which the eco-efficiency analysis sets beside it.
    addalternatives({{"tkm", "lorry transport", "1"}});
    ASSERT_EQ(alternatives->count, 3);
    whenmodal<TManageProjectForm>([](TManageProjectForm& window) {
        clicktab(window, window.SettingsTabSheet);
        window.FinancialAlternativesCheckBox->click();
        window.reject();
    });
    run(Cmd::manageproject);
    EXPECT_TRUE(projectdata->financialalternatives);

    // Saved in place: from here on nothing may mark the project changed.
    whenmodal<TSaveProjectForm>([](TSaveProjectForm& dialog) { dialog.OKButton->click(); });
    run(Cmd::saveproject);
    ASSERT_FALSE(status->modified);

    // Every analysis of the Interpretation menu once, each calculated into a table with numbers.
    // The structural analysis opens on a picture; its stability page is a table. The key issues
    // are those of the transport's methane, the one uncertain number that enters a result: its
    // standard deviation is 0.25 / 2 = 0.125 kg per tkm, so 1 tkm has a variance of
    // 0.125^2 = 0.015625 kg^2 (0.0156 in three digits), all of it from that one emission.
    using Step = std::function<void(TZorForm&)>;
    const Step nothing = [](TZorForm&) {};
    const std::vector<std::tuple<Cmd, const QMetaObject*, Step, Step>> analyses{
        {Cmd::contribution, &TContributionAnalysisForm::staticMetaObject, nothing, nothing},
        {Cmd::perturbation, &TPerturbationAnalysisForm::staticMetaObject, nothing, nothing},
        {Cmd::structural, &TStructuralAnalysisForm::staticMetaObject,
         [](TZorForm& window) { clicktab(window, static_cast<TStructuralAnalysisForm&>(window).StabilityTabSheet); },
         nothing},
        {Cmd::comparative, &TComparativeAnalysisForm::staticMetaObject, nothing, nothing},
        {Cmd::ecoefficiency, &TEcoEfficiencyAnalysisForm::staticMetaObject, nothing, nothing},
        {Cmd::uncertainty, &TUncertaintyAnalysisForm::staticMetaObject, nothing, nothing},
        {Cmd::keyissue, &TKeyIssueAnalysisForm::staticMetaObject,
         [](TZorForm& window) {
             auto& keyissues = static_cast<TKeyIssueAnalysisForm&>(window);
             pick(keyissues.AlternativeComboBox, "lorry transport");
             pick(keyissues.selector(2).combo, "air");
         },
         [](TZorForm& window) {
             const auto& keyissues = static_cast<TKeyIssueAnalysisForm&>(window);
             const StringGrid* grid = nullptr;
             for (const StringGrid* g : keyissues.InventoryAnalysisTabSheet->findChildren<StringGrid*>())
                 if (g->isVisibleTo(&window)) grid = g;
             ASSERT_NE(grid, nullptr);
             const std::vector<std::string> row = gridrow(grid, "lorry transport");
             ASSERT_EQ(row.size(), 4U);
             EXPECT_NE(row[0].find("methane"), std::string::npos);
             EXPECT_EQ(row[2], "0.0156");
             EXPECT_EQ(row[3], "100");
         }},
        {Cmd::discernibility, &TDiscernibilityAnalysisForm::staticMetaObject, nothing, nothing},
    };
    for (const auto& [c, type, prepare, check] : analyses) {
        SCOPED_TRACE(str(menu(c)->text()));
        bool table = false;
        whenmodal<TZorForm>([&table, type, prepare, check](TZorForm& window) {
            EXPECT_STREQ(window.metaObject()->className(), type->className());
            prepare(window);
            if (window.CalculateButton != nullptr && window.CalculateButton->isEnabled()) window.CalculateButton->click();
            table = showsnumbers(window);
            check(window);
            window.reject();
        });
        run(c);
        EXPECT_TRUE(table);
        EXPECT_FALSE(status->modified);
    }

    // Export the matrices tab-delimited and the project as HTML.
    const fs::path matrix = work.path / "matrix.txt";
    const fs::path site = work.path / "steel.html";
    whenmodal<TExportForm>([matrix](TExportForm& window) {
        clicktab(window, window.TabDelimitedTabSheet);
        type(window.TabDelimitedFileEdit, matrix.string());
        window.OKButton->click();
    });
    run(Cmd::exportdata);
    whenmodal<TExportForm>([site](TExportForm& window) {
        clicktab(window, window.HypertextTabSheet);
        type(window.HypertextFileEdit, site.string());
        window.OKButton->click();
    });
    run(Cmd::exportdata);
    EXPECT_NE(testfiles::slurp(matrix).find("steel mill"), std::string::npos);
    // The frames, ticked by default, put the items on a page of their own beside the frameset.
    EXPECT_NE(testfiles::slurp(site).find("steel_data.html"), std::string::npos);
    EXPECT_NE(testfiles::slurp(work.path / "steel_data.html").find("lorry transport"), std::string::npos);
    EXPECT_FALSE(status->modified);
    EXPECT_EQ(user.pending(), 0U);
}

// After Add and the flow editor's OK the keys work in the item manager's list at once: the
// arrow keys move its cursor without a click first.
TEST_F(Workflow, AfterAddAndTheFlowEditorTheKeyboardWorksInTheItemManagersList)
{
    bool checked = false;
    inmanager(ItemKind::economicflows, [&checked](TManageItemsForm& manager) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&manager));
        manager.ItemsGrid->setFocus();
        for (const char* name : {"electricity", "steel"}) {
            addflow(manager, name, "-");
            QApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << name;
            EXPECT_TRUE(focus == manager.ItemsGrid || manager.ItemsGrid->isAncestorOf(focus))
                << name << ": " << focus->metaObject()->className() << " in " << focus->window()->metaObject()->className() << " tip " << str(focus->toolTip()) << " parent " << (focus->parentWidget() ? focus->parentWidget()->metaObject()->className() : "");
        }
        EXPECT_EQ(manager.ItemsGrid->griddata().Row, 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(manager.ItemsGrid->griddata().Row, 1);
        checked = true;
    });
    EXPECT_TRUE(checked);
}

// The item manager's keys on the demo project, pressed as a user presses them: F9, U, a click on
// a row, Ctrl+Ins, "t", Return (a unit is added); then F2, the kind keys and Ctrl+Ins after
// each way a dialog of the item manager closes.
TEST_F(Workflow, EveryKeyOfTheItemManagerWorksAfterEachWayItsDialogsClose)
{
    demo::builddemoproject();
    QtUiServices screen;
    const ScopedUiServices onscreen(screen);
    inmanagerbykeys([this](TManageItemsForm& manager) {
        press('u');
        ASSERT_EQ(manager.kind(), ItemKind::units);
        const QRect row = manager.ItemsGrid->visualRect(manager.ItemsGrid->model()->index(2, 0));
        QTest::mouseClick(manager.ItemsGrid->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        const std::int32_t units0 = units->count;
        whenmodal<TInputForm>([this](TInputForm&) {
            press('t');
            press(Qt::Key_Return);
        });
        press(Qt::Key_Insert, Qt::ControlModifier);
        expectdialogs("Ctrl+Ins");
        ASSERT_EQ(units->count, units0 + 1);
        EXPECT_EQ(units->getname(units->count), "t");

        const std::pair<const char*, std::function<void(TInputForm&)>> closings[] = {
            {"Return", [this](TInputForm&) { press(Qt::Key_Return); }},
            {"Esc", [this](TInputForm&) { press(Qt::Key_Escape); }},
            {"a click on OK", [](TInputForm& prompt) { QTest::mouseClick(prompt.OKButton, Qt::LeftButton); }},
            {"a click on Cancel", [](TInputForm& prompt) { QTest::mouseClick(prompt.CancelButton, Qt::LeftButton); }},
        };
        for (const auto& [closing, close] : closings) {
            SCOPED_TRACE(closing);
            whenmodal<TInputForm>(close);
            press(Qt::Key_F2);
            expectdialogs("F2");
            for (const auto& [letter, kind] : {std::pair{'g', ItemKind::economicflows},
                                               std::pair{'e', ItemKind::environmentalflows},
                                               std::pair{'u', ItemKind::units}}) {
                press(letter);
                EXPECT_EQ(manager.kind(), kind) << letter;
            }
            const std::int32_t count = units->count;
            whenmodal<TInputForm>(close);
            press(Qt::Key_Insert, Qt::ControlModifier);
            expectdialogs("Ctrl+Ins");
            EXPECT_EQ(units->count, count + 1);
        }
    });
}

// A new project's item manager opens with the keyboard in its filter box, the list being empty:
// Ctrl+Ins works from there, and after a kind whose filter box is off and back the keys still
// work (the keyboard does not end up in the contents line, which would keep them).
TEST_F(Workflow, TheItemManagersKeysWorkFromTheFilterBoxOfANewProject)
{
    inmanagerbykeys([this](TManageItemsForm& manager) {
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), manager.ShowComboBox);
        whenmodal<TEditFlowForm>([this](TEditFlowForm&) { press(Qt::Key_Escape); });
        press(Qt::Key_Insert, Qt::ControlModifier);
        expectdialogs("Ctrl+Ins in the filter box");
        EXPECT_EQ(economicflows->count, 1);

        press('e');   // no environmental flow yet: the keyboard goes to the filter box
        EXPECT_EQ(QApplication::focusWidget(), manager.ShowComboBox);
        press('u');   // the units' filter box is off
        press('g');
        EXPECT_EQ(manager.kind(), ItemKind::economicflows);
        whenmodal<TEditFlowForm>([this](TEditFlowForm&) { press(Qt::Key_Escape); });
        press(Qt::Key_Insert, Qt::ControlModifier);
        expectdialogs("Ctrl+Ins after E, U and G");
        EXPECT_EQ(economicflows->count, 2);
    });
}

// Ctrl+N, F9, G, Add, name "electricity", unit kWh (a new unit, named in its prompt), OK: the
// flow made a moment before takes the unit, and no conversion of its amounts is asked.
TEST_F(Workflow, ANewFlowTakesItsUnitWithoutTheUnitChangeQuestion)
{
    QtUiServices screen;
    const ScopedUiServices onscreen(screen);
    whenmodal<TOpenProjectForm>([this](TOpenProjectForm&) { press(Qt::Key_Return); });
    press(Qt::Key_N, Qt::ControlModifier);
    expectdialogs("Ctrl+N");
    const Refusing<TChangeUnitForm> conversions;
    inmanagerbykeys([this](TManageItemsForm& manager) {
        press('g');
        EXPECT_EQ(manager.kind(), ItemKind::economicflows);
        whenmodal<TEditFlowForm>([this](TEditFlowForm& editor) {
            typetext("electricity");
            press(Qt::Key_Tab);
            press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), editor.UnitComboBox);
            whenmodal<TInputForm>([this](TInputForm&) {
                typetext("kWh");
                press(Qt::Key_Return);
            });
            press(Qt::Key_End);   // the last entry, "new unit ..."
            expectdialogs("End in the unit box");
            press(Qt::Key_Return);
        });
        press(Qt::Key_Insert, Qt::ControlModifier);
        expectdialogs("Add");
    });
    EXPECT_EQ(conversions.shown, 0);
    ASSERT_EQ(economicflows->count, 1);
    EXPECT_EQ(economicflows->items[0].name, "electricity");
    EXPECT_EQ(units->getname(economicflows->items[0].unit), "kWh");
}

// --- The manual's chapter "Your first study from nothing", as a newcomer follows it

// As whenmodal, once the dialog is the active window: the keyboard is in it, as under a window
// manager when the user works in it.
template <class Dialog>
void whenactive(std::function<void(Dialog&)> act)
{
    whenmodal<Dialog>([act](Dialog& dialog) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog)) << Dialog::staticMetaObject.className();
        act(dialog);
    });
}

// A caption without the & of its Alt letter, as the window shows it.
std::string shown(const QString& caption)
{
    QString text = caption;
    return str(text.remove('&'));
}

// A click on a button, a check box or a radio button where the user clicks it: near its left
// edge, on the box of a check box or radio button.
void clickon(QAbstractButton* button)
{
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << shown(button->text()) << " is not offered";
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(std::min(8, button->width() / 2), button->height() / 2));
    QApplication::processEvents();
}

// A click on the tab of a page; its caption as the tab shows it.
std::string clickpage(TZorForm& form, QWidget* page)
{
    const int index = form.PageControl->indexOf(page);
    auto* tabs = form.PageControl->findChild<QTabBar*>();
    if (index < 0 || !form.PageControl->isTabVisible(index)) {
        ADD_FAILURE() << "the tab is not offered";
        return {};
    }
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    EXPECT_EQ(form.PageControl->currentWidget(), page) << shown(form.PageControl->tabText(index));
    return shown(form.PageControl->tabText(index));
}

// The grid row (in the grid's numbering, headings in row 0) that shows `text` in one of its
// cells as drawn, 0 none; also for a grid whose cells are made when drawn.
int rowshowing(const StringGrid* grid, const std::string& text)
{
    for (int r = 1; r < grid->gridrows(); ++r)
        for (int c = 0; c < grid->gridcols(); ++c)
            if (grid->celltext(c, r).find(text) != std::string::npos) return r;
    return 0;
}

// A click on the first row of a grid that shows `text`.
void clickrow(StringGrid* grid, const std::string& text)
{
    const int r = rowshowing(grid, text);
    ASSERT_GT(r, 0) << "no row shows " << text;
    const int row = r - (grid->horizontalHeader()->isHidden() ? 0 : 1);
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->model()->columnCount() - 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(grid->griddata().Row, r) << text;
}

// The value and unit cells of a grid's row that shows `name`: its first cell that begins with a
// digit, and the cell after it.
using Cells = std::pair<std::string, std::string>;
Cells valueandunit(const StringGrid* grid, const std::string& name)
{
    const int r = rowshowing(grid, name);
    if (r == 0) {
        ADD_FAILURE() << "no row of " << name;
        return {};
    }
    for (int c = 0; c + 1 < grid->gridcols(); ++c)
        if (const std::string cell = grid->celltext(c, r); !cell.empty() && std::isdigit(static_cast<unsigned char>(cell[0])) != 0)
            return {cell, grid->celltext(c + 1, r)};
    return {};
}

// The hot water of the chapter, worked out by hand. The technology matrix A (rows electricity
// in kWh and hot water in kg, columns electricity production and water heating) is
// [1 -2; 0 10] and the final demand f = [0; 40]: s2 = 40 / 10 = 4, s1 = 2 x 4 = 8. Carbon dioxide
// 0.5 x 8 + 0.1 x 4 = 4 + 0.4 = 4.4 kg; characterised 1 x 4.4 = 4.4 kg CO2 eq; normalised by
// 4E13 kg CO2 eq per year 4.4 / 4E13 = 1.1E-13 year, which is 1.1E-13 x 365 x 86 400 s =
// 3.4690E-6 s; weighted by 2: 2.2E-13 year, or 6.9379E-6 s. Electricity production adds
// 4 / 4.4 = 90.9 % of the carbon dioxide, water heating 0.4 / 4.4 = 9.09 %. Three digits are
// shown.
TEST_F(Workflow, TheManualsFirstStudyFromNothingGivesTheResultsItWorksOutByHand)
{
    QtUiServices screen;
    const ScopedUiServices onscreen(screen);
    // A new installation: the Student level, and the project folder is where Save special puts
    // the file.
    programsettings->viewmode = 0;
    programsettings->path = work.path.string() + "/";
    projectdata->writesettingstoregistry();
    main->FormClick();
    const auto statusbar = [this] {
        std::string panels = "|";
        for (const QLabel* panel : main->StatusPanels)
            if (panel != nullptr && panel->isVisible()) panels += str(panel->text()) + "|";
        return panels;
    };
    const auto enabledbuttons = [this] {
        std::vector<std::string> enabled;
        for (const QPushButton* button : main->Buttons)
            if (button != nullptr && button->isVisible() && button->isEnabled()) enabled.push_back(shown(button->text()));
        std::sort(enabled.begin(), enabled.end());
        return enabled;
    };
    const auto showsstatus = [&statusbar](std::initializer_list<const char*> panels) {
        for (const char* panel : panels)
            EXPECT_NE(statusbar().find(std::string("|") + panel + "|"), std::string::npos) << panel << " not in " << statusbar();
    };
    const auto offers = [&enabledbuttons](const char* button) {
        const std::vector<std::string> enabled = enabledbuttons();
        return std::find(enabled.begin(), enabled.end(), button) != enabled.end();
    };

    // 1. A new project.
    EXPECT_EQ(str(main->windowTitle()), "KAVLA - new project.lca");
    showsstatus({"0 economic flows", "0 environmental flows"});
    EXPECT_EQ(enabledbuttons(), (std::vector<std::string>{"Alternatives", "Categories", "Manage items", "Manage project",
                                                          "Processes", "Totals"}));

    // A click on `connect`, a button that opens the flow chooser (titled `chooser`): there "New
    // flow" ticked and the flow editor (titled `editor`) worked by `newflow`, or the row of
    // `existing` clicked; OK; in the value editor (titled `amount`) `value` typed and OK.
    const auto connectflow = [this](QAbstractButton* connect, const std::string& chooser, const std::string& existing,
                                    const std::string& editor, std::function<void(TEditFlowForm&)> newflow,
                                    const std::string& amount, const std::string& value) {
        whenactive<TSelectFlowForm>([=, this](TSelectFlowForm& window) {
            EXPECT_EQ(str(window.windowTitle()).rfind(chooser, 0), 0U) << str(window.windowTitle());
            if (existing.empty()) {
                clickon(window.NewFlowCheckBox);
                whenactive<TEditFlowForm>([=](TEditFlowForm& flow) {
                    EXPECT_EQ(str(flow.windowTitle()).rfind(editor, 0), 0U) << str(flow.windowTitle());
                    newflow(flow);
                    clickon(flow.OKButton);
                });
            } else {
                clickrow(window.FlowStringGrid, existing);
            }
            whenactive<TEditValueAndUncertaintyForm>([=, this](TEditValueAndUncertaintyForm& values) {
                EXPECT_EQ(str(values.windowTitle()), amount);
                typetext(value);
                clickon(values.OKButton);
            });
            clickon(window.OKButton);
        });
        clickon(connect);
        expectdialogs("Connect " + existing);
    };
    // A new unit or compartment: the last entry of the list, the name typed into its prompt, OK.
    const auto newentry = [this](QComboBox* list, const std::string& name) {
        whenactive<TInputForm>([this, name](TInputForm& prompt) {
            typetext(name);
            clickon(prompt.OKButton);
        });
        pick(list, str(list->itemText(list->count() - 1)));
        EXPECT_NE(str(list->currentText()).find(name), std::string::npos) << str(list->currentText());
    };
    // "New" in an item editor: the keyboard is in "Name", whose made-up text the name typed
    // replaces.
    const auto newitem = [this](auto& editor, const std::string& appears, const std::string& name) {
        clickon(editor.AddItemButton);
        EXPECT_NE(str(editor.ItemComboBox->currentText()).find(appears), std::string::npos)
            << str(editor.ItemComboBox->currentText());
        EXPECT_EQ(QApplication::focusWidget(), editor.NameEdit);
        EXPECT_EQ(str(editor.NameEdit->text()), appears.substr(appears.find("] ") + 2));
        typetext(name);
        EXPECT_EQ(str(editor.NameEdit->text()), name);
    };

    // 2. to 4. The two processes.
    whenactive<TDataForm>([&](TDataForm& editor) {
        EXPECT_EQ(str(editor.windowTitle()), "Processes (0)");
        newitem(editor, "[P1] new process", "electricity production");
        EXPECT_EQ(clickpage(editor, editor.EconomicOutflowsTabSheet), "Economic outflows");
        connectflow(editor.ConnectEconomicOutflowButton, "Select economic flow", "", "Edit economic flow",
                    [&](TEditFlowForm& flow) {
                        typetext("electricity");
                        EXPECT_EQ(str(flow.KindComboBox->currentText()), "good");
                        ASSERT_EQ(flow.UnitComboBox->count(), 2);   // "-" and "new unit ..."
                        EXPECT_NE(str(flow.UnitComboBox->itemText(0)).find("-"), std::string::npos);
                        newentry(flow.UnitComboBox, "kWh");
                    },
                    "Edit economic outflow", "1");
        EXPECT_EQ(gridrow(editor.EconomicOutflowsStringGrid, "electricity"),
                  (std::vector<std::string>{"[G1]", "electricity", "1", "kWh"}));
        EXPECT_EQ(shown(editor.PageControl->tabText(editor.PageControl->indexOf(editor.EconomicOutflowsTabSheet))),
                  "Economic outflows (1)");

        clickpage(editor, editor.EnvironmentalEmissionsTabSheet);
        connectflow(editor.ConnectEnvironmentalEmissionButton, "Select environmental flow", "",
                    "Edit environmental flow",
                    [&](TEditFlowForm& flow) {
                        typetext("carbon dioxide");
                        newentry(flow.UnitComboBox, "kg");
                        newentry(flow.CompartmentComboBox, "air");
                    },
                    "Edit environmental emission", "0.5");
        EXPECT_EQ(gridrow(editor.EnvironmentalEmissionsStringGrid, "carbon dioxide"),
                  (std::vector<std::string>{"[E1]", "carbon dioxide[air]", "0.5", "kg"}));

        newitem(editor, "[P2] new process", "water heating");
        clickpage(editor, editor.EconomicOutflowsTabSheet);
        connectflow(editor.ConnectEconomicOutflowButton, "Select economic flow", "", "Edit economic flow",
                    [&](TEditFlowForm& flow) {
                        typetext("hot water");
                        pick(flow.UnitComboBox, "[U3] kg");
                    },
                    "Edit economic outflow", "10");
        clickpage(editor, editor.EconomicInflowsTabSheet);
        connectflow(editor.ConnectEconomicInflowButton, "Select economic flow", "[G1]", "", {}, "Edit economic inflow", "2");
        clickpage(editor, editor.EnvironmentalEmissionsTabSheet);
        connectflow(editor.ConnectEnvironmentalEmissionButton, "Select environmental flow", "[E1]", "", {},
                    "Edit environmental emission", "0.1");
        clickon(editor.CloseButton);
    });
    press('p');
    expectdialogs("P");
    showsstatus({"2 economic flows", "1 environmental flow", "2 processes"});
    EXPECT_TRUE(main->Menus[static_cast<std::size_t>(Menu::interpretation)]->menuAction()->isEnabled());
    ASSERT_EQ(processes->count, 2);
    EXPECT_EQ(processes->items[0].name, "electricity production");
    EXPECT_EQ(processes->items[1].name, "water heating");

    // 5. The alternative and its amount.
    whenactive<TDataForm>([&](TDataForm& editor) {
        EXPECT_EQ(str(editor.windowTitle()), "Alternatives (0)");
        clickon(editor.AddItemButton);
        EXPECT_EQ(str(editor.ItemComboBox->currentText()), "[A1] new alternative");
        QAbstractButton* single = editor.ReferenceButtons->button(1);
        EXPECT_EQ(shown(single->text()), "Single outflow");
        connectflow(single, "Select economic flow", "[G2]", "", {}, "Edit economic outflow", "40");
        EXPECT_EQ(str(editor.ItemComboBox->currentText()), "[A1] Output of [G2] hot water");
        EXPECT_EQ(editor.PageControl->currentWidget(), editor.EconomicOutflowsTabSheet);
        EXPECT_EQ(valueandunit(editor.EconomicOutflowsStringGrid, "hot water"), (Cells{"40", "kg"}));
        clickon(editor.CloseButton);
    });
    press('a');
    expectdialogs("A");
    showsstatus({"1 alternative"});
    EXPECT_TRUE(offers("Inventory results"));

    // 6. The category and its factor.
    whenactive<TDataForm>([&](TDataForm& editor) {
        EXPECT_EQ(str(editor.windowTitle()), "Categories (0)");
        newitem(editor, "[C1] new category", "climate change");
        newentry(editor.UnitComboBox, "kg CO2 eq");
        QAbstractButton* emissions = editor.DirectionButtons->button(1);
        EXPECT_EQ(shown(emissions->text()), "Emissions");
        clickon(emissions);
        for (QWidget* page : {editor.EnvironmentalResourcesTabSheet, editor.EnvironmentalEmissionsTabSheet})
            EXPECT_TRUE(editor.PageControl->isTabVisible(editor.PageControl->indexOf(page)));
        clickpage(editor, editor.EnvironmentalEmissionsTabSheet);
        connectflow(editor.ConnectEnvironmentalEmissionButton, "Select environmental flow", "[E1]", "", {},
                    "Edit environmental emission", "1");
        EXPECT_EQ(valueandunit(editor.EnvironmentalEmissionsStringGrid, "carbon dioxide"), (Cells{"1", "kg CO2 eq/kg"}));
        clickon(editor.CloseButton);
    });
    press('c');
    expectdialogs("C");
    showsstatus({"1 category"});
    EXPECT_TRUE(offers("Families"));

    // 7. The family made current.
    whenactive<TFamiliesForm>([&](TFamiliesForm& window) {
        clickon(window.AddItemButton);
        EXPECT_EQ(QApplication::focusWidget(), window.NameEdit);
        typetext("my method");
        EXPECT_EQ(str(window.NameEdit->text()), "my method");
        EXPECT_EQ(shown(window.SelectFamilyCheckBox->text()), "Select this family");
        clickon(window.SelectFamilyCheckBox);
        showsstatus({"[F1] my method (0 selected categories)"});
        clickpage(window, window.SelectionTabSheet);
        QListWidget* list = window.SelectCheckListBox;
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(str(list->item(0)->text()), "[C1] climate change");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
        press(' ');
        EXPECT_EQ(shown(window.PageControl->tabText(window.PageControl->indexOf(window.SelectionTabSheet))),
                  "Category selection (1)");

        // A total and a weight, each through "Edit/define" on the row of climate change.
        const auto define = [this](StringGrid* grid, QPushButton* edit, const std::string& value) {
            clickrow(grid, "climate change");
            EXPECT_EQ(shown(edit->text()), "Edit/define");
            whenactive<TEditValueAndUncertaintyForm>([this, value](TEditValueAndUncertaintyForm& values) {
                typetext(value);
                clickon(values.OKButton);
            });
            clickon(edit);
            expectdialogs("Edit/define " + value);
        };
        clickpage(window, window.TotalsTabSheet);
        EXPECT_EQ(str(window.TotalComboBox->currentText()), "none");
        define(window.CategoryTotalsStringGrid, window.CategoryTotalsEditButton, "4E13");
        EXPECT_EQ(valueandunit(window.CategoryTotalsStringGrid, "climate change"), (Cells{"4E13", "kg CO2 eq/yr"}));
        clickpage(window, window.WeightsTabSheet);
        define(window.CategoryWeightsStringGrid, window.CategoryWeightsEditButton, "2");
        EXPECT_EQ(valueandunit(window.CategoryWeightsStringGrid, "climate change").first, "2");
        clickon(window.CloseButton);
    });
    press('f');
    expectdialogs("F");
    showsstatus({"[F1] my method (1 selected categories)"});
    for (const char* button : {"Classification", "Characterisation", "Normalisation", "Weighting"})
        EXPECT_TRUE(offers(button)) << button;

    // 8. The inventory.
    whenactive<TInventoryResultsForm>([](TInventoryResultsForm& window) {
        EXPECT_EQ(window.PageControl->currentWidget(), window.InventoryTableTabSheet);
        EXPECT_EQ(valueandunit(window.InventoryTableStringGrid, "carbon dioxide[air]"), (Cells{"4.4", "kg"}));
        EXPECT_EQ(shown(window.DetailsButton->text()), "v More");
        clickon(window.DetailsButton);
        EXPECT_EQ(clickpage(window, window.ScalingFactorsTabSheet), "Scaling factors");
        EXPECT_EQ(valueandunit(window.ScalingFactorsStringGrid, "electricity production"), (Cells{"8", "-"}));
        EXPECT_EQ(valueandunit(window.ScalingFactorsStringGrid, "water heating"), (Cells{"4", "-"}));
        clickon(window.CloseButton);
    });
    press(Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    expectdialogs("Ctrl+Alt+I");

    // 9. The impact assessment, with the normalised and weighted results in years and seconds.
    whenactive<TImpactAssessmentResultsForm>([](TImpactAssessmentResultsForm& window) {
        EXPECT_EQ(str(window.windowTitle()), "Impact assessment results - [F1] my method");
        EXPECT_EQ(clickpage(window, window.CharacterisationTabSheet), "Characterisation");
        EXPECT_EQ(valueandunit(window.CharacterisationStringGrid, "climate change"), (Cells{"4.4", "kg CO2 eq"}));
        EXPECT_EQ(clickpage(window, window.NormalisationTabSheet), "Normalisation");
        EXPECT_EQ(valueandunit(window.NormalisationStringGrid, "climate change"), (Cells{"1.1E-13", "year"}));
        EXPECT_EQ(clickpage(window, window.WeightingTabSheet), "Weighting");
        EXPECT_EQ(valueandunit(window.WeightingStringGrid, "Weighted index"), (Cells{"2.2E-13", "year"}));
        clickpage(window, window.NormalisationTabSheet);
        clickon(window.DetailsButton);
        QAbstractButton* second = window.UnitRadioGroup->button(3);
        EXPECT_EQ(shown(second->text()), "Second");
        EXPECT_EQ(shown(window.UnitGroupBox->title()), "Unit");
        clickon(second);
        EXPECT_EQ(valueandunit(window.NormalisationStringGrid, "climate change"), (Cells{"3.47E-6", "sec"}));
        clickpage(window, window.WeightingTabSheet);
        EXPECT_EQ(valueandunit(window.WeightingStringGrid, "Weighted index"), (Cells{"6.94E-6", "sec"}));
        EXPECT_EQ(clickpage(window, window.ClassificationTabSheet), "Classification");
        EXPECT_EQ(valueandunit(window.ClassificationStringGrid, "carbon dioxide[air]"), (Cells{"4.4", "kg"}));
        clickon(window.CloseButton);
    });
    press(Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
    expectdialogs("Ctrl+Alt+H");

    // 10. Where the result comes from.
    whenactive<TContributionAnalysisForm>([](TContributionAnalysisForm& window) {
        EXPECT_EQ(window.PageControl->currentWidget(), window.InventoryAnalysisTabSheet);
        EXPECT_EQ(shown(window.PageControl->tabText(window.PageControl->currentIndex())), "2: Inventory analysis");
        EXPECT_EQ(str(window.selector(2).combo->currentText()), "[E1] carbon dioxide[air]");
        const StringGrid* grid = window.InventoryAnalysisStringGrid;
        EXPECT_EQ(grid->griddata().Cells(1, 0), "Value (kg)");
        EXPECT_EQ(grid->griddata().Cells(2, 0), "Contribution (%)");
        EXPECT_EQ(valueandunit(grid, "electricity production"), (Cells{"4", "91"}));
        EXPECT_EQ(valueandunit(grid, "water heating"), (Cells{"0.4", "9"}));
        EXPECT_EQ(valueandunit(grid, "All"), (Cells{"4.4", "100"}));
        clickon(window.CloseButton);
    });
    press(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    expectdialogs("Ctrl+Alt+C");
    // The contribution analysis hands the keyboard back to the main window when it closes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));

    // 11. Save, close and open again.
    const fs::path saved = work.path / "first study.lca";
    whenactive<TSaveProjectForm>([this](TSaveProjectForm& dialog) {
        EXPECT_FALSE(dialog.ActionButtons->button(0)->isEnabled());
        EXPECT_EQ(shown(dialog.ActionButtons->button(1)->text()), "Save special ...");
        EXPECT_TRUE(dialog.ActionButtons->button(1)->isChecked());
        whenactive<TSaveSelectionForm>([this](TSaveSelectionForm& special) {
            EXPECT_EQ(str(special.FileEdit->text()), "new project.lca");
            EXPECT_FALSE(special.OKButton->isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), special.VersionComboBox);
            // The label may break the folder after each "/" (a zero-width space).
            EXPECT_EQ(fs::path(str(special.FolderLabel->text().remove(QChar(0x200B)))), work.path);
            press(Qt::Key_F, Qt::AltModifier);
            typetext("first study.lca");
            clickon(special.OKButton);
        });
        clickon(dialog.OKButton);
    });
    press(Qt::Key_S, Qt::ControlModifier);
    expectdialogs("Ctrl+S");
    EXPECT_EQ(str(main->windowTitle()), "KAVLA - first study.lca");
    EXPECT_TRUE(fs::is_regular_file(saved));

    whenactive<TCloseProjectForm>([](TCloseProjectForm& dialog) {
        EXPECT_EQ(shown(dialog.ActionRadioGroup->title()), "Project is unchanged");
        clickon(dialog.OKButton);
    });
    press(Qt::Key_X, Qt::ControlModifier);
    expectdialogs("Ctrl+X");
    EXPECT_FALSE(main->isVisible());

    // The program started again: a new project and a new main window.
    main.reset();
    *sessionsettings = Tsessionsettings();
    projectdata->newproject();
    main = std::make_unique<TKAVLAForm>();
    main->show();
    main->FormClick();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    whenactive<QFileDialog>([this](QFileDialog& dialog) {
        EXPECT_EQ(fs::path(str(dialog.directory().absolutePath())), work.path);
        typetext("first study.lca");
        press(Qt::Key_Return);
    });
    press(Qt::Key_O, Qt::ControlModifier);
    expectdialogs("Ctrl+O");
    EXPECT_EQ(str(main->windowTitle()), "KAVLA - first study.lca");
    whenactive<TImpactAssessmentResultsForm>([](TImpactAssessmentResultsForm& window) {
        EXPECT_EQ(window.PageControl->currentWidget(), window.WeightingTabSheet);
        EXPECT_EQ(valueandunit(window.WeightingStringGrid, "Weighted index"), (Cells{"2.2E-13", "year"}));
        clickon(window.CloseButton);
    });
    press(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    expectdialogs("Ctrl+Alt+W");
}


// --- A click beside the fields

// A press and release of the left button on the window's empty area, where no control is (from
// the middle of the window down), through the window as the screen delivers it.
void clickbeside(QWidget& window)
{
    for (int y = window.height() / 2; y < window.height() - 4; y += 2)
        for (int x = 8; x < window.width() - 8; x += 2)
            if (window.childAt(x, y) == nullptr) {
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
                QApplication::processEvents();
                return;
            }
    ADD_FAILURE() << str(window.windowTitle()) << " has no empty area";
}

// Keys typed into a field as the user types them: its text selected first, so that they replace it.
void typeinto(QWidget* field, const std::string& keys)
{
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
    QTest::keyClicks(field, qt(keys));
}

// F9, E, Ctrl+Ins, the name typed over the made-up one, a unit chosen with the keys, a click
// into the empty area below "Placement" (a newcomer clicks beside the fields before OK), Return:
// the flow keeps the name and unit typed, not the made-up ones the stored flow had.
TEST_F(Workflow, AClickBesideTheFlowEditorsFieldsKeepsTheNameAndUnitTyped)
{
    demo::builddemoproject();
    QtUiServices screen;
    const ScopedUiServices onscreen(screen);
    const std::int32_t before = environmentalflows->count;
    std::int32_t unit = 0;
    inmanagerbykeys([this, &unit](TManageItemsForm& manager) {
        press('e');
        ASSERT_EQ(manager.kind(), ItemKind::environmentalflows);
        whenactive<TEditFlowForm>([this, &unit](TEditFlowForm& editor) {
            typetext("test gas");
            press(Qt::Key_U, Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), editor.UnitComboBox);
            press(Qt::Key_Down);
            unit = editor.UnitComboBox->currentIndex() + 1;
            EXPECT_GT(unit, 1) << "no other unit chosen";
            QPoint below(editor.width() / 2, editor.PlacementGroupBox->geometry().bottom() + 2);
            while (below.y() < editor.height() && editor.childAt(below) != nullptr) below.ry() += 2;
            ASSERT_EQ(editor.childAt(below), nullptr) << "nothing empty below Placement";
            QTest::mouseClick(editor.windowHandle(), Qt::LeftButton, Qt::NoModifier, below);
            EXPECT_EQ(str(editor.NameEdit->text()), "test gas");
            press(Qt::Key_Return);
        });
        press(Qt::Key_Insert, Qt::ControlModifier);
        expectdialogs("Ctrl+Ins");
    });
    ASSERT_EQ(environmentalflows->count, before + 1);
    EXPECT_EQ(environmentalflows->item(before + 1).name, "test gas");
    EXPECT_EQ(environmentalflows->item(before + 1).unit, unit);
}

// Every window that holds what the user types or chooses keeps it across a click beside its
// fields: one case per window, made as its caller makes it, on the example project. `held` is
// what the window holds of the input, as text.
TEST_F(Workflow, AClickBesideTheFieldsOfAnyWindowKeepsWhatWasTypedOrChosen)
{
    demo::builddemoproject();
    struct Case {
        const char* window;
        std::function<std::unique_ptr<TZorForm>()> make;
        std::function<void(TZorForm&)> enter;
        std::function<std::string(TZorForm&)> held;
        std::string expected;
    };
    const auto editflow = [] {
        auto form = std::make_unique<TEditFlowForm>();
        form->index = 1;
        return form;
    };
    const auto selectflow = [] {
        auto form = std::make_unique<TSelectFlowForm>();
        form->flowkind = 'G';
        return form;
    };
    const auto selectitem = [] {
        auto form = std::make_unique<TSelectItemForm>();
        form->kind = 'P';
        return form;
    };
    const auto value = [] {
        auto form = std::make_unique<TEditValueAndUncertaintyForm>();
        form->value = 1;
        form->withuncertainty = true;
        return form;
    };
    const auto adjustname = [] {
        auto form = std::make_unique<TAdjustNameForm>();
        form->kind = 'E';
        form->resident = 1;
        return form;
    };
    const auto family = [] {
        auto form = std::make_unique<TFamiliesForm>();
        form->family = 1;
        return form;
    };
    const Case cases[] = {
        {"Edit economic flow", editflow,
         [](TZorForm& f) {
             auto& form = static_cast<TEditFlowForm&>(f);
             typeinto(form.NameEdit, "natural gas, high pressure");
             form.UnitComboBox->setFocus();
             QTest::keyClick(form.UnitComboBox, Qt::Key_Home);   // from MJ
         },
         [](TZorForm& f) {
             auto& form = static_cast<TEditFlowForm&>(f);
             return str(form.NameEdit->text()) + " | " + str(form.UnitComboBox->currentText());
         },
         "natural gas, high pressure | [U1] -"},
        {"Select flow", selectflow,
         [](TZorForm& f) { clickrow(static_cast<TSelectFlowForm&>(f).FlowStringGrid, "[G2]"); },
         [](TZorForm& f) {
             const StringGrid* grid = static_cast<TSelectFlowForm&>(f).FlowStringGrid;
             return grid->celltext(0, grid->griddata().Row);
         },
         "[G2]"},
        {"New flow", [] { return std::make_unique<TNewFlowForm>(); },
         [](TZorForm& f) { clickon(static_cast<TNewFlowForm&>(f).ItemTypeButtons->button(1)); },
         [](TZorForm& f) { return std::to_string(static_cast<TNewFlowForm&>(f).ItemTypeButtons->checkedId()); }, "1"},
        {"Wizard new environmental flow, name page", [] { return std::make_unique<TWizardNewEnvironmentalFlowForm>(); },
         [](TZorForm& f) {
             auto& form = static_cast<TWizardForm&>(f);
             clickon(form.NextButton);
             typeinto(form.NameEdit, "carbon dioxide");
         },
         [](TZorForm& f) {
             auto& form = static_cast<TWizardForm&>(f);
             return str(form.NameEdit->text()) + (form.NextButton->isEnabled() ? "" : " (Next disabled)");
         },
         "carbon dioxide"},
        {"Wizard new economic flow, unit page", [] { return std::make_unique<TWizardNewEconomicFlowForm>(); },
         [](TZorForm& f) {
             auto& form = static_cast<TWizardForm&>(f);
             clickon(form.NextButton);   // a good
             clickon(form.NextButton);
             typeinto(form.NameEdit, "steel");
             clickon(form.NextButton);
             form.UnitComboBox->setFocus();
             QTest::keyClick(form.UnitComboBox, Qt::Key_Down);
         },
         [](TZorForm& f) { return std::to_string(static_cast<TWizardForm&>(f).UnitComboBox->currentIndex()); }, "1"},
        {"Select item", selectitem,
         [](TZorForm& f) {
             QComboBox* list = static_cast<TSelectItemForm&>(f).ItemComboBox;
             list->setFocus();
             QTest::keyClick(list, Qt::Key_Down);
             QTest::keyClick(list, Qt::Key_Down);
         },
         [](TZorForm& f) { return std::to_string(static_cast<TSelectItemForm&>(f).ItemComboBox->currentIndex()); }, "1"},
        {"Change unit", [] { return std::make_unique<TChangeUnitForm>(); },
         [](TZorForm& f) { typeinto(static_cast<TChangeUnitForm&>(f).ConversionEdit, "1000"); },
         [](TZorForm& f) { return str(static_cast<TChangeUnitForm&>(f).ConversionEdit->text()); }, "1000"},
        {"Edit attribute", [] { return std::make_unique<TEditAttributeForm>(); },
         [](TZorForm& f) { typeinto(static_cast<TEditAttributeForm&>(f).NameEdit, "dry mass"); },
         [](TZorForm& f) { return str(static_cast<TEditAttributeForm&>(f).NameEdit->text()); }, "dry mass"},
        {"Adjust name of imported flow", adjustname,
         [](TZorForm& f) { clickon(static_cast<TAdjustNameForm&>(f).ActionButtons->button(2)); },
         [](TZorForm& f) { return std::to_string(static_cast<TAdjustNameForm&>(f).ActionButtons->checkedId()); }, "2"},
        {"Edit value and uncertainty", value,
         [](TZorForm& f) { typeinto(static_cast<TEditValueAndUncertaintyForm&>(f).ValueEdit, "2.5"); },
         [](TZorForm& f) { return str(static_cast<TEditValueAndUncertaintyForm&>(f).ValueEdit->text()); }, "2.5"},
        {"Families", family,   // stored at each key, and shown again from there
         [](TZorForm& f) { typeinto(static_cast<TFamiliesForm&>(f).NameEdit, "my method"); },
         [](TZorForm& f) { return str(static_cast<TFamiliesForm&>(f).NameEdit->text()) + " | " + families->item(1).name; },
         "my method | my method"},
        {"Program options", [] { return std::make_unique<TProgramOptionsForm>(); },
         [](TZorForm& f) {
             auto& form = static_cast<TProgramOptionsForm&>(f);
             clickpage(form, form.VisualSettingsPage);
             typeinto(form.LabelWidthSpinEdit, "5");   // of 50: below the least width, not a setting yet
         },
         [](TZorForm& f) { return str(static_cast<TProgramOptionsForm&>(f).LabelWidthSpinEdit->text()); }, "5"},
        {"Manage project", [] { return std::make_unique<TManageProjectForm>(); },
         [](TZorForm& f) { typeinto(static_cast<TManageProjectForm&>(f).DescriptionEdit, "Two boilers"); },
         [](TZorForm& f) { return str(static_cast<TManageProjectForm&>(f).DescriptionEdit->text()); }, "Two boilers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const std::unique_ptr<TZorForm> form = c.make();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        c.enter(*form);
        ASSERT_EQ(c.held(*form), c.expected) << "the input did not reach the window";
        clickbeside(*form);
        EXPECT_EQ(c.held(*form), c.expected);
        form->hide();   // as a closed window: a field left stores its text while the window still stands
    }
}

// A window that only shows what is stored shows it anew on a click beside its controls.
TEST_F(Workflow, AClickBesideTheControlsOfAWindowOfStoredDataShowsItAnew)
{
    demo::builddemoproject();
    TFamiliesForm form;
    form.family = 1;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    families->item(1).name = "renamed in the project";
    clickbeside(form);
    EXPECT_EQ(str(form.NameEdit->text()), "renamed in the project");
}

}  // namespace
