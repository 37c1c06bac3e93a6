/*
 * Moves metadata between records and the plain view structs that the editors show, for EcoSpold
 * and ELCD processes and flows, and from EcoSpold categories into a view. A view function copies a
 * record into texts, flags and grid rows; a check function returns the first problem as text; a
 * store function writes the view back, and raises before it changes anything if a number or UUID
 * cannot be read. The take functions run this against the global lists and mark the project
 * modified only when something differs afterwards. Tables of member pointers tie view positions to
 * record fields in both directions.
 */
#include "editors/metabinding.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/ilcdreference.h"
#include "model/processes.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "toolkit/numtext.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <tuple>
#include <utility>

namespace fs = std::filesystem;

// --- the clock

namespace {

// Holds the replaceable clock in a function-local static, so it is constructed on first use
// whichever caller comes first. It stays empty until setlocalclock installs one.
LocalClock& installedclock()
{
    static LocalClock clock;
    return clock;
}

std::tm localnow()
{
    // An installed clock wins over the system time, which makes every text built from localnow
    // repeatable. Without one the system time is converted to local time.
    if (installedclock()) return installedclock()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Pads with zeros on the left up to width and leaves longer numbers whole: padded(7, 2) gives "07"
// and padded(123, 2) gives "123".
std::string padded(int value, int width)
{
    char digits[16];
    // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
    // Sixteen characters hold any 32-bit int with its sign.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

}  // namespace

// Returns the clock that was installed before, so a caller can put it back afterwards. Installing
// an empty clock returns localnow to the system time.
LocalClock setlocalclock(LocalClock clock) { return std::exchange(installedclock(), std::move(clock)); }

namespace {
std::string minutetext(const std::tm& t)
{
    // std::tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 and tm_mday 5
    // starts the text "2024-01-05T". Seconds are left out here; nowtextwithseconds appends them.
    return padded(t.tm_year + 1900, 4) + "-" + padded(t.tm_mon + 1, 2) + "-" + padded(t.tm_mday, 2) + "T" +
           padded(t.tm_hour, 2) + ":" + padded(t.tm_min, 2);
}
}  // namespace

std::string nowtext() { return minutetext(localnow()); }

std::string nowtextwithseconds()
{
    // One reading: seconds from a second reading could belong to the next minute (or day).
    const std::tm t = localnow();
    return minutetext(t) + ":" + padded(t.tm_sec, 2);
}

// --- small rules of the boxes

namespace {
// The characters a Qt input mask gives a meaning.
bool qtmaskchar(char c)
{
    return std::string_view("AaNnXx90DdHhBb#><!\\").find(c) != std::string_view::npos;
}
}  // namespace

// Translates an edit mask character by character into Qt's mask letters, for example "00-LL;1;_"
// into "99-AA; ". Only the part before the first semicolon is translated.
std::string qtinputmask(std::string_view editmask)
{
    // Without a semicolon find returns npos, and substr then keeps the whole mask.
    const std::string_view mask = editmask.substr(0, editmask.find(';'));
    std::string qt;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        // An escaped character is copied together with its backslash, so it stays a literal in Qt
        // as well. A lone backslash at the end has nothing to escape; it falls to the default case
        // and comes out doubled, as a literal backslash.
        if (c == '\\' && i + 1 < mask.size()) {
            qt += '\\';
            qt += mask[++i];
            continue;
        }
        // The digits 0 and 9 have opposite meanings in the two notations, so they swap. The letter
        // cases must be translated in one pass: replacing L by A and then A by N in the result
        // would turn letters into alphanumerics.
        switch (c) {
        case '0': qt += '9'; break;   // a required digit
        case '9': qt += '0'; break;   // an optional one
        case 'L': qt += 'A'; break;
        case 'l': qt += 'a'; break;
        case 'A': qt += 'N'; break;
        case 'a': qt += 'n'; break;
        case 'C': qt += 'X'; break;
        case 'c': qt += 'x'; break;
        case '#': case '>': case '<': qt += c; break;
        default:
            // A character that is literal in the edit mask may be a mask letter in Qt. An N, for
            // instance, has to become "\N", or Qt would read it as a required alphanumeric.
            if (qtmaskchar(c)) qt += '\\';
            qt += c;
        }
    }
    // In a Qt mask the character after the semicolon is shown for blanks, here a space.
    // maskedvalue relies on that when it counts spaces as not filled in.
    return qt + "; ";
}

// Returns an empty text when the user has typed nothing into a masked box. With the mask "99-AA; "
// the box text "  -  " gives "", while "12-  " comes back unchanged, literals and spaces included.
std::string maskedvalue(const std::string& text, std::string_view qtmask)
{
    const std::string_view mask = qtmask.substr(0, qtmask.find(';'));
    std::string literals;
    // Collects the literals of the mask: escaped characters, taken without their backslash, and
    // those with no meaning of their own to Qt.
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '\\' && i + 1 < mask.size())
            literals += mask[++i];
        else if (!qtmaskchar(mask[i]))
            literals += mask[i];
    }
    // The test goes by character and not by position, so a text made up only of characters that
    // also occur as literals counts as empty too. An empty text passes the test as well and stays
    // empty.
    const bool onlyliterals = std::all_of(text.begin(), text.end(), [&](char c) {
        return c == ' ' || literals.find(c) != std::string::npos;
    });
    return onlyliterals ? std::string() : text;
}

