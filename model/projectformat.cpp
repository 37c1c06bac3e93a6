/*
 * Holds the rules of the project file's text format: which lines each file version has, how codes
 * in memory map to codes in the file, how fields are joined into a line and how numbers are read.
 * A version text is turned into an enum value by its position in the version table, and
 * Tprojectlayout compares that value with the version that introduced each feature. The code
 * conversions come in pairs for writing and reading, and a change to one side needs the same
 * change to the other. Apart from savedontext, which asks the file system for a time, the
 * functions depend only on their arguments and constant tables.
 */
#include "model/projectformat.h"

#include "toolkit/numtext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <ctime>

#include <sys/stat.h>

namespace {

using V = Tprojectversion;
using C = Tprojectcount;

// Compares enum values, so the versions have to be declared from oldest to newest.
bool atleast(V version, V from) { return version >= from; }

// Line breaks and their stand-ins in a file (U+2028 LINE SEPARATOR, U+2029 PARAGRAPH SEPARATOR).
constexpr std::string_view filelinefeed = "\xE2\x80\xA8";
constexpr std::string_view filecarriagereturn = "\xE2\x80\xA9";

}  // namespace

// Position matters twice. Tprojectlayout::has finds a count's entry at its enum value minus one,
// so the table must follow the enum's order, and countlines returns the counts in this same order.
// A new count must be inserted at the matching place in both.
const std::array<Tcountline, projectcountlinecount> projectcountlines = {{
    {C::units, V::v1_0, 0},
    {C::klasses, V::v2_8, 1},
    {C::stages, V::v2_7, 1},
    {C::compartments, V::v2_0, 1},
    {C::regions, V::v4_0, 1},
    {C::attributes, V::v5_1, 0},
    {C::alternatives, V::v2_4, 1},
    {C::processes, V::v1_0, 0},
    {C::economicflows, V::v1_0, 0},
    {C::environmentalflows, V::v1_0, 0},
    {C::industries, V::v5_0, 0},
    {C::totals, V::v3_0, 0},
    {C::families, V::v2_5, 1},
    {C::categories, V::v1_0, 0},
    {C::technologyentries, V::v1_0, 0},
    {C::industrytableentries, V::v5_0, 0},
    {C::industryinputentries, V::v5_0, 0},
    {C::interindustryentries, V::v5_0, 0},
    {C::interventionentries, V::v1_0, 0},
    {C::industryinterventionentries, V::v5_0, 0},
    {C::characterisationentries, V::v1_0, 0},
    {C::economicpartitioning1, V::v1_0, 0},
    {C::environmentalpartitioning1, V::v1_0, 0},
    {C::economicpartitioning2, V::v4_3, 0},
    {C::environmentalpartitioning2, V::v4_3, 0},
    {C::descriptions1, V::v4_3, 0},
    {C::descriptions2, V::v4_3, 0},
    {C::industrypartitioning1, V::v5_0, 0},
    {C::industrypartitioning2, V::v5_0, 0},
    {C::technologyuncertainties, V::v2_2, 0},
    {C::interventionuncertainties, V::v2_2, 0},
    {C::characterisationuncertainties, V::v2_2, 0},
}};

// The match is exact, and the position found becomes the enum value, so projectversions must list
// its texts in the order of the enum. An unknown text gives nullopt.
std::optional<Tprojectversion> parseprojectversion(std::string_view text)
{
    const auto found = std::find(projectversions.begin(), projectversions.end(), text);
    if (found == projectversions.end()) return std::nullopt;
    return static_cast<Tprojectversion>(found - projectversions.begin());
}

std::string_view projectversiontext(Tprojectversion version)
{
    // at() throws std::out_of_range for an enum value without a text instead of reading past the
    // table.
    return projectversions.at(static_cast<std::size_t>(version));
}

std::string projectversionline(Tprojectversion version)
{
    return std::string(projectfilesignature) + std::string(projectversiontext(version));
}

std::string backupfilenamefor(const std::string& filename)
{
    // Only the last name of the path has an extension: "a.b/c" has none.
    const std::size_t slash = filename.find_last_of('/');
    const std::size_t dot = filename.find_last_of('.');
    // The dot counts only after the last slash. In "dir/a.lca" it does and ".lca" is replaced; in
    // "a.b/c" the dot belongs to the directory, so the backup extension is appended to the whole
    // name.
    const bool hasextension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasextension ? filename.substr(0, dot) : filename) + std::string(backupextension);
}

