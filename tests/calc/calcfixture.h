// tests/calc/calcfixture.h: a project for the calculation made by hand: the data matrices the
// system input borrows, the project object for the options and the change status, and the
// global trans and results.
#pragma once

#include "calc/projectinput.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/projectdata.h"
#include "toolkit/scoped.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <tuple>

class CalcProject {
public:
    Tprojectdata project;
    // The results read the options of `project`, as in the program.
    const ScopedValue<ResultInputProvider> resultinput{resultinputprovider(), fillresultinput};
    OwnedGlobal<Ttrans> transobject{trans};
    OwnedGlobal<Tresults> resultsobject{results};
    SystemInput& in = trans->input;

    // Data matrices named as in the project's data objects.
    Tnummatrix tm = Tnummatrix::createempty();    // economic flows x processes
    Tnummatrix im = Tnummatrix::createempty();    // environmental flows x processes
    Tnummatrix hm = Tnummatrix::createempty();    // industries x processes
    Tnummatrix itm = Tnummatrix::createempty();   // industries x industries
    Tnummatrix iim = Tnummatrix::createempty();   // environmental flows x industries
    Tnummatrix ihm = Tnummatrix::createempty();   // economic flows x industries
    Tnummatrix fm = Tnummatrix::createempty();    // economic flows x alternatives
    Tnummatrix ym = Tnummatrix::createempty();    // industries x alternatives
    Tnummatrix cm = Tnummatrix::createempty();    // categories x environmental flows
    Tnummatrix tot = Tnummatrix::createempty();   // environmental flows x total sets
    // Partition factors by (store, entry, process, output).
    std::map<std::tuple<char, std::int32_t, std::int32_t, std::int32_t>, float> factors;

    CalcProject()
    {
        in.tmatrix = &tm;
        in.imatrix = &im;
        in.hmatrix = &hm;
        in.industrytmatrix = &itm;
        in.industryimatrix = &iim;
        in.industryhmatrix = &ihm;
        in.fmatrix = &fm;
        in.ymatrix = &ym;
        in.cmatrix = &cm;
        in.totmatrix = &tot;
        in.partitionfactor = [this](char store, std::int32_t x, std::int32_t p, std::int32_t k) {
            const auto it = factors.find({store, x, p, k});
            return it == factors.end() ? 0.0F : it->second;
        };
        project.completeness = false;
        project.rescaling = 1;
    }

    // Counts of the lists; every flow a good in the system, every alternative active.
    void lists(std::uint32_t flows, std::uint32_t envflows, std::uint32_t procs, std::uint32_t alts = 1,
               std::uint32_t inds = 0)
    {
        in.economicflows = flows;
        in.environmentalflows = envflows;
        in.processes = procs;
        in.alternatives = alts;
        in.industries = inds;
    }

    // The impact method of every hand-computed system: C1 = E1 + 2 E2, C2 = 0.5 E1; the family
    // selects both with its own normalisation values (10, 4) and weights (1, 2).
    void method()
    {
        in.categories = 2;
        cm.setelement(1, 1, 1);
        cm.setelement(1, 2, 2);
        cm.setelement(2, 1, 0.5);
        in.currentfamily = 1;
        in.categoryselected = {1, 1};
        in.familytotals = {10, 4};
        in.familyweights = {1, 2};
    }

    static long double entry(const Tnummatrix& m, std::uint32_t i, std::uint32_t j)
    {
        return i <= m.usedrows && j <= m.usedcolumns ? m.getelement(i, j) : 0.0L;
    }
    static long double element(const Tnumvector& v, std::uint32_t i) { return i <= v.length ? v.getelement(i) : 0.0L; }
};

class CalcFixture : public ::testing::Test, public CalcProject {};

// |actual - expected| within 1e-6 of |expected| (absolutely for an expected 0).
inline ::testing::AssertionResult near6(long double actual, long double expected)
{
    const long double scale = expected == 0 ? 1.0L : (expected < 0 ? -expected : expected);
    const long double diff = actual > expected ? actual - expected : expected - actual;
    if (diff <= 1e-6L * scale) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << static_cast<double>(actual) << " differs from "
                                         << static_cast<double>(expected);
}
