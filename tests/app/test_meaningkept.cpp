// Commands that by their meaning cannot change a result, run as the user runs them (the item
// manager's and the item editor's commands with their dialogs, offscreen): every result level of
// every alternative and the uncertainty of the results stay as they were, and where a command
// must change what a result rests on, it says so first. The expected numbers are worked out by
// hand in the comments.
#include "app/windows.h"
#include "calc/inventorytables.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "editors/dataform.h"
#include "editors/editflowform.h"
#include "editors/smalldialogsform.h"
#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectformat.h"
#include "model/projectreader.h"
#include "model/projectwriter.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "numerics/random.h"
#include "shell/copyitemforms.h"
#include "shell/flowconversionforms.h"
#include "shell/manageitemsform.h"
#include "shell/mergeforms.h"
#include "shell/processconversionsform.h"
#include "tests/app/demoproject.h"
#include "tests/shell/itemmanagerwindow.h"
#include "tests/shell/shellfixture.h"
#include "toolkit/numtext.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "uncertainty/propagation.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using Shown = ScriptedUiServices::Shown;

// Runs `act` on the next modal window of this class once it is the one up; whatever else stands
// for ten seconds fails the test and is closed.
template <class Dialog>
void whenmodal(std::function<void(Dialog&)> act, int tries = 2000)
{
    QTimer::singleShot(5, [act = std::move(act), tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<Dialog*>(modal)) {
            act(*dialog);
        } else if (tries > 0) {
            whenmodal<Dialog>(act, tries - 1);
        } else {
            ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " came up";
            if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
        }
    });
}

void installprogramwindows()
{
    static const bool installed = [] {
        installwindows();
        return true;
    }();
    (void)installed;
}

// The five levels of one alternative: scaling factors where the columns stay, the inventory,
// the characterised, normalised and weighted results.
struct Levels {
    std::vector<float> inventory, characterised, normalised;
    float weighted = 0;
};

std::vector<float> values(const Tnumvector& v)
{
    std::vector<float> out;
    for (std::uint32_t k = 1; k <= v.length; ++k) out.push_back(static_cast<float>(v.getelement(k)));
    return out;
}

Levels solved(std::int32_t a)
{
    results->clear();
    results->solve(static_cast<std::uint32_t>(a));
    EXPECT_NE(results->solved, 0) << "alternative " << a;
    return {values(results->inventory), values(results->characterised), values(results->normalised),
            results->weightedindex};
}

// What the inventory results' page "Value added" shows as the whole system's value added.
long double totalvalueadded(std::int32_t a)
{
    solved(a);
    return valueaddedtotal(ResultSource{*trans, *results, projectitemfacts, {}});
}

std::vector<Levels> everyalternative()
{
    std::vector<Levels> all;
    for (std::int32_t a = 1; a <= alternatives->count; ++a) all.push_back(solved(a));
    return all;
}

// Single precision, through one more or one fewer step of arithmetic.
void expectnear(std::span<const float> before, std::span<const float> after, const std::string& what)
{
    ASSERT_LE(before.size(), after.size()) << what;
    for (std::size_t k = 0; k < before.size(); ++k)
        EXPECT_NEAR(after[k], before[k], 2e-6 * std::fabs(before[k]) + 1e-12) << what << " " << k + 1;
}

void expectsame(const std::vector<Levels>& before, const std::vector<Levels>& after)
{
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t a = 0; a < before.size(); ++a) {
        const std::string alternative = "alternative " + std::to_string(a + 1);
        expectnear(before[a].inventory, after[a].inventory, alternative + " inventory");
        expectnear(before[a].characterised, after[a].characterised, alternative + " characterised");
        expectnear(before[a].normalised, after[a].normalised, alternative + " normalised");
        EXPECT_NEAR(after[a].weighted, before[a].weighted, 2e-6 * std::fabs(before[a].weighted)) << alternative;
    }
}

struct ProgramWithProject : ::testing::Test, InstalledProject {
    TManageItemsForm form;

    ProgramWithProject()
    {
        installprogramwindows();
        programsettings->notifyallocationchanges = false;
        programsettings->wizardneweconomicflow = programsettings->wizardnewenvironmentalflow = false;
    }

    void open(ItemKind kind, const char* label) { openon(form, kind, label); }

    // Item > Merge of the flow into item `parent` at the rate; the user's answer to a question
    // comes from the script.
    void merge(const char* label, std::int32_t parent, const char* rate)
    {
        open(ItemKind::economicflows, label);
        whenmodal<TMergeFlowsForm>([parent, rate](TMergeFlowsForm& dialog) {
            dialog.ParentComboBox->setCurrentIndex(parent - 1);
            dialog.ValueEdit->setText(rate);
            dialog.OKButton->click();
        });
        form.runcommand(ImCommand::merge);
    }

    // Item > Edit on the flow, its unit changed to `unit` with "1 old unit = factor new units".
    void changeunit(const char* label, std::int32_t unit, const char* factor)
    {
        open(ItemKind::economicflows, label);
        whenmodal<TEditFlowForm>([unit, factor](TEditFlowForm& dialog) {
            dialog.UnitComboBox->setCurrentIndex(unit - 1);
            emit dialog.UnitComboBox->activated(unit - 1);
            whenmodal<TChangeUnitForm>([factor](TChangeUnitForm& change) {
                change.ConversionEdit->setText(factor);
                change.OKButton->click();
            });
            dialog.OKButton->click();
        });
        form.runcommand(ImCommand::edit);
    }

    // The item editor on the industry, its unit changed in the Unit box to `unit` with "1 old
    // unit = factor new units", as the user picks it; the value added the editor shows then.
    std::string changeindustryunit(const char* label, std::int32_t unit, const char* factor)
    {
        open(ItemKind::industries, label);
        std::string valueadded;
        whenmodal<TDataForm>([unit, factor, &valueadded](TDataForm& editor) {
            whenmodal<TChangeUnitForm>([factor](TChangeUnitForm& change) {
                change.ConversionEdit->setText(factor);
                change.OKButton->click();
            });
            editor.UnitComboBox->setCurrentIndex(unit - 1);
            emit editor.UnitComboBox->activated(unit - 1);
            valueadded = str(editor.ValueEdit->text());
            editor.reject();
        });
        form.runcommand(ImCommand::edit);
        return valueadded;
    }

    template <class List>
    static std::int32_t add(List& list, const char* name)
    {
        list.insertitem(list.count + 1);
        list.item(list.count).name = name;
        return list.count;
    }

    // One family of every category, weight 1, normalised by one total set.
    static void method(std::initializer_list<std::pair<std::int32_t, float>> totalsofflows)
    {
        const std::int32_t t = add(*totals, "World");
        for (const auto& [g, total] : totalsofflows)
            totaldata->totmatrix.setelement(static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(t), total);
        const std::int32_t f = add(*families, "method");
        families->item(f).totalset = t;
        for (std::int32_t c = 1; c <= categories->count; ++c) {
            familydata->categoryselect.setelement(static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(c), true);
            familydata->weightmatrix.setelement(static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(c), 1);
        }
        familydata->computenormalisationvalues(f);
        familydata->currentfamily = f;
    }

    // The project saved and opened again.
    void reopen()
    {
        const std::string file = (dir.path / "kept.lca").string();
        ASSERT_TRUE(writeproject(file, false, nullptr, ""));
        readproject(file, false);
    }
};

// ---------------------------------------------------------------- units and money

