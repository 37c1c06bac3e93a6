// model/itemdata.h: the numbers that connect the items of a project, kept beside the lists:
// the reference flows of the alternatives, the process and industry tables, the
// characterisation factors, the normalisation totals and the family selections, each value
// matrix with companions for uncertainty (distr, unc) and meta-information (info, com).
//
// Rows and columns are item numbers of two lists. One table of bindings (Tdatabindings) says
// which list indexes which axis of which matrix; from it the lists' insert, delete and move,
// the first-item sizing, the declared sizes (Tprojectdata::resizedata), clear and the memory
// check are all made, so a matrix cannot follow one operation and miss another.
//
// The data classes neither invalidate the calculation nor mark the project modified: their
// callers do both.
#pragma once

#include "model/itemlabel.h"
#include "model/itemlist.h"
#include "model/metainfo.h"
#include "model/references.h"
#include "model/stages.h"
#include "numerics/nummatrix.h"
#include "numerics/nummatrix3.h"
#include "numerics/numvector.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Teconomicflows;
class Tenvironmentalflows;
class Talternatives;
class Tprocesses;
class Tcategories;
class Tfamilies;
class Ttotals;
class Tindustries;

// Calls into the calculation, installed by it; until then they do nothing.
struct CalculationHooks {
    std::function<void(StageSet stages)> invalidate;   // clear these done flags
    std::function<void()> reset;                            // Ttrans.reset, then Tresults.clear
};
void setcalculationhooks(CalculationHooks hooks);
void invalidatestages(StageSet stages);
void resetcalculation();

// The allocation routines the lists call; the allocation data may install its own. The
// defaults work on the allocation fields below.
struct AllocationUpkeep {
    std::function<void(std::int32_t p)> requestallocation;   // p just became multifunctional
    std::function<void(std::int32_t p)> clearallocation;     // p's allocation must go
    std::function<void(std::int32_t p)> clearfactors;        // every factor of p := 0
    // Output slot `from` of process p goes to `to`, for p alone; the slots between shift.
    std::function<void(std::int32_t p, std::int32_t from, std::int32_t to)> moveslot;
    // After a process was deleted: the largest number of functional flows left.
    std::function<void(std::int32_t maxfunctional)> afterprocessdeleted;
};
void setallocationupkeep(AllocationUpkeep upkeep);
const AllocationUpkeep& allocationupkeep();

// Reference flows of the alternatives (coordinate-list storage).
class Talternativedata {
public:
    Tnummatrix fmatrix;   // economic flows x alternatives
    Tnummatrix ymatrix;   // industries x alternatives
    std::int32_t currentalternative = 0;

    Talternativedata();
    // Non-zero entries of column a: negative, positive, all. fmatrix counts only with block
    // A11 on, ymatrix only with block A22 on.
    std::int32_t countinputs(std::int32_t a) const;
    std::int32_t countoutputs(std::int32_t a) const;
    std::int32_t countflows(std::int32_t a) const;
    // "none", the display name of the one flow, or the number of flows.
    std::string getflowstext(std::int32_t a) const;
    // The label of the one non-zero entry; empty unless exactly one.
    std::string getsingleflowlabel(std::int32_t a) const;
    // Letter of the last non-zero entry found (economic flows first, then industries), number
    // only when exactly one entry is non-zero.
    void getflowlabelrecord(std::int32_t a, Titemlabel& label) const;
    // The producing process of the one reference flow (block A11), or the one industry (A22);
    // else the blank label.
    void getdeliveringitem(std::int32_t a, Titemlabel& label) const;
    float getindustryamount(std::int32_t j, std::int32_t a) const;
    // Empties both matrices, no current alternative, then clears the alternative and the
    // economic-flow lists.
    void clear();

private:
    template <class Test> std::int32_t countentries(std::int32_t a, Test test) const;
};

// The one rule of a functional entry: a good (kind 0) is functional where a process puts it
// out (a positive entry), a waste (kind 1) where a process takes it in (a negative one).
inline bool isfunctionalentry(std::uint8_t kind, long double v) { return kind != 0 ? v < 0 : v > 0; }

// The process tables: economic flows, environmental flows and industry outputs per process.
class Tprocessdata {
public:
    Tnummatrix tmatrix;        // economic flows x processes
    Tcountmatrix tmatrixdistr;
    Tnummatrix tmatrixunc;
    Tcountmatrix tmatrixinfo;
    Tstrmatrix tmatrixcom;
    Tnummatrix imatrix;        // environmental flows x processes
    Tcountmatrix imatrixdistr;
    Tnummatrix imatrixunc;
    Tcountmatrix imatrixinfo;
    Tstrmatrix imatrixcom;
    Tnummatrix hmatrix;        // industries x processes
    Tcountmatrix hmatrixdistr;
    Tnummatrix hmatrixunc;

