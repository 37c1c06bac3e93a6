/*
 * Translates between label texts and their kind, number and suffix; parsing demands one whole
 * valid label, while prefix extraction looks only at the brackets.
 */
#include "model/itemlabel.h"

#include <charconv>

namespace {

// A signed decimal integer filling the whole text: optional sign, then digits only.
// Out-of-range values are junk rather than wrapped, so no label names a wrong item.
bool readlabelnumber(std::string_view text, std::int32_t& value)
{
    // from_chars takes a minus but no plus, so a plus is dropped here first: "+12" reads as 12.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;   // "+-1" has two signs
    }
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

}  // namespace

bool isitemkind(char kind)
{
    return std::string_view("ABCEFGIKMPRSTUW").find(kind) != std::string_view::npos;
}

void parseitemlabel(std::string_view text, Titemlabel& label)
{
    label = Titemlabel{};
    // The shortest label, "[P1]", has four characters, so inner holds at least two below.
    if (text.size() <= 3 || text.front() != '[' || text.back() != ']') return;
    std::string_view inner = text.substr(1, text.size() - 2);
    const char kind = inner.front();
    char suffix = ' ';
    // The suffix goes first because the number must fill the rest: "[P12b]" leaves "P12", while
    // "[Pb]" leaves no digits and stays blank.
    if (inner.back() >= 'a' && inner.back() <= 'z') {
        suffix = inner.back();
        inner.remove_suffix(1);
    }
    std::int32_t number = 0;
    if (!isitemkind(kind) || !readlabelnumber(inner.substr(1), number)) return;
    label.kind = kind;
    label.number = number;
    label.suffix = suffix;
}

std::string makeitemlabel(const Titemlabel& label)
{
    std::string text = "[";
    text += label.kind;
    text += std::to_string(label.number);
    text += ']';
    return text;
}

std::string itemlabelprefix(std::string_view text)
{
    if (text.empty() || text.front() != '[') return {};
    // The content is not checked: "[x] y" gives "[x]".
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return {};
    return std::string(text.substr(0, close + 1));
}