// Reads a decimal 32-bit integer that must fill the whole text. "+12" gives 12; "", "12x", " 12"
// and "2147483648" give no value, the last because it overflows.
std::optional<std::int32_t> integervalue(std::string_view text)
{
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character it cannot use. Comparing end with the end of
    // the text is what rejects "12x", which would otherwise read as 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string invalidinteger(std::string_view text) { return "'" + std::string(text) + "' is not a valid integer value"; }

// Searches from the back, so of several equal entries the last one is found. Returns -1 when there
// is none; the comparison is case-sensitive.
int lastequal(const std::vector<std::string>& entries, const std::string& text)
{
    for (int k = static_cast<int>(entries.size()) - 1; k >= 0; --k)
        if (entries[static_cast<std::size_t>(k)] == text) return k;
    return -1;
}

// Builds the entries of a name box so that the stored name can be shown even if the list lacks it.
// With names "kg" and "MJ", the text "m3" is added at position 2 and the new entry comes at 3; the
// text "kg" gives position 0 and the new entry at 2.
NameChoice namechoice(const std::vector<std::string>& names, const std::string& text, const std::string& newentry)
{
    NameChoice choice;
    choice.entries = names;
    choice.position = lastequal(names, text);
    // An empty text that is not in the list adds nothing and leaves position at -1, meaning no
    // entry is chosen.
    if (choice.position < 0 && !text.empty()) {
        choice.position = static_cast<int>(choice.entries.size());
        choice.entries.push_back(text);
    }
    // The new entry goes in after the possible extra name, so it is the last one, and newentry
    // tells the caller which position stands for it.
    choice.newentry = static_cast<int>(choice.entries.size());
    choice.entries.push_back(newentry);
    return choice;
}

// --- code lists

const std::vector<std::string>& sourcetypetexts()
{
    // The position of a text is its code and its first character is that same code as a digit.
    // sourcetypetext uses the position and sourcetypeofcell the digit, so both must be kept in
    // step when an entry is added.
    static const std::vector<std::string> texts{"0 (Undefined)",
                                                "1 (Article)",
                                                "2 (Chapters in anthology)",
                                                "3 (Separate publication)",
                                                "4 (Measurement on site)",
                                                "5 (Oral communication)",
                                                "6 (Personal written communication)",
                                                "7 (Questionnaires)"};
    return texts;
}

const std::vector<std::string>& qualitynetworktexts()
{
    static const std::vector<std::string> texts{"0 (-)", "1 (ecoinvent)"};
    return texts;
}

const std::vector<std::string>& datapublishedintexts()
{
    static const std::vector<std::string> texts{
        "0 (Data such as not published)", "1 (The data of some unit processes or subsystems are published)",
        "2 (Data has entirely been published in 'referenceToPublishedSource')"};
    return texts;
}

const std::vector<std::string>& accessrestrictedtexts()
{
    // The first four positions match the stored digits "0" to "3". The last entry, at position 4,
    // stands for an empty stored text; accessposition and accesstext depend on this order.
    static const std::vector<std::string> texts{"0 (Public)", "1 (ETH Domain)", "2 (ecoinvent 2000)", "3 (Institute)",
                                                "-"};
    return texts;
}

const std::vector<std::string>& datasettypetexts()
{
    static const std::vector<std::string> texts{"0 (System non-terminated)", "1 (Unit process)",
                                                "2 (System terminated)",     "3 (Elementary flow)",
                                                "4 (Impact category)",       "5 (Multioutput process)"};
    return texts;
}

const std::vector<std::string>& energyvaluestexts()
{
    static const std::vector<std::string> texts{"0 (Undefined)", "1 (Net values)", "2 (Gross values)"};
    return texts;
}

// Codes outside the list give an empty text instead of an index beyond its end. sourcetypeofcell
// then finds no digit in the cell and keeps the stored code, so an unlisted type survives an edit.
std::string sourcetypetext(std::int32_t type)
{
    const auto& texts = sourcetypetexts();
    return type >= 0 && type < static_cast<std::int32_t>(texts.size()) ? texts[static_cast<std::size_t>(type)]
                                                                       : std::string();
}

// Only the first character counts: "3 (Separate publication)" gives 3. An empty cell, or one that
// does not start with a digit, leaves the stored type as it is.
std::int32_t sourcetypeofcell(const std::string& cell, std::int32_t stored)
{
    return !cell.empty() && cell.front() >= '0' && cell.front() <= '9' ? cell.front() - '0' : stored;
}

// Maps the stored text to a position in accessrestrictedtexts: "2" gives 2, an empty text gives 4.
// Anything else, such as "12" or "x", gives -1, which accesstext takes as a sign to keep the
// stored text.
int accessposition(const std::string& text)
{
    if (text.empty()) return 4;
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') return text[0] - '0';
    return -1;
}

// The inverse of accessposition. A position outside 0 to 4 returns the stored text, so a value the
// box cannot show is not lost when the view is stored.
std::string accesstext(int position, const std::string& stored)
{
    if (position >= 0 && position <= 3) return std::string(1, static_cast<char>('0' + position));
    if (position == 4) return {};
    return stored;
}

// --- data-set information

DatasetInformationView datasetinformationview(const TDatasetInformation& record)
{
    // The values fill the view's members in their declared order, so this list must follow any
    // reordering of the struct.
    return {record.type,    record.energyValues,    record.impactAssessmentResult != 0, record.timestamp,
            record.version, record.internalVersion, record.languageCode,                record.localLanguageCode};
}

// Writes back everything the view holds except the type, which the view carries for display while
// the record keeps its own.
void storedatasetinformation(const DatasetInformationView& view, TDatasetInformation& record)
{
    // The field is an unsigned byte, and a negative value such as -1 would wrap to 255. It is
    // raised to 0 first.
    record.energyValues = static_cast<std::uint8_t>(std::max(view.energyvalues, 0));
    record.impactAssessmentResult = view.impactassessmentresult ? 1 : 0;
    record.timestamp = view.timestamp;
    record.version = view.version;
    record.internalVersion = view.internalversion;
    record.languageCode = view.languagecode;
    record.localLanguageCode = view.locallanguagecode;
}

// --- the EcoSpold process and category editor

namespace {

using Description = EcoSpoldDescription1;

// The texts in the order of Meta1Text: first those of every EcoSpold description, then those of a
// process alone.
const std::array<std::string Description::*, meta1sharedcount> sharedtexts{
    &Description::name,
    &Description::localName,
    &Description::category,
    &Description::subCategory,
    &Description::localCategory,
    &Description::localSubCategory,
    &Description::generalComment,
    &Description::geographyText,
    &Description::timePeriodText,
    &Description::startYear,
    &Description::endYear,
    &Description::productionVolume,
    &Description::samplingProcedure,
    &Description::extrapolations,
    &Description::uncertaintyAdjustments,
    &Description::proofReadingDetails,
    &Description::pageNumbers,
    &Description::percent,
};
// Entry k belongs to view.texts[meta1sharedcount + k]. processmeta1view and storeprocessmeta1 both
// go through this table, so one change of order here affects reading and writing alike.
const std::array<std::string TProcessMetaInformation1::*, meta1textcount - meta1sharedcount> processtexts{
    &TProcessMetaInformation1::includedProcesses,
    &TProcessMetaInformation1::formula,
    &TProcessMetaInformation1::CASNumber,
    &TProcessMetaInformation1::statisticalClassification,
    &TProcessMetaInformation1::technologyText,
};

// The sources grid's text columns 2, 3 and 5..14, in their order.
const std::array<std::pair<int, std::string Tsource1::*>, 12> sourcetexts{{
    {2, &Tsource1::firstAuthor},
    {3, &Tsource1::additionalAuthors},
    {5, &Tsource1::title},
    {6, &Tsource1::pageNumbers},
    {7, &Tsource1::nameOfEditors},
    {8, &Tsource1::titleOfAnthology},
    {9, &Tsource1::placeOfPublications},
    {10, &Tsource1::publisher},
    {11, &Tsource1::journal},
    {12, &Tsource1::volumeNo},
    {13, &Tsource1::issueNo},
    {14, &Tsource1::text},
}};
// Field k belongs to column k + 1 of a person's row, since column 0 holds the number.
const std::array<std::string TPerson1::*, 7> persontexts{
    &TPerson1::name,  &TPerson1::address,     &TPerson1::telephone,   &TPerson1::telefax,
    &TPerson1::email, &TPerson1::companyCode, &TPerson1::countryCode,
};

// Fills the part of the view that processes and categories have in common. The number, the
// infrastructure flags and the texts for processes alone are left at their defaults for the
// callers to set.
ProcessMeta1View descriptionview(const Description& record)
{
    ProcessMeta1View view;
    for (std::size_t k = 0; k < meta1sharedcount; ++k) view.texts[k] = record.*sharedtexts[k];
    view.datasetrelatestoproduct = record.datasetRelatesToProduct != 0;
    view.datavalidforentireperiod = record.dataValidForEntirePeriod != 0;
    view.copyright = record.copyright != 0;
    // The amount is turned into text for display only; storeprocessmeta1 does not write it back.
    view.amount = numtostrfull(record.amount);
    view.unit = record.unit;
    view.location = record.location;
    // Synonyms are numbered from 1 to length inclusive, while the view's vector starts at 0.
    for (std::uint32_t i = 1; i <= record.synonyms.length; ++i) view.synonyms.push_back(record.synonyms.getelement(i));
    view.qualitynetwork = record.qualityNetwork;
    view.datapublishedin = record.dataPublishedIn;
    view.accessrestrictedto = accessposition(record.accessRestrictedTo);
    view.validator = record.proofReadingValidator;
    view.dataentryperson = std::to_string(record.dataEntryByPerson);
    view.datagenerator = std::to_string(record.dataGeneratorPerson);
    view.publishedsource = std::to_string(record.referenceToPublishedSource);
    for (const Tsource1& source : record.sources) {
        // A row has fifteen columns. Columns 0, 1 and 4 need a conversion and are set by hand; the
        // other twelve are plain texts and come from sourcetexts. sourcesgrid puts its headings in
        // the same order.
        std::vector<std::string> row(15);
        row[0] = std::to_string(source.number);
        row[1] = sourcetypetext(source.sourceType);
        row[4] = std::to_string(source.year);
        for (const auto& [column, field] : sourcetexts) row[static_cast<std::size_t>(column)] = source.*field;
        view.sources.push_back(std::move(row));
    }
    for (const TPerson1& person : record.persons) {
        std::vector<std::string> row{std::to_string(person.number)};
        for (const auto field : persontexts) row.push_back(person.*field);
        view.persons.push_back(std::move(row));
    }
    view.datasetinformation = datasetinformationview(record.datasetinformation);
    return view;
}

// A grid cell that holds a number: empty reads as 0.
std::optional<std::int32_t> cellinteger(const std::string& cell)
{
    return cell.empty() ? std::optional<std::int32_t>(0) : integervalue(cell);
}

// Reads a column of a row that may be too short; a missing column gives an empty text. The result
// is a reference, so the empty text is static and the row has to outlive the use of the result.
const std::string& cell(const std::vector<std::string>& row, std::size_t column)
{
    static const std::string empty;
    return column < row.size() ? row[column] : empty;
}

// A choice that is empty or not a number becomes 0 without an error. That is why checkmeta1view
// does not look at the three fields read this way.
std::int32_t personnumber(const std::string& chosen) { return chosen.empty() ? 0 : integervalue(chosen).value_or(0); }

}  // namespace

// Adds to the common part what only a process has. Its texts follow the shared ones, starting at
// index meta1sharedcount.
ProcessMeta1View processmeta1view(const TProcessMetaInformation1& record)
{
    ProcessMeta1View view = descriptionview(record);
    for (std::size_t k = 0; k < processtexts.size(); ++k) view.texts[meta1sharedcount + k] = record.*processtexts[k];
    view.number = std::to_string(record.number);
    view.infrastructureprocess = record.infrastructureProcess != 0;
    view.infrastructureincluded = record.infrastructureIncluded != 0;
    return view;
}

// The category flag tells such a view apart from a process view. The fields that only processes
// have keep their defaults.
ProcessMeta1View categorymeta1view(const TCategoryMetaInformation1& record)
{
    ProcessMeta1View view = descriptionview(record);
    view.category = true;
    return view;
}

// Returns the message for the first number that cannot be read, or an empty text if all can. It
// covers the data set number, the number and year of each source and the number of each person.
std::string checkmeta1view(const ProcessMeta1View& view)
{
    // The data set number must be present, since integervalue rejects an empty text. In the grids
    // an empty cell is allowed and reads as 0 through cellinteger.
    if (!integervalue(view.number)) return invalidinteger(view.number);
    for (const auto& row : view.sources)
        for (const std::size_t column : {0U, 4U})
            if (!cellinteger(cell(row, column))) return invalidinteger(cell(row, column));
    for (const auto& row : view.persons)
        if (!cellinteger(cell(row, 0))) return invalidinteger(cell(row, 0));
    return {};
}

// Writes a process view into its record. Rows are matched to existing sources and persons by
// position, and surplus ones are dropped.
void storeprocessmeta1(const ProcessMeta1View& view, TProcessMetaInformation1& record)
{
    // The check comes before the first assignment, so a bad number leaves the record untouched. It
    // also guarantees that the optionals dereferenced below hold a value.
    if (const std::string problem = checkmeta1view(view); !problem.empty()) throw EConvertError(problem);
    for (std::size_t k = 0; k < meta1sharedcount; ++k) record.*sharedtexts[k] = view.texts[k];
    for (std::size_t k = 0; k < processtexts.size(); ++k) record.*processtexts[k] = view.texts[meta1sharedcount + k];
    record.infrastructureProcess = view.infrastructureprocess ? 1 : 0;
    record.infrastructureIncluded = view.infrastructureincluded ? 1 : 0;
    record.datasetRelatesToProduct = view.datasetrelatestoproduct ? 1 : 0;
    record.dataValidForEntirePeriod = view.datavalidforentireperiod ? 1 : 0;
    record.copyright = view.copyright ? 1 : 0;
    record.unit = view.unit;
    record.location = view.location;
    record.proofReadingValidator = view.validator;
    // The old text is passed in as the fallback for a position that accesstext does not know, so
    // it has to be read before it is overwritten; here both happen in one statement.
    record.accessRestrictedTo = accesstext(view.accessrestrictedto, record.accessRestrictedTo);
    record.number = *integervalue(view.number);
    record.dataEntryByPerson = personnumber(view.dataentryperson);
    record.qualityNetwork = view.qualitynetwork;
    record.dataGeneratorPerson = personnumber(view.datagenerator);
    record.dataPublishedIn = view.datapublishedin;
    record.referenceToPublishedSource = personnumber(view.publishedsource);
    // The synonyms are built afresh and then replace the old ones, so none remain from a list that
    // was longer before. Their index starts at 1.
    SynonymVector synonyms;
    for (std::size_t i = 0; i < view.synonyms.size(); ++i)
        synonyms.setelement(static_cast<std::uint32_t>(i + 1), view.synonyms[i]);
    record.synonyms = std::move(synonyms);
    // resize keeps the elements already there, which gives sourcetypeofcell a stored type to fall
    // back on for the same row. Elements added at the end start from their defaults.
    record.sources.resize(view.sources.size());
    for (std::size_t r = 0; r < view.sources.size(); ++r) {
        const auto& row = view.sources[r];
        Tsource1& source = record.sources[r];
        source.number = *cellinteger(cell(row, 0));
        source.sourceType = sourcetypeofcell(cell(row, 1), source.sourceType);
        source.year = *cellinteger(cell(row, 4));
        for (const auto& [column, field] : sourcetexts) source.*field = cell(row, static_cast<std::size_t>(column));
    }
    record.persons.resize(view.persons.size());
    for (std::size_t r = 0; r < view.persons.size(); ++r) {
        const auto& row = view.persons[r];
        TPerson1& person = record.persons[r];
        person.number = *cellinteger(cell(row, 0));
        for (std::size_t k = 0; k < persontexts.size(); ++k) person.*persontexts[k] = cell(row, k + 1);
    }
    storedatasetinformation(view.datasetinformation, record.datasetinformation);
}

namespace {
// Turns rows into a grid with the headings in row 0, so rows[r - 1] is grid row r. The headings
// set the number of columns; a row that is too short is filled up with empty cells, and extra
// columns are not shown.
GridData rowsgrid(const std::vector<std::string>& headers, const GridRows& rows)
{
    GridData grid(static_cast<int>(headers.size()), static_cast<int>(rows.size()) + 1);
    for (int c = 0; c < grid.ColCount(); ++c) {
        grid.Cells[c][0] = headers[static_cast<std::size_t>(c)];
        for (int r = 1; r < grid.RowCount(); ++r) grid.Cells[c][r] = cell(rows[static_cast<std::size_t>(r - 1)], c);
    }
    return grid;
}
}  // namespace

GridData sourcesgrid(const GridRows& rows)
{
    // The headings must stay in the column order of descriptionview and sourcetexts, because
    // storeprocessmeta1 reads the cells by column number.
    return rowsgrid({"Number", "Source type", "First author", "Additional authors", "Year", "Title", "Page numbers",
                     "Name of editors", "Title of anthology", "Place of publication", "Publisher", "Journal",
                     "Volume no", "Issue no", "Text"},
                    rows);
}

GridData personsgrid(const GridRows& rows)
{
    return rowsgrid({"Number", "Name", "Address", "Telephone", "Telefax", "Email", "Company code", "Country code"},
                    rows);
}

// A new source gets number 0 and the type "0 (Undefined)". The year stays empty, which passes the
// check and is stored as 0.
std::vector<std::string> newsourcerow()
{
    std::vector<std::string> row(15);
    row[0] = "0";
    row[1] = sourcetypetext(0);
    return row;
}

std::vector<std::string> newpersonrow()
{
    // Eight columns: the number and the seven texts of persontexts.
    std::vector<std::string> row(8);
    row[0] = "0";
    return row;
}

// Returns column 0 of the rows as it stands in the grid. The texts need not be valid numbers yet,
// as they are only checked when the view is stored.
std::vector<std::string> rownumbers(const GridRows& rows)
{
    std::vector<std::string> numbers;
    for (const auto& row : rows) numbers.push_back(cell(row, 0));
    return numbers;
}

// --- the EcoSpold flow editor

namespace {
// Entry k belongs to view.texts[k], in flowmeta1view as well as in storeflowmeta1.
const std::array<std::string TFlowMetaInformation1::*, flow1textcount> flowtexts{
    &TFlowMetaInformation1::name,          &TFlowMetaInformation1::localName,
    &TFlowMetaInformation1::category,      &TFlowMetaInformation1::localCategory,
    &TFlowMetaInformation1::subCategory,   &TFlowMetaInformation1::localSubCategory,
    &TFlowMetaInformation1::formula,       &TFlowMetaInformation1::CASNumber,
    &TFlowMetaInformation1::referenceToSource, &TFlowMetaInformation1::pageNumbers,
};
}  // namespace

// Builds the view of a flow and reports through warning a flag that could not be read. The flag
// exists in the view for economic flows only; for others the stored text is not looked at.
FlowMeta1View flowmeta1view(const TFlowMetaInformation1& record, bool economic, std::string& warning)
{
    FlowMeta1View view;
    view.economic = economic;
    view.number = std::to_string(record.number);
    view.datasetrelatestoproduct = record.datasetRelatesToProduct != 0;
    for (std::size_t k = 0; k < flow1textcount; ++k) view.texts[k] = record.*flowtexts[k];
    view.location = record.location;
    view.unit = record.unit;
    // Clearing first ensures that a message from an earlier call does not remain when this record
    // reads without trouble.
    warning.clear();
    if (economic) {
        // A text that is no boolean must not keep the editor from opening, so the exception
        // becomes a warning. The assignment never takes place then, and the flag keeps its
        // default.
        try {
            view.infrastructureprocess = strtoboolean(record.infrastructureProcess);
        } catch (const EConvertError& e) {
            warning = std::string(e.what()) + ": the infrastructure process is read as FALSE";
        }
    }
    view.datasetinformation = datasetinformationview(record.datasetinformation);
    return view;
}

std::string checkflowmeta1view(const FlowMeta1View& view)
{
    return integervalue(view.number) ? std::string() : invalidinteger(view.number);
}

void storeflowmeta1(const FlowMeta1View& view, TFlowMetaInformation1& record)
{
    // Raises before the first assignment, so an invalid number leaves the record as it was.
    if (const std::string problem = checkflowmeta1view(view); !problem.empty()) throw EConvertError(problem);
    record.number = *integervalue(view.number);
    record.datasetRelatesToProduct = view.datasetrelatestoproduct ? 1 : 0;
    for (std::size_t k = 0; k < flow1textcount; ++k) record.*flowtexts[k] = view.texts[k];
    record.location = view.location;
    record.unit = view.unit;
    // For a flow that is not economic the view does not hold the real flag, so the stored text is
    // left alone instead of being overwritten with a default.
    if (view.economic) record.infrastructureProcess = booleantostr(view.infrastructureprocess);
    storedatasetinformation(view.datasetinformation, record.datasetinformation);
}

// --- references and their lists

bool samereference(const Treference2& a, const Treference2& b)
{
    return std::tie(a.uri, a.type, a.version, a.subReference, a.shortDescription, a.lang) ==
               std::tie(b.uri, b.type, b.version, b.subReference, b.shortDescription, b.lang) &&
           a.refObjectId == b.refObjectId;
}

namespace {
bool samereferences(const std::vector<Treference2>& a, const std::vector<Treference2>& b)
{
    // The form of std::equal with both ends also compares the lengths, so lists of different size
    // are unequal. The order of the entries counts.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), samereference);
}
}  // namespace

// Edits entry r of a list, counted from 1 because grid row 0 holds the heading. Row 0 and rows
// past the end return false without opening anything.
bool editlistentry(std::vector<Treference2>& list, int r)
{
    if (r < 1 || r > static_cast<int>(list.size())) return false;
    const bool confirmed = editreference(list[static_cast<std::size_t>(r - 1)], 'S');
    // An entry without an object id refers to nothing, so it is removed, whether or not the edit
    // was confirmed. In that case the result is that of the removal.
    if (isnullguid(list[static_cast<std::size_t>(r - 1)].refObjectId)) return removeentry(list, r);
    return confirmed;
}

// Appends a blank entry and edits it in place. Whether it stays depends on its object id and not
// on the result of editreference: without an id it is taken off again, and the list is as before.
bool addlistentry(std::vector<Treference2>& list)
{
    list.emplace_back();
    resetreference(list.back());
    editreference(list.back(), 'S');
    if (!isnullguid(list.back().refObjectId)) return true;
    list.pop_back();
    return false;
}

// One column with a line for each reference; the heading shows how many there are, for example
// "Short description (3)".
GridData shortdescriptiongrid(const std::vector<Treference2>& list)
{
    GridData grid(1, static_cast<int>(list.size()) + 1);
    grid.Cells[0][0] = "Short description (" + std::to_string(list.size()) + ")";
    for (std::size_t i = 0; i < list.size(); ++i) grid.Cells[0][static_cast<int>(i) + 1] = list[i].shortDescription;
    return grid;
}

GridData numberedreferencegrid(const std::vector<Treference2>& list, const std::string& heading)
{
    GridRows rows;
    // Numbers start at 1 and match the grid row, the same count that editlistentry expects.
    for (std::size_t i = 0; i < list.size(); ++i) rows.push_back({std::to_string(i + 1), list[i].shortDescription});
    return rowsgrid({"#", heading}, rows);
}

// --- the ELCD process editor

namespace {
using Process2 = TProcessMetaInformation2;
// Entry k belongs to view.texts[k] when reading and when storing, so the order here has to agree
// with the indices the editor uses for these texts.
const std::array<std::string Process2::*, process2textcount> process2texts{
    &Process2::baseName,
    &Process2::mixTypeAndLocation,
    &Process2::synonyms,
    &Process2::category0,
    &Process2::category1,
    &Process2::statisticalClassificationCode,
    &Process2::generalComment,
    &Process2::quantitativeReferenceType,
    &Process2::referenceToReferenceFlow,
    &Process2::referenceYear,
    &Process2::dataSetValidUntil,
    &Process2::timeRepresentativityDescription,
    &Process2::location,
    &Process2::descriptionOfRestrictions,
    &Process2::technologyDescriptionAndIncludedProcessesAndLCIResults,
    &Process2::technologicalApplicability,
    &Process2::typeOfDataSet,
    &Process2::LCIMethodPrinciple,
    &Process2::deviationFromLCIMethodPrinciple,
    &Process2::allocationOrSystemExpansionPrinciples,
    &Process2::deviationsFromAllocationOrSystemExpansionPrinciplesExplanations,
    &Process2::modellingConstants,
    &Process2::deviationFromModellingConstants,
    &Process2::dataCompletenessPrinciples,
    &Process2::deviationFromDataCompletenessPrinciples,
    &Process2::dataSelectionAndCombinationPrinciples,
    &Process2::deviationFromDataSelectionAndCombinationPrinciples,
    &Process2::dataTreatmentAndExtrapolationsPrinciples,
    &Process2::deviationFromDataTreatmentAndExtrapolationsPrinciples,
    &Process2::samplingProcedure,
    &Process2::useAdviceForDataSet,
    &Process2::approvalOfOverallConformity,
    &Process2::nomenclatureAndHierarchyConformity,
    &Process2::methodologicalConformity,
    &Process2::reviewConformity,
    &Process2::documentationConformity,
    &Process2::intendedApplication,
    &Process2::dateAndTimeCompleted,
    &Process2::dataSetVersion,
    &Process2::permanentDataSetURI,
    &Process2::workflowAndPublicationStatus,
    &Process2::copyright,
    &Process2::accessRestrictions,
};

// Describes one single reference of the process: the record member that holds it, the letter
// returned by referencekind and the flag returned by referencelink.
struct Process2ReferenceField {
    Treference2 Process2::*field;
    char kind;
    bool link;
};
// referencekind and referencelink use the value of a Process2Reference as index here, so the
// entries must stay in the order of that enum. The same index selects the element of
// view.references.
const std::array<Process2ReferenceField, process2referencecount> process2references{{
    {&Process2::referenceToSource, 'S', true},
    {&Process2::referenceToLCIMethodAndAllocationPrinciplesAndModellingConstantsDetails, 'S', true},
    {&Process2::referenceToConformitySystem, 'S', true},
    {&Process2::referenceToCommissioner, 'C', false},
    {&Process2::referenceToPersonOrEntityGeneratingTheDataSet, 'C', false},
    {&Process2::referenceToDataSetFormat, 'S', false},
    {&Process2::referenceToOriginOfDataSet, 'S', false},
    {&Process2::referenceToPersonOrEntityEnteringTheData, 'C', false},
    {&Process2::dataSetUseApproval, 'S', false},
    {&Process2::referenceToPublication, 'S', false},
    {&Process2::referenceToOwnershipOfDataSet, 'C', false},
}};

// Tries the conversion and discards its result, so the check accepts exactly what strtoguid
// accepts when the view is stored. Returns an empty text if it succeeds, otherwise the message of
// the error.
std::string guidproblem(const std::string& text)
{
    try {
        strtoguid(text);
    } catch (const EConvertError& e) {
        return e.what();
    }
    return {};
}
}  // namespace

char referencekind(Process2Reference reference) { return process2references[static_cast<std::size_t>(reference)].kind; }

bool referencelink(Process2Reference reference) { return process2references[static_cast<std::size_t>(reference)].link; }

// takeprocessmeta2 compares the views from before and after storing with this operator. A member
// left out here could be edited without the project being marked as modified.
bool ProcessMeta2View::operator==(const ProcessMeta2View& other) const
{
    return uuid == other.uuid && texts == other.texts &&
           std::equal(references.begin(), references.end(), other.references.begin(), samereference) &&
           samereferences(flowdiagrams, other.flowdiagrams) && samereferences(datasources, other.datasources);
}

// Copies the record into the view, lists included, so edits in the view do not reach the record
// until storeprocessmeta2 runs.
ProcessMeta2View processmeta2view(const TProcessMetaInformation2& record)
{
    ProcessMeta2View view;
    view.uuid = guidtostr(record.UUID);
    for (std::size_t k = 0; k < process2textcount; ++k) view.texts[k] = record.*process2texts[k];
    for (std::size_t k = 0; k < process2referencecount; ++k) view.references[k] = record.*process2references[k].field;
    view.flowdiagrams = record.referenceToTechnologyFlowDiagrammOrPicture;
    view.datasources = record.referenceToDataSource;
    return view;
}

std::string checkprocessmeta2view(const ProcessMeta2View& view) { return guidproblem(view.uuid); }

// Overwrites every field the view holds, and replaces both lists of references as a whole.
void storeprocessmeta2(const ProcessMeta2View& view, TProcessMetaInformation2& record)
{
    const Guid uuid = strtoguid(view.uuid);   // the one check: it raises before anything changes
    record.UUID = uuid;
    for (std::size_t k = 0; k < process2textcount; ++k) record.*process2texts[k] = view.texts[k];
    for (std::size_t k = 0; k < process2referencecount; ++k) record.*process2references[k].field = view.references[k];
    record.referenceToTechnologyFlowDiagrammOrPicture = view.flowdiagrams;
    record.referenceToDataSource = view.datasources;
}

// --- the ELCD flow editor

namespace {
using Flow2 = TFlowMetaInformation2;
// Entry k belongs to view.texts[k]. The position of locationOfSupply must equal
// Flow2Text::locationofsupply, because that text is treated apart by its index.
const std::array<std::string Flow2::*, flow2textcount> flow2texts{
    &Flow2::baseName,
    &Flow2::treatmentStandardsRoutes,
    &Flow2::mixTypeAndLocation,
    &Flow2::flowProperties,
    &Flow2::synonyms,
    &Flow2::category0,
    &Flow2::category1,
    &Flow2::CASNumber,
    &Flow2::sumFormula,
    &Flow2::generalComment,
    &Flow2::referenceToReferenceFlowProperty,
    &Flow2::locationOfSupply,
    &Flow2::typeOfDataSet,
    &Flow2::dateAndTimeCompleted,
    &Flow2::dataSetVersion,
    &Flow2::permanentDataSetURI,
    &Flow2::copyright,
    &Flow2::accessRestriction,
};
// Index of the text that only economic flows use. It is cleared in the view of other flows and
// skipped when they are stored.
constexpr auto locationofsupply = static_cast<std::size_t>(Flow2Text::locationofsupply);

// The property grid's columns 0 and 2..7.
const std::array<std::pair<int, std::string Tflowproperty::*>, 7> propertytexts{{
    {0, &Tflowproperty::dataSetInternalID},
    {2, &Tflowproperty::meanValue},
    {3, &Tflowproperty::minimumValue},
    {4, &Tflowproperty::maximumValue},
    {5, &Tflowproperty::uncertaintyDistributionType},
    {6, &Tflowproperty::relativeStandardDeviation95In},
    {7, &Tflowproperty::dataDerivationTypeStatus},
}};

// Two lists are equal when they have the same classifications in the same order, each with equal
// sources in equal order.
bool sameclassifications(const std::vector<Tstatisticalclassification>& a,
                         const std::vector<Tstatisticalclassification>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.classification == y.classification && samereferences(x.referenceToSource, y.referenceToSource);
    });
}
}  // namespace

