#include "docs/manualsource.h"

#include <algorithm>
#include <regex>
#include <set>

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

}  // namespace

ManualSource readmanual(std::string_view source)
{
    ManualSource manual;
    auto fault = [&manual](int line, const std::string& what) { manual.faults.push_back({line, what}); };
    std::set<std::string> names;
    bool infence = false;   // inside a fenced code block, where "# " is no title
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
            continue;
        }
        if (manual.pages.empty()) continue;
        ManualPage& page = manual.pages.back();
        if (line.starts_with("```")) infence = !infence;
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
