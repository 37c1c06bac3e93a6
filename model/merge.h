// model/merge.h: folding one item into another of the same kind (the child into the parent):
// every use of the child moves to the parent and the child goes. Flows move their entries by an
// exchange rate on the way; colliding characterisation factors are settled by a decision the
// caller gives (the Adjust value dialog, or a script in tests). Also the merge of all classes,
// stages or compartments whose names share the part before the first "_".
//
// The operations change the model only: they invalidate what they change and mark the project
// modified; windows choose the items and answer the questions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ProgressReporter;

// The remembered choice of colliding characterisation factors: ask, or always the parent's, the
// child's or the largest value.
enum class FactorChoice : std::uint8_t { ask = 0, parent = 1, child = 2, largest = 3 };

// The factor the parent keeps under a choice other than `ask`: P, C, or for `largest` the larger
// of both when P > 0, the more negative when P < 0, and C when P is 0.
float choosefactor(FactorChoice choice, float parentvalue, float childvalue);

// One collision of characterisation factors, as the Adjust value dialog shows it.
struct FactorCollision {
    std::int32_t parentflow = 0;   // environmental flows
    std::int32_t childflow = 0;
    std::int32_t category = 0;
    float parentvalue = 0;
    float childvalue = 0;          // already per unit of the parent flow
};
// The answer: the choice (`ask` counts as the parent's value, which is also what closing the
// dialog otherwise than through Close gives) and "Do not ask again".
struct FactorAnswer {
    FactorChoice choice = FactorChoice::parent;
    bool donotask = false;
};
using FactorDecision = std::function<FactorAnswer(const FactorCollision&)>;

// Whether Merge can fold items of the kind: 'G'/'W', 'E', 'U', 'S', 'K', 'M', 'R'.
bool mergeablekind(char kind);

// Merges item `child` into item `parent` of the kind; `factor` (flows only, above 0) is the
// exchange rate: 1 unit of the child is `factor` units of the parent, so amounts take the factor
// and characterisation factors move as v / factor. A child entry goes onto the parent's entry
// (values add), an entry of amount 0 that holds a spread, an information code or a comment
// counting as any other; where the parent had nothing, the child's distribution, uncertainty
// parameter (normal, uniform and triangular spreads scaled by the amount's rate, lognormal
// kept), information code and comment come along. Where both had one, the sum takes the spread
// of the sum where one stored form holds it (two normals: the variances add; lognormals of the
// sum's sign: one lognormal of the sum's mean and variance; a spread beside an amount without
// one: that spread); else the parent's spread stays and the child's goes, as mergequestion says;
// the notes of both stay (the parent's code, else the child's; both comments, joined).
// Economic flows move their process, industry and alternative entries, re-point the equivalent
// flows that named the child and keep every process's allocation in step; environmental flows
// move process, industry and total entries and characterisation factors, asking `decide` for
// every category where both differ (never where the parent has no factor, nor where the
// child's is 0); the value taken comes with its own spread and notes. A simple item's
// users are re-pointed to the parent (the project's default region included); compartments
// first empty each flow into its first twin in the parent compartment (same name, region and
// unit; spreads as above, the ones that go named by mergequestion). ERangeError, before any change, for a kind that cannot merge, an
// item that does not exist, child = parent or a factor not above 0.
void mergeitems(char kind, std::int32_t child, std::int32_t parent, float factor, const FactorDecision& decide);

// What merging economic flow `child` into `parent` at `factor` does to the allocation of the
// allocated processes where it changes their outputs: both are outputs and become one, the
// child's output is none as the parent, or the parent becomes an output. One line each, as
// "[P2] plant (partitioning1): its outputs [G5] and [G2] become one, with the partition factors
// of both"; none where the parent only takes the child's place.
std::vector<std::string> mergeallocationchanges(std::int32_t child, std::int32_t parent, float factor);
// The processes that make economic flow `parent` once `child` is merged into it at `factor`,
// where the merge joins a process that made the child and another that made the parent: the
// merged flow then has two (or more) producers, which the normal inverse cannot solve. A process
// makes a flow where the flow is one of its functional flows and no surplus mark or substitution
// of the process takes it elsewhere. Empty where the merge makes no flow of several producers, or
// where the user cut the parent off.
std::vector<std::int32_t> mergeproducers(std::int32_t child, std::int32_t parent, float factor);
// The question before merging flow `child` into `parent` (kind 'G'/'W' or 'E'): "Merging [G5]
// ... into [G2] ... changes the allocation of these processes:" with the lines, where an
// allocation changes (economic flows), the producers the merged flow will have, where they are
// several, and the entries whose sum no form of spread holds, with the spread that goes and
// what the one that stays is on the sum (the first eight, then "and N more"); then ".",
// "Continue?". For compartments ('M'): "Merging [M3] ...
// into [M2] ...:" with the entries of the twin flows whose sum no form of spread holds, by the
// same pairing as the merge ("[E3] into [E1] CO2, [P1] plant: ..."). Empty when there is nothing
// to say, and for other kinds. Changes nothing.
std::string mergequestion(char kind, std::int32_t child, std::int32_t parent, float factor);

// The question before Merge subclasses ('K'), substages ('S') or subcompartments ('M'); for
// subcompartments it names the entries of twin flows whose sum no form of spread holds, as
// mergequestion does, and asks "Continue?". Changes nothing.
std::string mergesubitemsquestion(char kind);
// "Merging " + (count - 1) + " classes" (" stages", " compartments").
std::string mergesubitemsmessage(char kind);

// Merges every class, stage or compartment whose name holds "_" into the first item (list order,
// item 1 "-" aside) whose base is the part before that "_"; the base of an item without "_" is
// its whole name, and such an item never goes into another. Items with "_" take their base as
// name. The twins of merged compartments are emptied into the first twin, the remembered choice
// starting at `ask` for each pair of compartments. Grouped in one pass over the list through a
// hash of the bases; the merged items are deleted in one batch. `progress` (may be null) is
// asked for Cancel before each group: merges done stay. Returns the number of items merged away.
std::int32_t mergesubitems(char kind, ProgressReporter* progress, const FactorDecision& decide);
