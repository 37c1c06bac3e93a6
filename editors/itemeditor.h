// editors/itemeditor.h: the rules of the item editor (TDataForm, editors/dataform.h) without a
// window: which kind and item it shows and how it moves between items, the texts of each kind,
// the Details layout, and what its item part shows and enables, with the page captions and
// their counts. The Name page (editors/itemeditorfields.h), the flow pages
// (editors/itemeditorpages.h) and the result views (editors/itemeditorresults.h) stand beside it.
// The window reads its controls, asks these rules and fills its controls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The four grid pages, in the order of the page control after the Name page.
enum class FlowPage : std::uint8_t { inflows, outflows, resources, emissions };
inline constexpr std::array<FlowPage, 4> flowpages{FlowPage::inflows, FlowPage::outflows, FlowPage::resources,
                                                   FlowPage::emissions};
inline constexpr std::size_t at(FlowPage page) { return static_cast<std::size_t>(page); }
inline constexpr bool economicpage(FlowPage page) { return page == FlowPage::inflows || page == FlowPage::outflows; }
// "Economic &inflows", "Economic &outflows", "Environmental &resources", "Environmental e&missions".
const char* flowpagecaption(FlowPage page);
// One value per grid page; unset: the page keeps what it had.
using PageVisibility = std::array<std::optional<bool>, 4>;

// Shared by every item editor that exists, for the whole run.
extern bool showdetails;         // Details state; set again at each creation
extern bool editallowed;         // the current item may be changed; set by every refresh
extern char selectedflowkind;    // kind letter of the label in the selected row of the grid clicked last
extern std::int32_t selectedflow;
extern char selectedflowsuffix;

// The editor's own fields: its kind and the current item of each kind (1-based). Kinds: 'A'
// alternative, 'P' process, 'I' industry, 'C' category, 'T' total; the result views '2' and '3'
// (inventory table by process or by stage) and '5' and '6' (characterisation table), which read
// `alternativeindex` with `resultcolumn` or `resultstage` (0: all columns or all stages).
struct ItemEditorPosition {
    char kind = 'A';
    std::int32_t alternativeindex = 1;
    std::int32_t processindex = 1;
    std::int32_t resultcolumn = 0;
    std::int32_t resultstage = 0;
    std::int32_t categoryindex = 1;
    std::int32_t totalindex = 1;
    std::int32_t industryindex = 1;

    // The index the kind moves: its item, or the column or stage of a result view.
    std::int32_t& index();
    std::int32_t index() const;
};

bool iseditablekind(char kind);   // 'A', 'P', 'I', 'C', 'T'
bool isresultview(char kind);     // '2', '3', '5', '6'
bool iscolumnview(char kind);     // '2', '5': by column of the technology matrix
bool ischaracterisationview(char kind);   // '5', '6'

// The items of the kind: the list's count; in the views the columns of the system or the stages.
std::int32_t itemcount(char kind);
// The current item; 0 when the index names none (an empty list, or an index beyond the count).
std::int32_t currentitem(const ItemEditorPosition& position);
// The index put back inside the list when it names no item of a list that has items.
void keepinlist(ItemEditorPosition& position);

// --- texts of the kinds

struct KindTexts {
    std::string itemgroup;   // "Process"
    std::string itemlabel;   // "&Process"
    std::string caption;     // "Processes", or the result view's window caption
    int helpcontext = 0;
    int image = -1;          // the window's picture in the main window's image list; -1 none
};
KindTexts kindtexts(char kind);
// The item combo: editable kinds list every item's display name; the views first their
// "All ..." entry (always there, whatever the project's blocks) and then every column or stage.
std::vector<std::string> itemcomboentries(char kind);
std::string itemdisplayname(char kind, std::int32_t item);

// --- moving between items (each keeps the index inside the list)

bool nextenabled(const ItemEditorPosition& position);
bool previousenabled(const ItemEditorPosition& position);
void selectcomboentry(ItemEditorPosition& position, int comboposition);
void nextitem(ItemEditorPosition& position);
void previousitem(ItemEditorPosition& position);
// A key typed in the item combo, whose entry `selected` (-1 none) of `entries` is selected: the
// next item whose name begins with it, exact case, no wrap. The views do not move.
void itemcombokey(ItemEditorPosition& position, int selected, int entries, char key);

// --- Details

struct DetailsLayout {
    bool lessbutton = false;        // "^ Less", else "v More"
    bool copyandlocked = false;     // the Copy button and the Locked box
    bool flipandtransfer = false;   // Flip direction and Transfer, both Cut off boxes
    bool description = false;       // the description and the Data entry group
};
DetailsLayout detailslayout(bool details, bool resultview);

// --- item part of the refresh (editable kinds)

struct ItemPart {
    std::string caption;      // "Processes", "Processes (12)"
    bool permission = false;  // the project lock lets the kind be edited
    bool hasitems = false;
    bool next = false;
    bool previous = false;
    bool newitem = false;
    bool copy = false;
    bool remove = false;      // Delete
    bool lockedenabled = false;
    bool lockedchecked = false;
    bool print = false;
    // Alternatives: "Se&lect this alternative" and "Select as re&ference alternative".
    bool selectalternativeenabled = false;
    bool selectalternativechecked = false;
    bool referencealternativeenabled = false;
    bool referencealternativechecked = false;
    // Processes: the Allocation group.
    bool allocationgroup = false;
    bool allocationbutton = false;
    std::string allocationlabel;
    std::string diagnoseallocationlabel;
    std::array<std::string, 4> pagecaptions;
    PageVisibility pagevisible;
};
// Reads the lists, the data, the project lock and the program settings.
ItemPart builditempart(const ItemEditorPosition& position, bool details);

// A page caption with a count ("Economic &inflows (3)"), or two joined by a plus sign ("(3+1)");
// the bare caption when the counts are zero.
std::string countedcaption(FlowPage page, std::int32_t count);
std::string countedcaption(FlowPage page, std::int32_t first, std::int32_t second);
