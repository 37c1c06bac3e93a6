/*
 * Builds the connection trees by reading signs in the project's matrices: a column gives the flows
 * of a process or alternative, and a flow's row gives the processes on its other side. The root
 * functions make the first branches through ConnectionBuilder; process nodes made there carry a
 * level and a limit, and are expanded by the same builder when opened. openall drives that
 * expansion over whole trees until nothing is pending or a node cap is reached.
 */
#include "editors/connections.h"

#include "editors/detail/editoritems.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"

#include <deque>

std::int32_t selectedprocess = 0;
std::int32_t selectedalternative = 0;
bool connectiondetails = false;

using namespace editordetail;

ConnectionNode& ConnectionNode::add(std::string childtext, char childkind, std::int32_t childnumber)
{
    // Children are held by pointer, so the returned reference stays valid when later additions
    // make the vector grow; the builder relies on this for its group nodes.
    children.push_back(std::make_unique<ConnectionNode>());
    ConnectionNode& child = *children.back();
    child.text = std::move(childtext);
    child.kind = childkind;
    child.number = childnumber;
    return child;
}

// Fills the branches of one parent node and is then discarded. The level it is given is stamped on
// the process nodes it makes, not on the parent.
class ConnectionBuilder {
public:
    ConnectionBuilder(ConnectionNode& parent, std::int32_t level, std::int32_t limit)
        : m_parent(parent), m_level(level), m_limit(limit)
    {
    }

    // The branches of process p; it never stands among its own suppliers or customers.
    void process(std::int32_t p, std::int32_t direction)
    {
        if (direction <= 0) {
            flows(processdata->tmatrix, p, true, p);
            // Industries that deliver to the process, with the industries that deliver to them.
            eachincolumn(processdata->hmatrix, p, [&](std::int32_t n, long double v) {
                if (v >= 0) return;
                std::vector<std::int32_t> suppliers;
                eachinrow(industrydata->tmatrix, n, [&](std::int32_t m, long double t) {
                    if (t > 0 && industries->isitem(m)) suppliers.push_back(m);
                });
                // An industry that has no supplying industries is left out altogether. Industry
                // nodes get no level, so they are never pending and end their branch here.
                if (suppliers.empty() || !industries->isitem(n)) return;
                ConnectionNode& node = group(true).add(industries->getdisplayname(n), 'I', n);
                for (const std::int32_t m : suppliers) node.add(industries->getdisplayname(m), 'I', m);
            });
        }
        if (direction >= 0) flows(processdata->tmatrix, p, false, p);
    }

    void alternative(std::int32_t a)
    {
        // A reference flow delivered to the alternative (> 0) comes from its producers; one it
        // gives off (< 0) goes to its users.
        for (const bool upstream : {true, false}) flows(alternativedata->fmatrix, a, !upstream, 0, upstream);
    }

    static void open(ConnectionNode& node)
    {
        // Direction 0 makes both branches, even under a root that was asked for one direction
        // only. Just the node itself is excluded, so its parent process can appear again below it;
        // the limit is what ends such loops.
        ConnectionBuilder(node, node.m_level + 1, node.m_limit).process(node.number, 0);
        // Clearing the level makes pending() false, so a second open cannot add the same branches
        // twice. It must come after the builder has used the level.
        node.m_level = 0;
        node.m_limit = 0;
    }

private:
    // The flows of column j of `m` with the sign asked (negative: inputs), each with the processes
    // other than `self` on the other side of it: producers (> 0) of an input, users (< 0) of an
    // output. A flow without any adds nothing.
    void flows(const Tnummatrix& m, std::int32_t j, bool negative, std::int32_t self)
    {
        flows(m, j, negative, self, negative);
    }
    void flows(const Tnummatrix& m, std::int32_t j, bool negative, std::int32_t self, bool upstream)
    {
        eachincolumn(m, j, [&](std::int32_t e, long double v) {
            // Zero entries are dropped for either sign. For example, -2 in column j with negative
            // true is an input, and a process with 5 in that flow's row is then listed as its
            // producer.
            if (negative ? v >= 0 : v <= 0) return;
            if (!economicflows->isitem(e)) return;
            std::vector<std::int32_t> linked;
            eachinrow(processdata->tmatrix, e, [&](std::int32_t q, long double t) {
                if (q != self && processes->isitem(q) && (upstream ? t > 0 : t < 0)) linked.push_back(q);
            });
            // Checked before group() is called, so that a flow without partners does not leave an
            // empty "upstream" or "downstream" node behind.
            if (linked.empty()) return;
            const char letter = economicflows->item(e).kind != 0 ? 'W' : 'G';
            ConnectionNode& flow = group(upstream).add(economicflows->getdisplayname(e), letter, e);
            for (const std::int32_t q : linked) {
                ConnectionNode& node = flow.add(processes->getdisplayname(q), 'P', q);
                node.m_level = m_level;
                node.m_limit = m_limit;
            }
        });
    }

