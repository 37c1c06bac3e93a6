// toolkit/uiservices.h: the one door through which any layer talks to the user.
// Message boxes, questions, prompts, file and folder dialogs, the clipboard, the shell, the
// beep and the busy cursor all go through `ui()`. The Qt windows install the real
// implementation at start-up; tests install the scripted one (toolkit/scripteduiservices.h);
// until either happens a headless default answers every question with Cancel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GridData;
class Tnummatrix;
class Tstrmatrix;

// The buttons a question can offer and the one that answered it.
enum class DialogButton : std::uint8_t { ok = 1, cancel = 2, yes = 4, no = 8 };

// Which buttons a question offers (bits of DialogButton).
enum class ButtonSet : std::uint8_t {
    okcancel = 1 | 2,
    yesno = 4 | 8,
    yesnocancel = 4 | 8 | 2,
};

enum class MessageKind : std::uint8_t { information, warning, error, confirmation };

// A prompt's checks on its text; OK is enabled only while the text passes.
enum class InputKind : std::uint8_t { text = 1, number = 2, password = 3 };
enum class InputCheck : std::uint8_t {
    none = 0,
    positive = 1,
    negative = 2,
    notnegative = 3,
    notpositive = 4,
    notzero = 5,
    notempty = 6,
};

struct InputRequest {
    InputKind kind = InputKind::text;
    InputCheck check = InputCheck::none;
    std::string prompt;    // shown in the caption; empty gives "Input"
    std::string initial;   // the text the edit box starts with (empty for passwords)
};

// The double-entry question of an import: an imported value meets a cell that already holds
// one. The four lines it shows (the item, the flow, the existing and the imported value with
// their units) and, as the user leaves them, the action (0 "Use &existing value", 1 "Use
// &imported value", 2 "Use &net or total value", preselected) and "&Don't ask again".
struct DoubleEntryQuestion {
    std::string item;
    std::string flow;
    std::string existing;
    std::string imported;
    int action = 2;
    bool norepeat = false;
};

struct FileRequest {
    std::string title;
    // Filters in the form "Project files (*.lca)", several joined by ";;"; empty allows all files.
    std::string filter;
    std::string initialpath;       // folder, or folder and file name preselected
    std::string defaultextension;  // without the dot; added when the chosen name has none
    bool confirmoverwrite = true;  // a save dialog asks before it gives the name of a file that exists
};

class UiServices {
public:
    virtual ~UiServices();

    // Modal message box of the given kind with an OK button.
    virtual void message(MessageKind kind, const std::string& text) = 0;
    // Modal question; closing the box counts as Cancel where offered, else as No.
    virtual DialogButton ask(const std::string& text, ButtonSet buttons) = 0;
    // Modal prompt; nothing when the user cancelled, else the accepted text, which passed
    // the request's check (`inputpasses`).
    virtual std::optional<std::string> input(const InputRequest& request) = 0;
    // Modal choice among options; the answer counts from 1, 0 = cancelled. `preselected`
    // 0 shows no option selected.
    virtual int choose(const std::vector<std::string>& options, const std::string& caption,
                       int preselected) = 0;

    // Modal double-entry question; closing it in any way takes the action selected then. The
    // default leaves the preselected action, as a user who closes it at once.
    virtual void askdoubleentry(DoubleEntryQuestion& question);

    virtual std::optional<std::string> openfilename(const FileRequest& request) = 0;
    // Asks before replacing an existing file.
    virtual std::optional<std::string> savefilename(const FileRequest& request) = 0;
    virtual std::optional<std::string> choosefolder(const std::string& title,
                                                    const std::string& folder) = 0;

    // Read-only text window (memo) with its caption, one entry per line; modal.
    virtual void showtext(const std::string& caption, const std::vector<std::string>& lines) = 0;
    // The same for a report of sentences, which opens with its lines wrapped: one line names many
    // items, and cut at the window's edge its end went unread. The default shows it as text.
    virtual void showreport(const std::string& caption, const std::vector<std::string>& lines)
    {
        showtext(caption, lines);
    }
    // Read-only table window; modal.
    virtual void showtable(const std::string& caption, const GridData& grid) = 0;

    virtual bool clipboardhastext() = 0;
    // The whole clipboard text, line ends as they are; empty when there is none.
    virtual std::string clipboardtext() = 0;
    virtual void setclipboardtext(const std::string& text) = 0;
    virtual bool clipboardhasimage() = 0;
    // Shows the picture on the clipboard in a picture window with this caption; modal.
    virtual void showclipboardimage(const std::string& caption) = 0;

    // Hands a checked target to the desktop; `openwithshell` checks it first.
    virtual void openexternal(const std::string& target) = 0;

    virtual void beep() = 0;
    // Nested: every true is matched by one false.
    virtual void setbusycursor(bool busy) = 0;
};

// The services in force: the one installed, else the headless default.
UiServices& ui();
// Installs `services` (not owned; nullptr puts back the headless default) and returns
// the one that was in force before, so that a caller can put it back.
UiServices* setuiservices(UiServices* services);

