// calc/trees.cpp
#include "calc/trees.h"

#include "calc/results.h"
#include "calc/trans.h"

#include <utility>

// Grows a tree of text nodes by mutual recursion, alternating flows with the processes on the
// other side of them. buildconnectiontree starts from an alternative's demand, and
// addconnectionnodes carries on from each process or column found, reached through expand, which
// alone ends the recursion. Both read either the entered matrices or the calculated technology
// matrix, and pick entries by sign. The global `trans` must be set in either mode, `results` only
// for scaled calculated trees.
TreeNode& TreeNode::add(std::string childtext)
{
    // Each child has its own allocation, so the returned reference, and the group pointers kept in
    // Branches, stay valid while the list grows.
    children.push_back(std::make_unique<TreeNode>());
    children.back()->text = std::move(childtext);
    return *children.back();
}

namespace {

// The two group nodes under one parent, each made when its first entry is found, so that an
// empty direction adds no group.
class Branches {
public:
    // Groups already under the parent are not looked up: a second instance on the same node
    // appends new ones.
    explicit Branches(TreeNode& parent) : m_parent(parent) {}
    TreeNode& group(bool upstream)
    {
        // A reference to the member pointer, so that the assignment below is remembered for the
        // next entry.
        TreeNode*& node = upstream ? m_upstream : m_downstream;
        if (node == nullptr) node = &m_parent.add(upstream ? "upstream" : "downstream");
        return *node;
    }

private:
    TreeNode& m_parent;
    TreeNode* m_upstream = nullptr;
    TreeNode* m_downstream = nullptr;
};

// Without a lookup function, kind 'P' and item 12 give "[P12]".
std::string text(const SystemInput& in, char kind, std::int32_t item)
{
    return in.itemtext ? in.itemtext(kind, item, ItemText::displayname)
                       : "[" + std::string(1, kind) + std::to_string(item) + "]";
}

std::string flowtext(const SystemInput& in, std::int32_t e)
{
    // Flow numbers start at 1; a flow beyond the end of the list gets kind 'G'.
    const bool waste = static_cast<std::size_t>(e) <= in.flowkind.size() && in.flowkind[e - 1] != 0;
    return text(in, waste ? 'W' : 'G', e);
}

// Entries of row i of a borrowed matrix with their column, columns ascending.
template <class F>
void eachinrow(const Tnummatrix* m, std::uint32_t i, std::uint32_t columns, F&& f)
{
    // A negative item number arrives here as a huge unsigned one and so finds no entries.
    if (m == nullptr || i == 0 || i > m->usedrows) return;
    m->forEachInRow(i, [&](std::uint32_t, std::uint32_t j, long double v) {
        if (j <= columns && v != 0) f(static_cast<std::int32_t>(j), v);
    });
}

template <class F>
void eachincolumn(const Tnummatrix* m, std::uint32_t j, std::uint32_t rows, F&& f)
{
    if (m == nullptr || j == 0 || j > m->usedcolumns) return;
    m->forEachInColumn(j, [&](std::uint32_t i, std::uint32_t, long double v) {
        if (i <= rows && v != 0) f(static_cast<std::int32_t>(i), v);
    });
}

// A(r, j), weighted by s(j) when scaled.
long double weighted(std::uint32_t r, std::uint32_t j, bool scaled)
{
    const long double a = trans->technologymatrix.readelement(r, j);
    if (!scaled) return a;
    // A column without a factor weighs 0 and matches neither sign. A negative factor swaps the
    // sides: an entry of -2 with factor -0.5 counts as +1.
    const long double s = j <= results->scaling.length ? results->scaling.readelement(j) : 0.0L;
    return a * s;
}

void expand(TreeNode& node, bool scaled, bool fromdata, std::int32_t limit, std::int32_t depth, std::int32_t item)
{
    // Starting at depth 1 with limit 3 gives three levels of processes. No visited list is kept,
    // so a loop in the system repeats until the limit. Direction 0 gives every deeper node both
    // branches, whichever one it hangs under.
    if (depth < limit) addconnectionnodes(node, 0, scaled, fromdata, limit, depth + 1, item);
}

// Under a row node: every column other than `except` whose weighted entry has the sign asked.
void addcolumns(TreeNode& rownode, std::uint32_t r, bool positive, std::uint32_t except, bool scaled, std::int32_t limit,
                std::int32_t depth)
{
    // Collected first, so that the recursion, which reads the same matrix, starts after this walk
    // has ended.
    std::vector<std::uint32_t> found;
    trans->technologymatrix.forEachInRow(r, [&](std::uint32_t, std::uint32_t j, long double) {
        const long double v = weighted(r, j, scaled);
        if (j != except && (positive ? v > 0 : v < 0)) found.push_back(j);
    });
    for (const std::uint32_t j : found)
        expand(rownode.add(trans->getcolumndisplayname(j)), scaled, false, limit, depth, static_cast<std::int32_t>(j));
}

}  // namespace

