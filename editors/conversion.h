// editors/conversion.h: the uncertainty parameter of a coefficient in the other ways it is
// written: the program's own (value and one spread), the mathematical parameters of each
// distribution and EcoSpold's. The conversion dialog (TConversionForm) shows and reads these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Entries of the representation box, in this order.
enum class Representation : std::uint8_t { own = 0, mathematics = 1, ecospold = 2 };
const std::vector<std::string>& representationnames();   // "KAVLA", "Mathematics", "EcoSpold"

// What the dialog shows for one representation: two captions and two texts.
struct ConversionFields {
    std::string label1;
    std::string label2;
    std::string text1;
    std::string text2;
};

// The own value v and parameter q of a distribution (1..4) in a representation. Numbers shown
// as they are stored take 7 significant digits, computed ones 18. A lognormal value that is
// not above 0 has no mathematical parameters: EInvalidArgument with the message shown to the
// user. Raises EInvalidArgument "Invalid argument" for a distribution outside 1..4.
ConversionFields conversionfields(int distribution, Representation representation, float v, float q);

// What a representation's fields do not show: the triangular EcoSpold form has no field for the
// most likely value, and OK puts the value at the midpoint of its bounds (8 and 14 make it 11).
// Empty for every other form.
std::string conversionnote(int distribution, Representation representation);

// The own value and parameter back from the two texts of a representation.
struct ConvertedParameters {
    float value = 0;
    float parameter = 0;
};
// Raises EConvertError for a text that is no number, and EInvalidArgument with the message
// shown to the user when the numbers lie outside the representation's domain (B below A,
// MaxValue below MinValue, SD95 not above 0) or the result is no finite single.
ConvertedParameters convertback(int distribution, Representation representation, const std::string& text1,
                                const std::string& text2);