// Includes the economic flag, so views of the two kinds of flow are never equal, even with the
// same contents. takeflow2 therefore builds both of its views with the same flag.
bool FlowMeta2View::operator==(const FlowMeta2View& other) const
{
    return economic == other.economic && uuid == other.uuid && texts == other.texts &&
           sameclassifications(classifications, other.classifications) &&
           samereferences(supportedmethods, other.supportedmethods) &&
           samereference(datasetformat, other.datasetformat) && samereference(dataenteredby, other.dataenteredby) &&
           samereference(ownership, other.ownership) && properties == other.properties &&
           samereferences(propertyreferences, other.propertyreferences);
}

FlowMeta2View flowmeta2view(const TFlowMetaInformation2& record, bool economic)
{
    FlowMeta2View view;
    view.economic = economic;
    view.uuid = guidtostr(record.UUID);
    for (std::size_t k = 0; k < flow2textcount; ++k) view.texts[k] = record.*flow2texts[k];
    // Environmental flows show no location of supply. The text is emptied in the view only;
    // storeflowmeta2 leaves the one in the record alone.
    if (!economic) view.texts[locationofsupply].clear();
    view.classifications = record.statisticalClassification;
    if (!economic) view.supportedmethods = record.referenceToSupportedImpactAssessmentMethods;
    view.datasetformat = record.referenceToDataSetFormat;
    view.dataenteredby = record.referenceToPersonOrEntityEnteringTheData;
    view.ownership = record.referenceToOwnershipOfData;
    for (const Tflowproperty& property : record.flowPropertiesList) {
        // Each property yields a row of eight texts and, at the same index, its full reference.
        // Column 1 only shows the reference's short description.
        std::vector<std::string> row(8);
        row[1] = property.referenceToFlowPropertyDataSet.shortDescription;
        for (const auto& [column, field] : propertytexts) row[static_cast<std::size_t>(column)] = property.*field;
        view.properties.push_back(std::move(row));
        view.propertyreferences.push_back(property.referenceToFlowPropertyDataSet);
    }
    return view;
}

