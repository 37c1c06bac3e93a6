// tests/shell/itemmanagerfixture.h: a small steel project for the item manager, with the user
// played by a script and the settings kept in a private folder:
//   units "-", kg, MJ; classes "-", metals, energy; compartments "-", air, water;
//   stages "-", production, use; regions "-", NL;
//   [G1] steel (metals, kg), [G2] electricity (energy, MJ), [W3] scrap (metals, kg);
//   [E1] CO2 (air), [E2] lead (water);
//   [P1] steel production (production): steel +1, electricity -2, CO2 0.5;
//   [P2] power plant (production): electricity +1, CO2 0.3;
//   [P3] scrap treatment (use): scrap -1, lead 0.01;
//   [A1] car: steel 1; [A2] bike (not selected): electricity 1;
//   [C1] climate change: CO2 1; [F1] method A selects C1; [T1] Europe 2000: CO2 4e12.
#pragma once

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/simplelists.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

struct ItemManagerProject : InstalledProject {
    ItemManagerProject()
    {
        named(*units, {"kg", "MJ"});
        named(*klasses, {"metals", "energy"});
        named(*compartments, {"air", "water"});
        named(*stages, {"production", "use"});
        named(*regions, {"NL"});
        economic("steel", 0, 2, 2);
        economic("electricity", 0, 3, 3);
        economic("scrap", 1, 2, 2);
        environmental("CO2", 2);
        environmental("lead", 3);
        process("steel production", 2, {{1, 1}, {2, -2}}, {{1, 0.5F}});
        process("power plant", 2, {{2, 1}}, {{1, 0.3F}});
        process("scrap treatment", 3, {{3, -1}}, {{2, 0.01F}});
        alternative("car", 1, 1);
        alternative("bike", 2, 1);
        alternatives->item(2).active = 0;
        categories->insertitem(1);
        categories->item(1).name = "climate change";
        categorydata->cmatrix.setelement(1, 1, 1);
        families->insertitem(1);
        families->item(1).name = "method A";
        familydata->categoryselect.setelement(1, 1, true);
        familydata->currentfamily = 1;
        totals->insertitem(1);
        totals->item(1).name = "Europe 2000";
        totaldata->totmatrix.setelement(1, 1, 4e12F);
        programsettings->includesizes = true;
        project.automaticcutoff = false;
        status->modified = false;
    }

    template <class List>
    static void named(List& list, std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            list.insertitem(list.count + 1);
            list.items[static_cast<std::size_t>(list.count - 1)].name = name;
        }
    }
    static void economic(const char* name, std::uint8_t kind, std::int32_t unit, std::int32_t klass)
    {
        economicflows->insertitem(economicflows->count + 1);
        Teconomicflow& flow = economicflows->item(economicflows->count);
        flow.name = name;
        flow.kind = kind;
        flow.unit = unit;
        flow.klass = klass;
    }
    static void environmental(const char* name, std::int32_t compartment)
    {
        environmentalflows->insertitem(environmentalflows->count + 1);
        Tenvironmentalflow& flow = environmentalflows->item(environmentalflows->count);
        flow.name = name;
        flow.compartment = compartment;
    }
    struct Entry {
        std::uint32_t row;
        float value;
    };
    static void process(const char* name, std::int32_t stage, std::initializer_list<Entry> economic,
                        std::initializer_list<Entry> environmental)
    {
        processes->insertitem(processes->count + 1);
        const auto p = static_cast<std::uint32_t>(processes->count);
        processes->item(processes->count).name = name;
        processes->item(processes->count).stage = stage;
        for (const Entry& e : economic) processdata->tmatrix.setelement(e.row, p, e.value);
        for (const Entry& e : environmental) processdata->imatrix.setelement(e.row, p, e.value);
    }
    static void alternative(const char* name, std::uint32_t flow, float amount)
    {
        alternatives->insertitem(alternatives->count + 1);
        alternatives->item(alternatives->count).name = name;
        alternativedata->fmatrix.setelement(flow, static_cast<std::uint32_t>(alternatives->count), amount);
    }
};

struct ItemManagerFixture : ::testing::Test, ItemManagerProject {};