std::string savedontext(const std::string& filename)
{
    struct stat info {};
    // A file that does not exist or cannot be examined yields an empty text, not an error.
    if (::stat(filename.c_str(), &info) != 0) return {};
    std::tm local{};
    ::localtime_r(&info.st_mtime, &local);
    // The format yields 19 characters for a four-digit year, plus the terminating null, so 32
    // bytes leave room.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Most features, once introduced, hold for every later version. The exceptions are
// densekindlayout, which is true for v2_2 alone and gives way to entrykinds from v2_3, and the
// three line flags at the end, which stop after v3_0. A v2_5 file thus has all three of those
// lines, a v3_1 file none of them but rescaling.
Tprojectlayout::Tprojectlayout(Tprojectversion v) : version(v)
{
    compartments = atleast(v, V::v2_0);
    codes = atleast(v, V::v2_1);
    sectionheaders = atleast(v, V::v2_2);
    uncertaintycounts = atleast(v, V::v2_2);
    familyuncertainty = atleast(v, V::v2_2);
    densekindlayout = v == V::v2_2;
    entrykinds = atleast(v, V::v2_3);
    alternativelist = atleast(v, V::v2_4);
    families = atleast(v, V::v2_5);
    processallocation = atleast(v, V::v2_6);
    alternativeentries = atleast(v, V::v2_6);
    familyflags = atleast(v, V::v2_6);
    stages = atleast(v, V::v2_7);
    klasses = atleast(v, V::v2_8);
    totals = atleast(v, V::v3_0);
    rescaling = atleast(v, V::v3_1);
    costs = atleast(v, V::v3_2);
    protection = atleast(v, V::v3_3);
    regions = atleast(v, V::v4_0);
    familyunit = atleast(v, V::v4_0);
    economicflowprice = atleast(v, V::v4_1);
    itemregions = atleast(v, V::v4_1);
    datasetnumbers = atleast(v, V::v4_2);
    economicflowregion = atleast(v, V::v4_2);
    inversionoptions = atleast(v, V::v4_2);
    infrastructure = atleast(v, V::v4_3);
    secondpartitioning = atleast(v, V::v4_3);
    completeness = atleast(v, V::v4_3);
    industries = atleast(v, V::v5_0);
    joinedlines = atleast(v, V::v5_0);
    blockflags = atleast(v, V::v5_0);
    attributes = atleast(v, V::v5_1);
    financialflags = atleast(v, V::v5_1);
    additionalinformation = atleast(v, V::v5_1);
    includelabelsline = atleast(v, V::v2_0) && v <= V::v3_0;
    detailslines = atleast(v, V::v2_1) && v <= V::v3_0;
    montecarloline = atleast(v, V::v2_2) && v <= V::v3_0;
}

bool Tprojectlayout::has(Tprojectcount count) const
{
    // Enum values start at 1 and the table at 0. A value of 0 would wrap around to a huge index,
    // which at() rejects with an exception.
    return atleast(version, projectcountlines.at(static_cast<std::size_t>(count) - 1).from);
}

std::vector<Tprojectcount> Tprojectlayout::countlines() const
{
    std::vector<Tprojectcount> lines;
    for (const Tcountline& line : projectcountlines)
        if (atleast(version, line.from)) lines.push_back(line.count);
    return lines;
}

// The file has 0 and 1 the other way round from memory. For these two values modelkind undoes
// filekind; any other number ends up as 0 in the file or 1 in memory.
std::int32_t filekind(std::uint8_t kind) { return kind == 0 ? 1 : 0; }
std::uint8_t modelkind(std::int32_t filekind) { return filekind == 1 ? 0 : 1; }

// Only 0 and 1 trade places: a flow cut off by the user is 0 in memory and 1 in the file, a flow
// in the system the reverse. The automatic state 2 is the same on both sides and also takes in
// unknown values.
std::int32_t filecutoff(std::uint8_t cutoff)
{
    switch (cutoff) {
    case 0: return 1;
    case 1: return 0;
    default: return 2;
    }
}

std::uint8_t modelcutoff(std::int32_t filecutoff)
{
    switch (filecutoff) {
    case 0: return 1;
    case 1: return 0;
    default: return 2;
    }
}

// Shifted by one, so that no basis, 0 in memory, is -1 in the file. The cast precedes the
// subtraction to keep the result signed.
std::int32_t filebasis(std::uint8_t basis) { return static_cast<std::int32_t>(basis) - 1; }

std::uint8_t modelbasis(std::int32_t filebasis)
{
    // Outside the known bases the process gets none, as an unknown method leaves it alone.
    return filebasis >= -1 && filebasis <= attributebasis - 1 ? static_cast<std::uint8_t>(filebasis + 1) : 0;
}

// Any value other than 1 or 2 is written as 0, no rescaling.
std::int32_t filerescaling(std::int32_t rescaling) { return rescaling == 1 || rescaling == 2 ? rescaling : 0; }
// A 0 in the file is read as method 1, the normal inverse; other numbers pass through without a
// range check.
std::int32_t modelsolutionmethod(std::int32_t filemethod) { return filemethod == 0 ? 1 : filemethod; }

std::string joinedint(std::int32_t n) { return std::to_string(n); }
std::string joinednum(float x) { return format_general(x, 7, '.'); }
std::string joinedflag(bool b) { return b ? "1" : "0"; }

// Tabs stand only between fields, and an empty field keeps its place: "a", "" and "b" give two
// tabs in a row. No fields give an empty line.
std::string joinfields(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += '\t';
        line += fields[i];
    }
    return line;
}