    Tprocessdata();
    // A good with a positive entry or a waste with a negative one.
    bool isfunctionalflow(std::int32_t e, std::int32_t p) const;
    std::int32_t countfunctionalflows(std::int32_t p) const;
    std::int32_t getsinglefunctionalflow(std::int32_t p) const;
    // Empties the vector, then appends p's functional flows in list order.
    void listfunctionalflows(std::int32_t p, Tcountvector& flows) const;
    std::string getfunctionalflowstext(std::int32_t p) const;
    std::string getfunctionalflowlabels(std::int32_t p) const;
    // Largest countfunctionalflows over all processes; 0 without processes.
    std::int32_t maxfunctionalflows() const;
    std::int32_t getsingleproducer(std::int32_t e) const;
    std::string getproducerstext(std::int32_t e) const;
    std::string getproducerlabels(std::int32_t e) const;
    bool hasnoproducer(std::int32_t e) const;
    // Column p of tmatrix, imatrix and hmatrix times the factor. The uncertainty follows: the
    // spread of normal, uniform and triangular entries times |factor|; lognormal parameters
    // are relative and stay.
    void rescaleprocess(std::int32_t p, float factor);
    // Empties the thirteen matrices, then clears the process and both flow lists.
    void clear();

private:
    template <class F> void forEachProducer(std::int32_t e, F f) const;
};

// The input-output tables of the industries.
class Tindustrydata {
public:
    Tnummatrix tmatrix;        // industries x industries
    Tcountmatrix tmatrixdistr;
    Tnummatrix tmatrixunc;
    Tnummatrix imatrix;        // environmental flows x industries
    Tcountmatrix imatrixdistr;
    Tnummatrix imatrixunc;
    Tnummatrix hmatrix;        // economic flows x industries
    Tcountmatrix hmatrixdistr;
    Tnummatrix hmatrixunc;

    Tindustrydata();
    // Empties the nine matrices, then clears the industry list (not the flow lists).
    void clear();
};

// Characterisation factors.
class Tcategorydata {
public:
    Tnummatrix cmatrix;        // categories x environmental flows
    Tcountmatrix cmatrixdistr;
    Tnummatrix cmatrixunc;
    Tcountmatrix cmatrixinfo;
    Tstrmatrix cmatrixcom;

    Tcategorydata();
    std::int32_t countnegativefactors(std::int32_t c) const;
    std::int32_t countpositivefactors(std::int32_t c) const;
    // "none", "resource-oriented", "emission-oriented" or "mixed".
    std::string getorientationtext(std::int32_t c) const;
    // Empties the five matrices, then clears the category and environmental-flow lists.
    void clear();
};

// Normalisation totals per total set.
class Ttotaldata {
public:
    Tnummatrix totmatrix;      // environmental flows x totals
    Tcountmatrix totmatrixdistr;
    Tnummatrix totmatrixunc;

    Ttotaldata();
    // Empties the three matrices, then clears the total and environmental-flow lists.
    void clear();
};

// Per family: the selected categories, their normalisation values and weights.
class Tfamilydata {
public:
    Tbooleanmatrix categoryselect;   // families x categories
    Tnummatrix totalmatrix;
    Tcountmatrix totalmatrixdistr;
    Tnummatrix totalmatrixunc;
    Tnummatrix weightmatrix;
    Tcountmatrix weightmatrixdistr;
    Tnummatrix weightmatrixunc;
    std::int32_t currentfamily = 0;

    Tfamilydata();
    std::int32_t selectedcategorycount(std::int32_t f) const;   // 0 for f = 0
    std::int32_t gettotalset(std::int32_t f) const;             // 0 for f = 0
    // Row f of totalmatrix from the family's total set (single-precision sums); categories outside
    // the family get 0. Nothing without a total set, nor for a family without normalisation.
    void computenormalisationvalues(std::int32_t f);
    void preparefamily(std::int32_t /*f*/) {}
    // Empties the seven matrices, clears the family list, no current family.
    void clear();
};

// The fields of the allocation data; the allocation data builds its behaviour on them.
// truncate (a flag) and equivalentflow (an economic flow, 0 none) are count matrices: only
// those have the sparse storage that 20,000 x 20,000 tables need, and almost every element
// of both is the default.
struct Tallocationfields {
    // Partition factors: flow x process x output slot (slot k: the k-th functional flow of
    // the process in list order), for partitioning 1 and 2.
    Tnummatrix3 tmatrixall1{0, 0, 26};   // economic flows
    Tnummatrix3 tmatrixall2{0, 0, 26};
    Tnummatrix3 hmatrixall1{0, 0, 26};   // industries
    Tnummatrix3 hmatrixall2{0, 0, 26};
    Tnummatrix3 imatrixall1{0, 0, 26};   // environmental flows
    Tnummatrix3 imatrixall2{0, 0, 26};
    Tcountmatrix truncate;         // economic flows x processes; 1: a surplus flow
    Tcountmatrix equivalentflow;   // economic flows x processes; values are economic flows
    Tnummatrix processexchange;    // economic flows x processes
    Tstrvector descr1;             // one text per process
    Tstrvector descr2;

    Tallocationfields();
    // Empties all of them.
    void clearfields();
    // The six factor stores, in their declared order.
    std::array<Tnummatrix3*, 6> stores();
    // Appends empty output slots to every store until it has at least n.
    void ensureoutputslots(std::int32_t n);
};

