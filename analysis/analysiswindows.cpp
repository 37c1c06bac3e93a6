// analysis/analysiswindows.cpp
#include "analysis/analysiswindows.h"

#include "analysis/analysishooks.h"
#include "analysis/comparativeform.h"
#include "analysis/contributionanalysisform.h"
#include "analysis/ecoefficiencyform.h"
#include "analysis/structuralform.h"
#include "calc/hooks.h"
#include "shell/clientpanel.h"
#include "shell/commands.h"

#include <cstring>

namespace {

// The level whose tab a command names, 2 when it names none of them.
int leveloftab(const char* tab)
{
    static const char* const captions[] = {"&1: Scaling factors", "&2: Inventory analysis", "&3: Characterisation",
                                           "&4: Normalisation", "&5: Weighting"};
    for (int level = 1; level <= 5; ++level)
        if (tab != nullptr && std::strcmp(tab, captions[level - 1]) == 0) return level;
    return 2;
}

}  // namespace

void installanalysiswindows()
{
    // Contribution analysis from the main window: the current alternative (else 1) on tab 2.
    // Analyse total asks with kind 'T': the alternative it has just added (the last), tab 3,
    // and the table calculated at once.
    setcommandhook(Cmd::contribution, [](const CommandPreset& preset) {
        ContributionOpening opening;
        if (preset.kind == 'T') {
            opening.level = 3;
            opening.lastalternative = true;
            opening.calculate = true;
        } else {
            opening.level = leveloftab(preset.tab);
            opening.alternative = preset.alternative == StartAlternative::none ? currentalternativeor1()
                                                                               : startalternative(preset.alternative);
        }
        showcontributionanalysis(opening);
    });

    // Comparative analysis from the main window on the tab of the command; eco-efficiency on
    // tab 2 with every item 1.
    setcommandhook(Cmd::comparative, [](const CommandPreset& preset) {
        ComparativeOpening opening;
        opening.level = leveloftab(preset.tab);
        showcomparativeanalysis(opening);
    });
    setcommandhook(Cmd::ecoefficiency, [](const CommandPreset&) { showecoefficiencyanalysis(); });

    // The client edition's chains: characterisation, calculated at once, the reference fixed
    // (0 none); the indicator also fixes the value mode.
    setcomparechains([](std::uint32_t reference, bool indicator) {
        ComparativeOpening opening;
        opening.level = 3;
        opening.automatic = true;
        opening.reference = static_cast<int>(reference);
        opening.fixmode = indicator;
        showcomparativeanalysis(opening);
    });

    // The result windows: their level, alternative and item, fixed.
    ResultWindowHooks hooks = setresultwindowhooks({});
    hooks.contributionanalysis = [](const ContributionPreset& preset) {
        ContributionOpening opening;
        opening.level = preset.level;
        opening.alternative = preset.alternative;
        const std::uint32_t items[] = {preset.column, preset.flow, preset.category, preset.category, preset.indexitem};
        opening.item = preset.level >= 1 && preset.level <= 5 ? items[preset.level - 1] : 1;
        opening.locked = true;
        showcontributionanalysis(opening);
    };
    // The comparison of a result window: its level alone, calculated at once.
    hooks.comparativeanalysis = [](int level) {
        ComparativeOpening opening;
        opening.level = level;
        opening.onlylevel = true;
        opening.automatic = true;
        showcomparativeanalysis(opening);
    };
    setresultwindowhooks(std::move(hooks));

    // Structural analysis from the main window with no presets, and from the contribution
    // window's Structure button on its functional links alone.
    setcommandhook(Cmd::structural, [](const CommandPreset&) { showstructuralanalysis(); });
    setfunctionallinkshook(showfunctionallinks);
}
