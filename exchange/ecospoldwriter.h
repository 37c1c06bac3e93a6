// exchange/ecospoldwriter.h: the export of processes and environmental flows as one EcoSpold 1
// document, each process with its exchanges, their uncertainty and its partitioning factors.
// The selection is the text of the export page: item labels separated by commas, "[P3],[E12]";
// a process named twice is written once.
// Each process's data set carries a number no other data set of the file takes, so that "Replace
// existing data" finds the process again when the file is read back, whatever was sorted or
// deleted in between (ecospoldprocessnumbers): the number the process came in with where that
// tells it apart, else a new one, which the project does not keep (an export changes nothing).
// Items without an EcoSpold record are written from their own fields through a record made
// for the export and taken back afterwards; the project is left as it was. A partitioning is
// written with the factors the calculation computes with (its basis applied for the time of
// the export); surplus, substitution and partitioning2, which the format cannot hold, are left
// out and named in the report, as are the flows cut off by hand and the processes' purchases
// from industries. The reference function's amount is the reference exchange's.
//
// What is written reads back as it was: each flow has one number in the whole document, a waste
// stands in the group of wastes with its sign, a compartment goes out as the category and
// subcategory it is read back from, a code of CAS form as the CAS number, and amounts as the
// shortest decimals that give the same single again. Bounds, deviations and allocation fractions,
// worked out from stored singles, are worked from the decimals those stand for: a uniform 1.05 of
// width 0.1 goes out as 1 to 1.1, a factor 0.3 as 30 percent. A control character of a text, which
// no XML document may hold, is left out, so that every reader reads the document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Tprocess;

// What varies from one export to the next: the data sets' time stamp and generator.
struct EcospoldStamp {
    std::string timestamp;   // yyyy-mm-ddThh:mm:ss
    std::string generator;   // the program's name and version
};

// What the user is told of an export besides whether its file was written.
struct EcospoldReport {
    std::vector<std::string> notes;   // the labels skipped, each with its reason
    // The processes of more than one product whose allocation the file cannot hold (surplus,
    // substitution, partitioning2), each with the allocation left out: "[P2] chp: substitution
    // (steam counted as natural gas x 2)".
    std::vector<std::string> allocationleftout;
    // The economic flows of the processes written that are cut off by hand: the format has no
    // place for the mark, and read back they are in the system. "[G3] district heat".
    std::vector<std::string> cutoffleftout;
    // The processes written that buy from industries, with those industries: the format has no
    // exchange with an industry, so read back they buy nothing from one, and a hybrid analysis of
    // them gives other results. "[P1] steel: [I1] electricity".
    std::vector<std::string> purchasesleftout;
    // The texts (names, comments, any field) that held control characters, which no XML
    // document may hold: the document has them without those characters.
    std::int32_t mendedtexts = 0;
};

// The document: the declaration and the root element, each a line ended by CR LF. Labels are
// written in order up to the first empty one; a label that names no process or environmental
// flow of the project is skipped and told in the report's notes.
std::string ecospolddocument(const std::string& selection, const EcospoldStamp& stamp, EcospoldReport& report);

// The data sets' generator: the program's name and the version of this build.
std::string ecospoldgenerator();

// Writes the document to the file (replacing it atomically: a failed write leaves the old file
// whole) with a progress window of one step per data set and Cancel, and tells the user what was
// skipped and how many texts lost control characters. "File could not be exported" when the file
// cannot be written, also when it is one the user may not write (it keeps its bytes and its
// mode); after Cancel that the file is as it was (or was not written); false then.
bool ExportEcospoldData(const std::string& filename, const std::string& selection);

// The number a process carries as a data set: the EcoSpold number of its source id where it has
// one, else its code where that is a whole number as the reader writes it ("2", not "02"); none
// otherwise.
std::optional<std::int32_t> ecospoldownnumber(const Tprocess& process);

// The number of the data set of each process written (element p - 1; 0 for a process not
// written): its own number, unless a process written before it has that number, or a process of
// the project has that number, name and location too (twins, which no number can tell apart);
// else a number above every number a process of the project has and above the count of
// processes, in the order written. No two processes written get one number, and a new number is
// no process's own, so that read back it finds a process by its name and location alone.
std::vector<std::int32_t> ecospoldprocessnumbers(const std::vector<std::int32_t>& written);

// The name and location of process p as its data set states them (its EcoSpold record's where it
// has one, else its name and region), without the characters XML does not allow; an empty
// location is "-", as the reader takes it.
std::string ecospoldprocessname(std::int32_t p);
std::string ecospoldprocesslocation(std::int32_t p);

// What a process makes as a data set states it, for telling apart processes of one name and
// location that no number does: each product "name, unit, location" (an empty location "-"),
// sorted, each once, joined. Of process p its functional flows as the export writes them (their
// EcoSpold records' where they have one); `ecospoldproducts` joins the products of a data set
// read, each made by `ecospoldproduct`.
std::string ecospoldproduct(const std::string& name, const std::string& unit, const std::string& location);
std::string ecospoldproducts(std::vector<std::string> products);
std::string ecospoldprocessproducts(std::int32_t p);
