#include "model/costs.h"

#include "model/settings.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <array>
#include <cfloat>
#include <cmath>

namespace {

constexpr std::array<const char*, 9> processunitnames{"-", "year", "day", "hour", "sec",
                                                      "km2", "m2", "ha", "ha*yr"};
constexpr std::array<const char*, 4> timeunitwords{"year", "day", "hour", "sec"};

// Time-unit word of a time unit 1..4; nullptr for another value.
const char* timeunitword(std::int32_t timeunit)
{
    return timeunit >= 1 && timeunit <= 4 ? timeunitwords[std::size_t(timeunit - 1)] : nullptr;
}

}  // namespace

void getprocessunitname(std::uint8_t code, std::string& text)
{
    if (code < processunitnames.size()) text = processunitnames[code];
}

void gettimeunitword(std::string& text)
{
    if (const char* word = timeunitword(sessionsettings->timeunit)) text = word;
}

float totimeunit(float x)
{
    switch (sessionsettings->timeunit) {
    case 2: return 365.0F * x;
    case 3: return 8760.0F * x;
    case 4: return 31536000.0F * x;
    default: return x;
    }
}

std::string normalisedunittext(const std::string& unitname, bool noyear, std::int32_t timeunit)
{
    if (noyear) return unitname;
    std::string text = unitname == "-" ? "" : unitname + "*";
    if (const char* word = timeunitword(timeunit)) text += word;
    return text;
}

std::string ratiounittext(const std::string& rowunit, bool rowhasunit, const std::string& columnunit,
                          bool columnhasunit)
{
    if (!rowhasunit && !columnhasunit) return "";
    if (columnhasunit) return rowunit + "/" + columnunit;
    return rowunit;
}

void nocategoriesmessage() { showinformation("No categories defined or selected"); }
void nonormalisationmessage() { showinformation("Family without normalisation"); }
void noweightingmessage() { showinformation("Family without weighting"); }

void UnitBalance::add(float amount)
{
    m_sum += amount;
    m_magnitude += std::fabs(amount);
    ++m_terms;
}

bool UnitBalance::balanced() const
{
    // Each addition rounds by at most half an epsilon of the running magnitude, so n terms stay
    // within n epsilons of it; a true imbalance of the data is far larger than that.
    return std::fabs(m_sum) <= float(m_terms) * FLT_EPSILON * m_magnitude;
}

std::string UnitBalance::line(const std::string& unitname) const
{
    if (balanced()) return unitname + ": OK";
    return unitname + (m_sum > 0 ? ": surplus of " : ": shortage of ") + numtostr(m_sum);
}
