// analysis/dependencytree.h: the tree of the "Depe&ndencies" page, made as it is opened. Under
// the alternative stand "upstream" with the reference flows of positive final demand and the
// columns that supply them, and "downstream" with those of negative final demand and the
// columns that take them; under a column the same again for its own flows, down to the
// depth limit (Orders). A node's children are found when they are first asked for, so a
// tree of a 20,000-process system costs only what is opened. It reads A, the final demand in
// `trans` and, counting only working columns, the scaling factors in `results`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Expanding a tree of more nodes than this is asked first: each node the tree view shows costs
// memory and time (treenodebytes, treenodeseconds: 400,000 nodes took 110 MB and 3.8 s in the
// window's tree view).
inline constexpr double largetree = 1e6;
inline constexpr double treenodebytes = 280;
inline constexpr double treenodeseconds = 1e-5;
// "Expanding the whole tree makes about ... nodes ... Continue?"
std::string largetreequestion(double nodes);

class DependencyTree {
public:
    struct Node {
        enum class Kind : std::uint8_t { root, group, row, column };
        Kind kind = Kind::root;
        std::string text;
        bool upstream = true;        // groups and rows: the side they stand on
        std::uint32_t item = 0;      // row: the row of A; column: the column; group: the column it
                                     // stands under (0 under the root)
        std::int32_t depth = 1;      // the level of the columns below it
        Node* parent = nullptr;
        std::uint32_t position = 0;  // among the parent's children
        std::vector<std::unique_ptr<Node>> children;
        bool expanded = false;       // the children were looked for
    };

    // `nosleeping` ("No sleeping" checked): a column counts by its entry times its scaling
    // factor, so a column at rest never does; without it by the sign of its entry alone.
    DependencyTree(std::string alternativename, bool nosleeping, std::int32_t depthlimit);

    Node& root() { return m_root; }
    // The children of a node, looked for on the first call.
    const std::vector<std::unique_ptr<Node>>& children(Node& node);
    // Whether the node may have children: known once looked for; before, a group always has,
    // a row may, and a column has when it stands above the depth limit.
    bool mayhavechildren(const Node& node) const;
    // Nodes made so far.
    std::uint64_t nodecount() const { return m_nodes; }
    // The nodes of the whole tree, every node opened down to the depth limit (what Expand
    // makes), counted without making them: a column's subtree depends on the column and its
    // depth only, so one pass over A per order counts them all. A count that overflows reads
    // as infinity.
    double wholesize() const;

private:
    void expand(Node& node);
    Node& add(Node& parent, Node::Kind kind, std::string text, bool upstream, std::uint32_t item, std::int32_t depth);
    // An entry v of column j of A, times s(j) when only working columns count.
    long double weighted(std::uint32_t j, long double v) const;

    Node m_root;
    bool m_scaled;
    std::int32_t m_limit;
    std::uint64_t m_nodes = 1;
};
