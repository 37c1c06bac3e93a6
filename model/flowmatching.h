// model/flowmatching.h: where an imported flow goes. A flow read by an importer, or from a
// project file that is appended, is either matched to a flow already in the project (the
// resident flow) or appended as a new one; a name conflict between the two is settled by the
// user once or for the rest of the import run.
//
// The look-ups are hashed: a matcher indexes its list once and keeps the index in step with
// the flows it appends and renames itself, so that an import of n flows into a list of m costs
// about n + m, not n x m. The free functions with the list's operation names build a matcher
// for one call.
#pragma once

#include "model/flows.h"
#include "model/metainfo.h"
#include "numerics/numvector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Whether the records of a list carry their source id. The flow and process records take it
// with their meta-information; until they do, every item counts as having none.
template <class Record>
inline constexpr bool hassourceid = requires(const Record& record) { record.sourceid; };

template <class Record>
Tsourceid sourceidof(const Record& record)
{
    if constexpr (hassourceid<Record>)
        return record.sourceid;
    else
        return {};
}

template <class Record>
void setsourceid(Record& record, const Tsourceid& id)
{
    if constexpr (hassourceid<Record>) record.sourceid = id;
}

// Bits of the flags of normalisecode.
namespace codeflag {
inline constexpr std::uint8_t removeblanks = 1;
inline constexpr std::uint8_t removehyphens = 2;
inline constexpr std::uint8_t uppercase = 4;
inline constexpr std::uint8_t xgivesnokey = 8;      // a code beginning with X or x
inline constexpr std::uint8_t hashgivesnokey = 16;  // a code beginning with "#"
}  // namespace codeflag

// The key under which codes are compared: empty when a flag says the code gives none; else
// the code without blanks and hyphens and upper-cased, as the flags ask. An empty code's
// first character counts as a blank.
std::string normalisecode(std::string_view code, std::uint8_t flags);

// Whether a code can identify a flow: not empty, not blanks alone, not beginning with "?", and
// no placeholder.
bool usablecode(std::string_view code);
// Whether a code is a text that published data write where a flow has none ("NaN", "n.a.",
// "n/a", "none", "null", "-"; any letter case, blanks around it ignored). Such a flow is
// matched as one without a code; the text stays its code, as the file wrote it.
bool is_placeholder_code(std::string_view code);

// The choice of an import run, owned by the caller, started at `choiceask` and passed to every
// call of the run; "Do not ask again" stores the answer in it.
namespace importchoice {
inline constexpr std::uint8_t ask = 0;
inline constexpr std::uint8_t keepresidentname = 1;
inline constexpr std::uint8_t takeimportedname = 2;
inline constexpr std::uint8_t keepseparate = 3;
}  // namespace importchoice

// A flow as an importer describes it.
struct Timportedflow {
    std::string name;
    std::string code;
    Tsourceid sourceid;
    std::uint8_t kind = 2;          // economic: 0 good, 1 waste, 2 either
    std::int32_t unit = 1;
    std::int32_t region = 0;        // 0: any
    std::int32_t compartment = 0;   // environmental; 0: any
    // For a flow that is appended:
    std::int32_t klass = 1;
    float price = 0;
    bool infra = false;
};

// The adjust-name dialog: the two sides as it shows them; the action (0 merge and keep the
// resident name, 1 merge and take the imported name, 2 keep the imported flow separate) and
// "Do not ask again" as the user leaves them.
struct AdjustNameFields {
    char letter = 'G';              // 'G' economic, 'E' environmental
    std::int32_t resident = 0;      // the resident flow the matching found
    std::string flow;               // the imported side
    std::string name;
    std::string code;
    std::string region;
    std::string unit;
    std::string kindcompartment;
    std::string id;
    int action = 0;
    bool norepeat = false;
};
// Installed by the editors' windows; until then the three actions are offered in a plain
// choice, and a cancelled choice merges and keeps the resident name.
using AdjustNameDialog = std::function<void(AdjustNameFields& fields)>;
void setadjustnamedialog(AdjustNameDialog dialog);