    // "upstream" or "downstream", made with its first entry.
    ConnectionNode& group(bool upstream)
    {
        // A reference to the member pointer, so the node made below is remembered for the next
        // flow.
        ConnectionNode*& node = upstream ? m_upstream : m_downstream;
        if (node == nullptr) node = &m_parent.add(upstream ? "upstream" : "downstream", ' ', 0);
        return *node;
    }

    ConnectionNode& m_parent;
    std::int32_t m_level;
    std::int32_t m_limit;
    ConnectionNode* m_upstream = nullptr;
    ConnectionNode* m_downstream = nullptr;
};

void ConnectionNode::open()
{
    if (pending()) ConnectionBuilder::open(*this);
}

std::unique_ptr<ConnectionNode> processconnections(std::int32_t p, std::int32_t direction, std::int32_t depth)
{
    if (!processes->isitem(p)) return nullptr;
    auto root = std::make_unique<ConnectionNode>();
    root->text = processes->getdisplayname(p);
    root->kind = 'P';
    root->number = p;
    // The root's branches are made at once and its own level stays 0. With depth 3, its processes
    // get level 1 and are pending, theirs get 2 and are pending, and the next get 3 and cannot be
    // opened.
    ConnectionBuilder(*root, 1, depth).process(p, direction);
    return root;
}

std::unique_ptr<ConnectionNode> alternativeconnections(std::int32_t a, std::int32_t depth)
{
    if (!alternatives->isitem(a)) return nullptr;
    auto root = std::make_unique<ConnectionNode>();
    root->text = alternatives->getdisplayname(a);
    root->kind = 'A';
    root->number = a;
    ConnectionBuilder(*root, 1, depth).alternative(a);
    return root;
}

std::size_t countnodes(const ConnectionNode& root)
{
    // Counts only nodes already made: a pending node counts as 1, whatever it would hold once
    // opened.
    std::size_t n = 1;
    for (const auto& child : root.children) n += countnodes(*child);
    return n;
}

bool openall(const std::vector<ConnectionNode*>& roots, std::size_t cap)
{
    std::size_t nodes = 0;
    for (const ConnectionNode* root : roots) nodes += countnodes(*root);
    std::deque<ConnectionNode*> queue(roots.begin(), roots.end());
    while (!queue.empty()) {
        ConnectionNode& node = *queue.front();
        queue.pop_front();
        if (node.pending()) {
            // The cap is tested before a node is opened, so the total can pass it: with a cap of
            // 100 and 99 nodes, one opening that adds 30 gives 129, and the next pending node
            // stops the walk. Trees above the cap with nothing pending still return true.
            if (nodes >= cap) return false;
            const std::size_t before = node.children.size();
            node.open();
            // Only the children just added are counted, since the node itself is already in the
            // total.
            for (std::size_t k = before; k < node.children.size(); ++k) nodes += countnodes(*node.children[k]);
        }
        for (const auto& child : node.children) queue.push_back(child.get());
    }
    return true;
}
