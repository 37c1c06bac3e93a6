// model/projectwriter.h: writing the open project, or a chosen part of it, as a project file of
// any version (model/projectformat.h), and the backup copy ".LC!".
//
// The old file is never put at risk: the new one is written beside it and takes its place only
// when complete (Ttextfile), so a failure of any kind leaves the old file as it was. The
// "Backup of " and "$$$" copies that the program settings ask for are copies of that old file.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

class Ttextfile;

// What a "Save special" selection keeps: entry i - 1 true = item i of that list is saved. A
// list shorter than its item list leaves the items past its end out. Units, classes, stages,
// compartments, regions and attributes are always saved whole; the economic and
// environmental flows follow from the chosen items (includeeconomicflow and
// includeenvironmentalflow).
struct Tsaveselection {
    std::vector<bool> alternatives;
    std::vector<bool> processes;
    std::vector<bool> categories;
    std::vector<bool> totals;
    std::vector<bool> families;
    std::vector<bool> industries;
};

// Writes the project to `filename` in `version` (one of the twenty version texts; empty for
// the current one), the whole project when `selection` is null, else only the chosen items,
// each numbered by its rank among the saved items of its kind (a reference to an item left
// out is written as 0).
//
// backupcopy: the file is a copy, not the project's new home; the project's name, file name,
// time stamp, version and backup name stay as they are and no recent-documents entry is made.
// A selection is no new home either: those fields stay as well, so that the next Save writes
// the whole project to its own file. Otherwise they follow the written file.
//
// What the project file cannot hold of the saved items (their meta-information, model/
// metainfofile.h) goes by the same save into the meta-information file beside it: both files
// are complete before either replaces its old one, and when the second cannot, the first gets
// its old file back, so that the pair is the new one or the old one. Without anything to keep,
// a file with nothing in it is written where a meta-information file stands (so that an old one
// never outlives what the user removed) and where the saved items carry data-set numbers (so
// that the reader can tell a missing one); elsewhere none. A file in its place that is no
// meta-information file stops a save that has something to keep, and is never touched.
//
// The change status is cleared only by a full save of the whole project in the current
// version: after a backup copy, a selection or an older version the project still counts as
// modified, so that closing it still offers to save it.
//
// A selection that saves a family but not the total set it normalises by writes the family
// with the normalisation values the calculation takes from that set now, one per category.
//
// The progress window offers Cancel. Never raises. A failure or a cancel is reported in an
// information box, leaves the old files (if any) byte for byte as they were and changes nothing
// of the project; the result is false.
bool writeproject(const std::string& filename, bool backupcopy, const Tsaveselection* selection,
                  const std::string& version);

// About how many bytes writeproject would write (within some per cent: the entries and texts
// are counted, their digits taken at a typical length). From 2.6 a file holds three lines for
// every saved economic flow and process, so a project of 20,000 of each takes some 3.6 GB
// where the same project in 2.5 takes a few MB. 0 for an unknown version.
std::uint64_t estimateprojectfilesize(const Tsaveselection* selection, const std::string& version);

// What a file of `version` cannot hold of what the project (or the selection) has, one phrase
// each ("the costs of 2 alternatives", "the cost unit "EUR"", ...), in the order of the
// versions that added them; empty when the version holds it all. Meta-information, which no
// version holds and the meta-information file beside it keeps, is not among them.
std::vector<std::string> versionlosses(const Tsaveselection* selection, const std::string& version);

// Every flow's answer at once, in one pass over the stored entries (entry i - 1 for flow i):
// a dialog that recounts the selection calls these rather than the single-flow ones.
std::vector<bool> includedeconomicflows(const Tsaveselection& selection);
std::vector<bool> includedenvironmentalflows(const Tsaveselection& selection);

// Whether a selection saves economic flow i: some chosen alternative demands it, or some
// chosen process or industry has a non-zero entry for it (a chosen industry keeps its flows,
// or the file would hold the industry without them).
bool includeeconomicflow(const Tsaveselection& selection, std::int32_t i);
// Whether a selection saves environmental flow i: some chosen process, industry, category or
// total has a non-zero value for it.
bool includeenvironmentalflow(const Tsaveselection& selection, std::int32_t i);

// What a `body` of writeprojectlines raises when the user cancels the save in its progress
// window: the old file stays as it was, and the save says so instead of reporting a failure.
struct SaveCancelled : std::exception {
    const char* what() const noexcept override { return "Saving was cancelled"; }
};

// The protected write under writeproject: opens `filename` with the Ttextfile backup options
// (textfile_backup, textfile_safety_copy), lets `body` write every line and puts the file in
// place. Any exception from opening, `body` or closing is answered with the save failure
// message and false; the old file stays untouched.
bool writeprojectlines(const std::string& filename, int options, const std::function<void(Ttextfile&)>& body);

// The message of a cancelled save: the old file, where there is one, is as it was.
std::string savecancelledmessage(const std::string& filename);

// The message of a failed save, with its `reason` (the system's words) where one is given: the
// "$$$" copy is mentioned only while one is on disk; else the message says that the old file,
// where there is one, is unchanged.
std::string savefailuremessage(const std::string& filename, const std::string& reason = {});