void buildconnectiontree(TreeNode& parent, bool scaled, bool fromdata, std::int32_t depthlimit, std::int32_t depth,
                         std::int32_t alternative)
{
    Branches branches(parent);
    const SystemInput& in = trans->processfacts();
    if (fromdata) {
        std::vector<std::pair<std::int32_t, long double>> flows;
        eachincolumn(in.fmatrix, alternative, in.economicflows, [&](std::int32_t e, long double v) { flows.emplace_back(e, v); });
        // Two passes put the upstream group before the downstream one, whatever the order of the
        // entries.
        for (const bool upstream : {true, false})
            for (const auto& [e, v] : flows) {
                // A demand is positive where a process input is negative, so this test is the
                // reverse of the one in addconnectionnodes: a demand of +1 looks for processes
                // with a positive entry.
                if (upstream ? v <= 0 : v >= 0) continue;
                TreeNode& flownode = branches.group(upstream).add(flowtext(in, e));
                eachinrow(in.tmatrix, e, in.processes, [&](std::int32_t p, long double t) {
                    if (upstream ? t > 0 : t < 0) expand(flownode.add(text(in, 'P', p)), scaled, true, depthlimit, depth, p);
                });
            }
        return;
    }
    const Tnumvector& f = trans->finaldemand;
    for (const bool upstream : {true, false})
        for (std::uint32_t r = 1; r <= f.length; ++r) {
            const long double v = f.readelement(r);
            if (upstream ? v <= 0 : v >= 0) continue;
            TreeNode& rownode = branches.group(upstream).add(trans->getrowdisplayname(r));
            // Columns count from 1, so 0 excludes none.
            addcolumns(rownode, r, upstream, 0, scaled, depthlimit, depth);
        }
}

void addconnectionnodes(TreeNode& parent, std::int32_t direction, bool scaled, bool fromdata, std::int32_t depthlimit,
                        std::int32_t depth, std::int32_t item)
{
    Branches branches(parent);
    const SystemInput& in = trans->processfacts();
    if (fromdata) {
        std::vector<std::pair<std::int32_t, long double>> flows;
        eachincolumn(in.tmatrix, item, in.economicflows, [&](std::int32_t e, long double v) { flows.emplace_back(e, v); });
        auto suppliers = [&](bool upstream) {
            for (const auto& [e, v] : flows) {
                if (upstream ? v >= 0 : v <= 0) continue;
                TreeNode& flownode = branches.group(upstream).add(flowtext(in, e));
                eachinrow(in.tmatrix, e, in.processes, [&](std::int32_t q, long double t) {
                    // Leaves out the process itself. If process 3 has -2 of a flow, process 7 with
                    // +1 is listed upstream, and process 8 with -1 is not.
                    if (q != item && (upstream ? t > 0 : t < 0))
                        expand(flownode.add(text(in, 'P', q)), scaled, true, depthlimit, depth, q);
                });
            }
        };
        if (direction <= 0) {
            suppliers(true);
            // Industry inputs join the same upstream group, after the flows; they have no
            // downstream counterpart.
            eachincolumn(in.hmatrix, item, in.industries, [&](std::int32_t i, long double v) {
                if (v >= 0) return;
                TreeNode& industrynode = branches.group(true).add(text(in, 'I', i));
                eachinrow(in.industrytmatrix, i, in.industries, [&](std::int32_t k, long double t) {
                    // Supplying industries are leaves: this chain stops after one step, whatever
                    // the depth limit.
                    if (t > 0) industrynode.add(text(in, 'I', k));
                });
            });
        }
        if (direction >= 0) suppliers(false);
        return;
    }
    const auto c = static_cast<std::uint32_t>(item);
    std::vector<std::uint32_t> rowsofcolumn;
    trans->technologymatrix.forEachInColumn(c, [&](std::uint32_t r, std::uint32_t, long double) { rowsofcolumn.push_back(r); });
    for (const bool upstream : {true, false}) {
        // Direction -1 runs the upstream pass and skips the other; 0 runs both.
        if (upstream ? direction > 0 : direction < 0) continue;
        for (const std::uint32_t r : rowsofcolumn) {
            // The column's own factor applies here, while addcolumns weighs each counterpart by
            // its own; a factor of 0 leaves this node without branches.
            const long double v = weighted(r, c, scaled);
            if (upstream ? v >= 0 : v <= 0) continue;
            TreeNode& rownode = branches.group(upstream).add(trans->getrowdisplayname(r));
            addcolumns(rownode, r, upstream, c, scaled, depthlimit, depth);
        }
    }
}
