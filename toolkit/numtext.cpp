/*
 * Writes numbers as text, reads them back, and builds checked ranges. Number texts other than a
 * bare sign come from format_general, which lets round_significant choose the decimal digits and
 * then places zeros, separator and exponent itself. The global digits setting selects between the
 * sign alone, a limited precision and the full one. In the other direction parse_num checks the
 * syntax, writes a copy with a point as separator and has from_chars convert it; strtonum turns
 * its empty result into an exception. Both globals are read at each call, so a change shows in the
 * next text.
 */
#include "toolkit/numtext.h"

#include "numerics/errors.h"
#include "toolkit/globals.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
constexpr int general_min_precision = 2;
constexpr int general_max_precision = 18;
// Also the limit in numtostr: from this many digits on it hands over to the full text.
// extended_full_digits does the same for extendedtostr.
constexpr int num_full_digits = 7;
constexpr int extended_full_digits = 18;

// A template, so that a long double is judged unnarrowed: 1E-60 as a float would be 0 and give '0'
// instead of '+'.
template <class Real> char sign_of(Real x)
{
    if (x > 0) return '+';
    if (x == 0) return '0';
    return '-';
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

RoundedDigits round_significant(long double x, int precision)
{
    // 45 correctly rounded digits tell a true tie from a near one: a long double that is not
    // exactly halfway differs from the halfway point by far more than the 45th digit.
    constexpr int exact_digits = 45;
    char buffer[96];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x),
                                       std::chars_format::scientific, exact_digits - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t epos = text.find('e');
    std::string all(1, text[0]);
    // Skips the point at index 1, so `all` holds 45 bare digits; `precision` must stay below that,
    // because the digit after the last kept one is read below.
    all.append(text.substr(2, epos - 2));
    const char* exp_begin = text.data() + epos + 1;
    // from_chars accepts a minus but no leading plus; unskipped, the plus would leave the exponent
    // at 0.
    if (*exp_begin == '+') ++exp_begin;
    RoundedDigits out;
    std::from_chars(exp_begin, text.data() + text.size(), out.exponent);

    // Halves round away from zero, as people round by hand: 0.125 to two digits is 0.13.
    out.digits = all.substr(0, static_cast<std::size_t>(precision));
    if (all[static_cast<std::size_t>(precision)] >= '5') {
        std::size_t i = out.digits.size();
        while (i > 0 && out.digits[i - 1] == '9') out.digits[--i] = '0';
        // Only nines were kept and the carry ran out of the front: 9.996 to three digits goes from
        // "999" to "000", then "100" with the exponent raised from 0 to 1. The length stays
        // `precision`.
        if (i == 0) {
            out.digits.insert(out.digits.begin(), '1');
            out.digits.pop_back();
            ++out.exponent;
        } else {
            ++out.digits[i - 1];
        }
    }
    return out;
}

std::string format_general(long double x, int precision, char separator)
{
    // Not-a-number and the infinities must leave here, since round_significant expects digits and
    // an 'e' in the text.
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    if (x == 0) return "0";
    precision = std::clamp(precision, general_min_precision, general_max_precision);

    const RoundedDigits rounded = round_significant(x, precision);
    // The first digit of a nonzero number is not 0, so only padding goes: 1500 to four digits
    // becomes "15", and its zeros return below from the exponent.
    std::string mantissa = rounded.digits;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    const int exponent = rounded.exponent;

    const int e = exponent + 1;   // as in 0.d1d2... x 10^e
    const int count = static_cast<int>(mantissa.size());
    std::string out = x < 0 ? "-" : "";
    // At precision 3, 0.00012 has e = -3 and stays "0.00012"; 0.000012 has e = -4 and becomes
    // "1.2E-5"; 1234567 has e = 7, above the precision, and becomes "1.23E6".
    if (e >= -3 && e <= precision) {
        if (e <= 0) {
            out += '0';
            out += separator;
            out.append(static_cast<std::size_t>(-e), '0');
            out += mantissa;
        } else if (count <= e) {
            // No fraction is left, so no separator: "15" with e = 4 gets two zeros and reads 1500.
            out += mantissa;
            out.append(static_cast<std::size_t>(e - count), '0');
        } else {
            // The first e digits are the integer part: "125" with e = 2 gives 12, the separator,
            // then 5.
            out.append(mantissa, 0, static_cast<std::size_t>(e));
            out += separator;
            out.append(mantissa, static_cast<std::size_t>(e));
        }
    } else {
        out += mantissa[0];
        if (count > 1) {
            out += separator;
            out.append(mantissa, 1);
        }
        out += 'E';
        out += std::to_string(e - 1);
    }
    return out;
}

