/*
 * Passes messages, prompts, clipboard access and windows to the services object that `ui()` looks
 * up at each call: the installed one, or a headless one while none is installed. The routines
 * above it turn raw answers into the codes 1, 2 and 0, cut clipboard text into lines and tab
 * fields for the tables, and check a target before the desktop opens it. The installed pointer and
 * the caption's program name live in function-local statics, made on first use. Clipboard readers
 * share one line splitter, so they agree on what a row is.
 */
#include "toolkit/uiservices.h"

#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "toolkit/fields.h"
#include "toolkit/globals.h"
#include "toolkit/griddata.h"
#include "toolkit/numtext.h"
#include "toolkit/prog.h"
#include "toolkit/textfile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

namespace {

// Headless: tells on the error stream and answers every question the safe way (Cancel),
// so that a program or test without a window never changes data on its own.
class HeadlessUiServices final : public UiServices {
public:
    void message(MessageKind, const std::string& text) override { std::cerr << text << '\n'; }
    DialogButton ask(const std::string& text, ButtonSet buttons) override
    {
        std::cerr << text << '\n';
        // The button sets are bit masks: okcancel is 1 | 2 = 3, and 3 & 2 is not 0, so it gives
        // cancel; yesno is 4 | 8 = 12, and 12 & 2 is 0, so it gives no.
        return (static_cast<unsigned>(buttons) & static_cast<unsigned>(DialogButton::cancel)) != 0
                   ? DialogButton::cancel
                   : DialogButton::no;
    }
    std::optional<std::string> input(const InputRequest&) override { return std::nullopt; }
    int choose(const std::vector<std::string>&, const std::string&, int) override { return 0; }
    std::optional<std::string> openfilename(const FileRequest&) override { return std::nullopt; }
    std::optional<std::string> savefilename(const FileRequest&) override { return std::nullopt; }
    std::optional<std::string> choosefolder(const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    void showtext(const std::string&, const std::vector<std::string>&) override {}
    void showtable(const std::string&, const GridData&) override {}
    bool clipboardhastext() override { return !m_clipboard.empty(); }
    std::string clipboardtext() override { return m_clipboard; }
    void setclipboardtext(const std::string& text) override { m_clipboard = text; }
    bool clipboardhasimage() override { return false; }
    void showclipboardimage(const std::string&) override {}
    void openexternal(const std::string&) override {}
    void beep() override {}
    void setbusycursor(bool) override {}

private:
    // Stands in for the desktop's clipboard, so that a copy can be pasted again without a window;
    // an empty text counts as no text.
    std::string m_clipboard;
};

HeadlessUiServices& headless()
{
    static HeadlessUiServices services;
    return services;
}

// Gives a reference to the pointer itself, so that setuiservices can exchange it in place. The
// object is not owned: it must outlive its installation.
UiServices*& installed()
{
    static UiServices* services = nullptr;
    return services;
}

// Set by setcaptionprogramname; until then the application object's program name.
std::optional<std::string>& programname()
{
    static std::optional<std::string> name;
    return name;
}

// Lines as a memo holds them: CR LF, LF or CR end a line, and a final line end adds no line.
std::vector<std::string> memolines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            // A moved-from string has no promised content, so it is emptied before the next line
            // is gathered.
            line.clear();
            // Steps over the LF of a CR LF pair, which would otherwise add an empty line: "a\r\nb"
            // gives two lines, while "a\n\rb" gives three with an empty one between.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Only text after the last line end makes a further line: "a\n" gives one line, "\n" one empty
    // line, and an empty text none at all.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

int runprompt(std::string& text, const InputRequest& request)
{
    const std::optional<std::string> answer = ui().input(request);
    if (!answer) return 2;
    text = *answer;
    return 1;
}

int runnumberprompt(float& value, const std::string& prompt, InputCheck check)
{
    if (check == InputCheck::notempty) throw EInvalidArgument();
    const std::optional<std::string> answer =
        ui().input({InputKind::number, check, prompt, numtostrfull(value)});
    if (!answer) return 2;
    // Parsed as inputrefusal parses it, so text that passed the prompt's check converts here as
    // well. The result 0 is for services that hand back a text without checking it.
    const std::optional<float> x = parse_num(*answer, DecimalSeparator);
    if (!x) return 0;
    value = *x;
    return 1;
}

bool lowercaseprefix(const std::string& text, std::string_view prefix)
{
    if (text.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool webormailaddress(const std::string& target)
{
    return lowercaseprefix(target, "http://") || lowercaseprefix(target, "https://") ||
           lowercaseprefix(target, "mailto:");
}

// File kinds that desktops run rather than show, even without an execute bit.
bool launcherextension(const std::filesystem::path& path)
{
    // The extension begins at the last dot and includes it, so "Setup.EXE" is compared as ".exe"
    // and "a.exe.txt" as ".txt".
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const launchers[] = {".desktop", ".exe", ".msi", ".bat", ".cmd",
                                            ".com",     ".jar", ".appimage", ".run"};
    return std::any_of(std::begin(launchers), std::end(launchers),
                       [&](const char* l) { return ext == l; });
}

}  // namespace

UiServices::~UiServices() = default;

void UiServices::askdoubleentry(DoubleEntryQuestion&) {}

UiServices& ui()
{
    UiServices* services = installed();
    return services ? *services : headless();
}

UiServices* setuiservices(UiServices* services)
{
    // Gives the raw pointer, nullptr when the headless default was in force, so that passing the
    // result back restores that default too.
    return std::exchange(installed(), services);
}

void showinformation(const std::string& text) { ui().message(MessageKind::information, text); }

void showwarning(const std::string& text) { ui().message(MessageKind::warning, text); }

bool askconfirmation(const std::string& text)
{
    // Every answer but OK gives false. The headless services answer Cancel here, so without a
    // window askoverwrite refuses as soon as one of the files exists.
    return ui().ask(text, ButtonSet::okcancel) == DialogButton::ok;
}

bool isexistingfile(const std::string& filename)
{
    std::error_code ec;
    // With the error code a path that cannot be examined gives false instead of an exception.
    return !filename.empty() && std::filesystem::is_regular_file(filename, ec);
}

bool askoverwrite(const std::vector<std::string>& filenames)
{
    std::string named;
    std::size_t count = 0;
    for (const std::string& name : filenames) {
        if (!isexistingfile(name)) continue;
        // The count is tested before it is raised, so the comma stands only between names: two
        // existing files a and b give "a", "b".
        named += (count++ == 0 ? "\"" : ", \"") + name + "\"";
    }
    if (count == 0) return true;
    return askconfirmation((count == 1 ? "Overwrite existing file " : "Overwrite existing files ") + named + "?");
}

int inputtext(std::string& text, const std::string& prompt)
{
    return inputtextwithcheck(text, prompt, InputCheck::none);
}

int inputtextwithcheck(std::string& text, const std::string& prompt, InputCheck check)
{
    if (check != InputCheck::none && check != InputCheck::notempty) throw EInvalidArgument();
    // The request holds its own copy of the text, so runprompt can write the answer into the same
    // variable.
    return runprompt(text, {InputKind::text, check, prompt, text});
}

int inputpassword(std::string& text, const std::string& prompt)
{
    // Emptied before the prompt, so Cancel leaves an empty text here, where the other prompts keep
    // the old value.
    text.clear();
    return runprompt(text, {InputKind::password, InputCheck::notempty, prompt, {}});
}

int inputnum(float& value, const std::string& prompt)
{
    return runnumberprompt(value, prompt, InputCheck::none);
}

int inputnumwithcheck(float& value, const std::string& prompt, InputCheck check)
{
    return runnumberprompt(value, prompt, check);
}

bool inputpasses(InputKind kind, InputCheck check, const std::string& text)
{
    // Derived from the refusal text, so the state of the OK button and the reason shown beside it
    // cannot disagree.
    return inputrefusal(kind, check, text).empty();
}

std::string inputrefusal(InputKind kind, InputCheck check, const std::string& text)
{
    // Text and password prompts know only the notempty check, and it looks at the length alone: a
    // single blank passes. With another check any text passes.
    if (kind != InputKind::number)
        return check == InputCheck::notempty && text.empty() ? "Enter a text" : "";
    const std::optional<float> x = parse_num(text, DecimalSeparator);
    if (!x) return invalid_num_text(text);
    switch (check) {
    case InputCheck::positive: return *x > 0 ? "" : "Enter a number greater than 0";
    case InputCheck::negative: return *x < 0 ? "" : "Enter a number less than 0";
    case InputCheck::notnegative: return *x >= 0 ? "" : "Enter a number not less than 0";
    case InputCheck::notpositive: return *x <= 0 ? "" : "Enter a number not greater than 0";
    case InputCheck::notzero: return *x != 0 ? "" : "Enter a number other than 0";
    case InputCheck::none:
    // For a number these two ask nothing more than that the text converts; runnumberprompt refuses
    // notempty before it prompts.
    case InputCheck::notempty: break;
    }
    return "";
}

int choosefromlist(int& choice, const std::vector<std::string>& options, const std::string& caption)
{
    // A choice out of range preselects nothing: with 3 options, 3 stays 3 and 4 becomes 0.
    const int preselected = choice >= 1 && choice <= static_cast<int>(options.size()) ? choice : 0;
    choice = ui().choose(options, caption, preselected);
    // The answer is held to the range as well, so after a result of 1 the caller can index the
    // options with choice - 1.
    if (choice < 1 || choice > static_cast<int>(options.size())) choice = 0;
    return choice == 0 ? 2 : 1;
}

int choosebetweentwo(int& choice, const std::string& first, const std::string& second,
                     const std::string& caption)
{
    return choosefromlist(choice, {first, second}, caption);
}

bool clipboardhastext() { return ui().clipboardhastext(); }

int clipboardrowcount()
{
    if (!ui().clipboardhastext()) return 0;
    const std::vector<std::string> lines = memolines(ui().clipboardtext());
    // Without an empty line the search ends at end() and all lines count. "1\r\n2\r\n\r\n3" gives
    // 2, and a text that begins with a line end gives 0.
    const auto firstempty = std::find(lines.begin(), lines.end(), std::string());
    return static_cast<int>(firstempty - lines.begin());
}

int clipboardcolumncount()
{
    if (!ui().clipboardhastext()) return 0;
    const std::vector<std::string> lines = memolines(ui().clipboardtext());
    std::string first = lines.empty() ? std::string() : lines.front();
    // Counted as cutting tab fields off the line: a trailing tab leaves nothing to cut.
    int fields = 0;
    std::string field;
    // The body runs before the test, so an empty line counts as one field. For "a\tb\t" the first
    // cut leaves "b\t" and the second leaves nothing, which gives 2.
    do {
        cuttabfield(first, field);
        ++fields;
    } while (!first.empty());
    return fields;
}

std::string pasteclipboardtext()
{
    if (!ui().clipboardhastext()) return {};
    const std::vector<std::string> lines = memolines(ui().clipboardtext());
    // The services may report text and still give an empty one, which splits into no lines;
    // front() needs at least one.
    return lines.empty() ? std::string() : lines.front();
}

void copytexttoclipboard(const std::string& text) { ui().setclipboardtext(text); }

void copymatrixtoclipboard(const Tnummatrix& m, std::uint32_t firstrow, std::uint32_t rowcount,
                           std::uint32_t firstcolumn, std::uint32_t columncount)
{
    std::string text;
    for (std::uint32_t i = firstrow; i < firstrow + rowcount; ++i) {
        // The line end goes before each row but the first, so the text does not end with one;
        // memolines reads the same rows with or without it.
        if (i > firstrow) text += "\r\n";
        for (std::uint32_t j = firstcolumn; j < firstcolumn + columncount; ++j) {
            if (j > firstcolumn) text += '\t';
            text += extendedtostrfull(m.getelement(i, j));
        }
    }
    // Reached only once every element has been read, so an error from getelement leaves the
    // clipboard as it was.
    ui().setclipboardtext(text);
}

void pastematrixfromclipboard(Tnummatrix& m)
{
    if (!ui().clipboardhastext()) return;
    const std::vector<std::string> lines = memolines(ui().clipboardtext());
    // Everything is read and checked before m changes: a bad field in the last line must not
    // leave a half-pasted matrix behind.
    std::vector<std::vector<float>> table;
    std::string source = lines.empty() ? std::string() : lines.front();
    std::string field;
    table.emplace_back();
    while (!source.empty()) {
        cuttabfield(source, field);
        // The first empty field ends the first line and so fixes the width: "1\t2\t\t4" gives 2
        // columns, and the 4 is not read.
        if (field.empty()) break;
        table.back().push_back(strtonum(field));
    }
    const std::size_t columns = table.back().size();
    for (std::size_t line = 1; line < lines.size() && !lines[line].empty() && columns > 0; ++line) {
        source = lines[line];
        table.emplace_back();
        // Each later row takes exactly this many fields. With 2 columns, "5\t6\t7" gives 5 and 6
        // and drops the 7, while "5" leaves the second field empty, which strtonum refuses.
        for (std::size_t j = 0; j < columns; ++j) {
            cuttabfield(source, field);
            table.back().push_back(strtonum(field));
        }
    }
    // Text whose first line is empty or starts with a tab empties m, unlike a clipboard without
    // text, which leaves it alone.
    if (columns == 0) {
        m.clear();
        return;
    }
    // Both limits are tested before the clear below, as nothing could bring the old elements back
    // afterwards.
    if (table.size() > m.maxrows() || columns > m.maxcolumns()) throw ERangeError();
    m.clear();
    // The table counts from 0 and the matrix from 1, so table[0][0] goes to element (1, 1).
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = 0; j < columns; ++j)
            m.setelement(static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(j + 1), table[i][j]);
}

void showclipboard()
{
    if (ui().clipboardhastext()) {
        const int rows = clipboardrowcount();
        // The count stops at the first empty line while the window shows all lines, so the caption
        // may name fewer rows than are seen.
        ui().showtext(rows > 1 ? "Clipboard (" + std::to_string(rows) + " rows)" : "Clipboard",
                      memolines(ui().clipboardtext()));
    } else if (ui().clipboardhasimage()) {
        ui().showclipboardimage("Clipboard");
    } else {
        showinformation("No text or picture on clipboard");
    }
}

bool shellcanopen(const std::string& target)
{
    if (target.empty()) return false;
    // Nothing that could end one argument and start another reaches the desktop.
    if (std::any_of(target.begin(), target.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return false;
    // Addresses are told by their beginning alone, before the file system is asked; any other
    // target with "://", such as an ftp one, is refused by the next test.
    if (webormailaddress(target)) return true;
    if (target.find("://") != std::string::npos) return false;
    namespace fs = std::filesystem;
    std::error_code error;
    // Resolves links and fails for a path that does not exist. The tests below therefore judge the
    // file a link leads to: a link notes.txt to setup.exe is refused for its ".exe".
    const fs::path path = fs::canonical(target, error);
    if (error) return false;
    const fs::file_status status = fs::status(path, error);
    if (error) return false;
    // Folders are accepted ahead of the file tests, which would refuse them; their execute bits
    // only mean that they may be entered.
    if (fs::is_directory(status)) return true;
    if (!fs::is_regular_file(status)) return false;
    const fs::perms executable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // One execute bit of owner, group or others is enough to refuse: mode 0744 & 0111 leaves 0100,
    // while 0644 & 0111 leaves 0.
    return (status.permissions() & executable) == fs::perms::none && !launcherextension(path);
}

bool openwithshell(const std::string& target)
{
    if (!shellcanopen(target)) return false;
    // Ends with the scope, so the cursor is put back even when openexternal throws.
    const BusyCursor busy;
    // A file goes to the desktop under its resolved path, the form that shellcanopen judged, and
    // not under the name as given; an address goes unchanged.
    ui().openexternal(webormailaddress(target) ? target : std::filesystem::canonical(target).string());
    return true;
}

std::optional<std::vector<std::string>> readtextfilelines(const std::string& filename)
{
    // An error at a later line also drops the lines read before it, so the caller gets the whole
    // file or nothing.
    try {
        Ttextfile file = Ttextfile::createreader(filename);
        std::vector<std::string> lines;
        do {  // at least one line: an empty file shows one empty line
            std::string line;
            file.readstring(line);
            lines.push_back(std::move(line));
        } while (!file.eof());
        return lines;
    } catch (const KavlaError&) {
        return std::nullopt;
    }
}

void showstrmatrix(const Tstrmatrix& matrix, const std::string& title)
{
    GridData grid;
    strmatrixtogrid(matrix, grid);
    ui().showtable(formcaption(title.empty() ? "Matrix" : title), grid);
}

void showtextfile(const std::string& filename, const std::string& title)
{
    try {
        const std::optional<std::vector<std::string>> lines = readtextfilelines(filename);
        if (!lines) return;
        const std::string shown =
            title.empty() ? std::filesystem::absolute(filename).string() : title;
        ui().showtext(formcaption(shown), *lines);
    } catch (const std::exception&) {
        // Showing a text file is a courtesy: a failure leaves the user where he was.
    }
}

const std::string& captionprogramname()
{
    const std::optional<std::string>& name = programname();
    // A name that was set counts even when it is empty; captions then begin with " - ". The
    // reference leads to the stored string, so it shows later changes to that string.
    return name ? *name : prog.programname;
}

void setcaptionprogramname(std::string name) { programname() = std::move(name); }

std::string formcaption(const std::string& word) { return captionprogramname() + " - " + word; }