// Created by the project object; null before start-up and after shut-down.
extern Talternativedata* alternativedata;
extern Tprocessdata* processdata;
extern Tindustrydata* industrydata;
extern Tcategorydata* categorydata;
extern Ttotaldata* totaldata;
extern Tfamilydata* familydata;
extern Tallocationfields* allocationfields;

// One binding: which lists index the rows and the columns of one data matrix, and how its
// entries count for the lists' countuses and purgeunused.
struct BindingLine;

// The table of bindings of every data matrix to its lists, and the references the data hold
// to items (equivalent flows, the current alternative and family, the families' total sets).
class Tdatabindings {
public:
    explicit Tdatabindings(ReferenceTable& references);
    ~Tdatabindings();
    Tdatabindings(const Tdatabindings&) = delete;
    Tdatabindings& operator=(const Tdatabindings&) = delete;

    // Declared sizes to the list capacities. Growing is geometric, so that lists growing one
    // item at a time do not relayout the matrices each time; `exact` (a list gave back its
    // spare records) makes them the capacities.
    void resizedata(bool exact = false);
    // Empties every data line indexed by the list (which is empty now).
    void clearlines(const ItemListBase& list);
    // Mismatches of used sizes against list counts, one line each, in the fixed order.
    std::vector<std::string> checkmemorylines() const;

private:
    std::vector<std::unique_ptr<BindingLine>> m_lines;
    std::vector<std::unique_ptr<ReferenceUser>> m_users;
};

namespace itemdatadetail {
void resizedata(bool exact = false);            // the project's data bindings, once they exist
void listcleared(const ItemListBase& list);     // its data lines are emptied
std::string defaultauthor();                    // the project's, given to every new item
std::int32_t defaultregion();                   // the project's, given to every new item
std::string regiontext(std::int32_t region);    // empty for region 1 (none)
std::string bracketed(const std::string& name, const std::string& regiontext);
// Line k (a row or a column) of a value matrix times the factor, with its uncertainty: the
// spread of normal, uniform and triangular entries times |factor|, lognormal parameters kept
// (they are relative). Distribution codes come from `distr`; a table without companions
// passes null for both.
void scaleline(Tnummatrix& values, const Tcountmatrix* distr, Tnummatrix* unc, MatrixAxis axis, std::int32_t k,
               long double factor);
// Item k of `items` (k = 1..count) whose name and code equal the texts; 0 when the code is
// empty, a single blank or begins with "?" (such codes identify nothing).
template <class Records>
std::int32_t findbynameandcode(const Records& items, std::int32_t count, const std::string& name,
                               const std::string& code)
{
    if (code.empty() || code == " " || code.front() == '?') return 0;
    for (std::int32_t k = 1; k <= count; ++k)
        if (items[k - 1].name == name && items[k - 1].code == code) return k;
    return 0;
}
}  // namespace itemdatadetail

// What the eight main lists share: they start empty, every item can be purged, a change of
// capacity resizes the data matrices, and every structural change clears the calculation
// stages that read the list (Derived::invalidatecalculation).
template <class Derived, class Record>
class Tmainlist : public Titemlist<Derived, Record> {
public:
    static constexpr bool hasnoneitem = false;
    static constexpr std::int32_t firstpurged = 1;

    using Titemlist<Derived, Record>::Titemlist;

    // Lists whose items have a region: its name, empty for region 1 (none); and the name
    // followed by "[" + region text + "]" when that text is not empty.
    std::string getregiontext(std::int32_t i) const
        requires requires(Record r) { r.region; }
    {
        return itemdatadetail::regiontext(this->item(i).region);
    }
    std::string getfullname(std::int32_t i) const
        requires requires(Record r) { r.region; }
    {
        if (!this->isitem(i)) return this->getname(i);
        return itemdatadetail::bracketed(this->items[i - 1].name, self().getregiontext(i));
    }

protected:
    ~Tmainlist() = default;
    friend Titemlist<Derived, Record>;

    void aftercapacity() { itemdatadetail::resizedata(); }

public:
    // Gives back the spare records, and the data matrices their spare lines with them.
    void trimcapacity()
    {
        Titemlist<Derived, Record>::trimcapacity();
        itemdatadetail::resizedata(true);
    }

protected:
    void afterinsert()
    {
        self().invalidatecalculation();
        itemlistdetail::checkmemoryifset();
    }
    void afterdelete()
    {
        self().invalidatecalculation();
        itemlistdetail::checkmemoryifset();
    }
    void aftermove() { self().invalidatecalculation(); }
    // A list without items has no lines in any data matrix, and no records: what the old
    // items owned (meta-information above all) goes with them, not with the next insert.
    void afterclear()
    {
        for (Record& record : this->items) record = Record();
        itemdatadetail::listcleared(*this);
        self().invalidatecalculation();
    }

    // A new item's record with its name, and the date, author and region every new item gets.
    Record datedrecord() const
    {
        Record record;
        record.name = this->newname();
        if constexpr (requires { record.date; }) {
            record.date = todaytext();
            record.author = itemdatadetail::defaultauthor();
        }
        if constexpr (requires { record.region; }) record.region = itemdatadetail::defaultregion();
        return record;
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};
