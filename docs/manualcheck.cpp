/*
 * Checks a user manual against the program it describes: captions quoted in the manual must occur
 * among the program's texts, and links, opened pages and help contexts must lead somewhere.
 * lexsource turns source text into code whose literals are numbered placeholders, so that calls
 * and intconstants can search such code without tripping over comments or strings. checkmanual
 * takes the program's texts, pages and contexts already gathered and compares them with what it
 * reads from the manual, bringing captions on both sides into one form with comparable. Line
 * numbers are carried along throughout, because findings name a place to look.
 */
#include "docs/manualcheck.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>
#include <set>

namespace {

// The cast matters for bytes above 127: where char is signed they are negative, and std::isalnum
// is undefined for negative values other than EOF.
bool isword(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool isblank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The word that ends just before `at`: a literal's prefix ("u8", "R"), a name or a number.
std::string_view wordbefore(std::string_view s, std::size_t at)
{
    // The result is empty when `at` is 0 or follows a character that is no part of a word, which
    // the literal readers take as "no prefix".
    std::size_t begin = at;
    while (begin > 0 && isword(s[begin - 1])) --begin;
    return s.substr(begin, at - begin);
}

int linesin(std::string_view s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// Reads one literal whose opening quote is at s[at]; returns the offset just after it.
std::size_t readliteral(std::string_view s, std::size_t at, std::string& text)
{
    static const std::set<std::string_view> raw{"R", "u8R", "uR", "UR", "LR"};
    // The whole word must match, so a longer name that merely ends in R does not make the literal
    // raw.
    if (raw.contains(wordbefore(s, at))) {
        const std::size_t open = s.find('(', at);
        if (open == std::string_view::npos) return s.size();
        // For R"x(a"b)x" the delimiter between quote and parenthesis is x, so the literal ends at
        // )x" and the quote inside it is plain text.
        std::string close(1, ')');   // )delimiter"
        close.append(s.substr(at + 1, open - at - 1)).push_back('"');
        // A raw literal that is never closed runs to the end of the source; taking the minimum
        // turns npos into a usable offset.
        const std::size_t end = std::min(s.find(close, open), s.size());
        text += s.substr(open + 1, end - open - 1);
        return std::min(end + close.size(), s.size());
    }
    std::size_t i = at + 1;
    // A line end also stops an ordinary literal, so an unclosed quote cannot swallow the rest of
    // the source.
    for (; i < s.size() && s[i] != '"' && s[i] != '\n'; ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            text += s[i];
            continue;
        }
        const char e = s[++i];
        switch (e) {
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case 'x':
        case 'u':
        case 'U':
            while (i + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) != 0) ++i;
            text += '?';   // a character by its number is no caption's
            break;
        default: text += e;
        }
    }
    // Steps over whatever stopped the loop, a newline included; lexsource counts the newlines up
    // to this offset, so its line number stays right.
    return std::min(i + 1, s.size());
}

// The offset just after the comment that begins at `at`, or `at` when none begins there.
std::size_t aftercomment(std::string_view s, std::size_t at)
{
    // Stops in front of the newline, which lexsource then copies and counts like any other.
    if (s.substr(at, 2) == "//") return std::min(s.find('\n', at), s.size());
    if (s.substr(at, 2) != "/*") return at;
    const std::size_t end = s.find("*/", at + 2);
    return end == std::string_view::npos ? s.size() : end + 2;
}

// The offset after the blanks and comments from `at`.
std::size_t skipblank(std::string_view s, std::size_t at)
{
    // Blanks and comments may alternate freely; the loop ends once neither moves the offset on.
    for (std::size_t next = at; at < s.size(); at = next) {
        next = isblank(s[at]) ? at + 1 : aftercomment(s, at);
        if (next == at) break;
    }
    return at;
}

// The quote that goes on a literal after `at`: its offset, or npos when none follows.
std::size_t nextliteral(std::string_view s, std::size_t at)
{
    // The longest prefix, such as u8R, has three characters, so a longer word leaves s[i] on a
    // letter and the test below fails.
    std::size_t i = at;
    while (i < s.size() && isword(s[i]) && i - at < 3) ++i;
    const std::string_view prefix = s.substr(at, i - at);
    static const std::set<std::string_view> prefixes{"", "R", "u8", "u", "U", "L", "u8R", "uR", "UR", "LR"};
    return i < s.size() && s[i] == '"' && prefixes.contains(prefix) ? i : std::string_view::npos;
}

}  // namespace

