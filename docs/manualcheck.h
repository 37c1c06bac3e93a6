// docs/manualcheck.h: the check of the manual against the program, run in every build: every
// caption the manual quotes is one of the program's texts, every link of the manual and every page
// the program opens is a page of the manual, and every help context the program sets has a page.
// What fails is told by file and line.
#pragma once

#include "docs/manualsource.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// A text at its place: a string literal of a source, a quote of the manual, an argument of a call.
struct Located {
    std::string text;
    std::string file;   // as it is told, "shell/commands.cpp"
    int line = 0;
    std::string where() const { return file + ":" + std::to_string(line); }
};

// A C++ source as the check reads it: its string literals (adjacent ones joined, escapes read),
// and the code without comments, each literal standing in it as "@n" in quotes, n its index in
// `literals`; the lines stay where they were.
struct LexedSource {
    std::string file;
    std::vector<Located> literals;
    std::string code;
};
LexedSource lexsource(std::string_view source, const std::string& file);

// The calls of a routine in the code that pass arguments, each with its arguments' text;
// declarations and definitions of the routine are no calls.
struct Call {
    std::vector<std::string> arguments;
    int line = 0;
};
std::vector<Call> calls(const std::string& code, std::string_view routine);

// The integer constants the code defines, "constexpr int name = 210;".
std::map<std::string, int> intconstants(const std::string& code);

// A quote as the manual's quotes are compared: spaces run together and trimmed, without a label's
// colon at the end; for a text of the program also without the "&" that marks the underlined letter
// ("&&" is one "&").
std::string comparable(std::string_view text, bool program);

struct Faults {
    std::vector<std::string> faults;     // fail the build
    std::vector<std::string> warnings;   // are told
};

// The double-quoted texts of the manual's pages, outside code and comments; a quote may run over
// lines but not over the end of its paragraph.
std::vector<Located> manualquotes(const ManualSource& manual, const std::string& file, Faults& faults);

struct ManualCheck {
    std::string manualfile;   // as it is told, "docs/manual.md"
    std::string manual;       // its text
    std::string exceptionsfile;
    std::string exceptions;   // quotes that are no captions, one a line; "#" starts a comment line
    std::vector<Located> programtexts;
    std::vector<Located> programpages;   // the pages the program opens, where it names them
    struct Context {
        int context = 0;
        std::string where;
    };
    std::vector<Context> contexts;       // the help contexts the program sets
    std::map<int, std::string> helppages;   // the page of each help context
};
Faults checkmanual(const ManualCheck& check);