// A combined heat and power plant [P1] makes 10 MJ heat [G1] and 2 kWh electricity [G2] with
// 5 kg CO2; the electricity counts as grid power [G3] at 1 kWh per kWh, which the grid [P2]
// makes with 0.5 kg CO2. 10 MJ heat [A1]: the plant runs once and saves the grid 2 kWh, so
// 5 - 2 x 0.5 = 4 kg CO2. 1 kWh of the plant's electricity [A2] is 1 kWh of grid power: 0.5 kg.
struct SubstitutionSystem : ProgramWithProject {
    SubstitutionSystem()
    {
        for (const char* unit : {"kWh", "MJ", "kg", "Wh"}) add(*units, unit);
        add(*compartments, "air");
        project.costunit = "EUR";
        const auto good = [](const char* name, std::int32_t unit, float price) {
            const std::int32_t e = add(*economicflows, name);
            economicflows->item(e).unit = unit;
            economicflows->item(e).price = price;
        };
        good("heat", 3, 0.03F);
        good("electricity", 2, 0.25F);
        good("grid power", 2, 0.2F);
        add(*environmentalflows, "CO2");
        environmentalflows->item(1).unit = 4;
        add(*processes, "heat and power plant");
        add(*processes, "grid");
        Tprocessdata& d = *processdata;
        d.tmatrix.setelement(1, 1, 10);
        d.tmatrix.setelement(2, 1, 2);
        d.imatrix.setelement(1, 1, 5);
        d.tmatrix.setelement(3, 2, 1);
        d.imatrix.setelement(1, 2, 0.5F);
        processes->item(1).allocationmethod = allocationsubstitution;
        allocationdata->equivalentflow.setelement(2, 1, 3);
        allocationdata->processexchange.setelement(2, 1, 1);
        add(*alternatives, "10 MJ heat");
        add(*alternatives, "1 kWh electricity");
        alternativedata->fmatrix.setelement(1, 1, 10);
        alternativedata->fmatrix.setelement(2, 2, 1);
        add(*categories, "climate change");
        categorydata->cmatrix.setelement(1, 1, 1);
        method({{1, 4e13F}});
        status->modified = false;
    }

    void monetarize(const char* label)
    {
        open(ItemKind::economicflows, label);
        whenmodal<TMonetarizeEconomicFlowForm>([](TMonetarizeEconomicFlowForm& dialog) { dialog.OKButton->click(); });
        form.runcommand(ImCommand::monetarize);
    }

    static float rate() { return static_cast<float>(allocationdata->processexchange.getelement(2, 1)); }
};

TEST_F(SubstitutionSystem, AUnitChangeOfTheSubstitutedOrTheEquivalentFlowConvertsTheRate)
{
    const std::vector<Levels> before = everyalternative();
    EXPECT_NEAR(before[0].inventory[0], 4, 1e-6);
    EXPECT_NEAR(before[1].inventory[0], 0.5, 1e-7);

    // The plant's electricity in Wh: 2000 Wh, and 0.001 kWh of grid power per Wh.
    changeunit("[G2]", 5, "1000");
    EXPECT_EQ(economicflows->getunitname(2), "Wh");
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->tmatrix.getelement(2, 1)), 2000);
    EXPECT_FLOAT_EQ(rate(), 0.001F);
    EXPECT_FLOAT_EQ(economicflows->item(2).price, 0.00025F);
    expectsame(before, everyalternative());

    // Grid power in Wh too: 1 Wh of grid power per Wh again.
    changeunit("[G3]", 5, "1000");
    EXPECT_FLOAT_EQ(rate(), 1);
    expectsame(before, everyalternative());
    reopen();
    EXPECT_FLOAT_EQ(rate(), 1);
    expectsame(before, everyalternative());
}

TEST_F(SubstitutionSystem, MonetarizingTheSubstitutedOrTheEquivalentFlowConvertsTheRate)
{
    const std::vector<Levels> before = everyalternative();
    // Grid power at 0.2 EUR/kWh: the plant's kWh counts as 0.2 EUR of it.
    monetarize("[G3]");
    EXPECT_EQ(economicflows->getunitname(3), "EUR");
    EXPECT_FLOAT_EQ(rate(), 0.2F);
    expectsame(before, everyalternative());
    // The electricity at 0.25 EUR/kWh: a euro of it is 4 kWh, 0.8 EUR of grid power.
    monetarize("[G2]");
    EXPECT_FLOAT_EQ(rate(), 0.8F);
    expectsame(before, everyalternative());
    reopen();
    expectsame(before, everyalternative());
}

// A waste that stands for another in a substitution: the incinerator [P3] burns 1 kg household
// waste [W4] and 0.5 kg plastic [W5], which counts as household waste at 1 kg per kg, and emits
// 2 kg CO2. 1 kg household waste [A3] to treat: the incinerator takes 1.5 kg of it, run 2/3:
// 4/3 kg CO2. Made a good ("Treatment of household waste"), the amounts and the rate turn sign.
TEST_F(SubstitutionSystem, AWasteMadeAGoodTurnsTheRatesThatNameIt)
{
    for (const char* name : {"household waste", "plastic"}) {
        const std::int32_t w = add(*economicflows, name);
        economicflows->item(w).kind = 1;
        economicflows->item(w).unit = 4;
    }
    const std::int32_t burner = add(*processes, "incinerator");
    processdata->tmatrix.setelement(4, burner, -1);
    processdata->tmatrix.setelement(5, burner, -0.5F);
    processdata->imatrix.setelement(1, burner, 2);
    processes->item(burner).allocationmethod = allocationsubstitution;
    allocationdata->equivalentflow.setelement(5, burner, 4);
    allocationdata->processexchange.setelement(5, burner, 1);
    const std::int32_t a = add(*alternatives, "1 kg household waste");
    alternativedata->fmatrix.setelement(4, static_cast<std::uint32_t>(a), -1);
    const std::vector<Levels> before = everyalternative();
    EXPECT_NEAR(before[2].inventory[0], 4.0F / 3, 1e-6);

    open(ItemKind::economicflows, "[W4]");
    whenmodal<TConvertWasteForm>([](TConvertWasteForm& dialog) { dialog.OKButton->click(); });
    form.runcommand(ImCommand::convertwaste);
    EXPECT_EQ(economicflows->item(4).name, "Treatment of household waste");
    EXPECT_FLOAT_EQ(static_cast<float>(allocationdata->processexchange.getelement(5, burner)), -1);
    expectsame(before, everyalternative());
}

// Under the attribute basis: the plant [P1] partitioned by exergy, 3.6 MJ per kWh of
// electricity and 0.25 MJ per MJ of heat: its 2 kWh and 10 MJ take shares 7.2 / 9.7 and
// 2.5 / 9.7 of its 5 kg CO2 (the grid aside). 1 kWh electricity [A2]: 5 x 7.2 / 9.7 / 2 =
// 1.8557 kg. Electricity in MJ (1 kWh = 3.6 MJ) has 1 MJ exergy per MJ: the shares, and every
// result, stay.
TEST_F(SubstitutionSystem, AUnitChangeOrMonetarizingKeepsTheAttributeBasis)
{
    attributes->insertitem(1);
    attributes->item(1).name = "exergy";
    economicflows->item(1).attributevalues.setelement(1, 0.25F);
    economicflows->item(2).attributevalues.setelement(1, 3.6F);
    Tprocess& plant = processes->item(1);
    plant.allocationmethod = allocationpartitioning1;
    plant.basis1 = basisattribute;
    plant.attribute1 = 1;
    const std::vector<Levels> before = everyalternative();
    EXPECT_NEAR(before[1].inventory[0], 5 * 7.2 / 9.7 / 2, 1e-6);

    changeunit("[G2]", 3, "3.6");
    EXPECT_FLOAT_EQ(economicflows->item(2).attributevalues.getelement(1), 1);
    expectsame(before, everyalternative());
    monetarize("[G1]");   // heat at 0.03 EUR/MJ: 0.25 / 0.03 MJ exergy per EUR
    EXPECT_NEAR(economicflows->item(1).attributevalues.getelement(1), 0.25 / 0.03, 1e-5);
    expectsame(before, everyalternative());
    reopen();
    expectsame(before, everyalternative());
}

