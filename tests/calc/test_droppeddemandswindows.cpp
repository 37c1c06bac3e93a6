// A demand that drops out of the system, as the user meets it in the windows of a project: the
// inventory results window warns once its progress window is gone and its page shows what the
// warning explains, whatever keeps the flow out of the system, and still after "Automatic" is
// unticked in the cut-off window. An allocation that does not hold as set is told alike.
#include "calc/inventoryresultsform.h"

#include "editors/cutoffform.h"
#include "model/allocationdata.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/settings.h"
#include "tests/calc/watchinguser.h"
#include "tests/editors/flowfixture.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/progress.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A progress window that notes in the user's log when it comes with its message and when it goes.
class LoggedProgress : public ProgressReporter {
public:
    explicit LoggedProgress(std::vector<std::string>& log) : m_log(log) {}
    ~LoggedProgress() override { m_log.push_back("progress window gone"); }

protected:
    void drawmessage(const std::string& text) override { m_log.push_back("progress window: " + text); }

private:
    std::vector<std::string>& m_log;
};

// A project whose user notes, in one log, the progress windows coming and going and what the
// window showed when each warning came.
struct WatchedProject : FlowProject {
    WatchingUser watching;
    ScopedUiServices watched{watching};
    ScopedHook<ProgressFactory> logged{setprogressfactory,
                                       [this] { return std::make_unique<LoggedProgress>(watching.log); }};
};

// P1 "steel making" makes 1 steel from 0.5 ore and 2 water, emitting 2 kg carbon dioxide; P2
// "mining" makes ore, emitting 1 kg. Nothing makes water: the automatic cut-off takes it out. The
// boiler P3 makes heat (4 kg), but the user cut heat off by hand. The cogeneration P4 makes 1
// power and 2 steam (3 kg) and is allocated by surplus, steam being the surplus. A1 demands
// 1 steel, A2 1 heat, A3 1 steam.
// A1 by hand: rows steel, ore, power, columns P1, P2, P4 (P3 makes nothing of the system), so
// s = (1, 0.5, 0) and carbon dioxide 2 x 1 + 1 x 0.5 = 2.5 kg.
struct DroppedDemands : WatchedProject {
    DroppedDemands()
    {
        programsettings->viewmode = 2;   // the Calculate button of the information page
        programsettings->includelabels = true;
        programsettings->separatecolumns = false;
        projectdata->automaticcutoff = true;
        const std::int32_t steel = economic("steel"), ore = economic("ore"), water = economic("water");
        const std::int32_t heat = economic("heat"), steam = economic("steam"), power = economic("power");
        const std::int32_t co2 = environmental("carbon dioxide", 2);
        Tprocessdata& pd = *processdata;
        const auto made = [&pd, co2](std::int32_t flow, const char* name, float emitted) {
            const std::int32_t p = producer(flow);
            processes->item(p).name = name;
            pd.imatrix.setelement(static_cast<std::uint32_t>(co2), static_cast<std::uint32_t>(p), emitted);
            return static_cast<std::uint32_t>(p);
        };
        const std::uint32_t making = made(steel, "steel making", 2);
        pd.tmatrix.setelement(static_cast<std::uint32_t>(ore), making, -0.5F);
        pd.tmatrix.setelement(static_cast<std::uint32_t>(water), making, -2);
        made(ore, "mining", 1);
        made(heat, "boiler", 4);
        economicflows->item(heat).cutoff = 0;
        const std::uint32_t cogeneration = made(power, "cogeneration", 3);
        pd.tmatrix.setelement(static_cast<std::uint32_t>(steam), cogeneration, 2);
        processes->item(static_cast<std::int32_t>(cogeneration)).allocationmethod = 2;
        allocationdata->truncate.setelement(static_cast<std::uint32_t>(steam), cogeneration, 1);
        const std::pair<std::int32_t, const char*> demands[] = {{steel, "bar"}, {heat, "hot water"}, {steam, "process steam"}};
        for (const auto& [flow, name] : demands) {
            alternatives->insertitem(alternatives->count + 1);
            alternatives->item(alternatives->count).name = name;
            alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(flow), static_cast<std::uint32_t>(alternatives->count), 1);
        }
    }

    // The inventory results window as the main window opens it: preset, then shown.
    std::unique_ptr<TInventoryResultsForm> openresults(std::uint32_t alternative, bool information)
    {
        auto form = std::make_unique<TInventoryResultsForm>();
        form->alternative = alternative;
        form->showpage(information ? form->InformationTabSheet : form->InventoryTableTabSheet);
        form->show();
        return form;
    }

    // The inventory table as the user reads it: the alternative, then each listed flow and value.
    static std::string table(const TInventoryResultsForm& form)
    {
        const StringGrid* grid = form.InventoryTableStringGrid;
        std::string text = str(form.AlternativeComboBox->currentText()) + ":";
        for (int row = 1; row < grid->gridrows(); ++row) text += " " + grid->celltext(1, row) + " " + grid->celltext(2, row);
        return text;
    }
    static std::string solvedline(const TInventoryResultsForm& form)
    {
        const std::string memo = str(form.InformationMemo->toPlainText());
        const std::size_t at = memo.find("* alternative solved");
        return at == std::string::npos ? "not solved" : memo.substr(at, memo.find('\n', at) - at);
    }
    std::vector<std::string> warnings() const { return watching.texts(ScriptedUiServices::Shown::warning); }
};

