// editors/sourcedataset.h: the ILCD source data set that the source editor shows and writes, the
// one data set file the program writes in the ILCD format, and the reading of any data set's
// identity (UUID, short name, version) that the reference dialogs select.
//
// The file is two lines ended by CR LF, UTF-8 without byte-order mark: the XML declaration, then
// the stylesheet instruction directly followed by the root element, written without blanks or line
// breaks between elements. Texts are escaped, line breaks included, so the data set stays on its
// line. Readers find elements by their local names, with or without a prefix or attributes.
#pragma once

#include "model/metainfo.h"

#include <optional>
#include <string>

// The namespaces of the ILCD schemas a source data set declares.
inline constexpr const char* ilcdsourcenamespace = "http://lca.jrc.it/ILCD/Source";
inline constexpr const char* ilcdcommonnamespace = "http://lca.jrc.it/ILCD/Common";
inline constexpr const char* xmlschemainstancenamespace = "http://www.w3.org/2001/XMLSchema-instance";

struct SourceDataSet {
    std::string uuid;   // as the UUID box shows it
    std::string shortname;
    std::string sourcecitation;
    std::string categoryinformation;
    std::string publicationtype;
    std::string digitalfile;   // the uri of the digital file ("..\external_docs\" + name)
    std::string dateandtimecompleted;
    std::string datasetversion;
    std::string permanentdataseturi;
    // The reference to the data set format; its short description is what the format box shows.
    Treference2 formatreference;
};

// A new data set: a new UUID, completed now (with seconds), version "01.00.000", and the ELCD
// format 1.0 as its format.
SourceDataSet newsourcedataset();

// The bytes of the file.
std::string sourcedatasettext(const SourceDataSet& dataset);
// Writes the file through a temporary file renamed over the target; raises EFileError when it
// cannot be written, leaving an old file as it was.
void writesourcedataset(const std::string& filename, const SourceDataSet& dataset);
// The data set of a file; nothing when the file cannot be opened. Missing elements give empty
// texts; the format reference's sub-reference and language are read as well.
std::optional<SourceDataSet> readsourcedataset(const std::string& filename);

// The name the save dialog proposes: short name + "_" + UUID + "_" + version, blanks made "_",
// with ".xml" (the version would otherwise pass for an extension).
std::string proposedsourcefilename(const SourceDataSet& dataset);
// The name with ".xml" added when it does not end so (any letter case).
std::string withxmlextension(const std::string& filename);
// The reference to the data set saved as `filename` in the sources folder: its UUID, short name
// and version, the uri "..\sources\" + the file's name, type "source data set".
Treference2 savedsourcereference(const SourceDataSet& dataset, const std::string& filename);

// What any ILCD data set file tells of itself: the UUID and short name of its first
// "dataSetInformation", its "dataSetVersion", and the type and version of its reference to the data
// set format.
struct DataSetIdentity {
    std::string uuid;
    std::string shortname;
    std::string version;
    std::string formattype;
    std::string formatversion;
};
// Nothing when the file cannot be opened.
std::optional<DataSetIdentity> readdatasetidentity(const std::string& filename);
// Empty when the identity names a data set; else why not: "No UUID found in " + file name, or the
// text of a UUID that is no GUID.
std::string checkdatasetidentity(const DataSetIdentity& identity, const std::string& filename);
