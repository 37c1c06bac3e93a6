/*
 * Plays the user from a queue of prepared answers. The answer methods append to the queue; each
 * question, prompt, choice or dialog first records what it shows, then takes the front answer
 * through next and checks that its sort and value fit. Requests that need no answer, such as
 * messages and tables, are only recorded. Since the queue is strictly first in, first out, answers
 * must be queued in the order the code under test asks.
 */
#include "toolkit/scripteduiservices.h"

#include "toolkit/griddata.h"

namespace {
bool offers(ButtonSet buttons, DialogButton button)
{
    return (static_cast<unsigned>(buttons) & static_cast<unsigned>(button)) != 0;
}
}  // namespace

void ScriptedUiServices::answerbutton(DialogButton button)
{
    // Every answer uses the same struct, and sort tells which field counts; the others hold
    // fillers that are not read.
    m_answers.push_back({Answer::Sort::button, button, {}, 0});
}

void ScriptedUiServices::answertext(std::string text)
{
    m_answers.push_back({Answer::Sort::text, DialogButton::ok, std::move(text), 0});
}

void ScriptedUiServices::answerchoice(int option)
{
    // The number is not checked here, since the list of options is known only once choose is
    // called.
    m_answers.push_back({Answer::Sort::choice, DialogButton::ok, {}, option});
}

void ScriptedUiServices::answercancel()
{
    // Cancel is a sort of its own rather than a button, so that it fits every kind of request. In
    // ask it turns into No where Cancel is not offered, whereas a queued Cancel button would raise
    // ScriptError there.
    m_answers.push_back({Answer::Sort::cancel, DialogButton::cancel, {}, 0});
}

void ScriptedUiServices::answerdoubleentry(int action, bool norepeat)
{
    // The action travels in the choice field; its range is checked when askdoubleentry takes the
    // answer.
    m_answers.push_back({Answer::Sort::doubleentry, DialogButton::ok, {}, action, norepeat});
}

std::vector<std::string> ScriptedUiServices::texts(Shown kind) const
{
    std::vector<std::string> result;
    for (const Record& r : shown)
        if (r.kind == kind) result.push_back(r.text);
    return result;
}

