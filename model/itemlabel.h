// model/itemlabel.h: the short label "[P12]", "[G3]", "[P12b]" that names an item of a project
// in every grid, list and combo box, and the one parser and builder all subsystems share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Kind letters: A alternative, B attribute, C category, E environmental flow, F family,
// G good, I industry, K class, M compartment, P process, R region, S stage, T total,
// U unit, W waste. A blank kind marks a text that is no valid label.
struct Titemlabel {
    char kind = ' ';
    std::int32_t number = 0;   // item number in its list; not checked against the list
    char suffix = ' ';         // 'a'..'z': functional output of a multifunctional process
};

// True for the fifteen kind letters (upper case only).
bool isitemkind(char kind);

// Reads a text that is exactly one label. Never fails: a text that is no label leaves the
// whole record blank (kind ' ', number 0, suffix ' '), whatever the caller passed in.
void parseitemlabel(std::string_view text, Titemlabel& label);

// "[" + kind + number + "]"; the suffix is not written (callers that need [P12b] append it).
std::string makeitemlabel(const Titemlabel& label);

// The leading label of a text such as "[P12] electricity": the text up to and including the
// first "]" when it begins with "["; empty otherwise, also when no "]" follows.
std::string itemlabelprefix(std::string_view text);