const char* const warning =
    "A demand of an alternative drops out of the system: its flow or industry has no row in the "
    "system solved, so the demand is missing from the results of the alternative:\n"
    "* alternative [A2] hot water: economic flow [G4] heat is cut off by hand\n"
    "* alternative [A3] process steam: economic flow [G5] steam is truncated by the surplus allocation of process "
    "[P4] cogeneration\n"
    "What to do:\n"
    "* a flow cut off by hand: put it back in the system (Uncut in the Cut-off window)\n"
    "* a flow truncated by a surplus allocation: change the allocation of the process (Allocation window)";

}  // namespace

TEST_F(DroppedDemands, TheResultsWindowTellsEveryDemandThatDropsOutAfterItsPageAlsoWithAutomaticUnticked)
{
    // Calculate on the information page of A2: the warning comes after the progress window and
    // over the page that says what was solved, not over the page from before.
    auto window = openresults(2, true);
    watching.look = [&window] { return solvedline(*window); };
    EXPECT_EQ(solvedline(*window), "not solved");
    window->CalculateButton->click();
    EXPECT_EQ(watching.log, (std::vector<std::string>{"progress window: Solving alternative [A2]", "progress window gone",
                                                      "warning over: * alternative solved: [A2] hot water"}));
    EXPECT_EQ(warnings(), std::vector<std::string>{warning});
    EXPECT_NE(str(window->InformationMemo->toPlainText())
                  .find("* economic flow [G4] heat is cut off by hand: its demand is missing from the results\n"),
              std::string::npos);

    // The same calculation: the tables of A2 (nothing to list), A1 (its numbers) and A3, no warning.
    window->PageControl->setCurrentWidget(window->InventoryTableTabSheet);
    EXPECT_EQ(table(*window), "[A2] hot water:");
    window->PreviousAlternativeButton->click();
    EXPECT_EQ(table(*window), "[A1] bar: carbon dioxide[air] 2.5");
    window->NextAlternativeButton->click();
    window->NextAlternativeButton->click();
    EXPECT_EQ(table(*window), "[A3] process steam:");
    EXPECT_EQ(warnings().size(), 1U);
    window->close();
    window.reset();

    // "Automatic" unticked: water is now cut off by hand, and nothing else changes.
    {
        TCutOffForm cutoff;
        cutoff.show();
        cutoff.AutoCutOffCheckBox->click();
        cutoff.close();
    }
    EXPECT_EQ(economicflows->item(3).cutoff, 0);
    watching.log.clear();
    window = openresults(1, false);
    EXPECT_EQ(table(*window), "[A1] bar: carbon dioxide[air] 2.5");
    EXPECT_EQ(warnings().size(), 1U);   // A1 loses nothing
    watching.look = [&window] { return table(*window); };
    window->NextAlternativeButton->click();
    EXPECT_EQ(watching.log, (std::vector<std::string>{"progress window: Solving alternative [A1]", "progress window gone",
                                                      "progress window: Solving alternative [A2]", "progress window gone",
                                                      "warning over: [A2] hot water:"}));
    EXPECT_EQ(warnings(), (std::vector<std::string>{warning, warning}));
    EXPECT_EQ(watching.pending(), 0U);
}