char signchar(float x) { return sign_of(x); }

std::string numtostrfull(float x) { return format_general(x, num_full_digits, DecimalSeparator); }

std::string extendedtostrfull(long double x)
{
    return format_general(x, extended_full_digits, DecimalSeparator);
}

std::string numtostr(float x)
{
    if (digits <= 0) return std::string(1, signchar(x));
    if (digits > num_full_digits - 1) return numtostrfull(x);
    return format_general(x, digits, DecimalSeparator);
}

std::string extendedtostr(long double x)
{
    if (digits <= 0) return std::string(1, sign_of(x));
    if (digits > extended_full_digits - 1) return extendedtostrfull(x);
    return format_general(x, digits, DecimalSeparator);
}

std::string booleantostr(bool b) { return b ? "TRUE" : "FALSE"; }

std::optional<float> parse_num(std::string_view text, char separator)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;

    // Checked here by hand so that the syntax is the same for every separator and locale;
    // the normalised copy then goes to from_chars, which rounds correctly.
    std::string normal;
    std::size_t i = begin;
    bool negative = false;
    // A plus is dropped because from_chars rejects one before the mantissa; the plus of an
    // exponent is allowed and copied.
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (negative) normal += '-';
    int mantissa_digits = 0;
    bool separator_seen = false;
    for (; i < end; ++i) {
        const char c = text[i];
        if (is_digit(c)) {
            ++mantissa_digits;
            normal += c;
        } else if (c == separator && !separator_seen) {
            separator_seen = true;
            normal += '.';
        } else {
            break;
        }
    }
    // Refuses a lone sign or separator and a bare exponent such as "E5"; one digit on either side
    // of the separator is enough, so ".5" and "5." pass with a point as separator.
    if (mantissa_digits == 0) return std::nullopt;
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        normal += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) normal += text[i++];
        int exponent_digits = 0;
        for (; i < end && is_digit(text[i]); ++i, ++exponent_digits) normal += text[i];
        if (exponent_digits == 0) return std::nullopt;
    }
    // Whatever stopped the scan early ends here, such as a second separator in "1.2.3" or a blank
    // inside the number.
    if (i != end) return std::nullopt;

    float value = 0;
    const char* first = normal.data();
    const char* last = first + normal.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small for a single is zero; too large is outside the range.
        long double wide = 0;
        std::from_chars(first, last, wide, std::chars_format::general);
        if (std::fabs(wide) >= 1) return std::nullopt;
        return negative ? -0.0f : 0.0f;
    }
    if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
    return value;
}

std::string invalid_num_text(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid num value";
}

std::string invalid_boolean_text(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid boolean value";
}

float strtonum(const std::string& text)
{
    const std::optional<float> value = parse_num(text, DecimalSeparator);
    if (!value) throw EConvertError(invalid_num_text(text));
    return *value;
}

bool strtoboolean(std::string_view text)
{
    const auto equals_ignoring_case = [text](std::string_view word) {
        // Only `text` is raised to capitals, so `word` must be given in them. Both ends are
        // passed, so lengths must agree too; blanks are not trimmed as in parse_num, and "TRUE "
        // fails.
        return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
            return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
        });
    };
    if (equals_ignoring_case("TRUE")) return true;
    if (equals_ignoring_case("FALSE")) return false;
    throw EConvertError(invalid_boolean_text(text));
}

Tinterval makeinterval(float lower, float upper)
{
    if (lower > upper) throw EInvalidArgument();
    return Tinterval{lower, upper};
}

Trectangle makerectangle(const Tinterval& x, const Tinterval& y)
{
    // Checked again because a Tinterval can be filled in directly, without makeinterval.
    if (x.lower > x.upper || y.lower > y.upper) throw EInvalidArgument();
    return Trectangle{x.lower, x.upper, y.lower, y.upper};
}