std::string joinedlockedline(std::int32_t value, bool locked)
{
    return joinfields({joinedint(value), joinedflag(locked)});
}

// The line has three to five fields, because an attribute number is written only for a basis that
// is attributebasis. When only the second basis is one, attribute2 is the fourth field, so a
// reader must look at the bases to know whose attribute it is.
std::string joinedallocationline(std::uint8_t method, std::uint8_t basis1, std::uint8_t basis2,
                                 std::int32_t attribute1, std::int32_t attribute2)
{
    std::vector<std::string> fields = {joinedint(method), joinedint(filebasis(basis1)), joinedint(filebasis(basis2))};
    if (basis1 == attributebasis) fields.push_back(joinedint(attribute1));
    if (basis2 == attributebasis) fields.push_back(joinedint(attribute2));
    return joinfields(fields);
}

std::string joinedcostline(float cost, bool locked) { return joinfields({joinednum(cost), joinedflag(locked)}); }

std::string encodefiletext(std::string_view text)
{
    if (text.find_first_of("\r\n") == std::string_view::npos) return std::string(text);
    std::string line;
    // Each break grows from one byte to three, so the 8 spare bytes cover four breaks; beyond that
    // the string simply reallocates.
    line.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '\n') line += filelinefeed;
        else if (c == '\r') line += filecarriagereturn;
        else line += c;
    }
    return line;
}

std::string decodefiletext(std::string_view line)
{
    if (line.find('\xE2') == std::string_view::npos) return std::string(line);
    std::string text;
    text.reserve(line.size());
    for (std::size_t i = 0; i < line.size();) {
        const std::string_view rest = line.substr(i);
        if (rest.starts_with(filelinefeed)) {
            text += '\n';
            i += filelinefeed.size();
        } else if (rest.starts_with(filecarriagereturn)) {
            text += '\r';
            i += filecarriagereturn.size();
        } else {
            text += line[i++];
        }
    }
    return text;
}

