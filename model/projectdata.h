// model/projectdata.h: the project object, root of the data model. It creates every other
// global object of the model and the calculation, owns them for the whole run and frees them
// in reverse order when it goes; opening or starting a project empties and refills them.
#pragma once

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/references.h"
#include "model/settings.h"
#include "model/simplelists.h"
#include "model/status.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Identification texts of the project.
struct Tproject {
    std::string name;          // "new project.lca"; shown in the main window's caption
    std::string description;
    std::string author;
    std::string date;          // date of data entry, as date text
    std::string filename;      // full name of the project file; Save writes to it
    std::string savedon;       // time stamp of the project file
    std::string version;       // version text of the file last read or written
};

// The project lock. The password is an edit lock kept in the project file, not a credential:
// it only guards the six permissions in the project dialog, and it is never logged or shown.
struct Tprotection {
    std::string password;   // empty: no password
    bool editalternatives = true;
    bool editprocesses = true;
    bool editindustries = true;
    bool editcategories = true;
    bool editfamilies = true;
    bool edittotals = true;

    // Overwrites the password's bytes before it is emptied, so no copy stays in memory.
    void clearpassword();
};

extern Tprotection protection;

// Sets a global pointer to an object it owns and clears it again when it goes, so that a
// global never outlives its object, also when the project object's construction fails.
template <class T>
class OwnedGlobal {
public:
    template <class... Args>
    explicit OwnedGlobal(T*& global, Args&&... args)
        : m_global(global), m_object(std::make_unique<T>(std::forward<Args>(args)...))
    {
        m_global = m_object.get();
    }
    ~OwnedGlobal() { m_global = nullptr; }
    OwnedGlobal(const OwnedGlobal&) = delete;
    OwnedGlobal& operator=(const OwnedGlobal&) = delete;
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object.get(); }

private:
    T*& m_global;
    std::unique_ptr<T> m_object;
};

class Tprojectdata {
public:
    Tproject project;
    std::string defaultauthor;   // author given to every new item
    std::string costunit;        // currency of the financial information
    std::int32_t solutionmethod = 1;          // 1 normal inverse, 2 pseudo-inverse, 3 try both
    std::int32_t inversionmethod = 1;         // 1 LU, 2 Gauss-Jordan, 3 SVD, 4 power series
    std::int32_t pseudoinversionmethod = 1;   // 1 SVD, 2 matrix inversion
    std::int32_t inversionprecision = 0;      // 0 default, 1 single, 2 double, 3 quadruple
    std::int32_t rescaling = 1;               // 0 none, 1 standardize, 2 normalize columns
    std::int32_t skipempty = 0;               // empty rows and columns: 0 never, 1 always, 2 when necessary
    std::int32_t defaultregion = 1;           // region of new processes, industries, categories, totals
    std::int32_t defaultprocessunit = 0;      // time or area unit code of new processes
    std::int32_t defaultprocessallocation = 0;   // 0 none, 1..3 partitioning equal, physical, economic
    bool blockA11 = true;
    bool blockA21 = false;
    bool blockA12 = false;
    bool blockA22 = false;
    bool flowregionprocesses = true;
    bool flowregionindustries = true;
    bool flowregioncategories = true;
    bool flowregiontotals = true;
    bool sparsematrices = true;
    bool automaticcutoff = true;
    bool completeness = false;   // true: full (matrix inversion), false: partial (linear system)
    bool financialeconomicflows = false;
    bool financialenvironmentalflows = false;
    bool financialalternatives = false;

    // Creates every global object in order and clears the project. One project object at a
    // time: it becomes the global `projectdata`.
    Tprojectdata();
    // Frees every object it created, in reverse order, and clears their globals.
    ~Tprojectdata();
    Tprojectdata(const Tprojectdata&) = delete;
    Tprojectdata& operator=(const Tprojectdata&) = delete;

