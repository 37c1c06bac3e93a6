// toolkit/scripteduiservices.h: the user as a test script plays him.
// Answers are queued before the code under test runs and taken in order, one per question,
// prompt, choice or file dialog; every text shown is recorded. A question with no answer
// queued, or with an answer of the wrong sort, raises ScriptError: the script and the code
// disagree, and the test should say so rather than go on with an invented answer.
//
//     ScriptedUiServices user;
//     const ScopedUiServices scope(user);
//     user.answerbutton(DialogButton::yes);
//     ... code under test ...
//     EXPECT_EQ(user.shown.back().text, "Could not solve inventory. Give diagnosis?");
#pragma once

#include "toolkit/uiservices.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

struct ScriptError : std::logic_error {
    using std::logic_error::logic_error;
};

class ScriptedUiServices : public UiServices {
public:
    // What the user was shown, in order.
    enum class Shown : std::uint8_t {
        information,
        warning,
        error,
        question,
        prompt,
        choice,
        filedialog,
        folderdialog,
        text,    // a text window: `text` is its caption, `lines` its lines
        table,   // a table window: `text` is its caption, `lines` the rows, cells joined by tabs
        image,   // a picture window: `text` is its caption
        opened,  // a target handed to the desktop
        doubleentry,   // the double-entry question: `text` is its flow line, `lines` its four lines
    };
    struct Record {
        Shown kind;
        std::string text;
        std::vector<std::string> lines;
    };
    std::vector<Record> shown;

    // The clipboard as the code under test sees it.
    std::string clipboard;
    bool clipboardimage = false;

    int beeps = 0;
    int busydepth = 0;  // open BusyCursor scopes

    // Answers, taken in the order queued.
    void answerbutton(DialogButton button);   // a question
    void answertext(std::string text);        // a prompt, or the path of a file or folder dialog
    void answerchoice(int option);            // a choice (from 1)
    void answercancel();                      // any prompt, choice or dialog; Cancel of a question
    // The double-entry question: the action (0 existing, 1 imported, 2 net) and "&Don't ask
    // again"; answercancel closes it with the preselected action.
    void answerdoubleentry(int action, bool norepeat);
    // Answers still queued (a test usually expects none left).
    std::size_t pending() const { return m_answers.size(); }

    // The texts of the records of one kind, in order.
    std::vector<std::string> texts(Shown kind) const;

    void message(MessageKind kind, const std::string& text) override;
    DialogButton ask(const std::string& text, ButtonSet buttons) override;
    // A scripted text that the prompt would refuse raises ScriptError: the real OK button
    // would be disabled.
    std::optional<std::string> input(const InputRequest& request) override;
    int choose(const std::vector<std::string>& options, const std::string& caption,
               int preselected) override;
    void askdoubleentry(DoubleEntryQuestion& question) override;
    std::optional<std::string> openfilename(const FileRequest& request) override;
    std::optional<std::string> savefilename(const FileRequest& request) override;
    std::optional<std::string> choosefolder(const std::string& title,
                                            const std::string& folder) override;
    void showtext(const std::string& caption, const std::vector<std::string>& lines) override;
    void showtable(const std::string& caption, const GridData& grid) override;
    bool clipboardhastext() override { return !clipboard.empty(); }
    std::string clipboardtext() override { return clipboard; }
    void setclipboardtext(const std::string& text) override { clipboard = text; }
    bool clipboardhasimage() override { return clipboardimage; }
    void showclipboardimage(const std::string& caption) override;
    void openexternal(const std::string& target) override;
    void beep() override { ++beeps; }
    void setbusycursor(bool busy) override { busydepth += busy ? 1 : -1; }

private:
    struct Answer {
        enum class Sort : std::uint8_t { button, text, choice, cancel, doubleentry } sort;
        DialogButton button = DialogButton::cancel;
        std::string text;
        int choice = 0;
        bool norepeat = false;
    };
    Answer next(const std::string& asked);
    std::optional<std::string> filedialog(Shown kind, const std::string& title);

    std::deque<Answer> m_answers;
};