// A process of more outputs than partitioning has slots keeps the factors it had when it had 26:
// an output merged into the 28th lands beyond them, where no factor can stand, and the stores
// stay as wide as the project file holds them.
TEST_F(ProgramWithProject, AMergeBeyondThePartitioningSlotsWritesNoFactorThere)
{
    const std::int32_t p = add(*processes, "refinery");
    for (int k = 1; k <= 28; ++k) {
        const std::int32_t g = add(*economicflows, ("product " + std::to_string(k)).c_str());
        processdata->tmatrix.setelement(static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(p), 1);
        if (k == 26) {
            processes->item(p).allocationmethod = allocationpartitioning1;
            processes->item(p).basis1 = basisequal;
            allocationfields->ensureoutputslots(26);
            allocationdata->applybasis(p, 1);
        }
    }
    ASSERT_NE(readfactor(allocationdata->tmatrixall1, 1, p, 1), 0);
    user.answerbutton(DialogButton::ok);
    merge("[G1]", 28, "1");
    ASSERT_EQ(economicflows->count, 27);
    for (const Tnummatrix3* store : {&allocationdata->tmatrixall1, &allocationdata->tmatrixall2})
        EXPECT_LE(store->usedlayers, outputslots);
    reopen();
    EXPECT_EQ(economicflows->count, 27);
}

// ---------------------------------------------------------------- the demo

// The shipped demo (tests/app/demoproject.h): the plant [P2] makes electricity [G2] (slot a) and
// district heat [G3] (slot b), sharing its gas, CO2 and NOx 70/30 by flexible factors. The
// electric shower [A1] takes 2 kWh: CO2 = 2 x 0.7 x 0.18 + 2 x 0.7 x 3.2 x 0.004 = 0.26992 kg and
// methane 2 x 0.7 x 3.2 x 0.0003 = 0.001344 kg, climate change 0.26992 + 28 x 0.001344 =
// 0.307552. The plant's CO2 has a lognormal spread 1.1 (variance (e^1.21 - 1) x 0.18^2 = 0.076253
// about its 0.18), which climate change of [A1] takes 1.4 times: first order 1.96 x 0.076253 =
// 0.149456.
struct Demo : ProgramWithProject {
    Demo()
    {
        demo::builddemoproject();
        status->modified = false;
    }

    static void rebuild()
    {
        projectdata->newproject();
        demo::builddemoproject();
    }

    // Item > Copy on the flow with the boxes ticked; the copy's Edit flow dialog closes by OK.
    void copyflow(ItemKind kind, const char* label, std::function<void(TCopyFlowForm&)> tick)
    {
        open(kind, label);
        whenmodal<TCopyFlowForm>([tick = std::move(tick)](TCopyFlowForm& dialog) {
            tick(dialog);
            whenmodal<TEditFlowForm>([](TEditFlowForm& edit) { edit.OKButton->click(); });
            dialog.OKButton->click();
        });
        form.runcommand(ImCommand::copy);
    }

    static UncertaintyView climatechange(std::uint32_t runs = 100)
    {
        UncertaintyView v;
        v.level = 3;
        v.alternative = 1;
        v.items = {0, 0, 1, 0, 0};
        v.runs = runs;
        return v;
    }

    static double firstordervariance()
    {
        solved(1);
        FirstOrderResult r;
        EXPECT_EQ(firstorder(climatechange(), r), PropagationEnd::done);
        return r.variance.empty() ? -1 : r.variance[0];
    }

    static double montecarlovariance(std::uint32_t runs)
    {
        solved(1);
        seedrandom(29);
        RunStore store;
        EXPECT_EQ(drawruns(climatechange(runs), store), PropagationEnd::done);
        const std::span<const float> x = store.column(1);
        double mean = 0, sum = 0;
        for (const float v : x) mean += v;
        mean /= static_cast<double>(x.size());
        for (const float v : x) sum += (v - mean) * (v - mean);
        return sum / static_cast<double>(x.size() - 1);
    }
};