    // Empties the project; the lock, the change status and all settings stay.
    void clearproject();
    // clearproject, then the per-project settings, the lock and the change status are reset
    // and the program settings read again.
    void newproject();
    // Recomputes the automatic cut-off state of every economic flow.
    void autocutoff();
    // Program settings from the settings store of `settingsprog()`: 'R' the per-user store,
    // 'F' the INI file beside the program, any other character the defaults. The store mode
    // stays as chosen; a missing or unreadable value reads as its default.
    void readsettings(char source);
    void readsettingsfromregistry();
    void readsettingsfrominifile();
    void readdefaultsettings();
    // From the store whose "saved" stamp is newer; the per-user store on equal stamps, the
    // defaults while neither holds one.
    void readrecentsettings();
    // All settings and a new "saved" stamp in one atomic rewrite of the store ('R' or 'F'; any
    // other character keeps the mode in force). A store that cannot be written raises and
    // keeps every key it had.
    void writesettings(char target);
    void writesettingstoregistry();
    void writesettingstoinifile();
    // The memory check of the data matrices after a structural change, when the program
    // setting asks for it; `checkmemory` reports the mismatches it finds.
    void checkmemoryifset();
    void checkmemory(bool report);
    // The declared sizes of the data matrices after a change of list capacities; `exact` after
    // a list gave back its spare records.
    void resizedata(bool exact = false);

    // The table through which every holder of item numbers follows the lists.
    ReferenceTable& references() { return m_references; }

private:
    struct Registration {
        explicit Registration(Tprojectdata* self);
        ~Registration();
    };

    // Declared in the order of creation, so that they are freed in reverse order.
    Registration m_registration;
    ReferenceTable m_references;
    // trans and results (the calculation), first, through the installed factory.
    std::shared_ptr<void> m_calculation;
    OwnedGlobal<Tstatus> m_status;
    OwnedGlobal<Tsessionsettings> m_sessionsettings;
    OwnedGlobal<Tprogramsettings> m_programsettings;
    OwnedGlobal<Tunits> m_units;
    OwnedGlobal<Tstages> m_stages;
    OwnedGlobal<Tklasses> m_klasses;
    OwnedGlobal<Tcompartments> m_compartments;
    OwnedGlobal<Tregions> m_regions;
    OwnedGlobal<Tattributes> m_attributes;
    ValueReference m_defaultregionreference;
    OwnedGlobal<Teconomicflows> m_economicflows;
    OwnedGlobal<Tenvironmentalflows> m_environmentalflows;
    OwnedGlobal<Talternatives> m_alternatives;
    OwnedGlobal<Tprocesses> m_processes;
    OwnedGlobal<Tcategories> m_categories;
    OwnedGlobal<Tfamilies> m_families;
    OwnedGlobal<Ttotals> m_totals;
    OwnedGlobal<Tindustries> m_industries;
    OwnedGlobal<Talternativedata> m_alternativedata;
    OwnedGlobal<Tprocessdata> m_processdata;
    OwnedGlobal<Tindustrydata> m_industrydata;
    OwnedGlobal<Tallocationfields> m_allocationfields;
    OwnedGlobal<Tallocationdata> m_allocationdata;
    OwnedGlobal<Tcategorydata> m_categorydata;
    OwnedGlobal<Ttotaldata> m_totaldata;
    OwnedGlobal<Tfamilydata> m_familydata;
    // Binds the data matrices to the lists and sizes them from the lists' capacities.
    Tdatabindings m_databindings;
};

extern Tprojectdata* projectdata;

// The calculation lives above the model, which cannot name it: the calculation installs how
// a project object makes `trans` and `results`. The object made owns both, is made before any
// other object of the project and freed after all of them. None installed: no calculation.
using CalculationFactory = std::function<std::shared_ptr<void>()>;
void setcalculationfactory(CalculationFactory factory);

// The automatic cut-off state of one economic flow: a flow the user cut off (0) stays cut
// off; otherwise 2 (cut off automatically) when no process produces it, else 1 (in the system).
std::uint8_t autocutoffstate(std::uint8_t cutoff, bool hasnoproducer);

// The automatic cut-off as a window that shows the states runs it (the flow chooser, the
// cut-off window, the item manager): a state it changed takes a flow into or out of the
// technology matrix, so the economic-flow stages are invalidated then. The calculation's own
// dimensioning runs `Tprojectdata.autocutoff` directly. Returns whether a state changed.
bool autocutoffforview();

// The name a new project bears until it is saved: "new project.lca", or "new project.grb" in
// the client edition.
std::string newprojectname(bool clientedition);

// Whether the program file (a path or a bare name) selects the client edition: its name is
// "GREBE" or "GREBE.exe", letter case significant.
bool isclienteditionprogram(std::string_view programfile);

// The data model's start-up: the project object with every global object, the client edition
// from the program file (arguments[0]), a new project. Further arguments name a project file.
void initializecommonunit(const std::vector<std::string>& arguments);
// Shut-down: wipes the password and frees the project object and all it owns.
void finalizecommonunit();