std::string checkflowmeta2view(const FlowMeta2View& view) { return guidproblem(view.uuid); }

void storeflowmeta2(const FlowMeta2View& view, TFlowMetaInformation2& record)
{
    // Converted before anything is assigned: an unreadable UUID raises here, with the record still
    // unchanged.
    const Guid uuid = strtoguid(view.uuid);
    record.UUID = uuid;
    // The location of supply was cleared in the view of a flow that is not economic. Writing it
    // back would erase the stored text, so it is skipped.
    for (std::size_t k = 0; k < flow2textcount; ++k)
        if (k != locationofsupply || view.economic) record.*flow2texts[k] = view.texts[k];
    record.statisticalClassification = view.classifications;
    // The opposite case: the view of an economic flow does not carry the methods, and storing its
    // empty list would delete those in the record.
    if (!view.economic) record.referenceToSupportedImpactAssessmentMethods = view.supportedmethods;
    record.referenceToDataSetFormat = view.datasetformat;
    record.referenceToPersonOrEntityEnteringTheData = view.dataenteredby;
    record.referenceToOwnershipOfData = view.ownership;
    // The references decide how many properties there are. A reference without a row gets empty
    // texts through norow, and a row without a reference is ignored.
    record.flowPropertiesList.resize(view.propertyreferences.size());
    for (std::size_t r = 0; r < view.propertyreferences.size(); ++r) {
        Tflowproperty& property = record.flowPropertiesList[r];
        static const std::vector<std::string> norow;
        const auto& row = r < view.properties.size() ? view.properties[r] : norow;
        // The reference comes from the list and not from column 1, whose text is a mere
        // description without the object id.
        property.referenceToFlowPropertyDataSet = view.propertyreferences[r];
        for (const auto& [column, field] : propertytexts) property.*field = cell(row, static_cast<std::size_t>(column));
    }
}

