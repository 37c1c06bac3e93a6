// tests/model/allocationfixture.h: a project with a scripted user in which processes get their
// entries the way the item editor gives them: write the entry, then tell the allocation data.
#pragma once

#include "model/allocationupkeep.h"
#include "model/projectdata.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct AllocationFixture : ::testing::Test {
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    Tprojectdata project;

    AllocationFixture()
    {
        // The settings a new project reads from the store, without touching the user's store.
        programsettings->includelabels = true;
        programsettings->inputtext = "input of ";
        programsettings->outputtext = "output of ";
        programsettings->notifyallocationchanges = true;
        programsettings->notifyallocationerrors = true;
    }

    static std::int32_t flow(const std::string& name, std::uint8_t kind, const std::string& unit = "kg",
                             float price = 0)
    {
        economicflows->insertitem(economicflows->count + 1);
        Teconomicflow& f = economicflows->items[economicflows->count - 1];
        f.name = name;
        f.kind = kind;
        f.unit = units->findoradd(unit);
        f.price = price;
        return economicflows->count;
    }
    static std::int32_t good(const std::string& name, const std::string& unit = "kg", float price = 0)
    {
        return flow(name, 0, unit, price);
    }
    static std::int32_t waste(const std::string& name) { return flow(name, 1); }
    static std::int32_t emission(const std::string& name)
    {
        environmentalflows->insertitem(environmentalflows->count + 1);
        environmentalflows->items[environmentalflows->count - 1].name = name;
        return environmentalflows->count;
    }
    static std::int32_t industry(const std::string& name)
    {
        industries->insertitem(industries->count + 1);
        industries->items[industries->count - 1].name = name;
        return industries->count;
    }
    static std::int32_t process(const std::string& name)
    {
        processes->insertitem(processes->count + 1);
        processes->items[processes->count - 1].name = name;
        return processes->count;
    }
    // As the item editor connects an economic flow: count, write, tell the allocation data.
    static void connect(std::int32_t e, std::int32_t p, float amount)
    {
        const std::int32_t before = processdata->countfunctionalflows(p);
        processdata->tmatrix.setelement(e, p, amount);
        allocationdata->addeconomicentry(e, p, before);
    }
    static void emit(std::int32_t g, std::int32_t p, float amount)
    {
        processdata->imatrix.setelement(g, p, amount);
        allocationdata->addenvironmentalentry(g, p);
    }
    static void buy(std::int32_t j, std::int32_t p, float amount) { processdata->hmatrix.setelement(j, p, amount); }
    static void partition(std::int32_t p, std::uint8_t basis, int w = 1)
    {
        Tprocess& record = processes->item(p);
        record.allocationmethod = w == 1 ? allocationpartitioning1 : allocationpartitioning2;
        (w == 1 ? record.basis1 : record.basis2) = basis;
        allocationdata->applybasis(p, w);
    }

    // An element that a new line may not have reached yet: 0 beyond the used size.
    template <class Matrix>
    static double value(const Matrix& m, std::int32_t i, std::int32_t j)
    {
        if (i < 1 || j < 1 || static_cast<std::uint32_t>(i) > m.usedrows || static_cast<std::uint32_t>(j) > m.usedcolumns)
            return 0;
        return static_cast<double>(m.getelement(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)));
    }
    // Factors of entry x of p in slots 1..n of one store.
    static std::vector<float> factors(const Tnummatrix3& store, std::int32_t x, std::int32_t p, std::int32_t n)
    {
        std::vector<float> result;
        for (std::int32_t k = 1; k <= n; ++k) result.push_back(readfactor(store, x, p, k));
        return result;
    }
    static std::string status(std::int32_t p, std::uint8_t m, bool full = true)
    {
        std::string text = "unset";
        allocationdata->getstatustext(p, m, text, full);
        return text;
    }
    static std::vector<std::string> diagnosis(std::int32_t p, std::uint8_t m)
    {
        std::vector<std::string> lines;
        allocationdata->diagnose(p, m, lines);
        return lines;
    }
    std::vector<std::string> informations() const { return user.texts(ScriptedUiServices::Shown::information); }
};

// Element-wise comparison of factors to values worked out by hand.
inline void expectfactors(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) EXPECT_FLOAT_EQ(actual[k], expected[k]) << "slot " << k + 1;
}
