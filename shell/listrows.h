// shell/listrows.h: the rows of the two list windows, made one cell at a time so that a list of
// any length is shown through a model without building its rows first.
#pragma once

#include <cstdint>
#include <string>

enum class ListKind : std::uint8_t { processes, economicflows };

// Items in the list now.
std::int32_t listitemcount(ListKind kind);
// Row 0 holds the headings "Label" and "Name"; row i the label and full name of item i.
std::string listcell(ListKind kind, int col, int row);