// The last column counts the sources of each classification; classificationsourcegrid lists them
// for the selected row.
GridData classificationgrid(const std::vector<Tstatisticalclassification>& classifications)
{
    GridRows rows;
    for (std::size_t i = 0; i < classifications.size(); ++i)
        rows.push_back({std::to_string(i + 1), classifications[i].classification,
                        std::to_string(classifications[i].referenceToSource.size())});
    return rowsgrid({"#", "Statistical classification", "Sources"}, rows);
}

GridData classificationsourcegrid(const std::vector<Tstatisticalclassification>& classifications, int r)
{
    // With no classification selected, or a row past the end, the grid consists of its headings
    // alone.
    if (r < 1 || r > static_cast<int>(classifications.size())) return rowsgrid({"#", "Reference to source"}, {});
    return numberedreferencegrid(classifications[static_cast<std::size_t>(r - 1)].referenceToSource,
                                 "Reference to source");
}

GridData completenessgrid(const std::vector<Tcompletenessavailabilityimpactfactors>& factors)
{
    GridRows rows;
    for (std::size_t i = 0; i < factors.size(); ++i)
        rows.push_back({std::to_string(i + 1), factors[i].type, factors[i].value});
    return rowsgrid({"#", "Type", "Value"}, rows);
}

GridData flowpropertygrid(const GridRows& rows)
{
    // The headings follow the column numbers of propertytexts, with the reference's short
    // description in column 1.
    return rowsgrid({"Data set internal ID", "Ref. to flow property data set", "Mean value", "Minimum value",
                     "Maximum value", "Uncertainty distribution type", "RelativeStandardDeviation95In",
                     "Data derivation type status"},
                    rows);
}

