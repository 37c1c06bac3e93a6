// model/metainfofile.h: the meta-information of a project, kept in a file of its own beside the
// project file ("study.lca" and "study.lcm"), since no version of the project file holds it: the
// EcoSpold and ELCD records of flows, processes and impact categories, the data-set ids that the
// project file of the version written cannot hold (ELCD UUIDs always, EcoSpold numbers before
// 4.2), and the information codes and comments (pedigree scores) of the data entries.
//
// The file is text of our own, UTF-8, lines ended by CR LF. Its first line names the format and
// its version ("KAVLA meta-information 1"). The second line is the stamp of the project file
// saved with it ("project", a tab, its size in bytes, a tab, a hash of its bytes in 16
// hexadecimal digits; files written before stamps were have none, and a reader of that time
// counts the line as one it cannot read). Then one block per item: a header line holding the
// item's label as the project file numbers it and its name ("[P3]", a tab, "steel production"),
// then one line per field that differs from empty or zero: its key, a tab and its value
// ("ecospold.geographyText", tab, "Europe"). A list element has a line of its own key
// ("ecospold.sources.2") before its fields, so that the lists of a block, nested ones included,
// are never longer together than its lines: reading takes no more elements than that. Texts
// keep tabs, line breaks and backslashes as "\t", "\n", "\r" and "\\". After the blocks the line
// "[entries]" and one line per data entry ("technology", "[G3]", "[P1]", code, comment, joined by
// tabs), and last the line "[end]", whose absence marks a file cut short.
//
// The items are numbered as the project file written with it numbers them; reading checks each
// named item against the project file's item of that number by its name, and takes nothing for
// an item that does not fit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The first line begins with this, followed by the format's version.
inline constexpr std::string_view metainformationsignature = "KAVLA meta-information ";
inline constexpr std::string_view metainformationversion = "1";

// The file beside `projectfile`: "study.lca" -> "study.lcm", "study.grb" -> "study.grm", the
// backup "study.LC!" -> "study.LM!" (the case of the extension kept); a file of any other name
// gets ".lcm" appended ("study" -> "study.lcm", "study.txt" -> "study.txt.lcm"). Copies made by
// prefixing the name ("Backup of study.lca", "$$$study.lca") keep their pair by the same rule.
std::string metainformationfilename(const std::string& projectfile);

// Whether `head` (the file's first bytes) begins as a meta-information file of any version.
bool ismetainformationfile(std::string_view head);

// The items of a project file, per list: file item k is project item k-th entry (0: none).
struct MetaFileItems {
    std::vector<std::int32_t> economicflows, environmentalflows, processes, categories;
};

// The file's text for the project's items as a save writes them: file item k of each list is
// project item `saved`[k - 1]. `datasetnumbers`: the project file holds the EcoSpold data-set
// numbers (from version 4.2), so the file needs them only where they are not all the id says.
// Empty when none of these items carries anything the project file does not hold.
std::string metainformationtext(const MetaFileItems& saved, bool datasetnumbers);

// The file of a save that has nothing to keep: the first line and "[end]". A save writes it where
// an earlier file of ours would otherwise be left to disagree with the project file, and for a
// project whose items carry data-set numbers, so that a missing file can be told at Open.
std::string emptymetainformationtext();

// How many of these items carry an EcoSpold data-set number (flows and processes in their source
// id, categories in their own number): the lines the project file holds from version 4.2 on.
std::int64_t countdatasetnumbers(const MetaFileItems& saved);

// The stamp of the file `projectfile` as it is on the disk: its size in bytes, a tab, and a hash
// of its bytes in 16 hexadecimal digits (the same on every machine). Raises EFileReadError when
// the file cannot be read.
std::string projectfilestamp(const std::string& projectfile);

// `text` (as metainformationtext or emptymetainformationtext give it) with the stamp of the
// project file saved with it as its second line.
std::string stampedmetainformation(std::string_view text, std::string_view stamp);

// Whether the meta-information file `bytes` was saved with `projectfile` as that file is now,
// by the stamp it carries, whatever the two files' times say (a copy need not keep them):
// nullopt for a file without a stamp. Raises EFileReadError when the project file cannot be
// read.
std::optional<bool> savedwithprojectfile(std::string_view bytes, const std::string& projectfile);

// What the reading of a meta-information file is checked against and where it puts what fits.
struct MetaFileTarget {
    // The names of the project file's items in file order.
    std::vector<std::string> economicnames, environmentalnames, processnames, categorynames;
    // File item k became project item taken[k - 1] (0: not taken).
    MetaFileItems taken;
    // Appending: project items up to these numbers were there before, and keep the
    // meta-information and data-set ids they already have.
    std::int32_t residenteconomicflows = 0, residentenvironmentalflows = 0;
};

// Takes into the project what fits of the file's `bytes`: never raises for what the bytes hold
// (a bad line costs its item or entry, not the rest), and neither marks the project modified nor
// touches the calculation. The result names, one line each, what could not be read or does not
// fit the project, and what the file holds beyond what it is read for: a second block for an
// item or a second line for a data entry (the first counts), and lines after "[end]" (a file
// joined from two, say); empty when everything was taken.
std::vector<std::string> applymetainformation(std::string_view bytes, const MetaFileTarget& target);