namespace {

// Eight bytes as loaded from memory (the first character lowest): all of them digits?
bool eightdigits(std::uint64_t v)
{
    constexpr std::uint64_t high = 0xF0F0F0F0F0F0F0F0;
    // A digit byte lies in 0x30 to 0x39, so its high half is 3 and still 3 after adding 6. For '9'
    // 0x39 becomes 0x3F and passes; for ':' 0x3A becomes 0x40 and fails. A byte large enough to
    // carry into its neighbour already fails by its own high half.
    return ((v & high) | (((v + 0x0606060606060606) & high) >> 4)) == 0x3333333333333333;
}

// The value of eight digit bytes, the first the most significant, in three multiplications.
std::uint64_t eightdigitvalue(std::uint64_t v)
{
    // Each step merges neighbours and doubles the field width: 2561 is 10 * 2^8 + 1, the next
    // factor 100 * 2^16 + 1, the last 10000 * 2^32 + 1. "12345678" becomes 12, 34, 56, 78, then
    // 1234, 5678, then 12345678.
    v = ((v & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    return ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
}

}  // namespace

// Collects the digits as an integer mantissa with a decimal exponent and scales once at the end:
// "1.5e3" gives 15 and -1 + 3 = 2, hence 1500. False means only that this quick way gives no
// result: besides malformed text it covers numbers whose exact rounding it cannot guarantee.
// number is then left unchanged.
bool parse_plain_number(std::string_view text, float& number)
{
    text = without_file_blanks(text);
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    int significant = 0, exponent = 0, digits = 0;
    bool point = false;
    for (; p != end; ++p) {
        // Past the first significant digit, eight digits at a time: the same steps as eight
        // turns of the loop, while they leave the mantissa within 19 digits.
        if (std::endian::native == std::endian::little && mantissa != 0 && significant <= 11 && end - p >= 8) {
            // At most 11 digits before plus these 8 make 19, which fit in 64 bits. The memcpy
            // reads the bytes without any alignment requirement, and the little-endian test
            // ensures the first character is the lowest byte, as eightdigits expects.
            std::uint64_t eight = 0;
            std::memcpy(&eight, p, sizeof eight);
            if (eightdigits(eight)) {
                mantissa = mantissa * 100'000'000 + eightdigitvalue(eight);
                significant += 8;
                digits += 8;
                if (point) exponent -= 8;
                // Only seven, because the loop's own ++p adds the eighth.
                p += 7;
                continue;
            }
        }
        // A character below '0' wraps to a huge unsigned value, so the single test d < 10 checks
        // both ends of the range.
        const unsigned d = static_cast<unsigned>(*p) - '0';
        if (d < 10) {
            ++digits;
            if (point) --exponent;
            // Leading zeros take no part in the 19 digits, but those after the point have already
            // lowered the exponent: "0.05" gives mantissa 5 and exponent -2.
            if (mantissa == 0 && d == 0) continue;
            if (++significant > 19) return false;
            mantissa = mantissa * 10 + d;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Rejects an empty text, a lone "-" and a lone ".", while ".5" and "5." are accepted.
    if (digits == 0) return false;
    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool below = false;
        if (p != end && (*p == '+' || *p == '-')) below = *p++ == '-';
        int power = 0, powerdigits = 0;
        // The power stops growing once it reaches 100000, so a long exponent cannot overflow the
        // int. Its remaining digits are still consumed, and the range test below turns such a
        // number down.
        for (; p != end && static_cast<unsigned>(*p) - '0' < 10; ++p, ++powerdigits)
            if (power < 100000) power = power * 10 + (*p - '0');
        if (powerdigits == 0) return false;
        exponent += below ? -power : power;
    }
    if (p != end) return false;
    // Comes before the exponent test, so that "0e99" is zero and not a failure. The sign of a
    // negative zero is kept.
    if (mantissa == 0) {
        number = negative ? -0.0F : 0.0F;
        return true;
    }

    // A mantissa below 2^53 and a power of ten up to 1e22 are exact doubles, so one division
    // or product gives the value correctly rounded to a double. Rounding that double to a
    // single gives the correctly rounded single unless the double lies exactly on the midpoint
    // between two singles: every such midpoint is itself a double, so the double cannot cross
    // one.
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // The exponent limits also keep the index within the 23 entries of powers.
    if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
    double value = static_cast<double>(mantissa);
    value = exponent < 0 ? value / powers[-exponent] : value * powers[exponent];
    // Below the smallest normal single, a single has fewer bits, and the midpoint test on the 29
    // dropped bits would no longer hold.
    if (!(value >= static_cast<double>(std::numeric_limits<float>::min()) &&
          value <= static_cast<double>(std::numeric_limits<float>::max())))
        return false;
    constexpr std::uint64_t below_single = (std::uint64_t{1} << 29) - 1;   // the 29 bits a single drops
    // On the midpoint the double no longer tells whether the decimal number lay just above or
    // below it, so the rounding direction is open. 16777217, halfway between the singles 16777216
    // and 16777218, is such a case and returns false.
    if ((std::bit_cast<std::uint64_t>(value) & below_single) == (std::uint64_t{1} << 28)) return false;
    const auto single = static_cast<float>(value);
    if (std::isinf(single)) return false;
    number = negative ? -single : single;
    return true;
}

// Gives nullopt in every case where the overload above returns false, so an empty result does not
// prove that the text is no number.
std::optional<float> parse_plain_number(std::string_view text)
{
    float number = 0;
    if (parse_plain_number(text, number)) return number;
    return std::nullopt;
}
