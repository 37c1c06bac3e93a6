#include "model/entrytable.h"

#include "model/categories.h"
#include "numerics/errors.h"
#include "tests/model/allocationfixture.h"

#include <functional>
#include <string>

namespace {

// Two items of every list, so that a pair written with its axes swapped lands in a cell that
// the test sees as wrong.
struct EntryProject : AllocationFixture {
    EntryProject()
    {
        for (int k = 0; k < 2; ++k) {
            good("g");
            industry("i");
            emission("e");
            process("p");
            alternatives->insertitem(alternatives->count + 1);
            categories->insertitem(categories->count + 1);
            totals->insertitem(totals->count + 1);
        }
    }
};

// Where each pair keeps its entry (row item 1 of item 2), named independently of the table.
struct PairCase {
    char item;
    char row;
    std::function<float()> value;            // the element (row item 1, item 2) of its matrix
    std::function<float()> transposedvalue;  // the element the swapped axes would hit
    std::function<int()> distribution;       // empty: the pair keeps none
    std::function<float()> parameter;
    std::function<std::string()> text;       // empty: the pair keeps no meta-information
};

std::string pairname(const ::testing::TestParamInfo<PairCase>& info)
{
    return std::string(1, info.param.item) + "_" + std::string(1, info.param.row);
}

template <class M> auto get(const M& m, std::uint32_t i, std::uint32_t j)
{
    return m.getelement(i, j);
}

const PairCase pairs[] = {
    {'A', 'G', [] { return float(get(alternativedata->fmatrix, 1, 2)); },
     [] { return float(get(alternativedata->fmatrix, 2, 1)); }, {}, {}, {}},
    {'A', 'I', [] { return float(get(alternativedata->ymatrix, 1, 2)); },
     [] { return float(get(alternativedata->ymatrix, 2, 1)); }, {}, {}, {}},
    {'P', 'G', [] { return float(get(processdata->tmatrix, 1, 2)); },
     [] { return float(get(processdata->tmatrix, 2, 1)); },
     [] { return int(get(processdata->tmatrixdistr, 1, 2)); }, [] { return float(get(processdata->tmatrixunc, 1, 2)); },
     [] { return get(processdata->tmatrixcom, 1, 2); }},
    {'P', 'I', [] { return float(get(processdata->hmatrix, 1, 2)); },
     [] { return float(get(processdata->hmatrix, 2, 1)); },
     [] { return int(get(processdata->hmatrixdistr, 1, 2)); }, [] { return float(get(processdata->hmatrixunc, 1, 2)); },
     {}},
    {'P', 'E', [] { return float(get(processdata->imatrix, 1, 2)); },
     [] { return float(get(processdata->imatrix, 2, 1)); },
     [] { return int(get(processdata->imatrixdistr, 1, 2)); }, [] { return float(get(processdata->imatrixunc, 1, 2)); },
     [] { return get(processdata->imatrixcom, 1, 2); }},
    {'I', 'G', [] { return float(get(industrydata->hmatrix, 1, 2)); },
     [] { return float(get(industrydata->hmatrix, 2, 1)); },
     [] { return int(get(industrydata->hmatrixdistr, 1, 2)); },
     [] { return float(get(industrydata->hmatrixunc, 1, 2)); }, {}},
    {'I', 'I', [] { return float(get(industrydata->tmatrix, 1, 2)); },
     [] { return float(get(industrydata->tmatrix, 2, 1)); },
     [] { return int(get(industrydata->tmatrixdistr, 1, 2)); },
     [] { return float(get(industrydata->tmatrixunc, 1, 2)); }, {}},
    {'I', 'E', [] { return float(get(industrydata->imatrix, 1, 2)); },
     [] { return float(get(industrydata->imatrix, 2, 1)); },
     [] { return int(get(industrydata->imatrixdistr, 1, 2)); },
     [] { return float(get(industrydata->imatrixunc, 1, 2)); }, {}},
    // A characterisation factor is kept as (category, flow).
    {'C', 'E', [] { return float(get(categorydata->cmatrix, 2, 1)); },
     [] { return float(get(categorydata->cmatrix, 1, 2)); },
     [] { return int(get(categorydata->cmatrixdistr, 2, 1)); },
     [] { return float(get(categorydata->cmatrixunc, 2, 1)); }, [] { return get(categorydata->cmatrixcom, 2, 1); }},
    {'T', 'E', [] { return float(get(totaldata->totmatrix, 1, 2)); },
     [] { return float(get(totaldata->totmatrix, 2, 1)); },
     [] { return int(get(totaldata->totmatrixdistr, 1, 2)); },
     [] { return float(get(totaldata->totmatrixunc, 1, 2)); }, {}},
};

class EntryPairs : public EntryProject, public ::testing::WithParamInterface<PairCase> {};

}  // namespace

