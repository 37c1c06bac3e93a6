// fuzz/numtext_fuzz.cpp: the number texts on arbitrary text. A text that reads as a number
// reads back as the same single from the text the program writes for it, under either
// decimal separator, and in extended precision as well; every other text is refused with the
// program's own message.
#include "fuzz/fuzzsupport.h"
#include "numerics/errors.h"
#include "toolkit/numtext.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::require;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char separator : {'.', ','}) {
        const auto value = parse_num(text, separator);
        const auto wide = parse_extended(text, separator);
        if (!value) continue;
        require(!std::isnan(*value));
        // Nine significant digits tell every single from its neighbours.
        const std::string written = format_general(*value, 9, separator);
        const auto back = parse_num(written, separator);
        require(back && *back == *value);
        // The same syntax read in extended precision lands on that single or a neighbour (the
        // second rounding may tip a near tie), and the decimal a single stands for is the single.
        require(wide.has_value());
        const float narrowed = static_cast<float>(*wide);
        require(narrowed == *value || std::nextafter(narrowed, *value) == *value ||
                (*value == 0 && std::fabs(narrowed) <= FLT_MIN));
        require(static_cast<float>(decimalvalue(*value)) == *value);
    }
    try {
        strtonum(text);
    } catch (const EConvertError& e) {
        require(std::strcmp(e.what(), invalid_num_text(text).c_str()) == 0);   // a NUL ends both
    }
    try {
        strtoboolean(text);
    } catch (const EConvertError& e) {
        require(std::strcmp(e.what(), invalid_boolean_text(text).c_str()) == 0);
    }
    for (int precision = 2; precision <= 18; precision += 4) {
        long double x = 0;
        if (size >= sizeof x) {
            __builtin_memcpy(&x, data, sizeof x);
            format_general(x, precision, '.');
        }
    }
    return 0;
}
