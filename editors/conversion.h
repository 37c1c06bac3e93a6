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

// What the dialog shows for one representation: two captions and two texts, and whether a text
// is the stored value (first) or parameter (second) itself, not a figure worked out from them.
struct ConversionFields {
    std::string label1;
    std::string label2;
    std::string text1;
    std::string text2;
    bool showsvalue = false;
    bool showsparameter = false;
};

// The own value v and parameter q of a distribution (1..4) in a representation. Numbers shown
// as they are stored take 7 significant digits; computed ones are worked out in extended
// precision from the decimals v and q stand for (decimalvalue) and take up to 18, so that they
// show the digits they have: 2 x 0.1 is 0.2. A lognormal value that is not above 0 has no
// mathematical parameters: EInvalidArgument with the message shown to the user. Raises
// EInvalidArgument "Invalid argument" for a distribution outside 1..4.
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
// What OK keeps from the texts of a representation shown for v and q: as convertback, but a
// text left as it was shown for the stored value or parameter gives that single back (7 digits
// do not always), and both texts left alone give back v and q.
ConvertedParameters keptparameters(int distribution, Representation representation, float v, float q,
                                   const std::string& text1, const std::string& text2);