TEST_P(EntryPairs, WriteAndReadTheirOwnMatricesAndNothingElse)
{
    const PairCase& c = GetParam();
    ASSERT_TRUE(isentrypair(c.item, c.row));
    const EntryAddress at{c.item, 2, c.row, 1};
    writeentryvalue(at, 2.5F);
    writeentryuncertainty(at, 4, 0.5F);
    writeentrymetainformation(at, "(1,2,-,-,5,3)measured");

    EXPECT_FLOAT_EQ(c.value(), 2.5F);
    EXPECT_FLOAT_EQ(c.transposedvalue(), 0);
    const Tentry entry = readentry(at);
    EXPECT_FLOAT_EQ(entry.value, 2.5F);
    EXPECT_FLOAT_EQ(readentryvalue(at), 2.5F);
    if (c.distribution) {
        EXPECT_EQ(c.distribution(), 4);
        EXPECT_FLOAT_EQ(c.parameter(), 0.5F);
        EXPECT_EQ(entry.distribution, 4);
        EXPECT_FLOAT_EQ(entry.parameter, 0.5F);
    } else {
        EXPECT_EQ(entry.distribution, 0);
        EXPECT_FLOAT_EQ(entry.parameter, 0);
    }
    EXPECT_EQ(entry.metainformation, c.text ? "(1,2,-,-,5,3)measured" : "");
    if (c.text) {
        EXPECT_EQ(c.text(), "(1,2,-,-,5,3)measured");
    }

    // Clearing takes value and uncertainty; the text stays with the entry's place.
    clearentry(at);
    const Tentry cleared = readentry(at);
    EXPECT_FLOAT_EQ(cleared.value, 0);
    EXPECT_EQ(cleared.distribution, 0);
    EXPECT_FLOAT_EQ(cleared.parameter, 0);
    EXPECT_EQ(cleared.metainformation, entry.metainformation);

    // Indices beyond the lists are refused before anything changes.
    EXPECT_THROW(writeentryvalue({c.item, 3, c.row, 1}, 1), ERangeError);
    EXPECT_THROW(writeentryvalue({c.item, 2, c.row, 3}, 1), ERangeError);
    EXPECT_THROW(writeentryvalue({c.item, 0, c.row, 1}, 1), ERangeError);
    EXPECT_FLOAT_EQ(c.value(), 0);
}

INSTANTIATE_TEST_SUITE_P(EntryTable, EntryPairs, ::testing::ValuesIn(pairs), pairname);

TEST_F(EntryProject, PairsOutsideTheTableAreRefusedAndWastesAreEconomicRows)
{
    for (const auto& [item, row] : {std::pair{'A', 'E'}, {'C', 'G'}, {'T', 'I'}, {'C', 'I'}, {'X', 'G'}, {'P', 'X'}}) {
        EXPECT_FALSE(isentrypair(item, row)) << item << row;
        EXPECT_THROW(entrymatrices(item, row), EInvalidArgument) << item << row;
    }
    economicflows->items[1].kind = 1;
    writeentryvalue({'P', 1, 'W', 2}, -3);
    EXPECT_FLOAT_EQ(float(get(processdata->tmatrix, 2, 1)), -3);
    EXPECT_EQ(entryrowlabel('G', 2), "[W2]");
    EXPECT_EQ(entryrowlabel('I', 1), "[I1]");
    EXPECT_EQ(entryrowcount('W'), 2);
    EXPECT_EQ(entryitemcount('C'), 2);
}

namespace {
// A process making petrol whose other entries come and go through the table.
struct Refinery : AllocationFixture {
    std::int32_t petrol = good("petrol");
    std::int32_t diesel = good("diesel");
    std::int32_t fumes = emission("fumes");
    std::int32_t refinery = process("refinery");
    EntryAddress diesellink{'P', refinery, 'G', diesel};
    Refinery()
    {
        project.defaultprocessallocation = 1;   // equal partitioning for a new multifunctional process
        connect(petrol, refinery, 6);
    }
    std::uint8_t method() const { return processes->item(refinery).allocationmethod; }
};
}  // namespace

TEST_F(Refinery, EntryWritesKeepTheAllocationInStep)
{
    // A second output makes the process multifunctional: the default allocation arrives.
    writeentryvalue(diesellink, 2);
    EXPECT_EQ(method(), allocationpartitioning1);
    writeentryvalue({'P', refinery, 'E', fumes}, 1);
    expectfactors(factors(allocationdata->imatrixall1, fumes, refinery, 2), {0.5F, 0.5F});
    // A changed amount of the same sign changes nothing in the allocation.
    writeentryvalue(diesellink, 3);
    EXPECT_EQ(method(), allocationpartitioning1);
    // Flipped into an input, diesel is no function any more: the process is single again.
    writeentryvalue(diesellink, -3);
    EXPECT_EQ(method(), allocationnone);
    writeentryvalue(diesellink, 3);   // and back
    EXPECT_EQ(method(), allocationpartitioning1);
    writeentryvalue(diesellink, 0);
    EXPECT_EQ(method(), allocationnone);
}
