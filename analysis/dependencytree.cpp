// analysis/dependencytree.cpp
#include "analysis/dependencytree.h"

#include "calc/results.h"
#include "calc/trans.h"

#include <utility>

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

long double DependencyTree::weighted(std::uint32_t r, std::uint32_t j) const
{
    const Tnummatrix& a = trans->technologymatrix;
    const long double v = r <= a.usedrows && j <= a.usedcolumns ? a.readelement(r, j) : 0.0L;
    if (!m_scaled) return v;
    const Tnumvector& s = results->scaling;
    return v * (j <= s.length ? s.readelement(j) : 0.0L);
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
        a.forEachInColumn(node.item, [&](std::uint32_t r, std::uint32_t, long double) {
            const long double v = weighted(r, node.item);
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
        a.forEachInRow(node.item, [&](std::uint32_t, std::uint32_t j, long double) {
            const long double v = weighted(node.item, j);
            if (j != except && (node.upstream ? v > 0 : v < 0))
                add(node, Node::Kind::column, trans->getcolumndisplayname(j), node.upstream, j, node.depth);
        });
        break;
    }
    case Node::Kind::group: break;
    }
}
