/*
 * Turns single cells of an imported sheet into what the project stores: a number, a cleaned code,
 * a region or a waste mark. A number cell goes through importednumber, which lets
 * normalisezerocell rewrite it and then parses what is left, raising EConvertError when that is no
 * number. Each rule follows the options passed to it and not the shared importoptions. Two of them
 * reach beyond the cell: extractregionsuffix may add to the region list, and wastekind reads the
 * keywords of the program settings.
 */
#include "exchange/importoptions.h"

#include "exchange/readingprogress.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/uiservices.h"

#include <algorithm>
#include <charconv>

ImportOptions importoptions;

void resetimportoptions(ImportOptions& options)
{
    // Assigning a fresh object also brings the two string lists back to their defaults, whatever
    // an earlier import put in them.
    options = ImportOptions{};
    options.decimalseparator = DecimalSeparator;
}

void normalisezerocell(const ImportOptions& options, std::string& cell)
{
    const auto zero = [&] { cell.assign(1, '0'); };
    // An empty cell is settled here, because front() below needs at least one character.
    if (cell.empty()) {
        if (options.emptyiszero) zero();
        return;
    }
    const char first = cell.front();
    // Only the first character counts, so with xiszero set "x12" becomes "0" as a whole.
    if (options.xiszero && (first == 'x' || first == 'X' || first == '#')) return zero();
    if (options.spaceiszero && cell == " ") return zero();
    if (options.hypheniszero && cell == "-") return zero();
    if (std::find(options.zerostrings.begin(), options.zerostrings.end(), cell) != options.zerostrings.end()) zero();
}

void normalisemissingcode(const ImportOptions& options, std::string& cell)
{
    if (cell.empty()) return;
    const char first = cell.front();
    if ((options.tolerance & codeflag::xgivesnokey) && (first == 'x' || first == 'X')) return cell.clear();
    if ((options.tolerance & codeflag::hashgivesnokey) && first == '#') return cell.clear();
    if (std::find(options.missingcodes.begin(), options.missingcodes.end(), cell) != options.missingcodes.end())
        cell.clear();
}

namespace {

std::string quoted(std::string_view text, std::string_view words)
{
    std::string message;
    message.reserve(text.size() + words.size() + 2);
    message += '\'';
    message.append(text);
    message += '\'';
    message.append(words);
    return message;
}

}  // namespace

std::string invalidfloattext(std::string_view text) { return quoted(text, " is not a valid floating point value"); }

std::string invalidintegertext(std::string_view text) { return quoted(text, " is not a valid integer value"); }

float importednumber(const ImportOptions& options, std::string_view cell)
{
    // The common cells first, without a copy: empty and "0".
    if (cell.empty() && options.emptyiszero) return 0;
    if (cell == "0") return 0;
    std::string text(cell);
    normalisezerocell(options, text);
    if (text == "0") return 0;
    const std::optional<float> value = parse_num(text, options.decimalseparator);
    // The message quotes the cell as it was read, not the text the zero rules worked on.
    if (!value) throw EConvertError(invalidfloattext(cell));
    return *value;
}

// "<EI-ID-123>" leaves "123>" after the prefix and gives 123. Without a ">" the whole rest must be
// a number; trailing letters, an empty number and one too large for 32 bits all raise.
std::int32_t eiidnumber(std::string_view code)
{
    constexpr std::string_view prefix = "<EI-ID-";
    if (!code.starts_with(prefix)) return 0;
    const std::string_view rest = code.substr(prefix.size());
    const std::string_view digits = rest.substr(0, rest.find('>'));
    std::int32_t number = 0;
    const char* first = digits.data();
    const char* last = first + digits.size();
    // from_chars takes a minus sign but no plus sign, so the plus is stepped over first.
    if (!digits.empty() && *first == '+') ++first;   // a sign is allowed, as whole-number texts allow it
    const auto [end, error] = std::from_chars(first, last, number);
    if (digits.empty() || error != std::errc() || end != last) throw EConvertError(invalidintegertext(digits));
    return number;
}

bool mayoverridevalue(const ImportOptions& options, float imported, float existing, UiServices& user)
{
    switch (options.override) {
    case overridemode::never: return existing == 0;
    case overridemode::always:
        // The warning only informs: the value may be replaced whatever the user does with the
        // message.
        if (options.overridewarning && existing != 0) user.message(MessageKind::warning, "Overriding existing value");
        return true;
    case overridemode::onlyzeros: return imported != 0;
    default: return false;
    }
}

std::int32_t extractregionsuffix(const ImportOptions& options, std::string& name, ReadingProgress* reading)
{
    if (options.ignoreregions) return 1;
    const std::size_t open = name.find('[');
    const std::size_t close = name.find(']');
    // The first "]" must be the last character. "Steel [RER]" gives the region "RER" and the name
    // "Steel ", while "a [b] c" and "a [b] [c]" stay whole.
    if (open == std::string::npos || close == std::string::npos || close + 1 != name.size() || close < open) return 1;
    const std::int32_t region = regions->findoradd(name.substr(open + 1, close - open - 1));
    if (reading != nullptr) reading->updatecount(CountLabel::regions);
    name.erase(open);
    return region;
}

std::uint8_t wastekind(const ImportOptions& options, const std::string& klass)
{
    if (options.wastebegin && klass.starts_with("waste")) return 1;
    if (options.wastecontains && programsettings != nullptr) {
        // The keywords are numbered from 1, and letter case counts in the comparison.
        const Tstrvector& words = programsettings->wastes;
        for (std::uint32_t k = 1; k <= words.length; ++k) {
            const std::string& word = words.getelement(k);
            // An empty keyword would be found in every class and make every flow a waste.
            if (!word.empty() && klass.find(word) != std::string::npos) return 1;
        }
    }
    return 0;
}
