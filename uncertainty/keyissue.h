// uncertainty/keyissue.h: the key issue analysis without a window. By first-order propagation
// the variance of one result of one alternative is the sum over every uncertain coefficient x
// of t(x) = (dR/dx)^2 var(x); the table lists these terms, single or summed by the groups the
// two "Tabulate" boxes of a level choose, with their share of the total variance, largest
// first, leaving out shares at or below "Suppress below", and closes with an "All" row. A data
// entry of A or B that feeds several coefficients (the outputs of a partitioned process) is one
// parameter: its term, with the derivatives summed before squaring, is shared out over those
// coefficients by their parts of the sum (calc/derivatives.h), so the terms add up to the
// variance that first order and Monte Carlo runs give.
//
// The derivatives with respect to the technology matrix come from one transposed solve with
// the engine's factors, lambda = A^-T c (c the weights of the result on the scaling factors),
// so that dR/dA(i, j) = -lambda_i s_j; those of B from the weights of the result on the
// inventory; those of Q, T, N and W from the engine's derivative routines. The table is
// therefore the same under either completeness of the inverse.
#pragma once

#include "calc/inventorytables.h"
#include "toolkit/griddata.h"

#include <cstdint>
#include <string>
#include <vector>

// What the window looks at.
struct KeyIssueChoice {
    int level = 2;                   // 1 scaling factors .. 5 weighting
    std::uint32_t alternative = 1;   // active number
    std::uint32_t item = 1;          // column, environmental flow or selected category; level 5 not read
    bool processes = true;           // "Processes" (level 1, 2) or "Proc/Cat"
    bool flows = true;               // "Econ. flows" (level 1), "Flows"
    int limit = 0;                   // "Suppress below", percent
};

// The label headings of a level's table for its two boxes.
std::vector<std::string> keyissuelabels(int level, bool processes, bool flows);
// The unit of the result (of the alternative `results` has solved).
std::string keyissueunit(int level, std::uint32_t item);
// The heading row: the label headings, "Variance (" + unit + "^2)" and "%"; label columns 200
// pixels wide, the number columns 64.
GridData keyissueheadings(const KeyIssueChoice& choice, const std::string& unit);

enum class KeyIssueEnd : std::uint8_t { done, cancelled, nosolution };

struct KeyIssueTable {
    KeyIssueEnd end = KeyIssueEnd::done;
    GridData grid{0, 0};    // the heading row alone unless done
    int datarows = 0;       // kept rows, without the closing row
    float variance = 0;     // V, the sum of every term of the level
};

// Solves the alternative under the progress window (no solution: nosolution, nothing else
// computed), builds what is stale (B, the variance stores) and computes the table; Cancel
// stops it at the next step. `facts` names the environmental flows.
KeyIssueTable calculatekeyissues(const KeyIssueChoice& choice, const ItemFactsSource& facts);

// The pie of a filled table: a slice per data row (its "%" cell, labelled by the item label at
// the start of its first cell) and "other" for what the closing row's percentage leaves of 100.
struct KeyIssueChart {
    std::vector<float> values;
    std::vector<std::string> labels;
};
KeyIssueChart keyissuechart(const GridData& table);
