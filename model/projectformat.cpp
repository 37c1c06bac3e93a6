#include "model/projectformat.h"

#include "toolkit/numtext.h"

#include <algorithm>
#include <ctime>

#include <sys/stat.h>

namespace {

using V = Tprojectversion;
using C = Tprojectcount;

bool atleast(V version, V from) { return version >= from; }

// Line breaks and their stand-ins in a file (U+2028 LINE SEPARATOR, U+2029 PARAGRAPH SEPARATOR).
constexpr std::string_view filelinefeed = "\xE2\x80\xA8";
constexpr std::string_view filecarriagereturn = "\xE2\x80\xA9";

}  // namespace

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

std::optional<Tprojectversion> parseprojectversion(std::string_view text)
{
    const auto found = std::find(projectversions.begin(), projectversions.end(), text);
    if (found == projectversions.end()) return std::nullopt;
    return static_cast<Tprojectversion>(found - projectversions.begin());
}

std::string_view projectversiontext(Tprojectversion version)
{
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
    const bool hasextension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasextension ? filename.substr(0, dot) : filename) + std::string(backupextension);
}

std::string savedontext(const std::string& filename)
{
    struct stat info {};
    if (::stat(filename.c_str(), &info) != 0) return {};
    std::tm local{};
    ::localtime_r(&info.st_mtime, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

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
    return atleast(version, projectcountlines.at(static_cast<std::size_t>(count) - 1).from);
}

std::vector<Tprojectcount> Tprojectlayout::countlines() const
{
    std::vector<Tprojectcount> lines;
    for (const Tcountline& line : projectcountlines)
        if (atleast(version, line.from)) lines.push_back(line.count);
    return lines;
}

std::int32_t filekind(std::uint8_t kind) { return kind == 0 ? 1 : 0; }
std::uint8_t modelkind(std::int32_t filekind) { return filekind == 1 ? 0 : 1; }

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

std::int32_t filebasis(std::uint8_t basis) { return static_cast<std::int32_t>(basis) - 1; }

std::uint8_t modelbasis(std::int32_t filebasis)
{
    // Outside the known bases the process gets none, as an unknown method leaves it alone.
    return filebasis >= -1 && filebasis <= attributebasis - 1 ? static_cast<std::uint8_t>(filebasis + 1) : 0;
}

std::int32_t filerescaling(std::int32_t rescaling) { return rescaling == 1 || rescaling == 2 ? rescaling : 0; }
std::int32_t modelsolutionmethod(std::int32_t filemethod) { return filemethod == 0 ? 1 : filemethod; }

std::string joinedint(std::int32_t n) { return std::to_string(n); }
std::string joinednum(float x) { return format_general(x, 7, '.'); }
std::string joinedflag(bool b) { return b ? "1" : "0"; }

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
