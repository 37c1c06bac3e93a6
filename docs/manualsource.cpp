#include "docs/manualsource.h"

#include <algorithm>
#include <regex>
#include <set>
#include <utility>

namespace {

bool isname(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos) {
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        result.push_back(text.substr(at, end - at));
        at = end;
    }
    return result;
}

std::string_view withoutend(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line;
}

std::size_t indentof(std::string_view line) { return std::min(line.find_first_not_of(' '), line.size()); }

// Where the text of a list item begins ("- text", "12. text"): the column after its marker and
// the blanks that follow it; 0 for a line that starts no list item.
std::size_t itemtextcolumn(std::string_view line)
{
    std::size_t at = indentof(line);
    if (at < line.size() && (line[at] == '-' || line[at] == '*' || line[at] == '+')) {
        ++at;
    } else {
        const std::size_t digits = at;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
        if (at == digits || at >= line.size() || (line[at] != '.' && line[at] != ')')) return 0;
        ++at;
    }
    if (at < line.size() && line[at] != ' ') return 0;
    return std::min(line.find_first_not_of(' ', at), line.size());
}

// Follows the list items of a page. A line right after an item's text, with no blank line
// between, that stands left of the item's text is read by Markdown as more of that text, not as
// the paragraph its writer meant: on paper and on screen it runs on inside the item. A heading,
// a fence, a comment, a quote or a rule may follow an item so; they start blocks of their own.
class ListItems {
public:
    // Whether the line runs on into the item before it in that way.
    bool runsintoitem(std::string_view line)
    {
        if (line.empty()) {
            m_blank = true;
            return false;
        }
        const bool blank = std::exchange(m_blank, false);
        if (const std::size_t column = itemtextcolumn(line); column != 0) {
            m_column = column;
            return false;
        }
        if (m_column == 0 || indentof(line) >= m_column) return false;
        const std::string_view start = line.substr(indentof(line));
        const bool ownblock = start.starts_with("#") || start.starts_with("```") || start.starts_with("<!--") ||
                              start.starts_with(">") || start.starts_with("---");
        m_column = 0;   // the list has ended; a run-on paragraph is told once, at its first line
        return !(blank || ownblock);
    }
    void restart() { *this = ListItems(); }

private:
    std::size_t m_column = 0;   // of the text of the list item the lines belong to; 0 in no list
    bool m_blank = false;       // the line before was blank
};

}  // namespace

ManualSource readmanual(std::string_view source)
{
    ManualSource manual;
    auto fault = [&manual](int line, const std::string& what) { manual.faults.push_back({line, what}); };
    std::set<std::string> names;
    bool infence = false;   // inside a fenced code block, where "# " is no title
    ListItems items;
    int number = 0;
    for (std::size_t at = 0; at < source.size();) {
        const std::size_t end = std::min(source.find('\n', at), source.size());
        const std::string_view line = withoutend(source.substr(at, end - at));
        at = end + 1;
        ++number;
        if (line.starts_with("<!-- page:")) {
            const std::vector<std::string_view> w = words(line.substr(10));
            const bool chapter = w.size() == 3 && w[1] == "chapter";
            if (!(w.size() == 2 || chapter) || w.back() != "-->" || !isname(w[0])) {
                fault(number, "a page starts with \"<!-- page: name -->\" or \"<!-- page: name chapter -->\", the "
                              "name in small letters and digits");
                continue;
            }
            if (!names.insert(std::string(w[0])).second) fault(number, "a second page \"" + std::string(w[0]) + "\"");
            manual.pages.push_back({std::string(w[0]), {}, chapter, number, {}});
            infence = false;
            items.restart();
            continue;
        }
        if (manual.pages.empty()) continue;
        ManualPage& page = manual.pages.back();
        if (line.starts_with("```")) infence = !infence;
        if (!infence && !line.starts_with("```") && items.runsintoitem(line))
            fault(number, "this line runs on into the list item above it: leave a blank line before a paragraph "
                          "that follows a list, or indent the line as far as the item's text");
        if (page.title.empty() && !line.empty()) {
            const bool title = line.starts_with("# ");
            if (!title) fault(number, "the page \"" + page.name + "\" begins with its title, \"# Title\"");
            page.title = title ? std::string(line.substr(2)) : page.name;   // a missing title is told once
        } else if (!infence && line.starts_with("# ")) {
            fault(number, "a page has one title; a part of a page is headed \"## ...\"");
        }
        page.text.append(line).push_back('\n');
    }
    for (const ManualPage& page : manual.pages)
        if (page.title.empty()) fault(page.line, "the page \"" + page.name + "\" has no title, \"# Title\"");
    if (manual.pages.empty() || manual.pages.front().name != "contents")
        fault(manual.pages.empty() ? 1 : manual.pages.front().line, "the first page is \"contents\"");
    return manual;
}

std::vector<ManualLink> manuallinks(const ManualPage& page)
{
    static const std::regex link(R"(\[([^\]]+)\]\(([^)\s]+)\))");
    std::vector<ManualLink> links;
    const std::string& text = page.text;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const auto begin = static_cast<std::size_t>(m.position(0));
        const std::string target = m[2];
        if ((begin > 0 && text[begin - 1] == '!') || !target.ends_with(".html") ||
            target.find_first_of(":/") != std::string::npos)
            continue;   // a picture, or an address outside the manual
        const int line = page.line + 1 + static_cast<int>(std::count(text.begin(), text.begin() + m.position(0), '\n'));
        links.push_back({begin, begin + static_cast<std::size_t>(m.length(0)), m[1], target.substr(0, target.size() - 5),
                         line});
    }
    return links;
}
