// model/costs.h: what an entry or an item costs, whether a process or an industry balances per
// unit, and in which unit a value is shown. Everything here reads the data objects and the
// lists and changes nothing.
#pragma once

#include <cstdint>
#include <string>

// --- Time and area units of processes, time units of normalised results

// The time or area unit code of a process: 0 "-", 1 "year", 2 "day", 3 "hour", 4 "sec",
// 5 "km2", 6 "m2", 7 "ha", 8 "ha*yr"; another code leaves the text as it was.
void getprocessunitname(std::uint8_t code, std::string& text);
// The codes 0..8, for the unit combo boxes.
constexpr std::int32_t countprocessunits() { return 9; }

// The word of the session's time unit: 1 "year", 2 "day", 3 "hour", 4 "sec"; another value
// leaves the text as it was.
void gettimeunitword(std::string& text);
// A value per year as a value per the session's time unit (per year, day, hour or second).
float totimeunit(float x);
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
