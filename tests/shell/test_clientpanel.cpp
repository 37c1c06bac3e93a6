// The client panel without its window: the picture's click, the web site it may open, and the
// comparative analysis it opens for the GHG indicator.
#include "shell/clientpanel.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/status.h"
#include "tests/app/demoproject.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/scopedhook.h"

#include <gtest/gtest.h>

namespace {

using Shown = ScriptedUiServices::Shown;

TEST(pictureclick, OpensTheWebSiteBelowSixFlowsAndOtherwiseDeletesAllButFiveOnlyWhenAgreed)
{
    struct Case {
        const char* name;
        std::int32_t flows;
        std::optional<bool> agree;   // the confirmation's answer; none: not asked
        PictureClick outcome;
        std::int32_t after;
    };
    // Five is the highest count that still opens the web site without a question. The two cases
    // with seven flows differ only in the answer, so the deletion must hang on that.
    const Case cases[] = {{"five flows", 5, std::nullopt, PictureClick::website, 5},
                          {"seven flows, agreed", 7, true, PictureClick::deleted, 5},
                          {"seven flows, declined", 7, false, PictureClick::declined, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledProject p;
        for (std::int32_t e = 1; e <= c.flows; ++e) environmentalflows->insertitem(e);
        // Inserting the flows may count as a change, so the flag is reset to show only what the
        // click does.
        status->modified = false;
        // An answer is queued only where a question is expected; the count of questions below
        // checks both directions.
        if (c.agree) p.user.answerbutton(*c.agree ? DialogButton::ok : DialogButton::cancel);
        EXPECT_EQ(pictureclick(), c.outcome);
        EXPECT_EQ(environmentalflows->count, c.after);
        EXPECT_EQ(p.user.texts(Shown::question).size(), c.agree ? 1U : 0U);
        EXPECT_EQ(status->modified, c.outcome == PictureClick::deleted);
        EXPECT_EQ(p.user.texts(Shown::opened).size(), c.outcome == PictureClick::website ? 1U : 0U);
    }
}

TEST(openclientwebsite, OpensOnlyAnHttpOrHttpsAddress)
{
    // The scheme is compared without regard to case. Other schemes and a bare path are refused
    // with one information message.
    const std::pair<const char*, bool> cases[] = {{"https://www.example.org/", true},
                                                  {"HTTP://www.example.org/", true},
                                                  {"file:///etc/passwd", false},
                                                  {"/usr/bin/xterm", false},
                                                  {"mailto:info@example.org", false}};
    for (const auto& [address, opened] : cases) {
        SCOPED_TRACE(address);
        InstalledProgram p;
        p.app.storemode = 1;
        p.app.writestring("website", address);
        // The address is returned as stored, even one that won't be opened; the check belongs to
        // openclientwebsite.
        EXPECT_EQ(clientwebsite(), address);
        EXPECT_EQ(openclientwebsite(), opened);
        EXPECT_EQ(p.user.texts(Shown::information).size(), opened ? 0U : 1U);
    }
}

TEST(calculateindicator, ComparesOnTheCurrentAlternativeOnlyWhenItIsCalculated)
{
    InstalledProject p;
    demo::builddemoproject();
    std::vector<std::pair<std::uint32_t, bool>> runs;
    // Without a hook there is nothing to run the comparison, so it isn't offered.
    EXPECT_FALSE(cancomparechains());
    const ScopedHook<CompareChains> compare(setcomparechains, [&](std::uint32_t reference, bool indicator) {
        runs.emplace_back(reference, indicator);
    });
    EXPECT_TRUE(cancomparechains());
    // Zero means that no alternative is current.
    alternativedata->currentalternative = 0;
    EXPECT_FALSE(calculateindicator());
    alternativedata->currentalternative = 2;
    // Now alternative 2 is current but not selected, so it has no number in the calculation, and
    // the hook must not be called.
    alternatives->items[1].active = 0;
    EXPECT_FALSE(calculateindicator());
    EXPECT_TRUE(runs.empty());
    // With the first alternative unselected, the second is active number 1.
    alternatives->items[1].active = 1;
    alternatives->items[0].active = 0;
    // Writing active directly bypasses togglealternative, so the old numbering has to be dropped
    // by hand before the next one is made.
    alternatives->invalidatecalculation();
    EXPECT_TRUE(calculateindicator());
    comparechains();
    // The hook gets the number among the selected alternatives, 1, not the project's number, 2.
    // The plain comparison passes 0 and false.
    EXPECT_EQ(runs, (std::vector<std::pair<std::uint32_t, bool>>{{1, true}, {0, false}}));
}

}  // namespace
