// docs/checkmanual.cpp: the check of the manual against the program, run in every build and as a
// test:
//
//     checkmanual <source folder> <manual.md> <quotes that are no captions> <folder>...
//
// reads the manual and the C++ sources of the folders named (all relative to the source folder),
// takes the tables of help contexts and pages from the program itself, and prints what fails by
// file and line; it ends with 1 when anything does.
#include "docs/manualcheck.h"

#include "editors/itemeditor.h"
#include "model/projectdata.h"
#include "numerics/errors.h"
#include "shell/commands.h"
#include "toolkit/programfiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "checkmanual: cannot read %s\n", file.string().c_str());
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The arguments that set a help context from a table, beside numbers and named constants: the
// tables of the main window's menus and commands and of the item editor's kinds, which this check
// reads from the program itself below.
const std::set<std::string> fromtables{"spec.help", "spec.button.help", "texts.helpcontext"};

class Program {
public:
    explicit Program(ManualCheck& check) : m_check(check) {}

    void read(const fs::path& root, const std::string& folder)
    {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && (entry.path().extension() == ".cpp" || entry.path().extension() == ".h"))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            LexedSource source = lexsource(slurp(file), fs::relative(file, root).generic_string());
            for (const Located& literal : source.literals) m_places.emplace(literal.text, literal);
            m_check.programtexts.insert(m_check.programtexts.end(), source.literals.begin(), source.literals.end());
            const std::map<std::string, int> constants = intconstants(source.code);
            m_constants.insert(constants.begin(), constants.end());
            m_sources.push_back(std::move(source));
        }
    }

    // The help contexts and pages the sources set and open where they call the help. Returns
    // the calls whose context this check cannot follow.
    std::vector<std::string> readcalls()
    {
        std::vector<std::string> unknown;
        for (const LexedSource& source : m_sources) {
            for (const Call& call : calls(source.code, "sethelpcontext"))
                context(source.file + ":" + std::to_string(call.line), call.arguments.back(), unknown);
            for (const Call& call : calls(source.code, "showhelp"))
                context(source.file + ":" + std::to_string(call.line), call.arguments.front(), unknown);
            for (const Call& call : calls(source.code, "showhelppage"))
                if (const Located* page = literal(source, call.arguments.front())) m_check.programpages.push_back(*page);
        }
        return unknown;
    }

    void readtables()
    {
        m_check.programpages.push_back(place(contentspage, "toolkit/programfiles.h"));
        for (const HelpTopic& topic : helptopics()) {
            m_check.helppages[topic.context] = topic.page;
            m_check.programpages.push_back(place(topic.page, "toolkit/programfiles.cpp"));
        }
        for (const WindowHelp& window : windowhelppages())
            m_check.programpages.push_back(place(window.page, "toolkit/programfiles.cpp"));
        for (const MenuHelp& item : menuhelppages())
            m_check.programpages.push_back(place(item.page, "toolkit/programfiles.cpp"));
        for (const MenuSpec& menu : menutable()) table(menu.help, menu.caption, "the menu");
        for (const CommandSpec& command : commandtable()) {
            table(command.help, command.caption, "the menu item");
            table(command.button.help, command.button.caption, "the button");
        }
        // The kinds of the item editor: every character its texts know. The views by process
        // name their first entry by the project's blocks, so a project must stand.
        const Tprojectdata project;
        for (int kind = 1; kind < 128; ++kind) {
            try {
                const KindTexts texts = kindtexts(static_cast<char>(kind));
                if (texts.helpcontext != 0)
                    m_check.contexts.push_back({texts.helpcontext, "editors/itemeditor.cpp: the item editor of the kind '" +
                                                                       std::string(1, static_cast<char>(kind)) + "'"});
            } catch (const ERangeError&) {
            }
        }
    }

private:
    // The literal that stands as the argument "@n", or nullptr for an argument of another kind.
    static const Located* literal(const LexedSource& source, const std::string& argument)
    {
        if (argument.size() < 4 || !argument.starts_with("\"@") || !argument.ends_with('"')) return nullptr;
        const std::size_t n = std::stoul(argument.substr(2, argument.size() - 3));
        return n < source.literals.size() ? &source.literals[n] : nullptr;
    }

    void context(const std::string& at, const std::string& argument, std::vector<std::string>& unknown)
    {
        if (fromtables.contains(argument)) return;
        if (!argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            m_check.contexts.push_back({std::stoi(argument), at});
        } else if (const auto constant = m_constants.find(argument); constant != m_constants.end()) {
            m_check.contexts.push_back({constant->second, at});
        } else {
            unknown.push_back(at + ": a help context set from \"" + argument +
                              "\", which the check of the manual cannot follow: docs/checkmanual.cpp knows the "
                              "tables it reads");
        }
    }

    void table(int help, const char* caption, const char* what)
    {
        if (help == 0) return;
        m_check.contexts.push_back({help, place(caption, "shell/commands.cpp").where() + ": " + what + " \"" + caption + "\""});
    }

    // Where the text stands as a literal, in the file named if it stands there.
    Located place(const std::string& text, const std::string& file) const
    {
        const auto [begin, end] = m_places.equal_range(text);
        for (auto it = begin; it != end; ++it)
            if (it->second.file == file) return it->second;
        return begin != end ? begin->second : Located{text, file, 0};
    }

    ManualCheck& m_check;
    std::vector<LexedSource> m_sources;
    std::multimap<std::string, Located> m_places;
    std::map<std::string, int> m_constants;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: checkmanual <source folder> <manual.md> <quotes that are no captions> <folder>...\n");
        return 2;
    }
    const fs::path root = argv[1];
    ManualCheck check;
    check.manualfile = argv[2];
    check.manual = slurp(root / check.manualfile);
    check.exceptionsfile = argv[3];
    check.exceptions = slurp(root / check.exceptionsfile);
    Program program(check);
    for (int i = 4; i < argc; ++i) program.read(root, argv[i]);
    const std::vector<std::string> unknown = program.readcalls();
    program.readtables();
    Faults result = checkmanual(check);
    result.faults.insert(result.faults.end(), unknown.begin(), unknown.end());
    for (const std::string& warning : result.warnings) std::fprintf(stderr, "%s (a warning)\n", warning.c_str());
    for (const std::string& fault : result.faults) std::fprintf(stderr, "%s\n", fault.c_str());
    if (result.faults.empty()) return 0;
    std::fprintf(stderr, "checkmanual: %zu faults in the manual or in the help the program opens\n", result.faults.size());
    return 1;
}
