// tests/exchange/elcdfixture.h: an exchange project with the ILCD readers installed (put back when
// it goes), the team's ELCD folder copied into the test's own folder (with a file beside it that
// a reference tries to reach from outside), and the ELCD run over chosen files.
#pragma once

#include "exchange/ilcd.h"
#include "exchange/importfiles.h"
#include "tests/exchange/ecospoldfixture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::string elcddata(const std::string& name) { return exchangedata("elcd/" + name); }

struct ElcdProject : ExchangeProject {
    ELCDReaders installed = setelcdreaders(
        {[](ImportRun& run, const std::string& file) { readelcdunitgroup(run, file); }, readelcdcategories,
         readelcdlocations, readelcdflowfile, readelcddataset, {}});
    std::string folder = file("elcd");

    ElcdProject()
    {
        namespace fs = std::filesystem;
        fs::copy(exchangedata("elcd"), folder, fs::copy_options::recursive);
        // What "../../outside/secret.xml" would reach from the flows folder: a flow property whose
        // unit would show that the reference was followed.
        fs::create_directories(dir.path / "outside");
        testfiles::spit(dir.path / "outside" / "secret.xml",
                        "<flowPropertyDataSet><flowPropertiesInformation><quantitativeReference>"
                        "<referenceToReferenceUnitGroup refObjectId=\"93a60a57-a4c8-11da-a746-0800200c9a66\"/>"
                        "</quantitativeReference></flowPropertiesInformation></flowPropertyDataSet>");
        options.elcd.path = folder;
    }
    ~ElcdProject() { setelcdreaders(installed); }

    std::string process(const std::string& name) const { return folder + "/processes/" + name; }

    // The ELCD run over the chosen files (with the page's other choices as the test set them).
    bool import(const std::vector<std::string>& files)
    {
        options.elcd.files = filelisttext(files);
        return run(ImportPage::elcd);
    }
    bool import(const std::string& file) { return import(std::vector<std::string>{file}); }
};