// Keeps each piece of code on its source line, so that a line counted in the result is valid for
// the file. For example, show("a, b"); becomes show("@0"); and literals[0] holds the text a, b. A
// prefix of the first literal stays in the code in front of the placeholder.
LexedSource lexsource(std::string_view s, const std::string& file)
{
    LexedSource out{file, {}, {}};
    std::string& code = out.code;
    code.reserve(s.size());
    int line = 1;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (const std::size_t end = aftercomment(s, i); end != i) {
            const int lines = linesin(s.substr(i, end - i));
            // The newlines keep later line numbers right, and the blank keeps the words on either
            // side of the comment from running together.
            code.append(static_cast<std::size_t>(lines), '\n').push_back(' ');
            line += lines;
            i = end;
        } else if (c == '\'') {
            static const std::set<std::string_view> prefixes{"", "u8", "u", "U", "L"};
            if (!prefixes.contains(wordbefore(s, i))) {   // a digit separator, 1'000
                code += c;
                ++i;
                continue;
            }
            // The character is blanked because a quote, comma or bracket in it would otherwise
            // open a string here or upset the argument splitting in calls. An escape is skipped as
            // a pair, so '\'' does not end early.
            for (++i; i < s.size() && s[i] != '\'' && s[i] != '\n'; ++i)
                if (s[i] == '\\') ++i;
            code += "' '";
            ++i;
        } else if (c == '"') {
            Located literal{{}, file, line};
            std::size_t end = readliteral(s, i, literal.text);
            // Literals that follow one another are one text.
            for (std::size_t next; (next = nextliteral(s, skipblank(s, end))) != std::string_view::npos;)
                end = readliteral(s, next, literal.text);
            const int lines = linesin(s.substr(i, end - i));
            // The number is the literal's index in out.literals, so it must be taken before the
            // push below. Newlines from within the literal follow the placeholder instead of
            // splitting it.
            code += "\"@" + std::to_string(out.literals.size()) + "\"";
            code.append(static_cast<std::size_t>(lines), '\n');
            line += lines;
            out.literals.push_back(std::move(literal));
            i = end;
        } else {
            if (c == '\n') ++line;
            code += c;
            ++i;
        }
    }
    return out;
}

// Finds calls by text alone and returns their arguments as trimmed source text, with string
// arguments still as placeholders. Calls without arguments are left out.
std::vector<Call> calls(const std::string& code, std::string_view routine)
{
    std::vector<Call> result;
    int line = 1;
    std::size_t counted = 0;
    for (std::size_t at = code.find(routine); at != std::string::npos; at = code.find(routine, at + 1)) {
        const std::size_t open = code.find_first_not_of(" \t\r\n", at + routine.size());
        // Rejects a match inside a longer name: a word character in front, or something other than
        // a parenthesis after it, as for "show" in "showall(".
        if ((at > 0 && isword(code[at - 1])) || open == std::string::npos || code[open] != '(') continue;
        std::size_t before = at;
        // In "return KAVLA::help::showhelp(" this moves `before` back over help:: and KAVLA:: to
        // the end of "return", so the word tested next is the one in front of the full name.
        for (;;) {   // past the blanks and the names that qualify the routine's, "KAVLA::help::"
            while (before > 0 && isblank(code[before - 1])) --before;
            if (before < 2 || code.compare(before - 2, 2, "::") != 0) break;
            before -= 2 + wordbefore(code, before - 2).size();
        }
        // A declaration or definition has its type in front: "void showhelp(", "int* f(".
        static const std::set<std::string_view> statements{"return", "else", "do", "co_return"};
        const std::string_view word = wordbefore(code, before);
        if (before > 0 && ((!word.empty() && !statements.contains(word)) || code[before - 1] == '*' || code[before - 1] == '&'))
            continue;
        // Counts just the newlines since the last accepted match, so the code is not recounted
        // from its start; rejected matches leave `counted` alone and their stretch is included
        // next time.
        line += linesin(std::string_view(code).substr(counted, at - counted));
        counted = at;
        Call found;
        found.line = line;
        int depth = 0;
        std::string argument;
        for (std::size_t i = open + 1; i < code.size(); ++i) {
            const char c = code[i];
            // Only a comma or parenthesis outside nested brackets ends an argument: f(a, g(b, c))
            // yields "a" and "g(b, c)". The test precedes the depth changes, so the closing
            // parenthesis of the call never makes depth negative.
            if ((c == ',' || c == ')') && depth == 0) {
                const std::size_t first = argument.find_first_not_of(" \t\r\n");
                const std::size_t last = argument.find_last_not_of(" \t\r\n");
                if (first != std::string::npos) found.arguments.push_back(argument.substr(first, last - first + 1));
                argument.clear();
                if (c == ')') break;
                continue;
            }
            if (c == '(' || c == '[' || c == '{') ++depth;
            if (c == ')' || c == ']' || c == '}') --depth;
            argument += c;
        }
        if (!found.arguments.empty()) result.push_back(std::move(found));
    }
    return result;
}

