// shell/programoptions.h: the rules of the program options that need no window: the first-run
// question, the captions of the choices, the notice bits, the waste keywords with their guards
// and the view of the two settings stores. TProgramOptionsForm (shell/programoptionsform.h)
// reads its controls, calls these and fills its controls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// --- first run

enum class FirstRun : std::uint8_t {
    nothing,   // ask nothing; the skill read from the settings stands
    student,   // ask nothing; student level for this run, nothing stored
    ask,       // the welcome form asks for the skill and stores it
};

// The client edition asks nothing. A store that cannot be written asks nothing: the skill it
// holds stands, and only when it holds none (or there is no store) is the run at student
// level. A writable store asks when it holds no "viewmode".
FirstRun firstrundecision(bool clientedition, bool storewritable, const std::string& storedviewmode);
// The first-run decision on the settings store in force; sets the student level when it says
// so. `prog.storemode` is as it was afterwards.
FirstRun firstrun();
// The lines of the welcome memo.
const std::vector<std::string>& welcomelines();
// Stores the skill chosen on the welcome form (0..2) under "viewmode"; nothing for another
// value. A store that refuses the write reports it and the run goes on with the chosen skill.
void storefirstrunskill(int item);

// --- captions

const std::array<const char*, 3>& skillcaptions();
const std::array<const char*, 2>& mainscreencaptions();
// "Never", "10 sec" .. "1 hr": the long-task notice levels 0..7.
const std::array<const char*, 8>& noticedelaycaptions();
const std::array<const char*, 3>& closeprojectcaptions();

// --- notices: the six boxes in their order (Beep, Flash, Show message, Show balloon, Turn
// monitor on, Activate) with their bits of `noticeflags`.
struct NoticeBox {
    const char* caption;
    std::uint8_t bit;
};
const std::array<NoticeBox, 6>& noticeboxes();
std::uint8_t withnoticebit(std::uint8_t flags, std::uint8_t bit, bool on);

// --- the waste keywords of the program settings (item 1 is the first keyword)

// "String (" + number of keywords + ")".
std::string wasteheading();
// Whether the keyword of grid row `row` (1 = the first keyword) may be edited or deleted: the
// first keyword stays, and a row past the list names none.
bool wasteeditable(std::int32_t row);
// Appends "new waste"; returns its row.
std::int32_t addwaste();
// Stores the text as keyword `row` when that row is editable and the text is not empty. A
// keyword is a program setting, not project data: the project is not marked modified.
bool setwaste(std::int32_t row, const std::string& text);
bool deletewaste(std::int32_t row);

// --- decimal sign, digits, label width

// "." for item 0, "," for item 1; another item leaves the sign.
void setdecimalsign(int item);
int decimalsignitem();
int clampdigits(int value);       // 1..7
int clamplabelwidth(int value);   // 10..100

// --- the settings stores

struct StoreView {
    bool saved = false;
    std::string stamp;   // the "saved" text of the store; empty when never saved
    std::string label;   // "Saved: " + stamp, or "Not saved"
};
struct StorageView {
    StoreView registry;
    StoreView inifile;
    std::string source;   // "Source: " + the store the settings in memory came from
};
// Reads the stamps of both stores without switching the store in use.
StorageView storageview();
