// calc/detail/itemnames.cpp
#include "calc/detail/itemnames.h"

#include "model/itemlabel.h"

#include <utility>

// Builds the text that names an item in a message from a word looked up by the kind letter, the
// item's label and, when the input supplies a non-empty one, its name.
std::string item_with_kind(const SystemInput& in, char kind, std::uint32_t item)
{
    static const std::pair<char, const char*> words[] = {{'G', "economic flow"}, {'W', "economic flow"},
                                                          {'E', "environmental flow"}, {'P', "process"},
                                                          {'I', "industry"}, {'A', "alternative"},
                                                          {'C', "category"}, {'T', "total"}, {'F', "family"}};
    const auto number = static_cast<std::int32_t>(item);
    // Must come before the word search, so that word, label and name lookup all use 'W'. The range
    // check keeps item - 1 inside flowkind.
    if (kind == 'G' && item >= 1 && item <= in.flowkind.size() && in.flowkind[item - 1] == 1) kind = 'W';
    std::string text;
    for (const auto& [letter, word] : words)
        if (letter == kind) text = word;
    text += " " + makeitemlabel(Titemlabel{kind, number, ' '});
    if (in.itemtext) {
        const std::string name = in.itemtext(kind, number, ItemText::name);
        if (!name.empty()) text += " " + name;
    }
    return text;
}
