// editors/allocation.h: the allocation window's rules without its window: the tables of its
// pages for one multifunctional process, the tab captions and diagnoses, which controls may
// change data, every change its pages offer (method, surplus marks, equivalent flows, principles
// and factors, descriptions, clearing) and the printout of a process's allocation.
//
// Every change here invalidates the processes' calculation and marks the project modified unless
// its comment says otherwise; the caller refreshes.
#pragma once

#include "toolkit/griddata.h"

#include <cstdint>
#include <string>
#include <vector>

class OutputSink;

// The pages of the window; the details pages in the order of the methods 2..5.
enum class AllocationPage : std::uint8_t { general, surplus, substitution, partitioning1, partitioning2 };

// The details page of a method (2..5); General for any other.
AllocationPage detailspage(std::uint8_t method);
// The method a details page selects (2..5); 1 for General.
std::uint8_t pagemethod(AllocationPage page);

// The tab caption of partitioning w: "Partitioning&1 details" or "Partioning&2 details", or
// "Partitioning1 details (" + n + ")" while that partitioning is the method and only n of the
// functional flows have a factor other than 0 in their own slot.
std::string partitioningcaption(std::int32_t p, int w);

// The status text of method m for p, "OK" in place of "-".
std::string allocationstatus(std::int32_t p, std::uint8_t m, bool full);

// Whether the process's data may not change: its Locked flag or the project lock on processes.
bool allocationlocked(std::int32_t p);

// --- the tables

// "Label", "Name", "Direction", "Amount", "Unit" [, "Proceeds (" + currency + ")"]; one row
// per functional flow.
GridData functionalflowstable(std::int32_t p);
// "Label", "Functional flow", "Surplus": "yes" or "-".
GridData surplustable(std::int32_t p);
// "Label", "Functional flow", "Equivalent flow", "Exchange rate", "Unit"; "none" and two empty
// cells without an equivalent flow. The unit is that of the rate: the equivalent flow's unit per
// the functional flow's ("MJ/kg"). One row more than the functional flows, as the grid keeps.
GridData substitutiontable(std::int32_t p);
// "Label", "Name" and one column per functional output; the economic flows, the industries and
// the environmental flows with an entry in p, each with its factors of partitioning w.
GridData partitioningtable(std::int32_t p, int w);

// --- what may be used

struct AllocationEnables {
    bool method = false;          // the method radio group
    bool editcurrent = false;     // General's "&Edit"
    bool select = false;          // the Select box of a details page
    bool edit = false;            // the details page's Edit (and double click)
    bool clear = false;
    bool principle = false;       // a partitioning's principle group
    bool grid = false;            // a partitioning's grid
    bool description = false;
    bool attribute = false;       // the attribute combo
};
// For the page shown, with the current cell of its grid (row 0 the headings). Every control that
// changes data is off while the process is locked.
AllocationEnables allocationenables(std::int32_t p, AllocationPage page, int row, int col);

// --- changes

// The method (1..5), also from a Select box: checked selects the page's method, unchecked 1.
void setallocationmethod(std::int32_t p, std::uint8_t method);
void selectpagemethod(std::int32_t p, AllocationPage page, bool checked);
// Toggles the surplus mark of functional flow e.
void togglesurplus(std::int32_t p, std::int32_t e);
// The equivalent flow of functional flow e: 0 none; a flow with an entry in p is refused with
// "Equivalent flow [G3] heat already in use by process [P2] plant" and nothing changes. The
// exchange rate becomes 1.
// Returns whether it changed.
bool setequivalentflow(std::int32_t p, std::int32_t e, std::int32_t equivalent);
// The prompt "Edit exchange rate", which says what the rate is ("Edit exchange rate: MJ fuel per
// kg wood chips"); OK stores the number. Returns whether it changed.
bool editexchangerate(std::int32_t p, std::int32_t e);

// The principle at position 0..5 of partitioning w (Equal .. Attribute), with the questions of
// Physical and Economic (Cancel falls back to Equal), the factor prompts of Standard and the
// refusal of Attribute without attributes; `attribute` is the attribute combo's position (-1
// none). Then the basis is applied.
void choosepartitioningprinciple(std::int32_t p, int w, int position, int attribute);
// The factor Standard's Edit offers for output k: the last stored factor, in the order of the
// grid's rows, that is neither 0 nor 1; 0 when there is none.
float offeredstandardfactor(std::int32_t p, int w, std::int32_t k);
// Edit of output k of partitioning w on the grid row labelled `rowlabel`: Standard sets output
// k of every non-functional entry, Flexible the one entry. Values above 1, or below 0 with
// "notifyallocationerrors" on, are confirmed first. Returns whether a factor was stored.
bool editpartitionfactor(std::int32_t p, int w, std::int32_t k, const std::string& rowlabel);
// The description of partitioning w; marks the project modified, leaves the calculation.
void setpartitioningdescription(std::int32_t p, int w, const std::string& text);
// "Clear current allocation details?"; OK clears the details of method m (a partitioning also
// loses its principle). Returns whether it cleared.
bool clearallocationdetails(std::int32_t p, std::uint8_t m);
// The check of method m: the diagnosis in a text window "Check allocation details: " + name,
// or "Allocation details pass test".
void checkallocation(std::int32_t p, std::uint8_t m);
// Close: the status of the process's method, recomputed now; a fault asks "Selected allocation
// is probably incomplete or erroneous. Close anyhow?". Returns whether the window may close.
bool allocationmayclose(std::int32_t p);

// --- printout

// The allocation of p; with `allpages` every page, each but the last ended as an item, else
// only `page` without its end.
void allocationoutput(OutputSink& sink, std::int32_t p, bool allpages, AllocationPage page = AllocationPage::general);