// Regression: the plant under the second partitioning, saved in a version before 4.3, kept its
// method and none of its factors; read back under the normal inverse no alternative solved, the
// gas shower [A2], which never asks for the plant, neither. Under either partitioning and each
// basis, saved in every version and read back, every alternative the file holds (one before 2.4)
// solves to the results of the project (every version for the typed factors, the versions where
// the file's layout changes for the bases). The second partitioning's typed factors share the
// plant's gas, CO2 and NOx 60/40 (the first's 70/30 kept for later): the electric shower's 2 kWh
// take 2 x 0.6 x 0.18 + 2 x 0.6 x 3.2 x 0.004 = 0.23136 kg CO2; shared equally, 2 x 0.5 x 0.18 +
// 2 x 0.5 x 3.2 x 0.004 = 0.1928 kg. The gas shower is 40 x 0.0106 + 40 x 0.19 x 0.004 = 0.4544 kg.
TEST_F(Demo, SavedInEveryVersionEitherPartitioningSolvesAsInTheProject)
{
    struct Case {
        std::uint8_t method, basis;
        double electricco2;   // by hand above; 0: not worked out
    };
    const Case cases[] = {{allocationpartitioning2, basisflexible, 0.23136}, {allocationpartitioning2, basisequal, 0.1928},
                          {allocationpartitioning2, basisphysical, 0},      {allocationpartitioning2, basiseconomic, 0},
                          {allocationpartitioning2, basisstandard, 0},      {allocationpartitioning1, basisequal, 0.1928},
                          {allocationpartitioning1, basiseconomic, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("partitioning " + std::to_string(c.method - 3) + ", basis " + std::to_string(c.basis));
        rebuild();
        Tallocationdata& ad = *allocationdata;
        writefactor(ad.tmatrixall2, 2, 2, 1, 1);
        writefactor(ad.tmatrixall2, 3, 2, 2, 1);
        for (const auto& [store, row] : {std::pair{&ad.tmatrixall2, 1}, std::pair{&ad.imatrixall2, 1},
                                         std::pair{&ad.imatrixall2, 3}}) {
            writefactor(*store, row, 2, 1, 0.6F);
            writefactor(*store, row, 2, 2, 0.4F);
        }
        economicflows->item(2).price = 0.2F;    // electricity, EUR per kWh
        economicflows->item(3).price = 0.05F;   // district heat, EUR per MJ
        Tprocess& plant = processes->item(2);
        plant.allocationmethod = c.method;
        plant.basis1 = plant.basis2 = basisflexible;
        (c.method == allocationpartitioning1 ? plant.basis1 : plant.basis2) = c.basis;
        projectdata->solutionmethod = 1;   // the normal inverse
        const std::vector<Levels> inproject = everyalternative();
        ASSERT_TRUE(!inproject[0].inventory.empty() && !inproject[1].inventory.empty());
        if (c.electricco2 != 0) { EXPECT_NEAR(inproject[0].inventory[0], c.electricco2, 1e-6); }
        EXPECT_NEAR(inproject[1].inventory[0], 0.4544, 1e-6);
        const std::string project = (dir.path / "project.lca").string();
        ASSERT_TRUE(writeproject(project, false, nullptr, ""));
        const std::vector<std::string_view> versions =
            c.basis == basisflexible ? std::vector<std::string_view>(projectversions.begin(), projectversions.end())
                                     : std::vector<std::string_view>{"1.0", "2.6", "4.2", "4.3", "5.0"};
        for (const std::string_view version : versions) {
            SCOPED_TRACE(std::string(version));
            readproject(project, false);
            const std::string file = (dir.path / ("saved " + std::string(version) + ".lca")).string();
            user.shown.clear();
            ASSERT_TRUE(writeproject(file, false, nullptr, std::string(version)));
            projectdata->newproject();
            readproject(file, false);
            EXPECT_EQ(user.texts(Shown::information), std::vector<std::string>{});
            EXPECT_EQ(user.texts(Shown::warning), std::vector<std::string>{});
            for (std::int32_t a = 1; a <= alternatives->count; ++a) {
                SCOPED_TRACE(a);
                const Levels back = solved(a);
                expectnear(inproject[static_cast<std::size_t>(a - 1)].inventory, back.inventory, "inventory");
                expectnear(inproject[static_cast<std::size_t>(a - 1)].characterised, back.characterised,
                           "characterised");
            }
        }
    }
}

TEST_F(Demo, ACoProductMergedIntoItsOwnCopyKeepsTheAllocationUnderEveryMethod)
{
    // District heat counts, under substitution, as 0.04 kg of the gas-heated water [G5].
    struct Case {
        std::uint8_t method;
        const char* flow;   // merged into its copy [G6]; electricity owns slot a before, b after
    };
    for (const Case c : {Case{allocationpartitioning1, "[G2]"}, Case{allocationpartitioning1, "[G3]"},
                         Case{allocationsurplus, "[G2]"}, Case{allocationsurplus, "[G3]"},
                         Case{allocationsubstitution, "[G2]"}, Case{allocationsubstitution, "[G3]"}}) {
        SCOPED_TRACE(std::to_string(c.method) + " " + c.flow);
        rebuild();
        processes->item(2).allocationmethod = c.method;
        allocationdata->truncate.setelement(3, 2, 1);
        allocationdata->equivalentflow.setelement(3, 2, 5);
        allocationdata->processexchange.setelement(3, 2, 0.04F);
        const std::vector<Levels> before = everyalternative();
        copyflow(ItemKind::economicflows, c.flow, [](TCopyFlowForm&) {});
        ASSERT_EQ(economicflows->count, 6);
        merge(c.flow, 6, "1");
        EXPECT_TRUE(user.texts(Shown::question).empty());   // one output took another's place
        ASSERT_EQ(economicflows->count, 5);
        EXPECT_EQ(processes->item(2).allocationmethod, c.method);
        std::string status;
        allocationdata->getstatustext(2, c.method, status, true);
        EXPECT_EQ(status, "-");
        expectsame(before, everyalternative());
    }
}

TEST_F(Demo, TwoOutputsMadeOneSayWhatBecomesOfTheAllocationFirst)
{
    const std::vector<Levels> before = everyalternative();
    user.answerbutton(DialogButton::cancel);
    merge("[G3]", 2, "0.5");
    EXPECT_EQ(user.texts(Shown::question).back(),
              "Merging [G3] district heat into [G2] electricity changes the allocation of these processes:\n"
              "[P2] combined heat and power plant (partitioning1): its outputs [G3] and [G2] become one, and with "
              "one output left its allocation goes.\n"
              "Continue?");
    EXPECT_EQ(economicflows->count, 5);
    expectsame(before, everyalternative());

    // Heat at 0.5 kWh per MJ: the plant makes 1 + 1.5 x 0.5 = 1.75 kWh, run 2 / 1.75 times for
    // [A1] and unallocated: CO2 (0.18 + 3.2 x 0.004) x 2 / 1.75 = 0.220343 kg.
    user.answerbutton(DialogButton::ok);
    merge("[G3]", 2, "0.5");
    EXPECT_EQ(economicflows->count, 4);
    EXPECT_EQ(processes->item(2).allocationmethod, allocationnone);
    EXPECT_NEAR(solved(1).inventory[0], (0.18 + 3.2 * 0.004) * 2 / 1.75, 1e-6);
}

// A third output, steam [G6] (0.5 kg), takes 10 of the 30% the heat had: electricity 70%, heat
// 20%, steam 10%. Heat merged into steam makes one output of them with 30%: the electric shower
// [A1], which asks the plant for electricity only, stays as it was.
TEST_F(Demo, TwoOutputsMadeOneTakeThePartitionFactorsOfBoth)
{
    const std::int32_t steam = add(*economicflows, "steam");
    processdata->tmatrix.setelement(static_cast<std::uint32_t>(steam), 2, 0.5F);
    allocationfields->ensureoutputslots(3);
    Tallocationdata& a = *allocationdata;
    writefactor(a.tmatrixall1, steam, 2, 3, 1);
    for (const auto& [store, row] : {std::pair{&a.tmatrixall1, 1}, std::pair{&a.imatrixall1, 1}, std::pair{&a.imatrixall1, 3}}) {
        writefactor(*store, row, 2, 2, 0.2F);
        writefactor(*store, row, 2, 3, 0.1F);
    }
    const std::vector<Levels> before = everyalternative();
    user.answerbutton(DialogButton::ok);
    merge("[G3]", steam, "1");
    EXPECT_EQ(user.texts(Shown::question).back(),
              "Merging [G3] district heat into [G6] steam changes the allocation of these processes:\n"
              "[P2] combined heat and power plant (partitioning1): its outputs [G3] and [G6] become one, with the "
              "partition factors of both.\n"
              "Continue?");
    ASSERT_EQ(economicflows->count, 5);   // steam is [G5] now, the plant's slot b
    EXPECT_NEAR(readfactor(a.tmatrixall1, 1, 2, 2), 0.3F, 1e-6);
    EXPECT_NEAR(readfactor(a.imatrixall1, 3, 2, 2), 0.3F, 1e-6);
    std::string status;
    a.getstatustext(2, allocationpartitioning1, status, true);
    EXPECT_EQ(status, "-");
    expectsame({before[0]}, {solved(1)});
}

// The plant's NOx [E3] is shared 50/50, its CO2 [E1] 70/30. NOx merged into CO2 adds the plant's
// 0.0002 to its 0.18, and the sum keeps each share where it went: the electric shower's CO2 is
// its CO2 and NOx before, 0.26992 + 2 x 0.5 x 0.0002 = 0.26992 + 0.0002.
TEST_F(Demo, AnEmissionMergedIntoAnotherOfTheSameProcessKeepsTheShareOfEach)
{
    writefactor(allocationdata->imatrixall1, 3, 2, 1, 0.5F);
    writefactor(allocationdata->imatrixall1, 3, 2, 2, 0.5F);
    const Levels before = solved(1);
    EXPECT_NEAR(before.inventory[2], 0.0002, 1e-9);
    open(ItemKind::environmentalflows, "[E3]");
    whenmodal<TMergeFlowsForm>([](TMergeFlowsForm& dialog) {
        dialog.ParentComboBox->setCurrentIndex(0);
        dialog.OKButton->click();
    });
    form.runcommand(ImCommand::merge);
    ASSERT_EQ(environmentalflows->count, 2);
    EXPECT_NEAR(solved(1).inventory[0], before.inventory[0] + before.inventory[2], 1e-7);
}

TEST_F(Demo, ACopyOfAnEmissionWithItsProcessesIsSharedOutAsTheOriginal)
{
    copyflow(ItemKind::environmentalflows, "[E1]", [](TCopyFlowForm& dialog) {
        dialog.ProcessesCheckBox->setChecked(true);
        dialog.CategoriesCheckBox->setChecked(true);
    });
    ASSERT_EQ(environmentalflows->count, 4);
    const Levels shower = solved(1);
    EXPECT_NEAR(shower.inventory[0], 0.26992, 1e-6);
    EXPECT_NEAR(shower.inventory[3], 0.26992, 1e-6);
    // Both count in climate change: 2 x 0.26992 + 28 x 0.001344 = 0.577472.
    EXPECT_NEAR(shower.characterised[0], 0.577472, 1e-6);
    for (const std::int32_t k : {1, 2})
        EXPECT_EQ(readfactor(allocationdata->imatrixall1, 4, 2, k), readfactor(allocationdata->imatrixall1, 1, 2, k));
}

TEST_F(Demo, AllocatingTheProcessesKeepsTheUncertainty)
{
    const std::vector<Levels> before = everyalternative();
    const double firstbefore = firstordervariance();
    EXPECT_NEAR(firstbefore, 0.149456, 1e-5);
    const double runsbefore = montecarlovariance(4000);

    open(ItemKind::processes, "[P2]");
    whenmodal<TAllocateProcessForm>([](TAllocateProcessForm& dialog) {
        dialog.ProcessesButtons->button(0)->click();
        dialog.OKButton->click();
    });
    form.runcommand(ImCommand::allocate);
    ASSERT_EQ(processes->count, 5);   // the plant's two parts at the end
    // The electricity part takes 70% of the plant's CO2 with its lognormal spread.
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->imatrix.getelement(1, 4)), 0.7F * 0.18F);
    EXPECT_EQ(processdata->imatrixdistr.getelement(1, 4), 4u);
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->imatrixunc.getelement(1, 4)), 1.1F);
    expectsame(before, everyalternative());
    EXPECT_NEAR(firstordervariance(), firstbefore, 1e-6);
    // 4000 runs of a lognormal of spread 1.1 give its variance to some 25%: the parts are drawn
    // apart where the plant's one entry was drawn once, so the runs differ, not their spread.
    const double runsafter = montecarlovariance(4000);
    EXPECT_GT(runsafter, 0.5 * runsbefore);
    EXPECT_LT(runsafter, 2 * runsbefore);
}

