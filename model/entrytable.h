// model/entrytable.h: where every coefficient of a project lives. An entry is addressed by the
// item that owns it (alternative 'A', process 'P', industry 'I', category 'C', total 'T') and by
// its row: an economic flow ('G', a waste 'W' alike), an industry ('I') or an environmental flow
// ('E'). One table gives each of the ten pairs its value matrix with the companions it has
// (distribution codes, uncertainty parameters, meta-information texts), so that the item
// editor's flow pages, the matrix viewer and every later editor read and write an entry the
// same way.
//
// The writes below neither invalidate the calculation nor mark the project modified: their
// callers do both (`invalidateentryitem`, `Tstatus::markmodified`).
#pragma once

#include <cstdint>
#include <string>

class Tcountmatrix;
class Tnummatrix;
class Tstrmatrix;

// The matrices of one (item, row) pair; a missing companion is nullptr.
struct EntryMatrices {
    Tnummatrix* value = nullptr;
    Tcountmatrix* distr = nullptr;   // nullptr: the pair holds values only (alternatives)
    Tnummatrix* unc = nullptr;
    Tstrmatrix* com = nullptr;       // nullptr: the pair has no meta-information text
    // The item indexes the rows and the flow the columns (characterisation factors); in every
    // other pair the row item indexes the rows and the item the columns.
    bool itemrows = false;
};

// 'W' counts as 'G'; any other letter is itself.
char entryrowkind(char row);
bool isentrypair(char item, char row);
// Raises EInvalidArgument "Invalid argument" for a pair outside the table.
EntryMatrices entrymatrices(char item, char row);

struct EntryAddress {
    char item = 'P';
    std::int32_t itemindex = 0;   // 1-based, in the item's list
    char row = 'G';
    std::int32_t rowindex = 0;    // 1-based, in the row's list
};

// One coefficient with what the pair keeps beside its value.
struct Tentry {
    float value = 0;
    std::uint8_t distribution = 0;   // 0 none, 1 normal, 2 uniform, 3 triangular, 4 lognormal
    float parameter = 0;
    std::string metainformation;     // pedigree in parentheses followed by a comment
};

// The variance of an amount b spread by a distribution of Tentry's kinds with parameter a: normal,
// uniform and triangular by their standard deviation or width, lognormal by its log-spread about b.
// In extended precision, for sums of many entries.
long double distributionvariance(std::uint32_t distribution, long double a, long double b);

// An amount with its distribution, as a sum of amounts takes it.
struct SpreadAmount {
    long double value = 0;
    std::uint32_t distr = 0;
    float unc = 0;
};
// The spread of the sum of two independent amounts (a child added to a parent) as one stored
// form: `carried` where that form holds the mean and the variance of the sum. Amounts without
// spread shift the others: a normal, uniform or triangular spread stays as it is. Two normals:
// the variances add. Lognormal spreads, alone or beside amounts without spread, become one
// lognormal of the sum's mean and variance, as long as each lognormal amount has the sign of the
// sum. Any other pair (uniform and normal, two uniforms, a lognormal beside a normal...) has no
// such form: the parent's spread is given, not carried.
struct SumSpread {
    std::uint32_t distr = 0;
    float unc = 0;
    bool carried = true;
};
SumSpread spreadofsum(const SpreadAmount& child, const SpreadAmount& parent, long double sum);

// The number of items in the list of an item kind or a row kind (0 for an unknown letter).
std::int32_t entryitemcount(char item);
std::int32_t entryrowcount(char row);
// The row item's label: [G3] or [W3] by the flow's kind, [I2], [E5]; the item's: [A1], [P2] ...
std::string entryrowlabel(char row, std::int32_t index);
std::string entryitemlabel(char item, std::int32_t index);

// Reads the entry; what the pair does not keep reads 0 or empty, and so does an entry beyond
// the matrices' used size. Raises EInvalidArgument for a pair outside the table.
Tentry readentry(const EntryAddress& at);
float readentryvalue(const EntryAddress& at);

// Every write checks the pair and both indices (ERangeError outside 1..count) before anything
// changes.
//
// The value. For an economic or environmental flow of a process the allocation data follow the
// change, with the functional flows counted before it: a new entry is added, a cleared one
// removed, an economic entry that changed sign flipped. Industries of a process, and all other
// items, have no allocation.
void writeentryvalue(const EntryAddress& at, float value);
// Distribution code and parameter, together or one at a time; nothing for a pair without them.
void writeentryuncertainty(const EntryAddress& at, std::uint8_t distribution, float parameter);
void writeentrydistribution(const EntryAddress& at, std::uint8_t distribution);
void writeentryparameter(const EntryAddress& at, float parameter);
// Nothing for a pair without meta-information.
void writeentrymetainformation(const EntryAddress& at, const std::string& text);
// Value, distribution code and parameter := 0 (the value through writeentryvalue); the
// meta-information text stays.
void clearentry(const EntryAddress& at);

// The invalidatecalculation of the item's own list.
void invalidateentryitem(char item);
