// tests/model/mainlistfixture.h: a new project with a scripted user, and small helpers to fill
// the main lists and read the data matrices back.
#pragma once

#include "model/projectdata.h"
#include "toolkit/scripteduiservices.h"
#include "userlists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct MainListFixture : ::testing::Test {
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    Tprojectdata project;
    MainListFixture() { project.newproject(); }
    ~MainListFixture() override { setallocationupkeep({}); }

    // Appends n items named "<prefix>1", "<prefix>2", ...
    template <class List> static void add(List& list, std::int32_t n, const std::string& prefix = "x")
    {
        for (std::int32_t k = 0; k < n; ++k) {
            list.insertitem(list.count + 1);
            list.items[list.count - 1].name = prefix + std::to_string(list.count);
        }
    }
    template <class List> static std::vector<std::string> names(const List& list)
    {
        std::vector<std::string> result;
        for (std::int32_t k = 1; k <= list.count; ++k) result.push_back(list.items[k - 1].name);
        return result;
    }
    // The messages shown so far.
    std::vector<std::string> informations() const { return user.texts(ScriptedUiServices::Shown::information); }
};

// Matrix element as a float (getelement checks the used size).
template <class Matrix> float at(const Matrix& m, std::uint32_t i, std::uint32_t j)
{
    return static_cast<float>(m.getelement(i, j));
}

// The calculation's invalidation for one scope: every call recorded, no hooks afterwards.
struct RecordedInvalidation {
    std::vector<StageSet> cleared;
    RecordedInvalidation()
    {
        setcalculationhooks({[this](StageSet stages) { cleared.push_back(stages); }, nullptr});
    }
    ~RecordedInvalidation() { setcalculationhooks({}); }
    RecordedInvalidation(const RecordedInvalidation&) = delete;
    RecordedInvalidation& operator=(const RecordedInvalidation&) = delete;
};
