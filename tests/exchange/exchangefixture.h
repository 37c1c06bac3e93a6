// tests/exchange/exchangefixture.h: an empty project of a program installed in a private folder
// (<dir>/bin/KAVLA), the user played by a script, the name question answered by a scripted
// dialog, and an import run over page options the test fills. Everything it changes comes
// back when it goes.
#pragma once

#include "exchange/importoptions.h"
#include "exchange/importrun.h"
#include "model/flowmatching.h"
#include "model/projectdata.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/globals.h"
#include "toolkit/prog.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::string exchangedata(const std::string& name)
{
    return std::string(KAVLA_TEST_DATA_DIR) + "/exchange/" + name;
}

// The text with the first `from` in it replaced: a good file made broken in one place.
inline std::string replacedonce(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

// A progress sink whose Cancel is pressed once `cancelafter` steps are done (0: never).
class ScriptedProgress : public ProgressReporter {
public:
    std::uint32_t cancelafter = 0;
    std::vector<std::string> messages;

protected:
    void processmessages() override
    {
        if (cancelafter != 0 && stepsdone() >= cancelafter) requestcancel();
    }
    void drawmessage(const std::string& text) override { messages.push_back(text); }
};

struct ExchangeProject {
    testfiles::TempFolder dir;
    TProg app{ProgIdentity{(dir.path / "bin" / "KAVLA").string(), (dir.path / "bin" / "KAVLA").string(),
                           (dir.path / "config").string(), (dir.path / "data").string()}};
    ScopedValue<TProg*> lend{lentprog, &app};
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    ScopedValue<char> separator{DecimalSeparator, DecimalSeparator};
    Tprojectdata project;
    ImportPageOptions options;
    ImportOptions rules;
    ScriptedProgress progress;
    // The name question: every answer the test queues here, in order; "keep the resident name"
    // when none is left.
    std::vector<int> nameanswers;
    int namequestions = 0;

    ExchangeProject()
    {
        std::filesystem::create_directories(dir.path / "bin");
        project.newproject();
        setadjustnamedialog([this](AdjustNameFields& fields) {
            ++namequestions;
            if (!nameanswers.empty()) {
                fields.action = nameanswers.front();
                nameanswers.erase(nameanswers.begin());
            }
        });
    }
    ~ExchangeProject() { setadjustnamedialog({}); }

    std::string file(const std::string& name) const { return (dir.path / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        testfiles::spit(dir.path / name, bytes);
        return file(name);
    }

    // The run of the page, as OK starts it.
    bool run(ImportPage page, ReadingProgressFactory reading = {})
    {
        options.page = page;
        ImportRun importrun(options, rules, progress, std::move(reading), user);
        return importrun.run();
    }
    bool importsheet(const std::string& filename, int kind, bool append = true)
    {
        options.tab.filename = filename;
        options.tab.kind = kind;
        options.tab.append = append;
        return run(ImportPage::tabdelimited);
    }

    // The lines of the run's closing report.
    std::vector<std::string> report() const
    {
        for (auto r = user.shown.rbegin(); r != user.shown.rend(); ++r)
            if (r->kind == ScriptedUiServices::Shown::text && r->text == "Changes in data") return r->lines;
        return {};
    }
    // The lines under the changes: what the readers noted.
    std::vector<std::string> notes() const
    {
        const std::vector<std::string> lines = report();
        const auto blank = std::find(lines.begin(), lines.end(), std::string());
        return blank == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(blank + 1, lines.end());
    }
    // Whether a line of the report holds the text.
    bool reported(const std::string& text) const
    {
        for (const std::string& line : report())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