// Appends a property that has an unused internal id and refers to the given data set. The other
// values start empty.
void addflowproperty(FlowMeta2View& view, const Treference2& reference)
{
    // The new id is one more than the highest so far: the ids "0", "5" and "x" give 6, as "x" is
    // no number and is passed over. Without any rows it is 0.
    std::int32_t next = 0;
    for (const auto& row : view.properties)
        if (const auto id = integervalue(cell(row, 0))) next = std::max(next, *id + 1);
    std::vector<std::string> row(8);
    row[0] = std::to_string(next);
    row[1] = reference.shortDescription;
    // The rows and the references go in step: element r of the references belongs to row r.
    view.properties.resize(view.propertyreferences.size());
    view.properties.push_back(std::move(row));
    view.propertyreferences.push_back(reference);
}

// Works out which list buttons make sense for the current contents. classificationrow counts from
// 1; the number of completeness entries is passed in because the view does not hold them.
Flow2ListState flow2liststate(const FlowMeta2View& view, int classificationrow, std::size_t completenesscount)
{
    Flow2ListState state;
    state.classificationeditdelete = !view.classifications.empty();
    // A source belongs to a classification, so there must be at least one before a source can be
    // added.
    state.sourceadd = state.classificationeditdelete;
    // The row is checked before it is used as an index. If it names no classification,
    // sourceeditdelete keeps its default.
    if (classificationrow >= 1 && classificationrow <= static_cast<int>(view.classifications.size()))
        state.sourceeditdelete =
            !view.classifications[static_cast<std::size_t>(classificationrow - 1)].referenceToSource.empty();
    state.methodeditdelete = !view.supportedmethods.empty();
    state.completenesseditdelete = completenesscount > 0;
    return state;
}