TEST_F(Demo, RemovingACutOffCoProductNamesTheAllocationThatGoesWithIt)
{
    economicflows->item(3).cutoff = 0;   // district heat cut off by hand: the plant keeps 70%
    const std::vector<Levels> before = everyalternative();
    EXPECT_NEAR(before[0].inventory[0], 0.26992, 1e-6);
    open(ItemKind::economicflows, "[G3]");
    user.answerbutton(DialogButton::cancel);
    form.runcommand(ImCommand::removecutoff);
    EXPECT_EQ(user.texts(Shown::question).back(),
              "This will delete 1 economic flows\n"
              "The allocation of these processes goes or changes with them:\n"
              "[P2] combined heat and power plant (partitioning1): with one output left its allocation goes");
    EXPECT_EQ(economicflows->count, 5);
    expectsame(before, everyalternative());
}

TEST_F(Demo, ACopiedAlternativeWithAFuelReturnedEqualsItsOriginal)
{
    // The gas shower [A2] returns 10 MJ gas: its boiler's 40 x 0.19 = 7.6 MJ become -2.4 MJ
    // drawn from the field.
    alternativedata->fmatrix.setelement(1, 2, -10);
    const Levels original = solved(2);
    open(ItemKind::alternatives, "[A2]");
    whenmodal<TCopyItemForm>([](TCopyItemForm& dialog) {
        EXPECT_TRUE(dialog.CopyNonFunctionalEconomicFlowsCheckBox->isEnabled());
        EXPECT_TRUE(dialog.CopyNonFunctionalEconomicFlowsCheckBox->isChecked());
        dialog.WithClonedFunctionalEconomicFlowsCheckBox->setChecked(false);
        whenmodal<TDataForm>([](TDataForm& editor) { editor.reject(); });
        dialog.OKButton->click();
    });
    form.runcommand(ImCommand::copy);
    ASSERT_EQ(alternatives->count, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(alternativedata->fmatrix.getelement(1, 3)), -10);
    expectsame({original}, {solved(3)});
}

// ---------------------------------------------------------------- a process made an industry

// [P1] makes 2 (+-0.1) of product [G1] from 4 (+-0.2) of [G2] and emits 3 (+-0.3) of [E1]; [P2]
// makes [G2] with 0.5 [E1]. One unit of [G1] [A1]: E1 = (3 + 0.5 x 4) / 2 = 2.5, and to first
// order (5 / 2^2)^2 0.1^2 + (1/2)^2 0.3^2 + (0.5/2)^2 0.2^2 = 0.015625 + 0.0225 + 0.0025 =
// 0.040625, of which 0.015625 is the product's own spread.
struct ProcessToIndustry : ProgramWithProject {
    ProcessToIndustry()
    {
        add(*economicflows, "product");
        add(*economicflows, "part");
        add(*environmentalflows, "emission");
        add(*processes, "maker");
        add(*processes, "part maker");
        Tprocessdata& d = *processdata;
        const auto normal = [](Tnummatrix& m, Tcountmatrix& distr, Tnummatrix& unc, std::uint32_t i, std::uint32_t j,
                               float v, float sd) {
            m.setelement(i, j, v);
            distr.setelement(i, j, 1);
            unc.setelement(i, j, sd);
        };
        normal(d.tmatrix, d.tmatrixdistr, d.tmatrixunc, 1, 1, 2, 0.1F);
        normal(d.tmatrix, d.tmatrixdistr, d.tmatrixunc, 2, 1, -4, 0.2F);
        normal(d.imatrix, d.imatrixdistr, d.imatrixunc, 1, 1, 3, 0.3F);
        d.tmatrix.setelement(2, 2, 1);
        d.imatrix.setelement(1, 2, 0.5F);
        add(*alternatives, "one product");
        alternativedata->fmatrix.setelement(1, 1, 1);
        status->modified = false;
    }

    static double variance()
    {
        solved(1);
        UncertaintyView v;
        v.level = 2;
        v.alternative = 1;
        v.items = {0, 1, 0, 0, 0};
        FirstOrderResult r;
        EXPECT_EQ(firstorder(v, r), PropagationEnd::done);
        return r.variance.empty() ? -1 : r.variance[0];
    }
};

TEST_F(ProcessToIndustry, TheIndustryCarriesTheSpreadOfItsProductToo)
{
    EXPECT_NEAR(solved(1).inventory[0], 2.5, 1e-6);
    EXPECT_NEAR(variance(), 0.040625, 1e-7);
    open(ItemKind::processes, "[P1]");
    whenmodal<TConvertProcessForm>([](TConvertProcessForm& dialog) { dialog.OKButton->click(); });
    form.runcommand(ImCommand::converttoindustry);
    ASSERT_EQ(industries->count, 1);
    ASSERT_EQ(processes->count, 1);
    EXPECT_NEAR(solved(1).inventory[0], 2.5, 1e-6);
    EXPECT_NEAR(variance(), 0.040625, 1e-7);
    reopen();
    EXPECT_NEAR(variance(), 0.040625, 1e-7);
}

// ---------------------------------------------------------------- allocating for good

// A combined heat and power plant [P1] makes 10 MJ heat [G1] at 0.04 EUR/MJ and 2 kWh electricity
// [G2] at 0.3 EUR/kWh from 20 MJ gas [G3] with 5 kg CO2, partitioned on the economic basis,
// 0.4 : 0.6; the gas [P2] comes with 0.1 kg CO2 per MJ, so one run of the plant is 5 + 2 = 7 kg.
// 10 MJ heat [A1]: 0.4 x 7 = 2.8 kg; 1 kWh electricity [A2]: 0.6 x 7 / 2 = 2.1 kg; 1 MJ gas [A3]:
// 0.1 kg. Electricity at 0.1 EUR/kWh: 0.4 : 0.2, [A1] 7 x 2/3 = 4.6667 kg, [A2] 7 / 3 / 2 = 1.1667.
struct EconomicChp : ProgramWithProject {
    EconomicChp()
    {
        for (const char* unit : {"MJ", "kWh", "kg"}) add(*units, unit);
        const auto good = [](const char* name, std::int32_t unit, float price) {
            const std::int32_t e = add(*economicflows, name);
            economicflows->item(e).unit = unit;
            economicflows->item(e).price = price;
        };
        good("heat", 2, 0.04F);
        good("electricity", 3, 0.3F);
        good("gas", 2, 0);
        add(*environmentalflows, "CO2");
        environmentalflows->item(1).unit = 4;
        add(*processes, "heat and power plant");
        add(*processes, "gas field");
        Tprocessdata& d = *processdata;
        d.tmatrix.setelement(1, 1, 10);
        d.tmatrix.setelement(2, 1, 2);
        d.tmatrix.setelement(3, 1, -20);
        d.imatrix.setelement(1, 1, 5);
        d.tmatrix.setelement(3, 2, 1);
        d.imatrix.setelement(1, 2, 0.1F);
        // The method and basis as a file or an import gives them: no factor computed yet.
        processes->item(1).allocationmethod = allocationpartitioning1;
        processes->item(1).basis1 = basiseconomic;
        for (const char* name : {"10 MJ heat", "1 kWh electricity", "1 MJ gas"}) add(*alternatives, name);
        alternativedata->fmatrix.setelement(1, 1, 10);
        alternativedata->fmatrix.setelement(2, 2, 1);
        alternativedata->fmatrix.setelement(3, 3, 1);
        status->modified = false;
    }

    void allocateall()
    {
        open(ItemKind::processes, "[P1]");
        whenmodal<TAllocateProcessForm>([](TAllocateProcessForm& dialog) {
            dialog.ProcessesButtons->button(0)->click();
            dialog.OKButton->click();
        });
        form.runcommand(ImCommand::allocate);
    }

