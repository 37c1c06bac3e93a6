// exchange/ilcd.h: ILCD XML data sets as the ELCD database and the tools of today publish them,
// read into the open project: the location and category lists, unit groups, flow properties,
// flows and process data sets, and the dispatch of a chosen file by its root element. Both
// layouts of the format are read: 1.0 (processOrLCIResultDataSet, categoryInformation, ...) and
// 1.1 (processDataSet, classificationInformation, ...), their element names mapped to the same
// roles; namespace prefixes, start-and-end or empty-element tags, any whitespace and line ends
// are what XML allows. Every text and attribute is read without the blanks, tabs and line ends
// around it (inner line breaks stay), and texts kept as meta-information without "xml:lang".
//
// References come from the data and are never trusted. A uri is followed only in the form
// "../<folder>/<file>" with plain names, ".xml" and a version suffix ("_02.01.000") allowed
// either side; when it is empty, absent or leads nowhere, the refObjectId is looked for among the
// files' UUIDs. Either way the file must be a regular file under the size cap inside the ELCD
// folder, once the path is resolved. A file referred to that is missing or cannot be read is
// named once in the run's closing report; a flow without a unit gets "-", also named there.
//
// A chosen file holds one data set; it is pulled in pieces into its tree (its text is not held
// beside it) and checked before the project changes: a file that is no
// well-formed document, or an exchange amount that is no number, fails the import naming the
// file and the line or exchange.
#pragma once

#include "exchange/xmltree.h"
#include "model/itemlabel.h"
#include "model/metainfo.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ImportRun;

// Larger files are neither read nor followed.
inline constexpr std::uintmax_t ilcdmaxbytes = std::uintmax_t{256} << 20;

// The reference an element describes: its attributes "uri", "refObjectId", "type" and
// "version", its child "subReference" and its child "shortDescription" with its "xml:lang".
// An absent element gives empty texts and the null GUID, and so does a refObjectId that is no
// GUID (the uri may still name the file).
Treference2 readreference(const XmlElement* element);

// The readers of the import run; each reads the ELCD page's options from the run. A file that
// cannot be opened raises ECannotOpenImport, a malformed one EImportFailed; a file whose root
// element is another is named in the run's report and read no further.
// "ELCDLocations.xml": regions by the locations' values, or their full names.
void readelcdlocations(ImportRun& run, const std::string& filename);
// "ELCDCategories.xml": stages from the process categories, compartments from the flow
// categories beginning "Emi" or "Res", classes from the others.
void readelcdcategories(ImportRun& run, const std::string& filename);
// A unit group: its reference unit, found or added; 0 when the group names none.
std::int32_t readelcdunitgroup(ImportRun& run, const std::string& filename);
// A flow property: the reference unit of its unit group; 0 when none is found.
std::int32_t readelcdflowproperty(ImportRun& run, const std::string& filename);
// A flow: found by the UUID of its source id or added, with its class or compartment and its
// unit; an elementary flow's compartment is its category's second level, its medium
// ("Emissions to air"), the top level where there is no second. Its ILCD meta-information with
// "Import meta-information". The label of the flow ("E",
// "G" or "W" and its number); kind ' ' when the flow's type is another or is not imported.
Titemlabel readelcdflow(ImportRun& run, const std::string& filename, bool economic, bool environmental,
                        bool fullclassnames);
// The same with the page's "Import all ..." and "Full class names" choices.
void readelcdflowfile(ImportRun& run, const std::string& filename);
// A process data set: one process, its exchanges found by the UUID of their flows'
// meta-information or read from the flow files; a flow listed twice asks the double-entry
// question (exchange/ilcdprocess.cpp).
void readelcdprocess(ImportRun& run, const std::string& filename);
// A chosen file, read by the reader of its root element.
void readelcddataset(ImportRun& run, const std::string& filename);
// The same on a text already read; `filename` names it in messages.
void readelcdtext(ImportRun& run, std::string_view text, const std::string& filename);

// The scanner's look into a file: "ID", "Base name", "Category level 0", "Category level 1",
// "Location" and "Type" of a process data set; empty texts for any other file, one that cannot
// be read included.
std::vector<std::string> elcdscancells(const std::string& filename);
std::vector<std::string> elcdscantext(std::string_view text);