// Empty for region 0 (any) and 1 (none), else the region's name.
std::string importedflowregionname(const Timportedflow& flow);
// The region's name and the compartment's name, each left out when it is 0 or 1, joined by ", ".
std::string importedflowregiontext(const Timportedflow& flow);
// 'E': the name, then "[" + importedflowregiontext + "]" when that is not empty; 'G': the same
// with importedflowregionname; any other letter: empty.
std::string importedflowfullname(char letter, const Timportedflow& flow);

// Settles a name conflict between the imported flow and resident flow `index` of the list of
// `letter` ('G' or 'E'; other letters do nothing): by the choice when it is not `ask`, else by
// the dialog. Taking the imported name renames the resident flow; keeping the flow separate
// sets index to count + 1, where the caller appends it.
void adjustimportedflowname(std::uint8_t& choice, char letter, std::int32_t& index, const Timportedflow& flow);
// Appends the label and full name of item `index` of the list of `letter` ('G', 'E' or 'I'
// for industries) and the imported name to the three vectors, then adjustimportedflowname.
void adjustimportedflownamelogged(std::uint8_t& choice, char letter, std::int32_t& index, Tstrvector& labels,
                                  Tstrvector& residentnames, Tstrvector& importednames, const Timportedflow& flow);

// The hashed look-ups of one flow list. Valid while the list changes only through the matcher
// or by items appended at its end; anything else (a deletion, a move, a rename elsewhere)
// needs a new matcher.
template <class List>
class FlowMatcher;

template <>
class FlowMatcher<Teconomicflows> {
public:
    explicit FlowMatcher(Teconomicflows& list);
    ~FlowMatcher();
    FlowMatcher(const FlowMatcher&) = delete;
    FlowMatcher& operator=(const FlowMatcher&) = delete;

    // From now on the look-ups find only the flows there now, never one appended later (by this
    // matcher or beside it). Appending a project: two flows of the file are two flows.
    void residentonly();

    // By data-set number when it is not 0 (codes are then not looked at) with equal unit (unless
    // 0) and kind (unless 2), else by the normalised code with equal unit (unless 0), region
    // (unless 0) and kind (unless 2). A code whose key comes out empty matches nothing. 0 when
    // none.
    std::int32_t findmatching(std::string_view code, std::int32_t number, std::uint8_t flags, std::int32_t unit,
                              std::int32_t region, std::uint8_t kind);
    // The first flow of exactly this name with equal unit (unless 0), region (unless 0), kind
    // (unless 2) and class (unless 0); 0 when none. For a row that has no code to be matched by.
    // With `alone`, 0 also where more than one flow fits: a row that leaves the unit open joins
    // only a flow it names beyond doubt.
    std::int32_t findnamed(const std::string& name, std::int32_t unit, std::int32_t region, std::uint8_t kind,
                           std::int32_t klass = 0, bool alone = false);
    // By the normalised code (never a data-set number), as findmatching, but only the one flow
    // that fits: 0 also where more than one does. For a row that leaves the unit open.
    std::int32_t find_coded_alone(std::string_view code, std::uint8_t flags, std::int32_t unit, std::int32_t region,
                                  std::uint8_t kind);
    // Every flow of exactly this name, ascending.
    std::vector<std::int32_t> namesakes(const std::string& name);
    // By data-set number, as findmatching, but only the one flow of that number that fits: 0 also
    // where more than one does (one number in two units). For a row that leaves the unit open.
    std::int32_t find_numbered_alone(std::int32_t number, std::int32_t unit, std::uint8_t kind);
    // By data-set number (the first flow of that number with equal unit and kind, unless 2),
    // then UUID; then, unless noname, by the exact code when it is usable (nothing for another
    // code), else, for a flow without a code (empty or a placeholder), by the exact name, with
    // equal unit, region (unless 0) and kind (unless 2). 0 when none.
    std::int32_t findimported(const std::string& name, const std::string& code, const Tsourceid& sourceid,
                              std::int32_t unit, std::int32_t region, std::uint8_t kind, bool noname);
    // The first flow after `start` with exactly this code and region; 0 when none or when the
    // code is not usable.
    std::int32_t findduplicate(const std::string& code, std::int32_t region, std::int32_t start);
    // The resident flow, after the name conflict is settled, or a new flow appended with the
    // imported fields. A conflict (another name) is settled when both flows have the same
    // source id or neither has one. `flow.compartment` is not used.
    std::int32_t findoraddimported(const Timportedflow& flow, std::uint8_t& choice, bool noname);
    // adjustimportedflownamelogged ('G') for flow `index` that a look-up of this matcher found:
    // a rename is seen by every look-up after it.
    void adjustnamelogged(std::uint8_t& choice, std::int32_t& index, Tstrvector& labels, Tstrvector& residentnames,
                          Tstrvector& importednames, const Timportedflow& flow);

private:
    struct Index;
    Teconomicflows& m_list;
    std::unique_ptr<Index> m_index;
};

