// tests/editors/namedlists.h: items appended to a list under the names given, for the small
// projects of the editors' tests.
#pragma once

#include <string>
#include <vector>

template <class List>
void addnamed(List& list, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        list.insertitem(list.count + 1);
        list.items[list.count - 1].name = name;
    }
}
