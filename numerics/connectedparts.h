// numerics/connectedparts.h: the strongly connected parts of a directed graph.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace numerics {

// The strongly connected parts of the graph of n = start.size() - 1 nodes whose links from node v
// are link[start[v]] .. link[start[v + 1] - 1] (Tarjan's algorithm, without recursion, so that a
// long chain cannot overflow the stack). Every node stands in one part, a node in no loop alone;
// a part stands before every part that links to it, so that a matrix in the order of its parts is
// block triangular. Nodes are numbered from 0.
std::vector<std::vector<std::uint32_t>> connectedparts(std::span<const std::uint32_t> start,
                                                       std::span<const std::uint32_t> link);

}  // namespace numerics