    static void expectco2(std::initializer_list<double> expected)
    {
        std::int32_t a = 0;
        for (const double co2 : expected) {
            ++a;
            EXPECT_NEAR(solved(a).inventory[0], co2, 2e-6 * co2) << "alternative " << a;
        }
    }
};

TEST_F(EconomicChp, AllocatingAfterAPriceChangeSharesOutByTheNewPrices)
{
    expectco2({2.8, 2.1, 0.1});
    economicflows->item(2).price = 0.1F;   // as the Edit flow dialog stores a price
    economicflows->invalidatecalculation();
    allocateall();
    ASSERT_EQ(processes->count, 3);
    expectco2({7.0 * 2 / 3, 7.0 / 3 / 2, 0.1});
}

TEST_F(EconomicChp, AllocatingStraightAfterOpeningSharesOutAsTheCalculationDoes)
{
    reopen();
    allocateall();
    ASSERT_EQ(processes->count, 3);
    expectco2({2.8, 2.1, 0.1});
}

// ---------------------------------------------------------------- merging a co-product into the flow it counts as

// A combined heat and power plant [P1] makes 10 MJ heat [G1] and 1 kWh of its electricity [G2]
// with 6 kg CO2; its electricity counts as 2 kWh of grid electricity [G3], which the grid [P2]
// makes at 1 kg CO2 per kWh; the smelter [P3] makes 1 kg aluminium [G4] from 1.5 kWh of it.
// 10 MJ heat [A1]: the plant saves the grid 2 kWh, 6 - 2 = 4 kg; 1 kWh grid electricity [A2]:
// 1 kg; 1 kg aluminium [A3]: 1.5 kg. Under surplus, with nothing saved, [A1] is 6 kg.
struct SubstitutedChp : ProgramWithProject {
    SubstitutedChp()
    {
        for (const char* unit : {"MJ", "kWh", "kg"}) add(*units, unit);
        const std::int32_t unitof[] = {2, 3, 3, 4};
        for (const char* name : {"heat", "electricity", "grid electricity", "aluminium"}) {
            const std::int32_t e = add(*economicflows, name);
            economicflows->item(e).unit = unitof[e - 1];
        }
        add(*environmentalflows, "CO2");
        environmentalflows->item(1).unit = 4;
        add(*processes, "heat and power plant");
        add(*processes, "grid");
        add(*processes, "smelter");
        Tprocessdata& d = *processdata;
        d.tmatrix.setelement(1, 1, 10);
        d.tmatrix.setelement(2, 1, 1);
        d.imatrix.setelement(1, 1, 6);
        d.tmatrix.setelement(3, 2, 1);
        d.imatrix.setelement(1, 2, 1);
        d.tmatrix.setelement(4, 3, 1);
        d.tmatrix.setelement(3, 3, -1.5F);
        processes->item(1).allocationmethod = allocationsubstitution;
        allocationdata->equivalentflow.setelement(2, 1, 3);
        allocationdata->processexchange.setelement(2, 1, 2);
        for (const char* name : {"10 MJ heat", "1 kWh grid electricity", "1 kg aluminium"}) add(*alternatives, name);
        alternativedata->fmatrix.setelement(1, 1, 10);
        alternativedata->fmatrix.setelement(3, 2, 1);
        alternativedata->fmatrix.setelement(4, 3, 1);
        status->modified = false;
    }

    static void expectco2(std::initializer_list<double> expected)
    {
        std::int32_t a = 0;
        for (const double co2 : expected) {
            ++a;
            EXPECT_NEAR(solved(a).inventory[0], co2, 2e-6 * co2) << "alternative " << a;
        }
    }
};

TEST_F(SubstitutedChp, ItsElectricityMergedIntoTheGridsAtTheRateKeepsEveryResult)
{
    expectco2({4, 1, 1.5});
    user.answerbutton(DialogButton::cancel);
    merge("[G2]", 3, "2");
    ASSERT_EQ(user.texts(Shown::question).size(), 1U);
    EXPECT_EQ(user.texts(Shown::question).back(),
              "Merging [G2] electricity into [G3] grid electricity changes the allocation of these processes:\n"
              "[P1] heat and power plant (substitution): its substitution of [G2] by [G3] x 2 goes, as the two become "
              "one at that rate: the results stay.\n"
              "Continue?");
    EXPECT_EQ(economicflows->count, 4);

    user.answerbutton(DialogButton::ok);
    merge("[G2]", 3, "2");
    ASSERT_EQ(economicflows->count, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->tmatrix.getelement(2, 1)), 2);
    expectco2({4, 1, 1.5});
    reopen();
    expectco2({4, 1, 1.5});
}

// The grid's electricity merged into the plant's at 0.5 kWh per kWh, the inverse of the rate: the
// grid makes 0.5 of it per run, the smelter takes 0.75, and every result stays.
TEST_F(SubstitutedChp, TheGridsElectricityMergedIntoThePlantsAtTheInverseRateKeepsEveryResult)
{
    user.answerbutton(DialogButton::ok);
    merge("[G3]", 2, "0.5");
    ASSERT_EQ(economicflows->count, 3);
    EXPECT_EQ(allocationdata->equivalentflow.getelement(2, 1), 0U);
    expectco2({4, 1, 1.5});
}

// A surplus mark on grid electricity would take it out of the grid and the smelter: the mark
// stays behind, said first, and the plant's electricity now counts as the grid's.
TEST_F(SubstitutedChp, ASurplusMergedIntoAFlowOthersUseTakesNoFlowOutOfTheSystem)
{
    processes->item(1).allocationmethod = allocationsurplus;
    allocationdata->truncate.setelement(2, 1, 1);
    expectco2({6, 1, 1.5});
    user.answerbutton(DialogButton::ok);
    merge("[G2]", 3, "2");
    ASSERT_EQ(user.texts(Shown::question).size(), 1U);
    EXPECT_EQ(user.texts(Shown::question).back(),
              "Merging [G2] electricity into [G3] grid electricity changes the allocation of these processes:\n"
              "[P1] heat and power plant (surplus): its surplus [G2] becomes [G3], an output that counts: as a "
              "surplus, [G3] would leave the system wherever it is used.\n"
              "Continue?");
    ASSERT_EQ(economicflows->count, 3);
    expectco2({4, 1, 1.5});
}

// A plant [P1] makes 10 kg of A [G1] and 5 kg of B [G2] with 9 kg X, partitioned by mass: 10 kg
// A [A1] carry 6 kg X, 5 kg B [A2] 3 kg. A merged into its copy in g [G3] at 1000 g per kg keeps
// them, where the physical basis would add 10000 g and 5 kg.
TEST_F(ProgramWithProject, ACoProductMergedIntoItsCopyInAnotherUnitKeepsItsShare)
{
    for (const char* unit : {"kg", "g"}) add(*units, unit);
    for (const char* name : {"A", "B", "A in g"}) add(*economicflows, name);
    for (std::int32_t e = 1; e <= 3; ++e) economicflows->item(e).unit = e == 3 ? 3 : 2;
    add(*environmentalflows, "X");
    add(*processes, "plant");
    processdata->tmatrix.setelement(1, 1, 10);
    processdata->tmatrix.setelement(2, 1, 5);
    processdata->imatrix.setelement(1, 1, 9);
    processes->item(1).allocationmethod = allocationpartitioning1;
    processes->item(1).basis1 = basisphysical;
    for (const char* name : {"10 kg A", "5 kg B"}) add(*alternatives, name);
    alternativedata->fmatrix.setelement(1, 1, 10);
    alternativedata->fmatrix.setelement(2, 2, 5);
    EXPECT_NEAR(solved(1).inventory[0], 6, 1e-5);
    EXPECT_NEAR(solved(2).inventory[0], 3, 1e-5);

    user.answerbutton(DialogButton::ok);
    merge("[G1]", 3, "1000");
    EXPECT_EQ(user.texts(Shown::question).size(), 1U);
    ASSERT_EQ(economicflows->count, 2);
    EXPECT_EQ(processes->item(1).basis1, basisflexible);
    EXPECT_NEAR(solved(1).inventory[0], 6, 1e-5);
    EXPECT_NEAR(solved(2).inventory[0], 3, 1e-5);
    reopen();
    EXPECT_NEAR(solved(1).inventory[0], 6, 1e-5);
}