template <>
class FlowMatcher<Tenvironmentalflows> {
public:
    explicit FlowMatcher(Tenvironmentalflows& list);
    ~FlowMatcher();
    FlowMatcher(const FlowMatcher&) = delete;
    FlowMatcher& operator=(const FlowMatcher&) = delete;

    void residentonly();   // as for economic flows

    // As for economic flows, with the compartment (unless 0) in place of the kind, for the
    // number too.
    std::int32_t findmatching(std::string_view code, std::int32_t number, std::uint8_t flags, std::int32_t unit,
                              std::int32_t region, std::int32_t compartment);
    std::int32_t findnamed(const std::string& name, std::int32_t unit, std::int32_t region, std::int32_t compartment,
                           bool alone = false);
    std::int32_t find_coded_alone(std::string_view code, std::uint8_t flags, std::int32_t unit, std::int32_t region,
                                  std::int32_t compartment);
    std::int32_t find_numbered_alone(std::int32_t number, std::int32_t unit, std::int32_t compartment);
    // Every flow of exactly this name, ascending.
    std::vector<std::int32_t> namesakes(const std::string& name);
    // By data-set number (the first flow of that number with equal unit), then UUID; then,
    // unless noname: by the exact code for a usable code, nothing for another code, and by the
    // exact name for none (empty or a placeholder), each with unit, region and compartment all
    // equal (0 included). 0 when none.
    std::int32_t findimported(const std::string& name, const std::string& code, const Tsourceid& sourceid,
                              std::int32_t unit, std::int32_t region, std::int32_t compartment, bool noname);
    std::int32_t findduplicate(const std::string& code, std::int32_t compartment, std::int32_t region,
                               std::int32_t start);
    // `flow.kind`, `klass`, `price` and `infra` are not used.
    std::int32_t findoraddimported(const Timportedflow& flow, std::uint8_t& choice, bool noname);
    // adjustimportedflowname ('E') for flow `index` that a look-up of this matcher found, with
    // no report: a rename is seen by every look-up after it.
    void adjustname(std::uint8_t& choice, std::int32_t& index, const Timportedflow& flow);
    // As for economic flows ('E').
    void adjustnamelogged(std::uint8_t& choice, std::int32_t& index, Tstrvector& labels, Tstrvector& residentnames,
                          Tstrvector& importednames, const Timportedflow& flow);

private:
    struct Index;
    Tenvironmentalflows& m_list;
    std::unique_ptr<Index> m_index;
};

using EconomicFlowMatcher = FlowMatcher<Teconomicflows>;
using EnvironmentalFlowMatcher = FlowMatcher<Tenvironmentalflows>;

// One look-up on the list as it stands (a matcher made for the call).
std::int32_t findmatching(Teconomicflows& list, std::string_view code, std::int32_t number, std::uint8_t flags,
                          std::int32_t unit, std::int32_t region, std::uint8_t kind);
std::int32_t findmatching(Tenvironmentalflows& list, std::string_view code, std::int32_t number,
                          std::uint8_t flags, std::int32_t unit, std::int32_t region, std::int32_t compartment);
std::int32_t findduplicate(Teconomicflows& list, const std::string& code, std::int32_t region, std::int32_t start);
std::int32_t findduplicate(Tenvironmentalflows& list, const std::string& code, std::int32_t compartment,
                           std::int32_t region, std::int32_t start);
std::int32_t findoraddimported(Teconomicflows& list, const Timportedflow& flow, std::uint8_t& choice, bool noname);
std::int32_t findoraddimported(Tenvironmentalflows& list, const Timportedflow& flow, std::uint8_t& choice,
                               bool noname);
