// model/costs.h: what an entry or an item costs, whether a process or an industry balances per
// unit, and in which unit a value is shown. Everything here reads the data objects and the
// lists and changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Talternativedata;
class Tprocessdata;
class Tindustrydata;
class Tcategorydata;
class Ttotaldata;
class Tfamilydata;
class Tfamilies;
struct Tfamily;

// The operations belong to the data objects they read; they take that object first, so that
// `getcosts(*processdata, p)` reads as the data object's own. Item numbers outside the used
// size of a matrix raise ERangeError.

// --- Costs (amount x price, single precision)

// Cost per unit of operation of the process or industry that delivers the alternative's one
// reference flow: what it pays for its inputs less what its other outputs earn, economic flows
// first, then industries, then environmental flows; 0 when no single item delivers it.
float getcosts(const Talternativedata& data, std::int32_t a);
// How often that item runs for the alternative's own demand: the amount asked over what one run
// delivers of it (a process's net output of the flow, an industry's unit output less its own
// use). Its runs for the inputs of other processes are not counted. 0 when no single item
// delivers the alternative; none (undefined: a quotient by 0) when that item delivers none of
// the flow per run, a process of net output 0 or an industry whose own use is 1.
std::optional<float> demanded_runs(const Talternativedata& data, std::int32_t a);
// The same two figures before they become singles: worked out in extended precision from the
// decimals the stored amounts and prices stand for, so that a figure made of both rounds once
// (0.04 per run for 10 runs is 0.4, where the singles' product is 0.40000004).
long double costsfigure(const Talternativedata& data, std::int32_t a);
std::optional<long double> demandedrunsfigure(const Talternativedata& data, std::int32_t a);
float getflowcost(const Talternativedata& data, std::int32_t e, std::int32_t a);
// Sum of the costs of every entry of the process.
float getcosts(const Tprocessdata& data, std::int32_t p);
float getflowcost(const Tprocessdata& data, std::int32_t e, std::int32_t p);
float getindustrycost(const Tprocessdata& data, std::int32_t j, std::int32_t p);
float getinterventioncost(const Tprocessdata& data, std::int32_t g, std::int32_t p);
// The value added per unit output of industry j: its price (the worth of that unit) less what
// it pays for its inputs, with its economic and environmental flows at their prices.
float getcosts(const Tindustrydata& data, std::int32_t j);
float getindustrycost(const Tindustrydata& data, std::int32_t i, std::int32_t j);
float getflowcost(const Tindustrydata& data, std::int32_t e, std::int32_t j);
float getinterventioncost(const Tindustrydata& data, std::int32_t g, std::int32_t j);

// --- Balances per unit

// Whether every unit of the column's entries sums to zero (within single-precision rounding).
bool isbalanced(const Tprocessdata& data, std::int32_t p);
bool isbalanced(const Tindustrydata& data, std::int32_t j);
// A text window "Balance: " + display name with one line per unit that some flow or industry
// of the project carries: unit + ": OK", ": surplus of " x or ": shortage of " x.
void showbalance(const Tprocessdata& data, std::int32_t p);
void showbalance(const Tindustrydata& data, std::int32_t j);

// --- Unit texts

std::string getflowunittext(const Talternativedata& data, std::int32_t e);
std::string getindustryunittext(const Talternativedata& data, std::int32_t j);
// The row item's unit, followed by "/" and the process's time or area unit when it has one.
std::string getflowunittext(const Tprocessdata& data, std::int32_t e, std::int32_t p);
std::string getindustryunittext(const Tprocessdata& data, std::int32_t j, std::int32_t p);
std::string getinterventionunittext(const Tprocessdata& data, std::int32_t g, std::int32_t p);
// Row item per unit output of industry j (`ratiounittext`).
std::string getindustryunittext(const Tindustrydata& data, std::int32_t i, std::int32_t j);
std::string getflowunittext(const Tindustrydata& data, std::int32_t e, std::int32_t j);
std::string getinterventionunittext(const Tindustrydata& data, std::int32_t g, std::int32_t j);
std::string getindustrydisplayname(const Tindustrydata& data, std::int32_t i);
// Category unit per unit of the environmental flow.
std::string getfactorunittext(const Tcategorydata& data, std::int32_t c, std::int32_t g);
// Per year: flow unit + "/yr", category unit + "/yr".
std::string getunittext(const Ttotaldata& data, std::int32_t g);
std::string getcategoryunittext(const Tfamilydata& data, std::int32_t c);
// The family's unit, followed by "/yr" when its noyear flag is set.
std::string getunittext(const Tfamilies& list, std::int32_t f);
// Whether a family's weighted index is a value per year (and so per the session's time unit):
// only where it weighs normalised results, each a share of a year's total, and the family's
// noyear flag does not say otherwise. A family without normalisation weighs the characterised
// results themselves: its index has no time in it.
bool index_per_year(const Tfamily& family);
// The unit of the weighted index of the current family (`normalisedunittext`).
std::string getnormalisedunit(const Tfamilydata& data);
// totimeunit(x) unless the current family's index is not per year.
float familytotimeunit(const Tfamilydata& data, float x);

// --- Time and area units of processes, time units of normalised results

// The time or area unit code of a process: 0 "-", 1 "year", 2 "day", 3 "hour", 4 "sec",
// 5 "km2", 6 "m2", 7 "ha", 8 "ha*yr"; another code leaves the text as it was.
void getprocessunitname(std::uint8_t code, std::string& text);
// The codes 0..8, for the unit combo boxes.
constexpr std::int32_t countprocessunits() { return 9; }

// The word of time unit 1 "year", 2 "day", 3 "hour", 4 "sec"; empty for another value.
std::string timeunitword(std::int32_t timeunit);
// The word of the session's time unit; another value leaves the text as it was.
void gettimeunitword(std::string& text);
// A value per year as a value per the session's time unit (per year, day, hour or second).
float totimeunit(float x);
// The same for time unit t: 1 year, 2 day, 3 hour, 4 sec; another value leaves x per year.
float totimeunit(float x, std::int32_t timeunit);
// The unit of a weighted index: the family unit alone when it is not per year; else the unit
// name, "*" and the time-unit word ("Pt*day"), the word alone for the unit "-".
std::string normalisedunittext(const std::string& unitname, bool noyear, std::int32_t timeunit);
// Row item per column item in the input-output tables: empty when neither has a unit, "row/column"
// when the column item has one, else the row item's unit alone.
std::string ratiounittext(const std::string& rowunit, bool rowhasunit, const std::string& columnunit,
                          bool columnhasunit);

// Information boxes for a current family that cannot give the level asked for.
void nocategoriesmessage();
void nonormalisationmessage();
void noweightingmessage();

// --- Balances

// The amounts of one unit in one process or industry column, summed in single precision in
// the order they are added. Exact zero is too strict for single precision: the sum balances
// when it lies within the rounding that summing these amounts can give.
class UnitBalance {
public:
    void add(float amount);
    float sum() const { return m_sum; }
    bool balanced() const;
    // unit + ": OK", ": surplus of " + the sum, or ": shortage of " + the sum with its sign.
    std::string line(const std::string& unitname) const;

private:
    float m_sum = 0;
    float m_magnitude = 0;   // sum of the absolute amounts: the scale of the rounding
    std::uint32_t m_terms = 0;
};
