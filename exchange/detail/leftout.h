// exchange/detail/leftout.h: what an export writes without, because its format has no place for
// it, as the message after the export names it: the allocation of a process of more than one
// product, the cut-off a flow was given by hand (read back, such a flow is in the system), and a
// process's purchases from the industries of the input-output table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "[P2] chp: substitution (steam counted as natural gas x 2)": a process of more than one
// product with its allocation and the details the allocation has (the surplus flows, the
// substitutions with their rates, the description of a partitioning); empty for a process of
// one product, one without allocation, and one under partitioning1 unless `partitioning1`.
std::string allocationleftout(std::int32_t p, bool partitioning1);

// The economic flows among `flows` (numbers, in any order, repeats allowed) that the user cut
// off by hand, in list order, each once: "[G3] district heat".
std::vector<std::string> cutoffbyhand(std::vector<std::int32_t> flows);

// "[P1] steel: [I1] electricity, [I2] transport": a process with the industries it buys from, in
// list order; empty for one that buys from none.
std::string purchasesleftout(std::int32_t p);
