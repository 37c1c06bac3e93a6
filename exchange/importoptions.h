// exchange/importoptions.h: how the tab-delimited and ZEF-IA readers treat the cells other
// programs wrote (ImportOptions, `importoptions`), and the small rules they apply to every
// cell: zero cells, missing codes, numbers in the import's own decimal separator, the
// override decision, the region suffix in square brackets, waste marking and the look-up of a
// resident flow. Every rule takes the options it follows, so tests call it with their own.
#pragma once

#include "model/flowmatching.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ReadingProgress;
class UiServices;

// Values of ImportOptions::override.
namespace overridemode {
inline constexpr std::uint16_t never = 0;
inline constexpr std::uint16_t always = 1;
inline constexpr std::uint16_t onlyzeros = 2;
}  // namespace overridemode

struct ImportOptions {
    bool matchcodes = true;
    // Serves the import's own number parsing only: the program's decimal separator never
    // follows it.
    char decimalseparator = '.';
    bool emptyiszero = true;
    bool spaceiszero = true;
    bool xiszero = true;
    bool hypheniszero = true;
    std::vector<std::string> zerostrings{"n/a", "N/A"};
    bool removequotes = true;
    // Bits of codeflag (model/flowmatching.h): 1 blanks, 2 hyphens, 4 case ignored; 8 a code
    // beginning with X or x, 16 one beginning with "#" is missing.
    std::uint8_t tolerance = 23;
    std::vector<std::string> missingcodes{"n/a", "N/A"};
    std::uint16_t override = overridemode::always;
    bool overridewarning = false;
    bool ignoreregions = true;
    bool wastebegin = true;
    bool wastecontains = false;
};

// The options of the open import window; set to their defaults each time it opens.
extern ImportOptions importoptions;
// The defaults, the decimal separator taken from the program's.
void resetimportoptions(ImportOptions& options);

// Zero rules, in this order, each turning the cell into "0": empty (emptyiszero), first
// character x, X or # (xiszero), exactly one blank (spaceiszero), exactly "-" (hypheniszero),
// equal to a zero string (letter case counts).
void normalisezerocell(const ImportOptions& options, std::string& cell);
// Missing-code rules, each emptying the cell: first character x or X with tolerance bit 8,
// "#" with bit 16, equal to a missing-code string.
void normalisemissingcode(const ImportOptions& options, std::string& cell);

// The cell after the zero rules as a number in the options' decimal separator. Raises
// EConvertError "'<cell>' is not a valid floating point value" when it is none.
float importednumber(const ImportOptions& options, std::string_view cell);
std::string invalidfloattext(std::string_view text);
std::string invalidintegertext(std::string_view text);

// The source number a code "<EI-ID-n>" carries: the characters from the 8th up to the first
// ">" as a whole number; 0 for any other code. Raises EConvertError "'<digits>' is not a valid
// integer value" when they are none.
std::int32_t eiidnumber(std::string_view code);

// Whether a non-zero imported value may replace `existing`: "Never" only over 0, "Always"
// (after the warning "Overriding existing value" over a non-zero value, when asked for),
// "Only zeros" always; any other mode never.
bool mayoverridevalue(const ImportOptions& options, float imported, float existing, UiServices& user);

// Unless regions are ignored, a name ending in "[region]" loses the brackets and what they
// hold (a blank before "[" stays), and the region is found or added; its count goes to the
// reading progress when there is one. Returns the region, 1 (none) when the name keeps its
// brackets.
std::int32_t extractregionsuffix(const ImportOptions& options, std::string& name, ReadingProgress* reading);

// 1 (waste) when the class cell begins with "waste" and wastebegin is set, or contains one of
// the waste keywords of the program settings and wastecontains is set; else 0 (good).
std::uint8_t wastekind(const ImportOptions& options, const std::string& klass);