// The same plant, A at 2 EUR/kg monetarized: on the physical basis 20 EUR of A and 5 kg of B would
// share 0.8 : 0.2. The shares stay, said after the command, and with them every result.
TEST_F(ProgramWithProject, MonetarizingAnOutputOfAPhysicalBasisKeepsItsShare)
{
    for (const char* unit : {"kg"}) add(*units, unit);
    project.costunit = "EUR";
    for (const char* name : {"A", "B"}) add(*economicflows, name);
    for (std::int32_t e = 1; e <= 2; ++e) economicflows->item(e).unit = 2;
    economicflows->item(1).price = 2;
    add(*environmentalflows, "X");
    add(*processes, "plant");
    processdata->tmatrix.setelement(1, 1, 10);
    processdata->tmatrix.setelement(2, 1, 5);
    processdata->imatrix.setelement(1, 1, 9);
    processes->item(1).allocationmethod = allocationpartitioning1;
    processes->item(1).basis1 = basisphysical;
    for (const char* name : {"10 kg A", "5 kg B"}) add(*alternatives, name);
    alternativedata->fmatrix.setelement(1, 1, 10);
    alternativedata->fmatrix.setelement(2, 2, 5);
    EXPECT_NEAR(solved(1).inventory[0], 6, 1e-5);

    open(ItemKind::economicflows, "[G1]");
    whenmodal<TMonetarizeEconomicFlowForm>([](TMonetarizeEconomicFlowForm& dialog) { dialog.OKButton->click(); });
    form.runcommand(ImCommand::monetarize);
    EXPECT_EQ(economicflows->getunitname(1), "EUR");
    EXPECT_EQ(processes->item(1).basis1, basisflexible);
    EXPECT_EQ(user.texts(Shown::warning),
              (std::vector<std::string>{"[P1] plant: its partition factors stay as they were, with the basis set to "
                                        "flexible, since its basis would share its outputs out otherwise in money"}));
    EXPECT_NEAR(solved(1).inventory[0], 6, 1e-5);
    EXPECT_NEAR(solved(2).inventory[0], 3, 1e-5);
}

// A plant [P1] makes 4 kg of A [G1] and 6 kg of B [G2] from 2 kg fuel [G3] with 5 kg CO2; the
// fuel works [P2] make 1 kg fuel with 1.5 kg CO2. Partitioned by mass, A takes 0.4 of the plant:
// 10 kg A [A1] run it 2.5 times for 0.4 x (5 + 2 x 1.5) = 3.2 kg CO2 per run, 8 kg; 6 kg B [A2]
// carry 0.6 x 8 = 4.8 kg. A in g: the physical basis would add 4000 g and 6 kg, 0.9985 : 0.0015,
// and 10 kg A would carry 19.97 kg CO2, 6 kg B 0.012 kg (numpy). The factors stay, said after
// OK, and with them every result.
TEST_F(ProgramWithProject, AnOutputOfAPhysicalBasisChangedToGramsKeepsItsShare)
{
    for (const char* unit : {"kg", "g"}) add(*units, unit);
    for (const char* name : {"A", "B", "fuel"}) add(*economicflows, name);
    for (std::int32_t e = 1; e <= 3; ++e) economicflows->item(e).unit = 2;
    add(*environmentalflows, "CO2");
    add(*processes, "plant");
    add(*processes, "fuel works");
    Tprocessdata& d = *processdata;
    d.tmatrix.setelement(1, 1, 4);
    d.tmatrix.setelement(2, 1, 6);
    d.tmatrix.setelement(3, 1, -2);
    d.imatrix.setelement(1, 1, 5);
    d.tmatrix.setelement(3, 2, 1);
    d.imatrix.setelement(1, 2, 1.5F);
    processes->item(1).allocationmethod = allocationpartitioning1;
    processes->item(1).basis1 = basisphysical;
    for (const char* name : {"10 kg A", "6 kg B"}) add(*alternatives, name);
    alternativedata->fmatrix.setelement(1, 1, 10);
    alternativedata->fmatrix.setelement(2, 2, 6);
    EXPECT_NEAR(solved(1).inventory[0], 8, 1e-5);
    EXPECT_NEAR(solved(2).inventory[0], 4.8, 1e-5);

    changeunit("[G1]", 3, "1000");
    EXPECT_EQ(economicflows->getunitname(1), "g");
    EXPECT_FLOAT_EQ(static_cast<float>(d.tmatrix.getelement(1, 1)), 4000);
    EXPECT_FLOAT_EQ(static_cast<float>(alternativedata->fmatrix.getelement(1, 1)), 10000);
    EXPECT_EQ(processes->item(1).basis1, basisflexible);
    EXPECT_EQ(user.texts(Shown::warning),
              (std::vector<std::string>{"[P1] plant: its partition factors stay as they were, with the basis set to "
                                        "flexible, since its basis would share its outputs out otherwise in g"}));
    EXPECT_TRUE(status->modified);
    EXPECT_NEAR(solved(1).inventory[0], 8, 1e-5);
    EXPECT_NEAR(solved(2).inventory[0], 4.8, 1e-5);
    reopen();
    EXPECT_NEAR(solved(1).inventory[0], 8, 1e-5);
    EXPECT_NEAR(solved(2).inventory[0], 4.8, 1e-5);

    // B in g too: the physical basis would share 4000 g and 6000 g as the kg did. The factors
    // are flexible by now; what counts is that nothing more is said and the results stay.
    changeunit("[G2]", 3, "1000");
    EXPECT_EQ(user.texts(Shown::warning).size(), 1U);
    EXPECT_NEAR(solved(1).inventory[0], 8, 1e-5);
    EXPECT_NEAR(solved(2).inventory[0], 4.8, 1e-5);
}

// A basis that the new unit leaves as it shares (the economic one: the amount grows by the
// factor, the price per unit shrinks by it) is no cause to say anything: it stays as it is.
TEST_F(ProgramWithProject, AnOutputOfAnEconomicBasisChangedToGramsKeepsItsBasis)
{
    for (const char* unit : {"kg", "g"}) add(*units, unit);
    for (const char* name : {"A", "B"}) add(*economicflows, name);
    for (std::int32_t e = 1; e <= 2; ++e) economicflows->item(e).unit = 2;
    economicflows->item(1).price = 3;
    economicflows->item(2).price = 1;
    add(*environmentalflows, "CO2");
    add(*processes, "plant");
    processdata->tmatrix.setelement(1, 1, 4);
    processdata->tmatrix.setelement(2, 1, 6);
    processdata->imatrix.setelement(1, 1, 9);
    processes->item(1).allocationmethod = allocationpartitioning1;
    processes->item(1).basis1 = basiseconomic;
    add(*alternatives, "10 kg A");
    alternativedata->fmatrix.setelement(1, 1, 10);
    // 12 EUR of A and 6 EUR of B: A takes 2/3 of 9 kg CO2 per 4 kg, 15 kg for 10 kg.
    EXPECT_NEAR(solved(1).inventory[0], 15, 1e-5);
    changeunit("[G1]", 3, "1000");
    EXPECT_EQ(processes->item(1).basis1, basiseconomic);
    EXPECT_TRUE(user.texts(Shown::warning).empty());
    EXPECT_NEAR(solved(1).inventory[0], 15, 1e-4);
}

// ---------------------------------------------------------------- an industry's unit