namespace {

// The CHP plant P1 makes 10 MJ of heat and 4 kWh of electricity from 20 MJ of natural gas, which
// nothing makes, and emits 8 kg of carbon dioxide. It is partitioned on the economic basis, but
// neither output has a price: every share is 0. A1 asks for 10 MJ of heat.
struct InvalidPartitioning : WatchedProject {
    InvalidPartitioning()
    {
        programsettings->viewmode = 2;
        programsettings->includelabels = true;
        const std::int32_t heat = economic("heat"), electricity = economic("electricity"), gas = economic("natural gas");
        economicflows->item(heat).unit = units->findoradd("MJ");
        economicflows->item(electricity).unit = units->findoradd("kWh");
        economicflows->item(gas).unit = units->findoradd("MJ");
        const std::int32_t co2 = environmental("carbon dioxide", 2);
        const auto plant = static_cast<std::uint32_t>(producer(heat));
        processes->item(static_cast<std::int32_t>(plant)).name = "CHP plant";
        Tprocessdata& pd = *processdata;
        pd.tmatrix.setelement(static_cast<std::uint32_t>(heat), plant, 10);
        pd.tmatrix.setelement(static_cast<std::uint32_t>(electricity), plant, 4);
        pd.tmatrix.setelement(static_cast<std::uint32_t>(gas), plant, -20);
        pd.imatrix.setelement(static_cast<std::uint32_t>(co2), plant, 8);
        processes->item(static_cast<std::int32_t>(plant)).allocationmethod = 4;
        processes->item(static_cast<std::int32_t>(plant)).basis1 = 3;
        alternatives->insertitem(1);
        alternatives->item(1).name = "district heat";
        alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(heat), 1, 10);
    }
};

}  // namespace

// Calculate on the information page: the warning comes after the progress window, over the page
// that lists the process, and once per calculation; the heat carries none of the 8 kg.
TEST_F(InvalidPartitioning, TheResultsWindowSaysWhatLeavesTheSystemAfterItsPageAndTheInformationPageListsIt)
{
    const char* const line = "* process [P1] CHP plant: its partitioning1 is invalid; in no output, so out of the "
                             "system: economic flow [G3] natural gas 20 MJ, environmental flow [E1] carbon dioxide 8 kg";
    auto window = std::make_unique<TInventoryResultsForm>();
    window->alternative = 1;
    window->showpage(window->InformationTabSheet);
    window->show();
    const auto memo = [&window] { return str(window->InformationMemo->toPlainText()); };
    watching.look = [&memo, line] {
        return memo().find(line) != std::string::npos ? std::string("the page listing P1") : std::string("another page");
    };
    window->CalculateButton->click();
    EXPECT_EQ(watching.log, (std::vector<std::string>{"progress window: Solving alternative [A1]", "progress window gone",
                                                      "warning over: the page listing P1"}));
    const std::vector<std::string> warnings = watching.texts(ScriptedUiServices::Shown::warning);
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_NE(warnings[0].find(std::string(line) + "\n"), std::string::npos);
    EXPECT_NE(warnings[0].find("\n* an invalid partitioning: give every exchange of the process factors that add up "
                               "to 1 over its outputs"),
              std::string::npos);

    window->PageControl->setCurrentWidget(window->InventoryTableTabSheet);
    EXPECT_EQ(DroppedDemands::table(*window), "[A1] district heat:");   // the 8 kg left: nothing to list
    EXPECT_EQ(watching.texts(ScriptedUiServices::Shown::warning).size(), 1U);
}
