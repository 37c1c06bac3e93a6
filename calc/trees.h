// calc/trees.h: the chains of suppliers and customers of an alternative or a process, level
// by level down to a depth limit, as "upstream" and "downstream" branches under a node. They
// work on the project data as entered (from data) or on the calculated system in `trans`
// (scaled: weighted by the scaling factors in `results`). From data they read the project as
// it stands (Ttrans::processfacts), also between calculations. The nodes are a plain tree that a window shows in its tree view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TreeNode {
    std::string text;
    std::vector<std::unique_ptr<TreeNode>> children;

    // Appends a child with the text and returns it.
    TreeNode& add(std::string childtext);
};

// The branches of one alternative: from data its item number; calculated, the final demand
// in `trans` (the alternative last set) and `alternative` is not read.
void buildconnectiontree(TreeNode& parent, bool scaled, bool fromdata, std::int32_t depthlimit, std::int32_t depth,
                         std::int32_t alternative);
// The branches of one process (from data: its item number) or one column of A (calculated).
// Direction < 0 only upstream, > 0 only downstream, 0 both.
void addconnectionnodes(TreeNode& parent, std::int32_t direction, bool scaled, bool fromdata, std::int32_t depthlimit,
                        std::int32_t depth, std::int32_t item);
