// calc/systeminput.h: what the calculation reads of a project, in one record. The model's
// adapter fills it from the lists, the data objects and the allocation data just before the
// system is dimensioned; tests and benchmarks fill it by hand. The data matrices are borrowed,
// not copied: they must outlive the calculation that reads them.
#pragma once

#include "numerics/nummatrix.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Which text of an item the accessors ask for.
// Which text of an item the accessors ask for; `flows` is an alternative's reference flows
// ("none", the one flow's display name, or their number).
enum class ItemText : std::uint8_t { name, fullname, displayname, code, unitname, regiontext, flows };
// Which number of an item: stage, region, class, unit (item numbers in their lists), price.
enum class ItemValue : std::uint8_t { stage, region, klass, unit, price };

struct SystemInput {
    // List counts. Per-item vectors below hold one element per item, item i at index i - 1.
    std::uint32_t economicflows = 0;
    std::uint32_t environmentalflows = 0;
    std::uint32_t processes = 0;
    std::uint32_t industries = 0;
    std::uint32_t alternatives = 0;
    std::uint32_t categories = 0;

    // The blocks of the hybrid system: processes (A11), industry inputs of processes (A21),
    // economic inputs of industries (A12), industries (A22).
    bool blockA11 = true;
    bool blockA21 = false;
    bool blockA12 = false;
    bool blockA22 = false;

    // Economic flows: kind 0 good, 1 waste; cut-off state 0 by hand, 1 in the system, 2 automatic.
    std::vector<std::uint8_t> flowkind;
    std::vector<std::uint8_t> flowcutoff;
    // Allocation as the getters of the allocation data give it, per economic flow: a surplus
    // somewhere, the equivalent flow (0 none) and the exchange rate (1 when not substituted).
    std::vector<std::uint8_t> truncated;
    std::vector<std::int32_t> equivalentflow;
    std::vector<float> exchangerate;
    // Per economic flow, the process whose surplus allocation truncates it (the first in list
    // order), 0 none or not given.
    std::vector<std::int32_t> truncated_by;
    // The processes allocated by substitution that replace economic flow e, in list order, with
    // the flow each counts it as and its rate; the calculation takes the first for all. Unset: none.
    struct Substitution {
        std::int32_t process = 0;
        std::int32_t equivalent = 0;
        float rate = 1;
    };
    std::function<std::vector<Substitution>(std::int32_t e)> substitutions_of;

    // Processes: allocation method 1 none, 2 surplus, 3 substitution, 4, 5 partitioning.
    std::vector<std::uint8_t> allocationmethod;
    // The functional flows of process p when its partitioning w (1 or 2) adds their amounts on
    // the physical basis although their units differ, as the allocation window's check finds
    // them; empty otherwise. Unset: never.
    std::function<std::vector<std::int32_t>(std::int32_t p, std::int32_t w)> physical_units_differ;
    // Column value added (costs) per process and per industry, where the caller gives them;
    // beyond these vectors `valueadded` is asked (kind 'P' or 'I'), and without it they are 0.
    std::vector<float> processvalueadded;
    std::vector<float> industryvalueadded;
    std::function<float(char kind, std::int32_t item)> valueadded;

    // Alternatives: active flag, cost; the current alternative of the alternative data (0 none).
    std::vector<std::uint8_t> alternativeactive;
    std::vector<float> alternativecost;
    std::int32_t currentalternative = 0;

    // The current family (0 none): selected categories, per-category normalisation values and
    // weights, and its total set (0: its own values per category), all as its flags make them.
    std::int32_t currentfamily = 0;
    std::vector<std::uint8_t> categoryselected;
    std::vector<float> familytotals;
    std::vector<float> familyweights;
    std::int32_t totalset = 0;

    // Data matrices, borrowed; null reads as all zeros.
    const Tnummatrix* tmatrix = nullptr;           // economic flows x processes
    const Tnummatrix* imatrix = nullptr;           // environmental flows x processes
    const Tnummatrix* hmatrix = nullptr;           // industries x processes
    const Tnummatrix* industrytmatrix = nullptr;   // industries x industries
    const Tnummatrix* industryimatrix = nullptr;   // environmental flows x industries
    const Tnummatrix* industryhmatrix = nullptr;   // economic flows x industries
    const Tnummatrix* fmatrix = nullptr;           // economic flows x alternatives
    const Tnummatrix* ymatrix = nullptr;           // industries x alternatives
    const Tnummatrix* cmatrix = nullptr;           // categories x environmental flows
    const Tnummatrix* totmatrix = nullptr;         // environmental flows x total sets

    // The distribution companions of the data matrices above (code and dispersion of each
    // entry), borrowed; null reads as no distribution. Only the uncertainty analyses read them.
    struct Spread {
        const Tcountmatrix* distr = nullptr;
        const Tnummatrix* unc = nullptr;
    };
    Spread tspread, ispread, hspread, industrytspread, industryispread, industryhspread, cspread, totspread;
    // Distribution code and dispersion of the family's per-category values and weights.
    std::vector<std::uint8_t> familytotalsdistr;
    std::vector<float> familytotalsunc;
    std::vector<std::uint8_t> familyweightsdistr;
    std::vector<float> familyweightsunc;

    // Partition factor of entry x of process p for output k (1..26); store 'G' economic
    // flows, 'I' industries, 'E' environmental flows. Only read for partitioned processes.
    std::function<float(char store, std::int32_t x, std::int32_t p, std::int32_t k)> partitionfactor;
    // Recomputes the partition factors of process p for partitioning w (1 or 2) from its basis.
    std::function<void(std::int32_t p, std::int32_t w)> applybasis;
    // Texts of an item: kind 'G' economic flow, 'E' environmental flow, 'P' process,
    // 'I' industry, 'A' alternative, 'C' category. Unset: the item label stands for every text.
    std::function<std::string(char kind, std::int32_t item, ItemText text)> itemtext;
    // Numbers of an item of kind 'G', 'P', 'I' or 'E' (an environmental flow has only its unit,
    // region and price). Unset: 0.
    std::function<double(char kind, std::int32_t item, ItemValue value)> itemvalue;
    // The process's allocation method in the project data changes; the adapter writes it back.
    std::function<void(std::int32_t p, std::uint8_t method)> setallocationmethod;
};

// Fills the record from the open project; installed by the model's adapter. Ttrans::dimension
// calls it first; with none installed the record is used as the caller left it.
using SystemInputProvider = std::function<void(SystemInput& input)>;
SystemInputProvider setsysteminputprovider(SystemInputProvider provider);
const SystemInputProvider& systeminputprovider();

// Fills only what the functional-flow operations and the trees from data read (list counts,
// flow kinds and cut-off states, allocation methods, the process, industry and alternative data
// they walk, item texts and numbers) and changes nothing in the project. The editors and the
// connections dialog ask between calculations, when the dimensioned record is old or was never
// made; with none installed they read the record as it stands.
SystemInputProvider setprocessfactsprovider(SystemInputProvider provider);
const SystemInputProvider& processfactsprovider();