// Electricity [I1] in kWh uses 0.05 kWh of itself and 0.0004 t coal [I2] per kWh (coal uses 20 kWh
// per t) and emits 0.5 kg CO2 per kWh, coal 10 kg per t; the smelter [P1] buys 15 kWh for 1 kg
// aluminium [G1] and emits 1 kg. Electricity runs 1 / (1 - 0.05 - 20 x 0.0004) = 1 / 0.942 per kWh
// asked, with 0.504 kg CO2 per run: 10 kWh [A1] 10 x 0.504 / 0.942 = 5.350318 kg; 1 kg aluminium
// [A2] 1 + 15 x 0.504 / 0.942 = 9.025478 kg.
struct ElectricityIndustry : ProgramWithProject {
    ElectricityIndustry()
    {
        for (const char* unit : {"kWh", "t", "kg", "MWh"}) add(*units, unit);
        project.blockA12 = project.blockA21 = project.blockA22 = true;   // hybrid analysis
        add(*industries, "electricity");
        add(*industries, "coal");
        industries->item(1).unit = 2;
        industries->item(2).unit = 3;
        industries->item(1).price = 0.2F;
        Tindustrydata& d = *industrydata;
        d.tmatrix.setelement(1, 1, 0.05F);
        d.tmatrix.setelement(2, 1, 0.0004F);
        d.tmatrix.setelement(1, 2, 20);
        add(*environmentalflows, "CO2");
        environmentalflows->item(1).unit = 4;
        d.imatrix.setelement(1, 1, 0.5F);
        d.imatrix.setelement(1, 2, 10);
        add(*economicflows, "aluminium");
        economicflows->item(1).unit = 4;
        add(*processes, "smelter");
        processdata->tmatrix.setelement(1, 1, 1);
        processdata->hmatrix.setelement(1, 1, -15);
        processdata->imatrix.setelement(1, 1, 1);
        add(*alternatives, "10 kWh electricity");
        add(*alternatives, "1 kg aluminium");
        alternativedata->ymatrix.setelement(1, 1, 10);
        alternativedata->fmatrix.setelement(1, 2, 1);
        status->modified = false;
    }

};

TEST_F(ElectricityIndustry, TenMWhAreAThousandTimesTenKWh)
{
    EXPECT_NEAR(solved(1).inventory[0], 5.350318, 1e-5);
    EXPECT_NEAR(solved(2).inventory[0], 9.025478, 1e-5);
    changeindustryunit("[I1]", 5, "0.001");
    EXPECT_EQ(industries->getunitname(1), "MWh");
    EXPECT_TRUE(status->modified);
    EXPECT_NEAR(solved(1).inventory[0], 5.350318, 1e-5);   // the 10 kWh asked are 0.01 MWh
    EXPECT_NEAR(solved(2).inventory[0], 9.025478, 1e-5);
    alternativedata->ymatrix.setelement(1, 1, 10);   // 10 MWh
    alternatives->invalidatecalculation();
    EXPECT_NEAR(solved(1).inventory[0], 5350.318, 1e-2);
    reopen();
    EXPECT_EQ(industries->getunitname(1), "MWh");
    EXPECT_NEAR(solved(1).inventory[0], 5350.318, 1e-2);
    EXPECT_NEAR(solved(2).inventory[0], 9.025478, 1e-5);
}

// A process made an industry takes its product's unit: the product [G1] in kg, 2.5 kg E1 per kg
// (ProcessToIndustry); the industry in t, 1 t asked is 2500 kg E1.
TEST_F(ProcessToIndustry, TheIndustryOfAConvertedProcessChangesItsUnitWithItsNumbers)
{
    for (const char* unit : {"kg", "t"}) add(*units, unit);
    economicflows->item(1).unit = 2;
    open(ItemKind::processes, "[P1]");
    whenmodal<TConvertProcessForm>([](TConvertProcessForm& dialog) { dialog.OKButton->click(); });
    form.runcommand(ImCommand::converttoindustry);
    ASSERT_EQ(industries->count, 1);
    EXPECT_EQ(industries->getunitname(1), "kg");
    changeindustryunit("[I1]", 3, "0.001");
    EXPECT_EQ(industries->getunitname(1), "t");
    EXPECT_NEAR(solved(1).inventory[0], 2.5, 1e-6);
    alternativedata->ymatrix.setelement(1, 1, 1);
    alternatives->invalidatecalculation();
    EXPECT_NEAR(solved(1).inventory[0], 2500, 1e-3);
}

// The product [G1] at 3 and the part [G2] at 0.5: the maker [P1] adds 2 x 3 - 4 x 0.5 = 4 a run
// and runs 0.5 times for one product, the part maker [P2] 0.5 a run, twice: 3 in all, what the
// product is worth. Made an industry, the maker adds per product its price 3 less 2 parts, 2, as
// much as half a run of the process did.
TEST_F(ProcessToIndustry, TheIndustryOfAConvertedProcessAddsTheValueTheProcessAdded)
{
    economicflows->item(1).price = 3;
    economicflows->item(2).price = 0.5F;
    EXPECT_NEAR(totalvalueadded(1), 3, 1e-6);
    open(ItemKind::processes, "[P1]");
    whenmodal<TConvertProcessForm>([](TConvertProcessForm& dialog) { dialog.OKButton->click(); });
    form.runcommand(ImCommand::converttoindustry);
    ASSERT_EQ(industries->count, 1);
    EXPECT_FLOAT_EQ(getcosts(*industrydata, 1), 2);
    EXPECT_NEAR(totalvalueadded(1), 3, 1e-6);
}

// Manufacturing [I1] in EUR uses 0.1 EUR of itself and 0.1 EUR of energy [I2] per EUR, energy 0.1
// EUR of manufacturing per EUR; both cost 1 per EUR: value added 0.8 and 0.9 per EUR. A steel
// mill [P1] buys 2 EUR of manufacturing for 1 kg of unpriced steel. With (I - A) x = y, whatever
// the final demand, the industries add up to its worth: 1 kg steel [A1] -2 + 2 = 0, 1 EUR of
// manufacturing [A2] 1, 0.5 EUR of energy [A3] 0.5. In a unit of f per EUR, manufacturing's
// price is 1/f and everything per its unit follows: value added 0.8 / f per unit (800 per kEUR
// where a fixed worth of 1 per unit gave -199), every total as it was (numpy agrees).
struct ValueAddedIndustries : ProgramWithProject {
    ValueAddedIndustries()
    {
        for (const char* unit : {"EUR", "kEUR", "cent", "2 EUR", "kg"}) add(*units, unit);
        project.costunit = "EUR";
        project.financialalternatives = true;
        project.blockA12 = project.blockA21 = project.blockA22 = true;   // hybrid analysis
        add(*industries, "manufacturing");
        add(*industries, "energy");
        industries->item(1).unit = industries->item(2).unit = 2;
        Tindustrydata& d = *industrydata;
        d.tmatrix.setelement(1, 1, 0.1F);
        d.tmatrix.setelement(2, 1, 0.1F);
        d.tmatrix.setelement(1, 2, 0.1F);
        add(*economicflows, "steel");
        economicflows->item(1).unit = 6;
        add(*processes, "steel mill");
        processdata->tmatrix.setelement(1, 1, 1);
        processdata->hmatrix.setelement(1, 1, -2);
        add(*alternatives, "1 kg steel");
        add(*alternatives, "1 EUR manufacturing");
        add(*alternatives, "0.5 EUR energy");
        alternativedata->fmatrix.setelement(1, 1, 1);
        alternativedata->ymatrix.setelement(1, 2, 1);
        alternativedata->ymatrix.setelement(2, 3, 0.5F);
        status->modified = false;
    }
};

TEST_F(ValueAddedIndustries, AnIndustrysUnitChangeKeepsWhatItsValueAddedMeans)
{
    struct Case {
        std::int32_t unit;
        const char* factor;
        const char* valueadded;   // per new unit, as the item editor shows it
        const char* back;         // the factor back to EUR
    };
    for (const Case& c : {Case{3, "0.001", "800", "1000"}, Case{4, "100", "0.008", "0.01"}, Case{5, "0.5", "1.6", "2"}}) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(changeindustryunit("[I1]", c.unit, c.factor), c.valueadded);
        EXPECT_EQ(numtostr(getcosts(*industrydata, 2)), "0.9");
        EXPECT_NEAR(totalvalueadded(1), 0, 1e-6);
        EXPECT_NEAR(totalvalueadded(2), 1, 1e-6);
        EXPECT_NEAR(totalvalueadded(3), 0.5, 1e-6);
        EXPECT_EQ(changeindustryunit("[I1]", 2, c.back), "0.8");
    }
}

}  // namespace
