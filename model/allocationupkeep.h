// model/allocationupkeep.h: keeping the allocation in step with the process data while the
// user edits (the Tallocationdata members of this file are declared with the class), and the
// permanent allocation of one process into the process data.
#pragma once

#include "model/allocationdata.h"

#include <cstdint>
#include <functional>
#include <vector>

// Writes the allocation of p into the process data for good. Surplus drops the surplus
// entries, substitution moves each substituted amount to its equivalent flow; a partitioning
// replaces p by one new process per functional flow, appended to the list with p's entries
// times that output's factors, and then deletes p. The factors are those the calculation uses:
// a basis that computes them (equal, physical, economic, standard, attribute) is applied first. Each amount keeps its distribution where it
// goes (an absolute spread scaled with the amount), and one that goes takes it along. A process
// with more functional flows than output slots is refused with a message and left as it was.
void allocateprocess(std::int32_t p);

// The factors of both partitionings of p again from their bases where a basis computes them
// (equal, physical, economic, standard, attribute); flexible factors and no basis stay.
void reapply_computed_bases(std::int32_t p);

// Runs `change`, which rescales the amounts of economic flow e (monetarizing it, say), and keeps
// the shares of the partitioned processes where e is a functional flow: where the basis of the
// partitioning in use (equal, physical, economic or attribute) would share the same outputs out
// otherwise afterwards (a physical basis adding money to kg), the factors stay as the calculation
// used them before and the basis becomes flexible. Returns those processes.
std::vector<std::int32_t> keep_partition_shares(std::int32_t e, const std::function<void()>& change);
