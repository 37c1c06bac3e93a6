// model/flowconversions.h: the commands that rewrite flows in one step: wastes become goods (the
// treatment of a waste becomes a service), an economic flow becomes an environmental flow or the
// reverse, and economic flows become money flows (monetarizing).
//
// The operations change the model only: each invalidates what it changes, keeps the allocation
// of the processes touched in step and marks the project modified; windows choose the options
// and answer the questions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ProgressReporter;

// --- wastes to goods

// The economic flows of kind waste.
std::int32_t countwastes();
// Every waste (only = 0) or flow `only` alone (when it is a waste) becomes a good named prefix +
// name + suffix, with price and entries reversed. `progress` (may be null) counts one step per
// flow and is asked for Cancel before each; flows done stay. Returns the number converted.
std::int32_t convertwastes(const std::string& prefix, const std::string& suffix, std::int32_t only,
                           ProgressReporter* progress);

// --- economic and environmental flows

// Answers a question before anything changes; false refuses.
using Confirmation = std::function<bool(const std::string& question)>;

// The question before economic flow e becomes an environmental flow, when it has entries in
// alternatives or is a functional flow of a process (both are lost); empty otherwise.
std::string economicconversionquestion(std::int32_t e);

// Economic flow e becomes environmental flow [E count + 1] in the compartment (an item of the
// list): name, code, unit, region, price, meta-information and attribute values go along; with
// `processes` its process entries (amounts unchanged in sign, with their distributions,
// uncertainty, information codes and comments, entries of amount 0 included), with `industries`
// its industry entries (amounts and spreads: those tables keep no notes). Then e is deleted,
// leaving the processes' allocation as Delete does. `confirm` gets the question above when there
// is one; a refusal changes nothing. Returns the new flow, 0 when refused. ERangeError for an e
// or compartment that names no item.
std::int32_t convertedtoenvironmental(std::int32_t e, std::int32_t compartment, bool processes, bool industries,
                                      const Confirmation& confirm);

// Environmental flow g becomes economic flow [G/W count + 1] of the kind (0 good, 1 waste):
// name, code, unit, region, price, meta-information and attribute values go along; with
// `processes` and `industries` its entries as the conversion above carries them, each amount
// joining the allocation of its process. Its characterisation factors and totals go with g.
// Returns the new flow. ERangeError for a g that names no item or another kind.
std::int32_t convertedtoeconomic(std::int32_t g, std::uint8_t kind, bool processes, bool industries);

// --- monetarizing

// Why Monetarize cannot run: the project has no cost unit; empty when it can.
std::string monetarizerefusal();

struct MonetarizeOutcome {
    std::int32_t converted = 0;
    std::int32_t unpriced = 0;   // price 0: skipped
    std::int32_t negative = 0;   // a negative price once a good: its entries would change sides
    bool cancelled = false;
    // Partitioned processes whose basis would have shared the same outputs out otherwise in money
    // (a physical basis): their factors stay, the basis flexible.
    std::vector<std::int32_t> flexible;
};

// Every economic flow (only = 0) or flow `only` alone becomes a money flow: a waste first becomes
// a good ("Treatment of " + name); then its entries in processes, industries and alternatives
// are multiplied by its price c (normal, uniform and triangular spreads by |c|, lognormal kept),
// the exchange rates and attribute values follow as after a unit change of factor c, its price
// becomes 1 and its unit the project's cost unit (added to the units when missing).
// Flows without price, and flows whose price would be negative as a good, are skipped and
// counted, unchanged. `progress` (may be null) counts one step per flow and is asked for Cancel
// before each. EInvalidArgument with the refusal above, before any change, when there is no cost
// unit.
MonetarizeOutcome monetarize(std::int32_t only, ProgressReporter* progress);
// The warnings after Monetarize: n + " unpriced economic flows skipped", n + " economic flows
// with a negative price skipped", and a line for every process whose basis became flexible;
// none when nothing was skipped or kept.
std::vector<std::string> monetarizewarnings(const MonetarizeOutcome& outcome);

// --- an industry's unit

// Whether industry j has numbers per its unit: entries in the industry tables, purchases by
// processes, demands (an amount, or on an amount of 0 a spread that scales) or a price other
// than a new industry's. A unit change without them converts nothing and asks nothing.
bool industryhasunitnumbers(std::int32_t j);
// Everything kept per unit of industry j's output once 1 old unit is `factor` new units (above
// 0): what others take of its output (its row of the industry table, processes' purchases,
// alternatives' demands) times the factor; what it takes and emits per unit of output (its column
// of the industry table, its economic inputs and its environmental flows) and its price divided
// by it. Its own use per unit of output stays. Spreads go as every scaled entry takes them
// (normal, uniform and triangular with the amount, lognormal kept). Invalidates what it changed;
// marking the project modified is the caller's. ERangeError for a j that names no industry or a
// factor not above 0, before any change.
void convert_industry_unit(std::int32_t j, long double factor);
