// tests/uncertainty/sensitivityfixture.h: what the tests of the perturbation, key issue and
// discernibility windows share: the windows' openers installed for one test (the hooks before
// come back), keys pressed as the user presses them, a system only the pseudo-inverse solves,
// and names as a user's project has them for the screenshots.
#pragma once

#include "model/flows.h"
#include "numerics/errors.h"
#include "shell/commands.h"
#include "tests/uncertainty/uncertaintyfixture.h"
#include "toolkit/progress.h"
#include "toolkit/scripteduiservices.h"
#include "uncertainty/sensitivitywindows.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>

// The windows' openers use the project's names of the environmental flows: the fixture's two
// flows are put in the project's list.
class InstalledSensitivity {
public:
    InstalledSensitivity()
    {
        for (std::int32_t e = 1; e <= 2; ++e) {
            environmentalflows->insertitem(e);
            environmentalflows->items[static_cast<std::size_t>(e - 1)].name = "e" + std::to_string(e);
        }
        for (std::size_t k = 0; k < commands.size(); ++k) m_hooks[k] = setcommandhook(commands[k], {});
        installsensitivitywindows();
    }
    ~InstalledSensitivity()
    {
        for (std::size_t k = 0; k < commands.size(); ++k) setcommandhook(commands[k], m_hooks[k]);
    }
    InstalledSensitivity(const InstalledSensitivity&) = delete;
    InstalledSensitivity& operator=(const InstalledSensitivity&) = delete;

private:
    static constexpr std::array commands{Cmd::perturbation, Cmd::keyissue, Cmd::discernibility};
    std::array<CommandHook, 3> m_hooks;
};

// A progress window whose task fails ("Invalid element in array") at its first look for events
// once Cancel shows and `when` holds; `alive` counts the windows not yet freed.
class FailingProgress : public ProgressReporter {
public:
    FailingProgress(int& alive, std::function<bool()> when) : m_alive(alive), m_when(std::move(when)) { ++m_alive; }
    ~FailingProgress() override { --m_alive; }
    FailingProgress(const FailingProgress&) = delete;
    FailingProgress& operator=(const FailingProgress&) = delete;

protected:
    void drawcancel(bool visible) override { m_cancel = visible; }
    void processmessages() override
    {
        if (m_cancel && m_when()) throw EInvalidOp("Invalid element in array");
    }

private:
    int& m_alive;
    std::function<bool()> m_when;
    bool m_cancel = false;
};

// A key as the user presses it in a window shown modally: it reaches the control that has the
// focus.
inline void presskey(QWidget* window, Qt::Key key)
{
    QTest::keyClick(window->focusWidget() != nullptr ? window->focusWidget() : window, key);
}

// Opens a window by the main window's command; while it shows, `use` works in it as the user
// does, and then Escape closes it. True when the window showed, was active and closed.
template <class Form>
bool whileshown(Cmd command, const std::function<void(Form&)>& use)
{
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (form == nullptr) return;
        shown = QTest::qWaitForWindowActive(form);
        use(*form);
        presskey(form, Qt::Key_Escape);
    });
    EXPECT_TRUE(runcommandhook(command, commandspec(command).preset));
    return shown && QApplication::activeModalWidget() == nullptr;
}

// The user was shown one error message, and it begins with `start`.
inline void expectoneerror(const ScriptedUiServices& user, const std::string& start)
{
    const std::vector<std::string> errors = user.texts(ScriptedUiServices::Shown::error);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0].substr(0, start.size()), start);
}

// A system that "Try both" solves only with the pseudo-inverse: P3 makes G1 too, so that three
// process columns stand for two flow rows.
inline void secondproducer(AnalysisProject& p)
{
    p.in.processes = 3;
    p.tm.setelement(1, 3, 1);
    p.project.solutionmethod = 3;
}

// The fixture's items named as in a user's project: `in.itemtext` and the facts of the flows.
inline void realisticnames(SystemInput& in, ItemFactsSource& facts)
{
    static const std::map<std::string, std::string> names{
        {"E1", "carbon dioxide"}, {"E2", "methane"},           {"A1", "shower, electric boiler"},
        {"A2", "shower, gas boiler"}, {"P1", "hot water, electric boiler"}, {"P2", "electricity, grid mix"},
        {"G1", "hot water"},      {"G2", "electricity"},       {"C1", "climate change"}};
    auto named = [](char kind, std::int32_t item) {
        const std::string key = std::string(1, kind) + std::to_string(item);
        const auto it = names.find(key);
        return it == names.end() ? key : it->second;
    };
    in.itemtext = [named](char kind, std::int32_t item, ItemText text) {
        const std::string label = std::string("[") + kind + std::to_string(item) + "]";
        switch (text) {
        case ItemText::displayname: return label + " " + named(kind, item);
        case ItemText::unitname: return std::string(kind == 'C' ? "kg CO2-eq" : kind == 'P' ? "p" : "kg");
        default: return named(kind, item);
        }
    };
    facts = [named](char kind, std::int32_t item) {
        ItemFacts f = AnalysisProject::facts(kind, item);
        f.name = f.fullname = named(kind, item);
        f.displayname = f.label + " " + f.name;
        return f;
    };
}
