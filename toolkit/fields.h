// toolkit/fields.h: cutting delimited text into fields, and the small character routines
// beside them. Header-only and standard library only: the numerics, which sit below the
// toolkit, include it for their pedigree parser.
#pragma once

#include <algorithm>
#include <string>

// The first character, or a blank when the text is empty.
inline char firstchar(const std::string& text) { return text.empty() ? ' ' : text.front(); }

// The last character, or a blank when the text is empty.
inline char lastchar(const std::string& text) { return text.empty() ? ' ' : text.back(); }

// field := the part of source before the first delimiter; that part and the delimiter leave
// source. Without a delimiter field takes the whole source and source becomes empty.
inline void cutfield(char delimiter, std::string& source, std::string& field)
{
    const std::string::size_type at = source.find(delimiter);
    if (at == std::string::npos) {
        field = std::move(source);
        source.clear();
    } else {
        field.assign(source, 0, at);
        source.erase(0, at + 1);
    }
}

// Removes the part of source up to and including the first delimiter; empties a source
// that holds none.
inline void skipfield(char delimiter, std::string& source)
{
    const std::string::size_type at = source.find(delimiter);
    if (at == std::string::npos)
        source.clear();
    else
        source.erase(0, at + 1);
}

inline void cuttabfield(std::string& source, std::string& field) { cutfield('\t', source, field); }

inline void skiptabfield(std::string& source) { skipfield('\t', source); }

inline std::string slashestobackslashes(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Removes a double quote at each end, but only when both ends hold one; a text that is a
// single double quote becomes empty.
inline void stripquotes(std::string& text)
{
    if (text.empty() || text.front() != '"' || text.back() != '"') return;
    if (text.size() == 1)
        text.clear();
    else
        text = text.substr(1, text.size() - 2);
}
