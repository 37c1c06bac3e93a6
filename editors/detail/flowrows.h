// editors/detail/flowrows.h: the rows of the item editor's grid pages as the two builders (the
// flow pages of the editable kinds and the result views) make them, before they become a grid.
#pragma once

#include "editors/itemeditor.h"
#include "toolkit/griddata.h"

#include <string>
#include <utility>
#include <vector>

struct FlowPageStyle;

namespace editordetail {

enum class FlowColumn : std::uint8_t { label, name, code, value, unit, uncertainty, cost, meta };

struct FlowRow {
    std::string label, name, code, value, unit, uncertainty, cost, meta;

    FlowRow() = default;
    FlowRow(std::string itemlabel, std::string itemname, std::string itemcode = {})
        : label(std::move(itemlabel)), name(std::move(itemname)), code(std::move(itemcode))
    {
    }

    const std::string& cell(FlowColumn column) const
    {
        switch (column) {
        case FlowColumn::label: return label;
        case FlowColumn::name: return name;
        case FlowColumn::code: return code;
        case FlowColumn::value: return value;
        case FlowColumn::unit: return unit;
        case FlowColumn::uncertainty: return uncertainty;
        case FlowColumn::cost: return cost;
        case FlowColumn::meta: return meta;
        }
        return label;
    }
};

// The columns of a page of the kind (a result view has no uncertainty and no meta-information),
// a heading, and the finished grid of the rows.
std::vector<FlowColumn> flowcolumns(char kind, FlowPage page, const FlowPageStyle& style);
std::string columnheading(FlowColumn column, const FlowPageStyle& style);
GridData flowgrid(const std::vector<FlowColumn>& columns, const std::vector<FlowRow>& rows, const FlowPageStyle& style);

}  // namespace editordetail
