// toolkit/numtext.h: numbers and booleans to text and back under the global digits setting
// and decimal separator, and the value ranges of the plots. Locale-independent: the texts
// do not change when the C locale becomes the user's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// --- numbers and booleans to text

// x under `digits`: 0 gives signchar(x); 1 to 6 the general format with that many
// significant digits (at least 2); above 6 numtostrfull(x).
std::string numtostr(float x);
// As numtostr, but 1 to 17 digits use the general format and above 17 extendedtostrfull(x).
std::string extendedtostr(long double x);
// General format with 7 significant digits.
std::string numtostrfull(float x);
// General format with 18 significant digits.
std::string extendedtostrfull(long double x);
// '+' when x > 0, '0' when x = 0, '-' otherwise (not-a-number included).
char signchar(float x);
std::string booleantostr(bool b);   // "TRUE" or "FALSE"

// The general format every shown number uses: `precision` significant digits (clamped to
// 2..18), fixed notation while the decimal exponent e of 0.d1d2.. x 10^e lies in
// -3..precision, otherwise "d.ddE-n"; "INF", "-INF", "NAN". `separator` stands between
// integer and fraction digits.
std::string format_general(long double x, int precision, char separator);

// |x| (finite, not zero) rounded to `precision` significant digits, halves away from zero:
// digits d1..dp and the exponent of d1.d2..dp x 10^exponent.
struct RoundedDigits {
    std::string digits;
    int exponent = 0;
};
RoundedDigits round_significant(long double x, int precision);

// --- text to numbers and booleans

// Optional blanks, optional sign, digits with at most one `separator`, optional exponent
// "E"/"e" with optional sign, optional blanks. Empty when the text breaks that syntax or the
// value lies outside the range of a single.
std::optional<float> parse_num(std::string_view text, char separator);

// Raises EConvertError "'" + text + "' is not a valid num value" on any failure.
float strtonum(const std::string& text);
// "TRUE" / "FALSE" in any letter case; anything else raises EConvertError
// "'" + text + "' is not a valid boolean value".
bool strtoboolean(std::string_view text);

// The EConvertError texts, for the readers that raise them too.
std::string invalid_num_text(std::string_view text);
std::string invalid_boolean_text(std::string_view text);

// --- value ranges and world windows

struct Tinterval {
    float lower = 0;
    float upper = 0;
};

// xmin, xmax, ymin, ymax: the world window of a plot.
struct Trectangle {
    float xmin = 0;
    float xmax = 0;
    float ymin = 0;
    float ymax = 0;
};

// Raises EInvalidArgument when lower > upper; equal bounds are allowed.
Tinterval makeinterval(float lower, float upper);
// Raises EInvalidArgument when either interval has lower > upper.
Trectangle makerectangle(const Tinterval& x, const Tinterval& y);
