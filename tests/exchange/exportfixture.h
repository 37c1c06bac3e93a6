// tests/exchange/exportfixture.h: the exchange project with its calculation installed, and the
// small steel project every export test starts from:
//
//   G1 steel (S1, metal, kg), G2 scrap (S2, metal, kg); E1 SO2 and E2 CO2 (air, kg)
//   P1 p: 2 steel out, 0.5 CO2                       (unit "-")
//   P2 q: 1 scrap out, 3 CO2                         (with `chain` only)
//   A1 two steel: 4 steel                            (with `chain` only)
//   C1 GWP (kg CO2-eq): CO2 1; C2 acid (kg SO2-eq): SO2 1; F1 method selects both
//
// With the chain, A = [[2, 0], [0, 1]] and f = (4, 0) give s = (2, 0) and g = (0, 1).
#pragma once

#include "calc/projectinput.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "tests/exchange/exchangefixture.h"
#include "toolkit/globals.h"

#include <cstdint>
#include <string>

struct CalculationInstalled {
    CalculationInstalled() { installcalculation(); }
};

struct ExportProject : CalculationInstalled, ExchangeProject {
    ScopedValue<int> shown{digits, 3};

    static std::int32_t economic(const std::string& name, const std::string& code)
    {
        economicflows->insertitem(economicflows->count + 1);
        Teconomicflow& flow = economicflows->items[static_cast<std::size_t>(economicflows->count - 1)];
        flow.name = name;
        flow.code = code;
        flow.klass = klasses->findoradd("metal");
        flow.unit = units->findoradd("kg");
        return economicflows->count;
    }
    static std::int32_t environmental(const std::string& name)
    {
        environmentalflows->insertitem(environmentalflows->count + 1);
        Tenvironmentalflow& flow = environmentalflows->items[static_cast<std::size_t>(environmentalflows->count - 1)];
        flow.name = name;
        flow.compartment = compartments->findoradd("air");
        flow.unit = units->findoradd("kg");
        return environmentalflows->count;
    }
    static std::int32_t process(const std::string& name)
    {
        processes->insertitem(processes->count + 1);
        processes->items[static_cast<std::size_t>(processes->count - 1)].name = name;
        return processes->count;
    }
    static std::int32_t category(const std::string& name, const std::string& unit)
    {
        categories->insertitem(categories->count + 1);
        Tcategory& c = categories->items[static_cast<std::size_t>(categories->count - 1)];
        c.name = name;
        c.unit = units->findoradd(unit);
        return categories->count;
    }
    static std::int32_t alternative(const std::string& name)
    {
        alternatives->insertitem(alternatives->count + 1);
        alternatives->items[static_cast<std::size_t>(alternatives->count - 1)].name = name;
        return alternatives->count;
    }

    void steel(bool chain)
    {
        const std::int32_t steel = economic("steel", "S1");
        const std::int32_t so2 = environmental("SO2");
        const std::int32_t co2 = environmental("CO2");
        const std::int32_t p = process("p");
        processdata->tmatrix.setelement(steel, p, 2);
        processdata->imatrix.setelement(co2, p, 0.5);
        categorydata->cmatrix.setelement(category("GWP", "kg CO2-eq"), co2, 1);
        categorydata->cmatrix.setelement(category("acid", "kg SO2-eq"), so2, 1);
        families->insertitem(1);
        families->items[0].name = "method";
        familydata->currentfamily = 1;
        familydata->categoryselect.setelement(1, 1, true);
        familydata->categoryselect.setelement(1, 2, true);
        if (!chain) return;
        const std::int32_t scrap = economic("scrap", "S2");
        const std::int32_t q = process("q");
        processdata->tmatrix.setelement(scrap, q, 1);
        processdata->imatrix.setelement(co2, q, 3);
        alternativedata->fmatrix.setelement(steel, alternative("two steel"), 4);
    }
};
