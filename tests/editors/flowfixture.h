// tests/editors/flowfixture.h: a new project with a scripted user and small named lists for the
// flow dialogs: units "-", kg, g, MJ; regions "-", NL, DE, FR; classes "-", metals, energy;
// compartments "-", air, water. Flows are added by name and place.
#pragma once

#include "model/flows.h"
#include "tests/model/mainlistfixture.h"
#include "tests/shell/shellfixture.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// The settings come from a program installed in a private folder, never from the user's.
struct FlowProject : ::testing::Test {
    InstalledProgram program;
    ScriptedUiServices& user = program.user;
    Tprojectdata project;

    FlowProject()
    {
        project.newproject();
        named(*units, {"kg", "g", "MJ"});
        named(*regions, {"NL", "DE", "FR"});
        named(*klasses, {"metals", "energy"});
        named(*compartments, {"air", "water"});
        status->modified = false;
    }
    ~FlowProject() override { setallocationupkeep({}); }

    template <class List> static void named(List& list, std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            list.insertitem(list.count + 1);
            list.items[static_cast<std::size_t>(list.count - 1)].name = name;
        }
    }
    // An economic flow: kind 0 good, 1 waste.
    static std::int32_t economic(const std::string& name, std::uint8_t kind = 0, std::int32_t region = 1,
                                 std::int32_t klass = 1)
    {
        economicflows->insertitem(economicflows->count + 1);
        Teconomicflow& flow = economicflows->item(economicflows->count);
        flow.name = name;
        flow.kind = kind;
        flow.region = region;
        flow.klass = klass;
        flow.unit = 2;
        return economicflows->count;
    }
    static std::int32_t environmental(const std::string& name, std::int32_t compartment = 1, std::int32_t region = 1)
    {
        environmentalflows->insertitem(environmentalflows->count + 1);
        Tenvironmentalflow& flow = environmentalflows->item(environmentalflows->count);
        flow.name = name;
        flow.compartment = compartment;
        flow.region = region;
        flow.unit = 2;
        return environmentalflows->count;
    }
    static std::int32_t industry(const std::string& name, std::int32_t region = 1)
    {
        industries->insertitem(industries->count + 1);
        industries->item(industries->count).name = name;
        industries->item(industries->count).region = region;
        return industries->count;
    }
    // A process that delivers (a good) or treats (a waste) the flow.
    static std::int32_t producer(std::int32_t flow)
    {
        processes->insertitem(processes->count + 1);
        const float sign = economicflows->item(flow).kind == 0 ? 1.0F : -1.0F;
        processdata->tmatrix.setelement(static_cast<std::uint32_t>(flow), static_cast<std::uint32_t>(processes->count),
                                        sign);
        return processes->count;
    }
};