// --- the project side

std::string elcdfolder() { return programsettings != nullptr ? programsettings->importpathELCD : std::string(); }

std::string elcdpath(const std::string& uri) { return elcdfilepath(uri, elcdfolder()); }

// An empty name stands for the ELCD folder itself, without a trailing separator being added.
std::string elcdsubfolder(const std::string& name)
{
    const std::string folder = elcdfolder();
    return name.empty() ? folder : (fs::path(folder) / name).string();
}

// Forms the relative uri for a file the user picked, but only if that uri leads back to the same
// file. With the subfolder "sources", a file a.xml gives "..\sources\a.xml"; a file of that name
// from another folder gives no value.
std::optional<std::string> urioffile(const std::string& filename, const std::string& subfolder)
{
    const std::string name = fs::path(filename).filename().string();
    const std::string uri = subfolder.empty() ? name : "..\\" + subfolder + "\\" + name;
    const std::string target = elcdpath(uri);
    if (name.empty() || target.empty()) return std::nullopt;
    std::error_code error;
    // Both paths are brought to canonical form before the comparison, so that links and parts such
    // as ".." do not make the same file look different. The weak form also accepts a path whose
    // last parts do not exist. With the error argument a failure gives no value instead of an
    // exception.
    const fs::path chosen = fs::weakly_canonical(filename, error);
    if (error) return std::nullopt;
    const fs::path named = fs::weakly_canonical(target, error);
    if (error || chosen != named) return std::nullopt;
    return uri;
}

