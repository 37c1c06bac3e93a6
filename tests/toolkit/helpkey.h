// tests/toolkit/helpkey.h: keys pressed as the user presses them, where the keys go: the open
// pop-up menu, else the control in focus, else the active window itself; the page the shell was
// asked for by F1; a window shown modally and used by its keys; and the real prompts of the
// screen, for a user who otherwise plays by the script.
#pragma once

#include "toolkit/dialogs.h"
#include "toolkit/scripteduiservices.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace testfiles {

// The file the shell was asked to open by the key, empty when it was asked for none.
inline std::string pressF1(const ScriptedUiServices& user)
{
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr) target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    EXPECT_NE(target, nullptr) << "no window has the keyboard";
    if (target == nullptr) return {};
    const std::size_t before = user.texts(ScriptedUiServices::Shown::opened).size();
    QTest::keyClick(target, Qt::Key_F1);
    const std::vector<std::string> opened = user.texts(ScriptedUiServices::Shown::opened);
    return opened.size() > before ? opened.back() : std::string();
}

// A key as the user presses it in a window: it reaches the control that has the focus.
inline void presskey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->focusWidget() != nullptr ? window->focusWidget() : window, key, modifiers);
}

// The window on top once it has the keyboard (a moment after it shows), else nullptr.
template <class Form>
Form* activemodal()
{
    auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
    if (form == nullptr || !QTest::qWaitFor([form] { return QApplication::activeWindow() == form; })) return nullptr;
    return form;
}

// `open` shows a window modally; while it shows, `use` works in it as the user does, and then
// Escape closes it. True when the window showed, had the keyboard and closed.
template <class Form>
bool whilemodal(const std::function<void()>& open, const std::function<void(Form&)>& use)
{
    bool closed = false;
    QTimer::singleShot(0, [&] {
        Form* form = activemodal<Form>();
        if (form == nullptr) return;
        use(*form);
        presskey(form, Qt::Key_Escape);
        closed = !form->isVisible();
    });
    open();
    return closed;
}

// Return pressed in the window `open` shows modally, then `read` reads it; true when the window
// is still open after the key (Return calculated rather than closed it). Escape closes it.
template <class Form>
bool returnkeepsopen(const std::function<void()>& open, const std::function<void(Form&)>& read)
{
    bool stillopen = false;
    EXPECT_TRUE(whilemodal<Form>(open, [&](Form& form) {
        presskey(&form, Qt::Key_Return);
        stillopen = form.isVisible();
        read(form);
    }));
    return stillopen;
}

// Prompts on the screen as the program shows them; every other question as the script answers.
class RealPrompts : public ScriptedUiServices {
public:
    std::optional<std::string> input(const InputRequest& request) override { return runinputform(request); }
};

// A prompt as the user saw it: its title, the question inside it, and the page F1 opened in it.
struct SeenPrompt {
    std::string caption;
    std::string question;
    std::string help;
    bool operator==(const SeenPrompt&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SeenPrompt& p)
{
    return out << "{" << p.caption << " | " << p.question << " | " << p.help << "}";
}

// Runs `act`, during which every prompt that shows is read, gets F1 pressed and is cancelled.
inline std::vector<SeenPrompt> promptsseen(const ScriptedUiServices& user, const std::function<void()>& act)
{
    std::vector<SeenPrompt> seen;
    bool busy = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (busy || qobject_cast<TInputForm*>(QApplication::activeModalWidget()) == nullptr) return;
        busy = true;
        if (TInputForm* prompt = activemodal<TInputForm>(); prompt != nullptr) {
            const std::string help = pressF1(user);
            seen.push_back({prompt->windowTitle().toStdString(),
                            prompt->PromptLabel->isVisible() ? prompt->PromptLabel->text().toStdString() : std::string(),
                            help});
            prompt->reject();
        }
        busy = false;
    });
    poll.start(1);
    act();
    return seen;
}

}  // namespace testfiles