// Maps names to values for constants written as a plain decimal number. Expressions, signs and
// other types do not match and are passed over; a name that occurs twice keeps its last value.
std::map<std::string, int> intconstants(const std::string& code)
{
    static const std::regex constant(R"(^constexpr\s+int\s+(\w+)\s*=\s*(\d+)\s*;)");
    std::map<std::string, int> result;
    for (std::size_t at = code.find("constexpr"); at != std::string::npos; at = code.find("constexpr", at + 1)) {
        std::smatch m;
        // Cuts out the text from the keyword through its semicolon, so that ^ in the pattern means
        // the start of this declaration and the search cannot run on into the next one.
        const std::string declaration = code.substr(at, std::min(code.find(';', at), code.size()) - at + 1);
        // std::stoi throws std::out_of_range for a number that does not fit an int.
        if (std::regex_search(declaration, m, constant)) result[m[1]] = std::stoi(m[2]);
    }
    return result;
}

// Brings a text into the form in which captions are compared: blank runs become one space and
// outer blanks go. With `program` set, the & that marks a shortcut key goes too, so "&Save  as:"
// becomes "Save as" and "R&&D" becomes "R&D". Manual text is passed without it, since an & there
// is meant literally.
std::string comparable(std::string_view text, bool program)
{
    std::string result;
    bool space = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isblank(c)) {
            // The space is only noted here and written before the next character, so trailing
            // blanks are never added; leading ones are dropped because the result is still empty.
            space = !result.empty();
            continue;
        }
        if (space) result += ' ';
        space = false;
        if (program && c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') result += text[++i];
            continue;
        }
        result += c;
    }
    if (result.ends_with(':')) result.pop_back();   // a label's colon: the manual may quote it without
    return result;
}

// Collects the texts between double quotes, each with the line where it opened, and adds a fault
// for a quote cut off by the end of its paragraph.
std::vector<Located> manualquotes(const ManualSource& manual, const std::string& file, Faults& faults)
{
    std::vector<Located> quotes;
    for (const ManualPage& page : manual.pages) {
        const std::string_view text = page.text;
        int line = page.line + 1;
        bool fence = false;
        // Declared per page, so a quote left open cannot pair with one on the next page.
        std::optional<Located> open;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const bool linestart = i == 0 || text[i - 1] == '\n';
            if (linestart && text.substr(i, 3) == "```") fence = !fence;
            // Tested before the fence, so that lines inside a fenced block are still counted.
            if (c == '\n') {
                ++line;
                // A blank line ends the paragraph, and a quote that is still open.
                const std::size_t next = text.find_first_not_of(" \t\r", i + 1);
                if (open && (next == std::string_view::npos || text[next] == '\n')) {
                    faults.faults.push_back(open->where() + ": a quote that does not end in its paragraph");
                    open.reset();
                }
                // A quote may run over a line end; comparable later turns this newline into a
                // space.
                if (open) open->text += c;
            } else if (fence) {
                continue;
            } else if (text.substr(i, 4) == "<!--") {
                const std::size_t end = std::min(text.find("-->", i), text.size());
                // The jump skips the newline branch above, so the lines of the HTML comment have
                // to be counted here. The loop's own ++i completes the step past "-->".
                line += linesin(text.substr(i, end - i));
                i = end + 2;
            } else if (c == '`') {
                // A code span: what the user types, not a caption.
                const std::size_t ticks = text.find_first_not_of('`', i) - i;
                const std::size_t end = text.find(std::string(ticks, '`'), i + ticks);
                if (end == std::string_view::npos) continue;
                line += linesin(text.substr(i, end - i));
                i = end + ticks - 1;
            } else if (c == '"') {
                if (open) {
                    quotes.push_back(std::move(*open));
                    // Moving from the value leaves the optional engaged, so without the reset the
                    // next quote would be taken as a closing one.
                    open.reset();
                } else {
                    open = Located{{}, file, line};
                }
            } else if (open) {
                open->text += c;
            }
        }
    }
    return quotes;
}