ScriptedUiServices::Answer ScriptedUiServices::next(const std::string& asked)
{
    // The message names the text that was asked, which shows the test where script and code
    // parted.
    if (m_answers.empty()) throw ScriptError("no answer queued for: " + asked);
    // The answer is moved out before pop_front destroys the element. It is used up even if the
    // caller then rejects its sort.
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

void ScriptedUiServices::message(MessageKind kind, const std::string& text)
{
    // Indexed by the numeric value of MessageKind, so the entries must stay in the order of that
    // enum, and a new kind needs an entry here.
    static constexpr Shown kinds[] = {Shown::information, Shown::warning, Shown::error,
                                      Shown::question};
    shown.push_back({kinds[static_cast<int>(kind)], text, {}});
}

DialogButton ScriptedUiServices::ask(const std::string& text, ButtonSet buttons)
{
    // Recorded before the answer is taken, so the question is in shown even when next throws.
    shown.push_back({Shown::question, text, {}});
    const Answer answer = next(text);
    if (answer.sort == Answer::Sort::cancel)
        return offers(buttons, DialogButton::cancel) ? DialogButton::cancel : DialogButton::no;
    // A button the real box would not show cannot be pressed here either: a scripted Yes to a
    // question offering only OK and Cancel raises ScriptError.
    if (answer.sort != Answer::Sort::button || !offers(buttons, answer.button))
        throw ScriptError("the question does not offer the scripted answer: " + text);
    return answer.button;
}

std::optional<std::string> ScriptedUiServices::input(const InputRequest& request)
{
    shown.push_back({Shown::prompt, request.prompt, {request.initial}});
    const Answer answer = next(request.prompt);
    if (answer.sort == Answer::Sort::cancel) return std::nullopt;
    if (answer.sort != Answer::Sort::text)
        throw ScriptError("a prompt needs a text answer: " + request.prompt);
    // inputrefusal returns the reason for refusing the text, and an empty reason means the text is
    // accepted.
    const std::string refusal = inputrefusal(request.kind, request.check, answer.text);
    if (!refusal.empty())
        throw ScriptError("the prompt '" + request.prompt + "' refuses the scripted text: " + refusal);
    return answer.text;
}

int ScriptedUiServices::choose(const std::vector<std::string>& options, const std::string& caption,
                               int)
{
    shown.push_back({Shown::choice, caption, options});
    const Answer answer = next(caption);
    // 0 lies outside the options, which count from 1, and so stands for cancelled. With three
    // options, 1 to 3 are accepted and 0 or 4 raises ScriptError.
    if (answer.sort == Answer::Sort::cancel) return 0;
    if (answer.sort != Answer::Sort::choice || answer.choice < 1 ||
        answer.choice > static_cast<int>(options.size()))
        throw ScriptError("a choice needs an option of the list: " + caption);
    return answer.choice;
}

void ScriptedUiServices::askdoubleentry(DoubleEntryQuestion& question)
{
    shown.push_back({Shown::doubleentry, question.flow, {question.item, question.flow, question.existing, question.imported}});
    const Answer answer = next(question.flow);
    // Leaving early keeps both action and norepeat as the caller set them.
    if (answer.sort == Answer::Sort::cancel) return;
    if (answer.sort != Answer::Sort::doubleentry || answer.choice < 0 || answer.choice > 2)
        throw ScriptError("the double-entry question needs an action: " + question.flow);
    question.action = answer.choice;
    question.norepeat = answer.norepeat;
}

// Serves the open, save and folder dialogs, which differ only in the kind recorded. The queued
// path is returned as it stands: whether it exists, matches the filter or has an extension is not
// looked at.
std::optional<std::string> ScriptedUiServices::filedialog(Shown kind, const std::string& title)
{
    shown.push_back({kind, title, {}});
    const Answer answer = next(title);
    if (answer.sort == Answer::Sort::cancel) return std::nullopt;
    if (answer.sort != Answer::Sort::text)
        throw ScriptError("a file or folder dialog needs a path: " + title);
    return answer.text;
}

std::optional<std::string> ScriptedUiServices::openfilename(const FileRequest& request)
{
    return filedialog(Shown::filedialog, request.title);
}

std::optional<std::string> ScriptedUiServices::savefilename(const FileRequest& request)
{
    return filedialog(Shown::filedialog, request.title);
}

std::optional<std::string> ScriptedUiServices::choosefolder(const std::string& title,
                                                            const std::string&)
{
    return filedialog(Shown::folderdialog, title);
}

void ScriptedUiServices::showtext(const std::string& caption, const std::vector<std::string>& lines)
{
    shown.push_back({Shown::text, caption, lines});
}

void ScriptedUiServices::showtable(const std::string& caption, const GridData& grid)
{
    Record record{Shown::table, caption, {}};
    for (int row = 0; row < grid.RowCount(); ++row) {
        std::string line;
        for (int col = 0; col < grid.ColCount(); ++col) {
            // The tab goes before every cell but the first, so empty cells keep their place: "a",
            // "" and "c" give "a", two tabs and "c".
            if (col > 0) line += '\t';
            line += grid.Cells(col, row);
        }
        record.lines.push_back(std::move(line));
    }
    shown.push_back(std::move(record));
}

void ScriptedUiServices::showclipboardimage(const std::string& caption)
{
    shown.push_back({Shown::image, caption, {}});
}

void ScriptedUiServices::openexternal(const std::string& target)
{
    // The target is only noted; nothing is launched, so a test can compare it with what it
    // expects.
    shown.push_back({Shown::opened, target, {}});
}
