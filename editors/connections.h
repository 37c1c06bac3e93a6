// editors/connections.h: the tree of the Connections window (TConnectionsForm): how a process or
// an alternative is linked to the rest of the product system through economic flows, from the
// project data as entered. Under a root, "upstream" holds what it takes in with the processes
// that supply it, "downstream" what it gives off with the processes that take it up; each
// process node below the depth limit holds its own two branches. Nodes know the item they stand
// for, whatever their text shows. A process node's branches are made when it is first opened,
// so that a deep tree costs only what is looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The user's choices that outlive the window: the process or alternative of the node clicked
// last (0 none), and whether the "Process" group is shown.
extern std::int32_t selectedprocess;
extern std::int32_t selectedalternative;
extern bool connectiondetails;

struct ConnectionNode {
    std::string text;
    // 'P' process, 'A' alternative, 'G' or 'W' economic flow, 'I' industry; ' ' for the words
    // "upstream" and "downstream".
    char kind = ' ';
    std::int32_t number = 0;
    std::vector<std::unique_ptr<ConnectionNode>> children;

    // Whether the node still has to make its branches (a process node below the depth limit).
    bool pending() const { return m_level > 0 && m_level < m_limit; }
    // Makes the branches of a pending node; nothing for any other.
    void open();

    ConnectionNode& add(std::string childtext, char childkind, std::int32_t childnumber);

private:
    friend class ConnectionBuilder;
    std::int32_t m_level = 0;   // the level it stands at, for a process that may have branches
    std::int32_t m_limit = 0;
};

// The root of process p with its branches (direction -1 upstream only, +1 downstream only, 0
// both), `depth` levels of processes deep (1..6). Null when p names no process.
std::unique_ptr<ConnectionNode> processconnections(std::int32_t p, std::int32_t direction, std::int32_t depth);
// The root of alternative a: its reference flows delivered to it upstream, those it gives off
// downstream. Null when a names no alternative.
std::unique_ptr<ConnectionNode> alternativeconnections(std::int32_t a, std::int32_t depth);

// Opens every pending node below the roots, breadth first, while the trees hold fewer than `cap`
// nodes together; returns false when it stopped at the cap with nodes still pending.
bool openall(const std::vector<ConnectionNode*>& roots, std::size_t cap);
// The nodes of the tree, the root included.
std::size_t countnodes(const ConnectionNode& root);