std::string outsidefoldermessage(const std::string& filename, const std::string& subfolder)
{
    return "The file " + filename + " does not lie in the folder " + elcdsubfolder(subfolder) +
           ", so a reference cannot name it there";
}

// The unit and location stored in the record are offered even when the project's lists lack them,
// as namechoice adds them. The entry for a new one ends in " ...".
MetaNameLists metanamelists(const std::string& unit, const std::string& location)
{
    return {namechoice(itemnames(*units), unit, units->getdisplayname(0) + " ..."),
            namechoice(itemnames(*regions), location, regions->getdisplayname(0) + " ...")};
}

namespace {

// What a take can change besides the record: the item's own fields and the lists it adds to.
template <class Item>
auto itemstate(const Item& item)
{
    // The requires tests are settled at compile time, so one template serves processes and both
    // kinds of flow, and each type contributes only the fields it has. The result is compared as a
    // whole before and after a take.
    std::string fields = item.name + '\n' + item.code;
    if constexpr (requires { item.description; }) fields += '\n' + item.description + '\n' + item.date;
    std::int32_t place = 0;
    if constexpr (requires { item.stage; }) place = item.stage;
    if constexpr (requires { item.klass; }) place = item.klass;
    if constexpr (requires { item.compartment; }) place = item.compartment;
    int infra = 0;
    if constexpr (requires { item.infra; }) infra = item.infra;
    // The list counts are part of the state because a take can add a unit or a region. Such an
    // addition changes the project even if the item itself stays the same.
    return std::make_tuple(fields, place, item.region, static_cast<std::int32_t>(item.unit), infra,
                           item.sourceid.kind, item.sourceid.number, guidtostr(item.sourceid.uuid), units->count,
                           regions->count, stages->count, klasses->count, compartments->count);
}

// An empty name means that nothing was chosen and must not become a list entry.
void addname(Tunits& list, const std::string& name)
{
    if (!name.empty()) list.findoradd(name);
}
void addname(Tregions& list, const std::string& name)
{
    if (!name.empty()) list.findoradd(name);
}

// Turns the text of a check function into an exception; an empty text means there is no problem.
void raiseunless(const std::string& problem)
{
    if (!problem.empty()) throw EConvertError(problem);
}

}  // namespace

// Stores an edited view into a process of the project, adds its unit and location to the lists and
// lets the process take over the metadata. An invalid view raises before the process is even
// looked up.
void takeprocessmeta1(std::int32_t process, const ProcessMeta1View& view)
{
    raiseunless(checkmeta1view(view));
    Tprocess& item = processes->item(process);
    // The process may hold metadata of the other format or none at all. There is nothing to store
    // into then, and the call ends without a change.
    if (item.metaformat != metaformat_ecospold || !item.metainformation1) return;
    TProcessMetaInformation1& record = *item.metainformation1;
    // The view and the item's state are taken before storing, as the record is overwritten in
    // place and could not be compared later.
    const ProcessMeta1View before = processmeta1view(record);
    const auto state = itemstate(item);
    storeprocessmeta1(view, record);
    // The names go into the lists before takemetainformation runs, so the unit and region are
    // already there when the process takes over its metadata.
    addname(*units, record.unit);
    addname(*regions, record.location);
    processes->takemetainformation(process);
    // The record is read back and compared with the view from before, not with the one passed in.
    // Confirming an editor without changes therefore leaves the project unmodified, unless taking
    // over the metadata altered the item or a list.
    if (!(processmeta1view(record) == before) || itemstate(processes->item(process)) != state) status->markmodified();
}

// The same sequence for ELCD metadata: check, look up, remember, store, take over, compare. There
// are no unit or location names to add to the lists here.
void takeprocessmeta2(std::int32_t process, const ProcessMeta2View& view)
{
    raiseunless(checkprocessmeta2view(view));
    Tprocess& item = processes->item(process);
    if (item.metaformat != metaformat_elcd || !item.metainformation2) return;
    TProcessMetaInformation2& record = *item.metainformation2;
    const ProcessMeta2View before = processmeta2view(record);
    const auto state = itemstate(item);
    storeprocessmeta2(view, record);
    processes->takemetainformation(process);
    if (!(processmeta2view(record) == before) || itemstate(processes->item(process)) != state) status->markmodified();
}

namespace {
// Shared by the environmental and economic flows, whose lists are different types. The caller has
// already checked the view.
template <class List>
void takeflow1(List& list, std::int32_t flow, const FlowMeta1View& view)
{
    auto& item = list.item(flow);
    if (item.metaformat != metaformat_ecospold || !item.metainformation1) return;
    TFlowMetaInformation1& record = *item.metainformation1;
    std::string ignored;
    const FlowMeta1View before = flowmeta1view(record, view.economic, ignored);
    // The text itself is remembered as well, because the view reduces it to a flag. A text that
    // cannot be read shows as FALSE and is stored as the text for false: the two views are equal
    // although the record has changed.
    const std::string infrastructure = record.infrastructureProcess;
    const auto state = itemstate(item);
    storeflowmeta1(view, record);
    list.takemetainformation(flow);
    if (!(flowmeta1view(record, view.economic, ignored) == before) || record.infrastructureProcess != infrastructure ||
        itemstate(list.item(flow)) != state)
        status->markmodified();
}

// Here only the record is written, so comparing its views before and after is enough, and the
// item's own state is not needed.
template <class List>
void takeflow2(List& list, std::int32_t flow, const FlowMeta2View& view)
{
    auto& item = list.item(flow);
    if (item.metaformat != metaformat_elcd || !item.metainformation2) return;
    TFlowMetaInformation2& record = *item.metainformation2;
    const FlowMeta2View before = flowmeta2view(record, view.economic);
    storeflowmeta2(view, record);
    if (!(flowmeta2view(record, view.economic) == before)) status->markmodified();
}
}  // namespace

// The kind 'E' selects the environmental flows and any other letter the economic ones. The fields
// stored depend on view.economic instead, so the caller has to keep the two in agreement.
void takeflowmeta1(char kind, std::int32_t flow, const FlowMeta1View& view)
{
    raiseunless(checkflowmeta1view(view));
    if (kind == 'E')
        takeflow1(*environmentalflows, flow, view);
    else
        takeflow1(*economicflows, flow, view);
}

// Chooses the list in the same way as takeflowmeta1. The UUID is checked first, so an invalid one
// raises before a flow is looked up.
void takeflowmeta2(char kind, std::int32_t flow, const FlowMeta2View& view)
{
    raiseunless(checkflowmeta2view(view));
    if (kind == 'E')
        takeflow2(*environmentalflows, flow, view);
    else
        takeflow2(*economicflows, flow, view);
}
