/*
 * Answers the length and the single cells of both lists straight from the global model objects, so
 * each call shows the items as they are then.
 */
#include "shell/listrows.h"

#include "model/flows.h"
#include "model/processes.h"

std::int32_t listitemcount(ListKind kind)
{
    return kind == ListKind::processes ? processes->count : economicflows->count;
}

std::string listcell(ListKind kind, int col, int row)
{
    if (row == 0) return col == 0 ? "Label" : "Name";
    if (kind == ListKind::processes) return col == 0 ? processes->getlabel(row) : processes->getfullname(row);
    return col == 0 ? economicflows->getlabel(row) : economicflows->getfullname(row);
}
