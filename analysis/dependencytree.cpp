// analysis/dependencytree.cpp
#include "analysis/dependencytree.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "toolkit/numtext.h"

#include <algorithm>
#include <cmath>
#include <utility>

std::string largetreequestion(double nodes)
{
    const auto number = [](double x) { return std::isfinite(x) ? format_general(x, 3, '.') : std::string("more than 1E308"); };
    return "Expanding the whole tree makes about " + number(nodes) + " nodes, which need about " +
           number(nodes * treenodebytes / 1048576.0) + " MB of memory and " + number(nodes * treenodeseconds) +
           " s. Fewer orders give a smaller tree. Continue?";
}

DependencyTree::DependencyTree(std::string alternativename, bool nosleeping, std::int32_t depthlimit)
    : m_scaled(nosleeping), m_limit(depthlimit)
{
    m_root.text = std::move(alternativename);
}

DependencyTree::Node& DependencyTree::add(Node& parent, Node::Kind kind, std::string text, bool upstream,
                                          std::uint32_t item, std::int32_t depth)
{
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->text = std::move(text);
    node->upstream = upstream;
    node->item = item;
    node->depth = depth;
    node->parent = &parent;
    node->position = static_cast<std::uint32_t>(parent.children.size());
    parent.children.push_back(std::move(node));
    ++m_nodes;
    return *parent.children.back();
}

long double DependencyTree::weighted(std::uint32_t j, long double v) const
{
    if (!m_scaled) return v;
    const Tnumvector& s = results->scaling;
    return v * (j <= s.length ? s.readelement(j) : 0.0L);
}

double DependencyTree::wholesize() const
{
    const Tnummatrix& a = trans->technologymatrix;
    const std::uint32_t rows = a.usedrows, columns = a.usedcolumns;
    // Of a column at depth d: subtree(j) counts it and all below it. At the depth limit a
    // column has no children.
    std::vector<double> subtree(std::size_t{columns} + 1, 1.0);
    // Of a row at depth d: the subtrees of the columns that supply it (v > 0) and of those
    // that take it (v < 0), the columns being at depth d.
    std::vector<double> supplied(std::size_t{rows} + 1), taken(std::size_t{rows} + 1);
    const auto sumrows = [&] {
        std::fill(supplied.begin(), supplied.end(), 0.0);
        std::fill(taken.begin(), taken.end(), 0.0);
        a.forEachEntry([&](std::uint32_t r, std::uint32_t j, long double entry) {
            const long double v = weighted(j, entry);
            if (v > 0) supplied[r] += subtree[j];
            if (v < 0) taken[r] += subtree[j];
        });
    };
    // Columns above the limit: their groups, rows and the rows' columns one order deeper. The
    // column a row stands under never lies on the other side of the row's flow, so leaving it
    // out leaves the count as it is.
    for (std::int32_t depth = m_limit - 1; depth >= 1; --depth) {
        sumrows();
        std::vector<double> inputs(std::size_t{columns} + 1, 0.0), outputs(std::size_t{columns} + 1, 0.0);
        std::vector<bool> anyin(std::size_t{columns} + 1, false), anyout(std::size_t{columns} + 1, false);
        a.forEachEntry([&](std::uint32_t r, std::uint32_t j, long double entry) {
            const long double v = weighted(j, entry);
            if (v < 0) {
                inputs[j] += 1 + supplied[r];
                anyin[j] = true;
            }
            if (v > 0) {
                outputs[j] += 1 + taken[r];
                anyout[j] = true;
            }
        });
        for (std::uint32_t j = 1; j <= columns; ++j)
            subtree[j] = 1 + (anyin[j] ? 1 + inputs[j] : 0.0) + (anyout[j] ? 1 + outputs[j] : 0.0);
    }
    // The root's groups: the reference flows of the final demand with the columns at depth 1.
    sumrows();
    const Tnumvector& f = trans->finaldemand;
    double whole = 1;
    bool up = false, down = false;
    for (std::uint32_t r = 1; r <= f.length; ++r) {
        const long double v = f.readelement(r);
        const double below = r <= rows ? (v > 0 ? supplied[r] : taken[r]) : 0.0;
        if (v > 0) up = true;
        if (v < 0) down = true;
        if (v != 0) whole += 1 + below;
    }
    return whole + (up ? 1 : 0) + (down ? 1 : 0);
}

const std::vector<std::unique_ptr<DependencyTree::Node>>& DependencyTree::children(Node& node)
{
    if (!node.expanded) {
        node.expanded = true;
        expand(node);
    }
    return node.children;
}

bool DependencyTree::mayhavechildren(const Node& node) const
{
    if (node.expanded) return !node.children.empty();
    switch (node.kind) {
    case Node::Kind::column: return node.depth < m_limit;
    default: return true;
    }
}

void DependencyTree::expand(Node& node)
{
    const Tnummatrix& a = trans->technologymatrix;
    // The rows of a side under `parent`, each with the columns on the other side of its flow
    // left to be found when it is opened. A side without rows gets no group.
    const auto side = [&](bool upstream, const std::vector<std::uint32_t>& rows, std::uint32_t under, std::int32_t depth) {
        if (rows.empty()) return;
        Node& group = add(node, Node::Kind::group, upstream ? "upstream" : "downstream", upstream, under, depth);
        group.expanded = true;
        for (const std::uint32_t r : rows) add(group, Node::Kind::row, trans->getrowdisplayname(r), upstream, r, depth);
    };
    switch (node.kind) {
    case Node::Kind::root: {
        const Tnumvector& f = trans->finaldemand;
        for (const bool upstream : {true, false}) {
            std::vector<std::uint32_t> rows;
            for (std::uint32_t r = 1; r <= f.length; ++r) {
                const long double v = f.readelement(r);
                if (upstream ? v > 0 : v < 0) rows.push_back(r);
            }
            side(upstream, rows, 0, node.depth);
        }
        break;
    }
    case Node::Kind::column: {
        if (node.depth >= m_limit || node.item > a.usedcolumns) break;
        std::vector<std::uint32_t> inputs, outputs;
        a.forEachInColumn(node.item, [&](std::uint32_t r, std::uint32_t, long double entry) {
            const long double v = weighted(node.item, entry);
            if (v < 0) inputs.push_back(r);
            if (v > 0) outputs.push_back(r);
        });
        side(true, inputs, node.item, node.depth + 1);
        side(false, outputs, node.item, node.depth + 1);
        break;
    }
    case Node::Kind::row: {
        if (node.item > a.usedrows) break;
        const std::uint32_t except = node.parent != nullptr ? node.parent->item : 0;
        a.forEachInRow(node.item, [&](std::uint32_t, std::uint32_t j, long double entry) {
            const long double v = weighted(j, entry);
            if (j != except && (node.upstream ? v > 0 : v < 0))
                add(node, Node::Kind::column, trans->getcolumndisplayname(j), node.upstream, j, node.depth);
        });
        break;
    }
    case Node::Kind::group: break;
    }
}
