// shell/manageproject.h: the rules of the "Manage project" window without the window: the texts
// of its choice boxes, the analysis method, the printout of its pages, the project password
// and the edit permissions it guards, and the changes of the calculation options and of the
// memory that its buttons make.
//
// The project password is an edit lock kept in the project file, not a credential: the prompts
// mask it, and no printout, message or log ever shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The pages of the window, in their order.
enum class ManagePage : std::uint8_t { name, settings, protection, advanced };
inline constexpr std::size_t managepagecount = 4;

// The entries of the choice boxes; entry k shows value k (as the window's table of fields says).
const std::vector<std::string>& backupfrequencytexts();   // "Never", "Every 5 minutes", ...
const std::vector<std::string>& defaultallocationtexts();  // "none", "partitioning: equal", ...
const std::vector<std::string>& currencytexts();           // "EUR", "GBP", ...
const std::vector<std::string>& solutionmethodtexts();     // solutionmethod - 1
const std::vector<std::string>& skipemptytexts();          // skipempty
const std::vector<std::string>& completenesstexts();       // 0 full, 1 partial
const std::vector<std::string>& inversionmethodtexts();    // inversionmethod - 1
const std::vector<std::string>& pseudoinversiontexts();    // pseudoinversionmethod - 1
const std::vector<std::string>& precisiontexts();          // inversionprecision; the first "Default (single)"
const std::vector<std::string>& rescalingtexts();          // rescaling
// The process units 0 .. 8 ("-", "year", ...).
std::vector<std::string> processunittexts();
// The regions 1 .. count by display name, then "new region ..." that adds one.
std::vector<std::string> defaultregiontexts();

// The name of the analysis method of the block flags as they stand now, "undefined" for a
// pattern without one; a project can be closed only on a defined method.
std::string analysismethodname();
bool analysismethoddefined();
// The text of an analysis button: "0" when its block is off, else its name.
std::string blockbuttontext(bool on, const char* name);

// The printout: the "label = value" lines of one page.
std::vector<std::string> manageprojectlines(ManagePage page);

// The password prompts. Each returns whether the project changed (and then marks it modified);
// a cancelled prompt changes nothing.
// A permission flips without a password, and with one only after it was typed right.
bool togglepermission(bool& permission);
// With a password: the old one, then the new one twice; without: the new one twice.
bool setprojectpassword();
// The password typed right clears it.
bool clearprojectpassword();

// The block flags of the analysis method, together (a preset) or one; the calculation starts
// again.
void setanalysisblocks(bool a11, bool a12, bool a21, bool a22);
void toggleanalysisblock(bool& block);
// A calculation option takes a new value; the results are cleared. False when it had it.
bool setcalculationoption(std::int32_t& option, std::int32_t value);
bool setcompleteness(bool full);
// "Restore settings": the algorithm's defaults.
void restorecalculationsettings();
// "Use sparse matrix representation": the calculation starts again with its matrices in the
// sparse or the dense form. Not a change of the project.
void setsparsematrices(bool sparse);
// A default region chosen in the box (its entry, from 0); the last entry appends a region,
// lets the user name it and makes it the default all the same. True when the default changed.
bool choosedefaultregion(int entry);

// Memory. The lines of "Changes in memory allocation": the record slots each list gave back.
std::vector<std::string> minimizeprojectdata();
// The capacities of the thirteen lists that Minimize trims, in the order of its report.
std::array<std::int32_t, 13> listcapacities();
std::vector<std::string> minimizereportlines(const std::array<std::int32_t, 13>& before,
                                             const std::array<std::int32_t, 13>& after);
// "Cleanup unused items": every list drops what nothing uses; the "Changes in data" report.
void cleanupunuseditems();
// "Destroy temporary data": the calculation's matrices go.
void destroytemporarydata();
// "Cleanup allocation": every process in turn, under a progress window with Cancel.
void cleanupallocation();