// Gathers findings from the whole manual instead of stopping at the first. Broken references and
// unknown captions become faults; superfluous exceptions are only warnings.
Faults checkmanual(const ManualCheck& check)
{
    Faults result;
    auto fault = [&result](const std::string& where, const std::string& what) {
        result.faults.push_back(where + ": " + what);
    };
    const ManualSource manual = readmanual(check.manual);
    for (const ManualFault& f : manual.faults) fault(check.manualfile + ":" + std::to_string(f.line), f.what);
    // Filled completely before links are tested, because a page may link to one that comes later.
    std::set<std::string> pages;
    for (const ManualPage& page : manual.pages) pages.insert(page.name);

    for (const ManualPage& page : manual.pages)
        for (const ManualLink& link : manuallinks(page))
            if (!pages.contains(link.page))
                fault(check.manualfile + ":" + std::to_string(link.line),
                      "the link \"" + comparable(link.text, false) + "\" goes to \"" + link.page +
                          ".html\", which is no page of the manual");

    std::set<std::string> texts;
    for (const Located& text : check.programtexts) {
        texts.insert(comparable(text.text, true));
        // A file dialog's filter holds its file types apart by ";;", each a text of its own.
        std::string_view rest = text.text;
        // "Images (*.png);;All files (*)" adds both parts beside the whole text inserted above;
        // the part after the last separator is added behind the loop.
        for (std::size_t end; (end = rest.find(";;")) != std::string_view::npos; rest.remove_prefix(end + 2))
            texts.insert(comparable(rest.substr(0, end), true));
        texts.insert(comparable(rest, true));
    }
    struct Exception {
        int line = 0;
        bool quoted = false;
    };
    std::map<std::string, Exception> exceptions;
    int number = 0;
    for (std::size_t at = 0; at < check.exceptions.size();) {
        const std::size_t end = std::min(check.exceptions.find('\n', at), check.exceptions.size());
        const std::string quote = comparable(std::string_view(check.exceptions).substr(at, end - at), false);
        at = end + 1;
        // Counts blank and # lines too, so the number matches the exceptions file. For a repeated
        // entry, emplace keeps the first line.
        ++number;
        if (!quote.empty() && !quote.starts_with('#')) exceptions.emplace(quote, Exception{number});
    }
    for (const Located& quote : manualquotes(manual, check.manualfile, result)) {
        const std::string text = comparable(quote.text, false);
        // Exceptions are looked up before the program's texts, so an entry counts as quoted even
        // when the program has that text as well; the loop below then warns that it is not needed.
        if (const auto at = exceptions.find(text); at != exceptions.end())
            at->second.quoted = true;
        else if (!texts.contains(text))
            fault(quote.where(), "\"" + text + "\" is no text of the program: quote the caption as the program "
                                 "writes it, or list a quote that is no caption in " + check.exceptionsfile);
    }
    // Goes through the entries in order of their text, not of their lines. One entry can earn both
    // warnings.
    for (const auto& [text, exception] : exceptions) {
        const std::string where = check.exceptionsfile + ":" + std::to_string(exception.line) + ": \"" + text + "\" ";
        if (!exception.quoted) result.warnings.push_back(where + "is quoted nowhere in the manual");
        if (texts.contains(text)) result.warnings.push_back(where + "is a text of the program and needs no exception");
    }

    for (const Located& page : check.programpages)
        if (!pages.contains(page.text))
            fault(page.where(), "the program opens the page \"" + page.text + "\", which the manual does not have");
    for (const ManualCheck::Context& context : check.contexts)
        if (!check.helppages.contains(context.context))
            fault(context.where, "the help context " + std::to_string(context.context) +
                                     " has no page in the table of help contexts (toolkit/programfiles.cpp)");
    return result;
}
