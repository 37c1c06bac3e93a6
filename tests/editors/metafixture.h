// tests/editors/metafixture.h: what the meta-information tests share without a window: a fixed local
// clock and an ELCD folder of small data set files, set as the program setting "ELCDpath".
//
// The folder: sources/handbook.xml (a source naming external_docs/handbook.pdf), sources/nouuid.xml
// (no UUID), contacts/labor.xml (a contact), lciamethods/methoda.xml, flowproperties/mass.xml, and
// outside.xml beside the folder.
#pragma once

#include "editors/metabinding.h"
#include "model/settings.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/scoped.h"

#include <filesystem>
#include <string>

// Both sources/handbook.xml and outside.xml carry this UUID, so the identity alone does not tell
// the two files apart; only the location and the short name do.
inline const char* const handbookid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
inline const char* const laborid = "1B2C3D4E-5F60-7182-93A4-B5C6D7E8F90A";

// The local clock at 2024-05-06 07:08:09.
struct FixedClock {
    // std::tm counts years from 1900 and months from 0, so 124 and 4 stand for May 2024. The
    // braces zero the remaining fields: the weekday and day of the year are not worked out from
    // the date, and a test should not depend on them.
    ScopedHook<LocalClock> clock{setlocalclock, [] {
                                     std::tm t{};
                                     t.tm_year = 124;
                                     t.tm_mon = 4;
                                     t.tm_mday = 6;
                                     t.tm_hour = 7;
                                     t.tm_min = 8;
                                     t.tm_sec = 9;
                                     return t;
                                 }};
};

// A data set file of an ILCD kind ("source", "contact", ...) with its identity.
inline std::string datasetfile(const std::string& kind, const std::string& uuid, const std::string& shortname,
                               const std::string& extra = {})
{
    // The kind becomes part of the element names: "source" gives sourceDataSet and
    // sourceInformation. An empty uuid leaves out the whole common:UUID element instead of writing
    // an empty one. The arguments go in without XML escaping, so a short name must not hold a bare
    // & or <, and extra must be well-formed markup that may stand after the short name.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + kind + "DataSet version=\"1.1\"><" + kind +
           "Information><dataSetInformation>" + (uuid.empty() ? "" : "<common:UUID>" + uuid + "</common:UUID>") +
           "<common:shortName xml:lang=\"en\">" + shortname + "</common:shortName>" + extra +
           "</dataSetInformation></" + kind + "Information><administrativeInformation><dataEntryBy>"
           "<common:referenceToDataSetFormat type=\"source data set\" refObjectId=\"A97A0155-0234-4B87-B4CE-A45DA52F2A40\""
           " uri=\"../sources/format.xml\" version=\"03.00.000\"><common:shortDescription>ILCD format"
           "</common:shortDescription></common:referenceToDataSetFormat></dataEntryBy><publicationAndOwnership>"
           "<common:dataSetVersion>01.02.000</common:dataSetVersion></publicationAndOwnership>"
           "</administrativeInformation></" + kind + "DataSet>\n";
}

// The order of the members matters: root is built from temp and setting from root. They are
// destroyed in reverse, so the setting goes before the folder it names.
struct ElcdFolder {
    testfiles::TempFolder temp;
    // A subfolder instead of the temporary folder itself, which leaves room for outside.xml beside
    // the root.
    std::filesystem::path root = temp.path / "ELCD";
    ScopedValue<std::string> setting{programsettings->importpathELCD, root.string()};

    ElcdFolder()
    {
        namespace fs = std::filesystem;
        // The first call creates root as well, since create_directories makes the missing parents
        // too.
        for (const char* sub : {"sources", "contacts", "external_docs", "lciamethods", "flowproperties"})
            fs::create_directories(root / sub);
        // The digital file's uri is relative to sources/, so it leads to the handbook.pdf written
        // under external_docs below; moving either file breaks the reference.
        testfiles::spit(root / "sources" / "handbook.xml",
                        datasetfile("source", handbookid, "Steel handbook",
                                    "<referenceToDigitalFile uri=\"../external_docs/handbook.pdf\"/>"));
        testfiles::spit(root / "sources" / "nouuid.xml", datasetfile("source", "", "Anonymous"));
        testfiles::spit(root / "contacts" / "labor.xml", datasetfile("contact", laborid, "Labor"));
        testfiles::spit(root / "lciamethods" / "methoda.xml",
                        datasetfile("LCIAMethod", "2C3D4E5F-6071-8293-A4B5-C6D7E8F90A1B", "method A"));
        testfiles::spit(root / "flowproperties" / "mass.xml",
                        datasetfile("flowProperty", "93A60A56-A3C8-11DA-A746-0800200B9A66", "Mass"));
        // Only the PDF header: enough for a file that has to exist, not for one that has to be
        // displayed.
        testfiles::spit(root / "external_docs" / "handbook.pdf", "%PDF-1.4");
        testfiles::spit(temp.path / "outside.xml", datasetfile("source", handbookid, "Elsewhere"));
    }
    // Joins the names without looking at the disk, so it also serves for files that do not exist
    // yet.
    std::string path(const std::string& sub, const std::string& name) const { return (root / sub / name).string(); }
};