// Puts back the services that were in force when it was made.
class ScopedUiServices {
public:
    explicit ScopedUiServices(UiServices& services) : m_old(setuiservices(&services)) {}
    ~ScopedUiServices() { setuiservices(m_old); }
    ScopedUiServices(const ScopedUiServices&) = delete;
    ScopedUiServices& operator=(const ScopedUiServices&) = delete;

private:
    UiServices* m_old;
};

// The busy (hourglass) cursor for one scope.
class BusyCursor {
public:
    BusyCursor() { ui().setbusycursor(true); }
    ~BusyCursor() { ui().setbusycursor(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// --- The routines every layer calls.

void showinformation(const std::string& text);
void showwarning(const std::string& text);
// True only when OK was pressed.
bool askconfirmation(const std::string& text);
// Whether a file of that name exists (a folder is none): a name that would be written over.
bool isexistingfile(const std::string& filename);
// Before files are written over: when any of `filenames` exists, asks "Overwrite existing file
// "<name>"?" (or "files", naming each); true when none exists or OK was pressed.
bool askoverwrite(const std::vector<std::string>& filenames);

// Prompts: 1 on OK (the text or value changed), 2 on Cancel (unchanged). Unsupported checks
// raise EInvalidArgument "Invalid argument" before anything is shown: text prompts allow
// none and notempty, number prompts every check but notempty.
int inputtext(std::string& text, const std::string& prompt);
int inputtextwithcheck(std::string& text, const std::string& prompt, InputCheck check);
// The text is emptied first and never shown; the answer must not be empty.
int inputpassword(std::string& text, const std::string& prompt);
// 1 with the new value, 0 with the value unchanged when the accepted text does not convert,
// 2 on Cancel.
int inputnum(float& value, const std::string& prompt);
int inputnumwithcheck(float& value, const std::string& prompt, InputCheck check);

// Whether a prompt of this kind and check accepts the text (what enables its OK button).
bool inputpasses(InputKind kind, InputCheck check, const std::string& text);
// Why the text does not pass, in the words shown beside the edit box; empty when it passes.
std::string inputrefusal(InputKind kind, InputCheck check, const std::string& text);

// 1 with `choice` set to the chosen option (from 1), 2 on Cancel with `choice` 0.
int choosefromlist(int& choice, const std::vector<std::string>& options,
                   const std::string& caption);
int choosebetweentwo(int& choice, const std::string& first, const std::string& second,
                     const std::string& caption);

// Clipboard text in the ways the tables read it.
bool clipboardhastext();
// Lines before the first empty line (all lines when there is none); 0 without text.
int clipboardrowcount();
// Tab-separated fields of the first line (a trailing tab adds none; an empty line counts 1);
// 0 without text.
int clipboardcolumncount();
// The first line of the clipboard text, as a one-line edit box takes it on paste.
std::string pasteclipboardtext();
void copytexttoclipboard(const std::string& text);
// The block of rows first row .. + row count - 1 and columns first column .. + column count
// - 1, one line per row, elements in 18 significant digits joined by tabs, lines ending in
// CR LF. Raises ERangeError for a block outside the used area.
void copymatrixtoclipboard(const Tnummatrix& m, std::uint32_t firstrow, std::uint32_t rowcount,
                           std::uint32_t firstcolumn, std::uint32_t columncount);
// Reads the clipboard text as a table of numbers into m: the non-empty fields of the first
// line (up to the first empty one) fix the column count c; each further line up to the first
// empty line is a row of c numbers, fields beyond c ignored. A missing or bad field raises
// EConvertError, a table larger than a fixed m ERangeError; either leaves m as it was.
// Without clipboard text m is left as it was.
void pastematrixfromclipboard(Tnummatrix& m);
// Shows the clipboard text in a text window, or tells that there is nothing to show.
void showclipboard();

// Opens a web or mail address (http, https, mailto) or an existing file or folder that is
// not a program with the desktop's associated program; anything else is refused. Returns
// whether the target was handed on; as the shell's own failures, a refusal is not reported.
bool openwithshell(const std::string& target);
// Whether `openwithshell` would hand the target on.
bool shellcanopen(const std::string& target);

// The lines of a text file as a text window shows them (CR LF or LF ends a line; an empty
// file gives one empty line); nothing when the file cannot be read.
std::optional<std::vector<std::string>> readtextfilelines(const std::string& filename);

// Shows a text matrix in a table window captioned program name + " - " + title (" - Matrix"
// when the title is empty).
void showstrmatrix(const Tstrmatrix& matrix, const std::string& title);

// Shows a text file read-only, captioned program name + " - " + title (the file's full path
// when the title is empty). A file that cannot be read shows nothing and reports nothing.
void showtextfile(const std::string& filename, const std::string& title);

// The program name that begins every caption: the application object's, unless set here.
const std::string& captionprogramname();
void setcaptionprogramname(std::string name);
// program name + " - " + word.
std::string formcaption(const std::string& word);
