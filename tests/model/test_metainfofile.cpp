// The meta-information file beside the project file: what a save writes there and an open takes
// back, that the project file stays as its version writes it, and what a damaged, stale or
// foreign file costs (never the project).
#include "model/metainfofile.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/projectreader.h"
#include "model/projectwriter.h"
#include "model/settings.h"
#include "model/status.h"
#include "toolkit/fileio.h"
#include "toolkit/globals.h"
#include "toolkit/scripteduiservices.h"

#include "../toolkit/faultplan.h"
#include "../toolkit/tempfolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testfiles::slurp;
using testfiles::spit;
using testfiles::TempFolder;
namespace fs = std::filesystem;
using Shown = ScriptedUiServices::Shown;

struct Program {
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    TempFolder dir;
    Program() { initializecommonunit({"/usr/bin/kavla"}); }
    ~Program() { finalizecommonunit(); }
    std::string at(const char* name) const { return (dir.path / name).string(); }
};

template <class List>
void add(List& list, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        list.insertitem(list.count + 1);
        list.items[static_cast<std::size_t>(list.count - 1)].name = name;
    }
}

Guid guid(unsigned char first)
{
    Guid g;
    for (unsigned char k = 0; k < 16; ++k) g.bytes[k] = static_cast<unsigned char>(first + k);
    return g;
}

// Steel from ore and power, with CO2 and one category; no meta-information yet.
void buildproject()
{
    add(*economicflows, {"steel", "electricity"});
    add(*environmentalflows, {"CO2"});
    add(*processes, {"steel production", "power plant"});
    add(*categories, {"climate change"});
    add(*alternatives, {"1 kg steel"});
    processdata->tmatrix.setelement(1, 1, 1);
    processdata->tmatrix.setelement(2, 1, -2);
    processdata->tmatrix.setelement(2, 2, 1);
    processdata->imatrix.setelement(1, 1, 3);
    processdata->imatrix.setelement(1, 2, 0.5L);
    categorydata->cmatrix.setelement(1, 1, 1);
    alternativedata->fmatrix.setelement(1, 1, 1);
}

// What the editors put in: every kind of field somewhere, texts with the characters a line-based
// file must carry (tab, line breaks, backslash), an empty synonym between two, lists of lists.
void typemetainformation()
{
    processes->newmetainformation(1, 1);
    TProcessMetaInformation1& p1 = *processes->items[0].metainformation1;
    p1.geographyText = "Europe\tand\r\nthe rest \\ of it";
    p1.technologyText = "electric arc";
    p1.synonyms.setelement(1, "steel");
    p1.synonyms.setelement(2, "");
    p1.synonyms.setelement(3, "arc steel");
    p1.sources.resize(2);
    p1.sources[1].number = 2;
    p1.sources[1].title = "Steel making";
    p1.sources[1].year = 1998;
    p1.persons.resize(1);
    p1.persons[0].email = "a@b.c";
    p1.amount = 2.5F;
    p1.number = 17;
    p1.infrastructureIncluded = 1;
    p1.datasetinformation.languageCode = "";   // blank where a new record holds "en"
    p1.datasetinformation.timestamp = "2024-05-06T07:08:09";
    // The process holds an ELCD record as well; the EcoSpold one counts.
    processes->items[0].metainformation2.create(newprocessmetainformation2());
    TProcessMetaInformation2& p2 = *processes->items[0].metainformation2;
    p2.UUID = guid(1);
    p2.referenceToDataSource.resize(2);
    p2.referenceToDataSource[1].refObjectId = guid(40);
    p2.referenceToDataSource[1].shortDescription = "measured";
    p2.referenceToCommissioner.uri = "../contacts/x.xml";

    economicflows->newmetainformation(1, 2);
    Teconomicflow& steel = economicflows->items[0];
    TFlowMetaInformation2& s2 = *steel.metainformation2;
    s2.UUID = guid(100);
    s2.statisticalClassification.resize(1);
    s2.statisticalClassification[0].classification = "NACE 24";
    s2.statisticalClassification[0].referenceToSource.resize(2);
    s2.statisticalClassification[0].referenceToSource[1].uri = "../sources/nace.xml";
    s2.flowPropertiesList.resize(1);
    s2.flowPropertiesList[0].meanValue = "1.0";
    s2.flowPropertiesList[0].referenceToFlowPropertyDataSet.refObjectId = guid(200);
    steel.sourceid = {2, 0, guid(100)};

    environmentalflows->newmetainformation(1, 1);
    environmentalflows->items[0].metainformation1->CASNumber = "000124-38-9";

    categories->newmetainformation(1, 1);
    categories->items[0].metainformation1->generalComment = "IPCC 2021";

    // A pedigree and its comment on the electricity input of steel, an info code on a factor.
    processdata->tmatrixcom.setelement(2, 1, "(1,2,-,-,5,3)measured");
    processdata->tmatrixinfo.setelement(2, 1, 1);
    processdata->imatrixcom.setelement(1, 2, "estimate");
    categorydata->cmatrixinfo.setelement(1, 1, 4);
}

void removemetainformation()
{
    for (Teconomicflow& f : economicflows->items) {
        f.metaformat = 0;
        f.metainformation1.dispose();
        f.metainformation2.dispose();
        f.sourceid = {};
    }
    for (Tenvironmentalflow& f : environmentalflows->items) {
        f.metaformat = 0;
        f.metainformation1.dispose();
        f.metainformation2.dispose();
    }
    for (Tprocess& p : processes->items) {
        p.metaformat = 0;
        p.metainformation1.dispose();
        p.metainformation2.dispose();
    }
    for (Tcategory& c : categories->items) {
        c.metaformat = 0;
        c.metainformation1.dispose();
    }
    processdata->tmatrixcom.clear();
    processdata->tmatrixinfo.clear();
    processdata->imatrixcom.clear();
    categorydata->cmatrixinfo.clear();
}

// `power`: the power plant has its own record ("Norway").
void expecttyped(bool power = false)
{
    ASSERT_EQ(processes->count, 2);
    const Tprocess& p = processes->items[0];
    EXPECT_EQ(p.metaformat, 1);
    ASSERT_TRUE(p.metainformation1);
    const TProcessMetaInformation1& p1 = *p.metainformation1;
    EXPECT_EQ(p1.geographyText, "Europe\tand\r\nthe rest \\ of it");
    EXPECT_EQ(p1.technologyText, "electric arc");
    ASSERT_EQ(p1.synonyms.length, 3U);
    EXPECT_EQ(p1.synonyms.getelement(2), "");
    EXPECT_EQ(p1.synonyms.getelement(3), "arc steel");
    ASSERT_EQ(p1.sources.size(), 2U);
    EXPECT_EQ(p1.sources[0].title, "");
    EXPECT_EQ(p1.sources[1].title, "Steel making");
    EXPECT_EQ(p1.sources[1].year, 1998);
    ASSERT_EQ(p1.persons.size(), 1U);
    EXPECT_EQ(p1.persons[0].email, "a@b.c");
    EXPECT_EQ(p1.amount, 2.5F);
    EXPECT_EQ(p1.number, 17);
    EXPECT_EQ(p1.datasetRelatesToProduct, 1);
    EXPECT_EQ(p1.infrastructureIncluded, 1);
    EXPECT_EQ(p1.datasetinformation.languageCode, "");
    EXPECT_EQ(p1.datasetinformation.localLanguageCode, "de");
    EXPECT_EQ(p1.datasetinformation.timestamp, "2024-05-06T07:08:09");
    ASSERT_TRUE(p.metainformation2);
    EXPECT_EQ(p.metainformation2->UUID, guid(1));
    ASSERT_EQ(p.metainformation2->referenceToDataSource.size(), 2U);
    EXPECT_EQ(p.metainformation2->referenceToDataSource[1].refObjectId, guid(40));
    EXPECT_EQ(p.metainformation2->referenceToDataSource[1].shortDescription, "measured");
    EXPECT_EQ(p.metainformation2->referenceToCommissioner.uri, "../contacts/x.xml");
    EXPECT_EQ(static_cast<bool>(processes->items[1].metainformation1), power);
    EXPECT_EQ(processes->items[1].metaformat, power ? 1 : 0);

    const Teconomicflow& steel = economicflows->items[0];
    EXPECT_EQ(steel.metaformat, 2);
    EXPECT_FALSE(steel.metainformation1);
    ASSERT_TRUE(steel.metainformation2);
    EXPECT_EQ(steel.metainformation2->UUID, guid(100));
    ASSERT_EQ(steel.metainformation2->statisticalClassification.size(), 1U);
    EXPECT_EQ(steel.metainformation2->statisticalClassification[0].classification, "NACE 24");
    ASSERT_EQ(steel.metainformation2->statisticalClassification[0].referenceToSource.size(), 2U);
    EXPECT_EQ(steel.metainformation2->statisticalClassification[0].referenceToSource[1].uri, "../sources/nace.xml");
    ASSERT_EQ(steel.metainformation2->flowPropertiesList.size(), 1U);
    EXPECT_EQ(steel.metainformation2->flowPropertiesList[0].meanValue, "1.0");
    EXPECT_EQ(steel.metainformation2->flowPropertiesList[0].referenceToFlowPropertyDataSet.refObjectId, guid(200));
    EXPECT_EQ(steel.sourceid.kind, 2);
    EXPECT_EQ(steel.sourceid.uuid, guid(100));

    ASSERT_TRUE(environmentalflows->items[0].metainformation1);
    EXPECT_EQ(environmentalflows->items[0].metainformation1->CASNumber, "000124-38-9");
    EXPECT_EQ(environmentalflows->items[0].metainformation1->infrastructureProcess, "false");
    ASSERT_TRUE(categories->items[0].metainformation1);
    EXPECT_EQ(categories->items[0].metainformation1->generalComment, "IPCC 2021");
    EXPECT_EQ(categories->items[0].metainformation1->amount, 1.0F);

    EXPECT_EQ(processdata->tmatrixcom.getelement(2, 1), "(1,2,-,-,5,3)measured");
    EXPECT_EQ(processdata->tmatrixinfo.getelement(2, 1), 1U);
    EXPECT_EQ(processdata->imatrixcom.getelement(1, 2), "estimate");
    EXPECT_EQ(categorydata->cmatrixinfo.getelement(1, 1), 4U);
}

void settime(const std::string& file, long seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// The file with nothing to keep that a save writes beside `projectfile`.
std::string emptyfor(const std::string& projectfile)
{
    return "KAVLA meta-information 1\r\nproject\t" + projectfilestamp(projectfile) + "\r\n[end]\r\n";
}

// The stamp that tells whether the file beside was saved with the project file as it is: the
// size in bytes, then a hash of 16 hexadecimal digits that every byte moves, in the blocks of 32
// bytes, in the tail after them and past the first megabyte the reading takes at once. Equal
// bytes in another file give the same stamp.
TEST(projectfilestamp, IsTheSizeAndAHashThatEveryByteMoves)
{
    TempFolder dir;
    const std::string file = (dir.path / "a.lca").string(), copy = (dir.path / "b.lca").string();
    std::string bytes(77, '\0');   // two blocks, a word and five bytes
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>('a' + k % 26);
    spit(file, bytes);
    const std::string stamp = projectfilestamp(file);
    ASSERT_EQ(stamp.size(), 3U + 16U);
    EXPECT_EQ(stamp.substr(0, 3), "77\t");
    EXPECT_EQ(stamp.find_first_not_of("0123456789abcdef", 3), std::string::npos) << stamp;
    spit(copy, bytes);
    EXPECT_EQ(projectfilestamp(copy), stamp);

    std::set<std::string> stamps{stamp.substr(3)};
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        std::string changed = bytes;
        changed[k] = static_cast<char>(changed[k] ^ 1);
        spit(file, changed);
        EXPECT_TRUE(stamps.insert(projectfilestamp(file).substr(3)).second) << "byte " << k;
    }
    spit(file, bytes + '\0');
    const std::string longer = projectfilestamp(file);
    EXPECT_EQ(longer.substr(0, 3), "78\t");
    EXPECT_TRUE(stamps.insert(longer.substr(3)).second);

    std::string large((std::size_t{1} << 20) + 3, 'x');
    spit(file, large);
    const std::string before = projectfilestamp(file);
    EXPECT_EQ(before.substr(0, before.find('\t')), std::to_string(large.size()));
    large.back() = 'y';
    spit(file, large);
    EXPECT_NE(projectfilestamp(file), before);

    EXPECT_THROW(projectfilestamp((dir.path / "none.lca").string()), EFileReadError);
}

TEST(metainformationfilename, PairsEachProjectFileWithAFileOfItsNameAndItsOwnExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/data/study.lca", "/data/study.lcm"},
        {"/data/study.LCA", "/data/study.LCM"},
        {"/data/study.grb", "/data/study.grm"},
        {"/data/study.LC!", "/data/study.LM!"},
        {"/data/Backup of study.lca", "/data/Backup of study.lcm"},
        {"/data/$$$study.lca", "/data/$$$study.lcm"},
        {"/data/study", "/data/study.lcm"},
        {"/data/study.txt", "/data/study.txt.lcm"},
        {"/data.v2/study", "/data.v2/study.lcm"},
        {"/data/study.lcm", "/data/study.lcm.lcm"},   // never the project file itself
    };
    for (const auto& [project, side] : cases) EXPECT_EQ(metainformationfilename(project), side) << project;
}

// Meta-information typed into a process, flows and a category, and pedigrees of entries: saved,
// the project closed and opened again, all of it is there, and the project file is byte for
// byte the file the project writes without it. The file says what it holds in its own words.
TEST(metainformationfile, ASaveKeepsTheMetaInformationBesideAProjectFileUnchangedByIt)
{
    Program p;
    buildproject();
    typemetainformation();
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    const std::string side = slurp(p.at("study.lcm"));
    for (const char* line : {"KAVLA meta-information 1\r\n", "[P1]\tsteel production\r\nformat\t1\r\n",
                             "ecospold.geographyText\tEurope\\tand\\r\\nthe rest \\\\ of it\r\n",
                             "ecospold.synonyms.2\t\r\n", "[entries]\r\n",
                             "technology\t[G2]\t[P1]\t1\t(1,2,-,-,5,3)measured\r\n", "[end]\r\n"})
        EXPECT_NE(side.find(line), std::string::npos) << line;

    removemetainformation();
    ASSERT_TRUE(writeproject(p.at("plain.lca"), false, nullptr, ""));
    EXPECT_EQ(slurp(p.at("study.lca")), slurp(p.at("plain.lca")));
    EXPECT_FALSE(fs::exists(p.at("plain.lcm")));   // nothing to keep: no file

    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study.lca"), false));
    expecttyped();
    EXPECT_FALSE(status->modified);
    EXPECT_TRUE(p.user.shown.empty());
    // The file of an older version keeps them too, and the data-set ids it cannot hold.
    economicflows->items[1].sourceid = {1, 77, {}};
    ASSERT_TRUE(writeproject(p.at("old.lca"), false, nullptr, "4.1"));
    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("old.lca"), false));
    expecttyped();
    EXPECT_EQ(economicflows->items[1].sourceid.number, 77);
    EXPECT_EQ(economicflows->items[1].sourceid.kind, 1);
}

// A selection numbers its items anew: the file beside it names them as the subset does, and only
// those it saves. Backups keep their pair: the copy ".LC!" and "Backup of" the old file.
TEST(metainformationfile, ASelectionAndABackupTakeTheMetaInformationOfWhatTheyHold)
{
    Program p;
    buildproject();
    typemetainformation();
    processes->newmetainformation(2, 1);
    processes->items[1].metainformation1->geographyText = "Norway";
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    const Tsaveselection onlypower{{false}, {false, true}, {false}, {}, {}, {}};
    ASSERT_TRUE(writeproject(p.at("power.lca"), false, &onlypower, ""));
    EXPECT_EQ(projectdata->project.filename, p.at("study.lca"));   // the project keeps its own file
    ASSERT_TRUE(writeproject(status->backupfilename, true, nullptr, ""));
    EXPECT_EQ(slurp(p.at("study.LM!")), slurp(p.at("study.lcm")));

    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("power.lca"), false));
    ASSERT_EQ(processes->count, 1);
    EXPECT_EQ(processes->items[0].name, "power plant");
    ASSERT_TRUE(processes->items[0].metainformation1);
    EXPECT_EQ(processes->items[0].metainformation1->geographyText, "Norway");
    // Electricity, which power makes, and CO2 with its comment; not steel nor the category.
    ASSERT_EQ(economicflows->count, 1);
    EXPECT_FALSE(economicflows->items[0].metainformation2);
    EXPECT_EQ(processdata->imatrixcom.getelement(1, 1), "estimate");
    EXPECT_TRUE(p.user.shown.empty());

    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study.LC!"), false));
    expecttyped(true);

    // "Backup of" keeps the old pair, dated as a pair: it opens without a question.
    const std::string oldproject = slurp(p.at("study.lca")), oldside = slurp(p.at("study.lcm"));
    programsettings->makebackup = true;
    processes->items[0].metainformation1->geographyText = "Asia";
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    EXPECT_EQ(slurp(p.at("Backup of study.lca")), oldproject);
    EXPECT_EQ(slurp(p.at("Backup of study.lcm")), oldside);
    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("Backup of study.lca"), false));
    expecttyped(true);
    EXPECT_TRUE(p.user.shown.empty());
}

// A save with nothing left to keep writes the pair all the same, a file with nothing in it: the
// old file would otherwise be older than the project file, and an open would offer to bring back
// what the user removed. "Backup of" keeps the old pair; where the old project file had no pair,
// a "Backup of" pair file of an earlier save goes, and one that is not ours stays.
TEST(metainformationfile, ASaveWithNothingLeftWritesAnEmptyFileSoNothingComesBack)
{
    Program p;
    buildproject();
    typemetainformation();
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    const std::string kept = slurp(p.at("study.lcm"));
    removemetainformation();
    programsettings->makebackup = true;
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    EXPECT_EQ(slurp(p.at("study.lcm")), emptyfor(p.at("study.lca")));
    EXPECT_EQ(slurp(p.at("Backup of study.lcm")), kept);

    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study.lca"), false));
    EXPECT_TRUE(p.user.shown.empty());
    EXPECT_FALSE(processes->items[0].metainformation1);
    EXPECT_FALSE(processes->items[0].metainformation2);
    EXPECT_FALSE(economicflows->items[0].metainformation2);
    EXPECT_EQ(processdata->tmatrixcom.getelement(2, 1), "");

    // A project file whose old file had no pair: the stale "Backup of" pair file is ours and goes.
    ASSERT_TRUE(writeproject(p.at("plain.lca"), false, nullptr, ""));
    spit(p.at("Backup of plain.lcm"), kept);
    ASSERT_TRUE(writeproject(p.at("plain.lca"), false, nullptr, ""));
    EXPECT_TRUE(fs::exists(p.at("Backup of plain.lca")));
    EXPECT_FALSE(fs::exists(p.at("Backup of plain.lcm")));
    EXPECT_FALSE(fs::exists(p.at("plain.lcm")));
    spit(p.at("Backup of plain.lcm"), "my notes");
    ASSERT_TRUE(writeproject(p.at("plain.lca"), false, nullptr, ""));
    EXPECT_EQ(slurp(p.at("Backup of plain.lcm")), "my notes");
}

// Whether the file beside was saved with the project file as it is now is told by the stamp of
// the project file it carries, whatever the times of the two say: a copy that did not keep them
// opens without a question, and a file the project file was saved without since (by another
// program, or the file put back from elsewhere) is read only when the user says so. A file of an
// older KAVLA has no stamp: there the times tell, as they did.
TEST(metainformationfile, AFileNotSavedWithTheProjectFileIsReadOnlyWhenTheUserSaysSo)
{
    const std::string stale = "The meta-information file \"study.lcm\" was not saved with the project file "
                              "\"study.lca\" as it is now";
    const std::string older = "The meta-information file \"study.lcm\" is older than the project file \"study.lca\"";
    struct Case {
        const char* name;
        bool savedsince;     // the project file was written since, without the file beside
        bool unstamped;      // the file has no stamp
        long sidetime;       // the file's time (seconds; 0: as written)
        std::string asked;   // the question, its beginning; empty: none
    };
    const Case cases[] = {
        {"a copy that kept no times", false, false, 1'000'000'000, {}},
        {"a copy that kept no times, the project file older", false, false, std::numeric_limits<int>::max() - 1, {}},
        {"the project file saved since", true, false, 0, stale},
        {"the project file saved since, the file newer", true, false, std::numeric_limits<int>::max() - 1, stale},
        {"an older KAVLA's file, older than its project file", false, true, 1'000'000'000, older},
        {"an older KAVLA's file, as old as its project file", false, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        buildproject();
        typemetainformation();
        ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
        if (c.savedsince) {
            // As another program saves it: the same project with one amount changed, no pair.
            processdata->tmatrix.setelement(2, 1, -3);
            ASSERT_TRUE(writeproject(p.at("other.lca"), false, nullptr, ""));
            spit(p.at("study.lca"), slurp(p.at("other.lca")));
        }
        std::string side = slurp(p.at("study.lcm"));
        if (c.unstamped) {
            const std::size_t stamp = side.find("\r\nproject\t");
            ASSERT_NE(stamp, std::string::npos);
            side.erase(stamp, side.find("\r\n", stamp + 2) - stamp);
            spit(p.at("study.lcm"), side);
            settime(p.at("study.lca"), 1'500'000'000);
            settime(p.at("study.lcm"), 1'500'000'000);
        }
        if (c.sidetime != 0) settime(p.at("study.lcm"), c.sidetime);

        for (const DialogButton answer : {DialogButton::cancel, DialogButton::ok}) {
            p.user.shown.clear();
            if (!c.asked.empty()) p.user.answerbutton(answer);
            projectdata->newproject();
            ASSERT_TRUE(readproject(p.at("study.lca"), false));
            const std::vector<std::string> questions = p.user.texts(Shown::question);
            if (c.asked.empty()) {
                EXPECT_TRUE(questions.empty());
                expecttyped();
                break;
            }
            ASSERT_EQ(questions.size(), 1U);
            EXPECT_EQ(questions[0].substr(0, c.asked.size()), c.asked);
            if (answer == DialogButton::cancel) {
                EXPECT_FALSE(processes->items[0].metainformation1);
                EXPECT_EQ(slurp(p.at("study.lcm")), side);
            } else {
                expecttyped();
            }
            EXPECT_EQ(p.user.pending(), 0U);
        }
    }
}

// Items with EcoSpold data-set numbers (imported, or numbered in their meta-information editor)
// say by the project file that it was saved with a pair: every save writes one, also with nothing
// in it, and an open without it says so once and opens the project. Without numbers nothing says
// a project ever had a pair: no file, and no word of one.
TEST(metainformationfile, ItemsWithDataSetNumbersAlwaysHaveTheirPairAndAnOpenSaysWhenItIsMissing)
{
    Program p;
    buildproject();
    ASSERT_TRUE(writeproject(p.at("plain.lca"), false, nullptr, ""));
    EXPECT_FALSE(fs::exists(p.at("plain.lcm")));
    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("plain.lca"), false));
    EXPECT_TRUE(p.user.shown.empty());

    // The numbers alone: the project file holds them, the pair file holds nothing.
    processes->items[1].sourceid = {1, 1234, {}};
    categories->items[0].number = 8;
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    EXPECT_EQ(slurp(p.at("study.lcm")), emptyfor(p.at("study.lca")));
    ASSERT_TRUE(writeproject(status->backupfilename, true, nullptr, ""));
    EXPECT_EQ(slurp(p.at("study.LM!")), emptyfor(p.at("study.LC!")));
    // A selection takes what applies: its items with numbers, or none.
    const Tsaveselection onlypower{{false}, {false, true}, {false}, {}, {}, {}};
    ASSERT_TRUE(writeproject(p.at("power.lca"), false, &onlypower, ""));
    EXPECT_EQ(slurp(p.at("power.lcm")), emptyfor(p.at("power.lca")));
    const Tsaveselection onlysteel{{false}, {true, false}, {false}, {}, {}, {}};
    ASSERT_TRUE(writeproject(p.at("steel.lca"), false, &onlysteel, ""));
    EXPECT_FALSE(fs::exists(p.at("steel.lcm")));

    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study.lca"), false));
    EXPECT_TRUE(p.user.shown.empty());

    fs::remove(p.at("study.lcm"));
    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study.lca"), false));
    EXPECT_EQ(p.user.texts(Shown::information),
              std::vector<std::string>{
                  "The meta-information file \"" + p.at("study.lcm") +
                  "\" is missing. The project file \"study.lca\" holds 2 items with an EcoSpold data-set number, "
                  "and KAVLA saves such a project together with that file: the project opens without their "
                  "meta-information (sources, persons, descriptions, pedigree comments).\n\nIf the file was moved, "
                  "or left behind when the project was copied, put it back beside the project file and open the "
                  "project again. A project last saved by another program has no such file."});
    EXPECT_EQ(p.user.shown.size(), 1U);
    EXPECT_EQ(projectdata->project.filename, p.at("study.lca"));
    EXPECT_EQ(processes->count, 2);
    EXPECT_EQ(processes->items[1].sourceid.number, 1234);
    EXPECT_FALSE(status->modified);

    // Appending the file says it of the appended items.
    p.user.shown.clear();
    ASSERT_TRUE(readproject(p.at("study.lca"), true));
    const std::vector<std::string> told = p.user.texts(Shown::information);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told[0].find("\" is missing. The project file \"study.lca\" holds 2 items with an EcoSpold data-set "
                           "number, and KAVLA saves such a project together with that file: the appended items come "
                           "without their meta-information."),
              std::string::npos)
        << told[0];

    // Saved once, the pair is there again and the open is silent.
    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study.lca"), false));
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    EXPECT_EQ(slurp(p.at("study.lcm")), emptyfor(p.at("study.lca")));
    p.user.shown.clear();
    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study.lca"), false));
    EXPECT_TRUE(p.user.shown.empty());

    // A file of that name that is not ours stays as it is, and the save goes on.
    spit(p.at("study.lcm"), "my notes");
    EXPECT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    EXPECT_EQ(slurp(p.at("study.lcm")), "my notes");
}

// Whatever the file holds, the project opens; what could not be taken is named, the rest taken.
TEST(metainformationfile, ADamagedFileCostsOnlyWhatItCannotGive)
{
    struct Case {
        const char* name;
        std::string from, to;         // the change to the written file
        std::string said;             // a line of the message; empty: no message
        bool processtaken;            // [P1]'s record is there
        bool categorytaken;           // so is [C1]'s
        bool firstamount = false;     // [P1]'s amount is the first of two lines, 2.5
    };
    const Case cases[] = {
        {"another file", "KAVLA meta-information 1", "hello", "it is no meta-information file of KAVLA", false,
         false},
        {"a newer version", "meta-information 1", "meta-information 2",
         "it is of version 2, which this KAVLA does not read", false, false},
        {"an item of another name", "[P1]\tsteel production", "[P1]\tsteel making",
         "[P1] steel making: the project file's process 1 is \"steel production\"", false, true},
        {"an item past the end", "[P1]\tsteel production", "[P9]\tsteel production",
         "[P9] steel production: the project file has 2 processes", false, true},
        {"a list element no block can hold, where a count would allocate", "ecospold.sources.2\r\n",
         "ecospold.sources.4000000000\r\n", "1 line that could not be read", true, true},
        {"a number that is none", "ecospold.amount\t2.5", "ecospold.amount\ttwo",
         "[P1] steel production: values that could not be read (ecospold.amount)", true, true},
        {"an entry of an item not there", "technology\t[G2]\t[P1]", "technology\t[G2]\t[P7]",
         "1 code or comment of a data entry whose items do not fit", true, true},
        // What a joined or hand-edited file holds beyond what is read is named too, so that the
        // user knows what the next save leaves out.
        {"text after the end", "[end]\r\n", "[end]\r\n\r\n[P2]\tpower plant\r\necospold\t1\r\n",
         "2 lines after \"[end]\" that were not read", true, true},
        {"a second block for an item", "[entries]", "[P1]\tsteel production\r\nformat\t1\r\n[entries]",
         "[P1] steel production: a second block for the item, not read", true, true},
        {"a second line for an entry", "technology\t[G2]\t[P1]",
         "technology\t[G2]\t[P1]\t1\tlater\r\ntechnology\t[G2]\t[P1]",
         "1 code or comment of a data entry given a second time, not read", true, true},
        {"a field given twice in a block", "ecospold.amount\t2.5", "ecospold.amount\t2.5\r\necospold.amount\t7",
         "[P1] steel production: a field given a second time, not read (ecospold.amount)", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        buildproject();
        typemetainformation();
        ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
        std::string bytes = slurp(p.at("study.lcm"));
        const std::size_t at = bytes.find(c.from);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, c.from.size(), c.to);
        spit(p.at("study.lcm"), bytes);
        settime(p.at("study.lcm"), std::numeric_limits<int>::max() - 1);   // not older

        projectdata->newproject();
        ASSERT_TRUE(readproject(p.at("study.lca"), false));
        EXPECT_EQ(processes->count, 2);
        EXPECT_EQ(static_cast<bool>(processes->items[0].metainformation1), c.processtaken);
        EXPECT_EQ(static_cast<bool>(categories->items[0].metainformation1), c.categorytaken);
        if (c.firstamount) EXPECT_EQ(processes->items[0].metainformation1->amount, 2.5F);
        const std::vector<std::string> told = p.user.texts(Shown::information);
        ASSERT_EQ(told.size(), 1U);
        EXPECT_NE(told[0].find("- " + c.said + "\n"), std::string::npos) << told[0];
    }
}

// Every list element has a line of its own, so a block's lists together, nested ones included,
// are never longer than its lines: a block of 43 lines that names 40 elements in each of 40
// nested lists gets the outer list and no 1,600 inner elements, and the message says which lists
// were left empty. (Each list bounded alone by the lines made opening a side file of 243 KB take
// 3 GB.)
TEST(metainformationfile, NestedListsTogetherAreNeverLongerThanTheirBlock)
{
    Program p;
    buildproject();
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    std::string side = "KAVLA meta-information 1\r\n[G1]\tsteel\r\nformat\t2\r\nelcd\r\n"
                       "elcd.statisticalClassification.40\r\n";
    for (int k = 1; k <= 40; ++k)
        side += "elcd.statisticalClassification." + std::to_string(k) + ".referenceToSource.40\r\n";
    side += "[P1]\tsteel production\r\nformat\t1\r\necospold\r\necospold.sources.2\r\n"
            "ecospold.sources.2.title\tSteel making\r\n[end]\r\n";
    spit(p.at("study.lcm"), side);
    settime(p.at("study.lcm"), std::numeric_limits<int>::max() - 1);   // no stamp, not older

    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study.lca"), false));
    ASSERT_TRUE(economicflows->items[0].metainformation2);
    const auto& classes = economicflows->items[0].metainformation2->statisticalClassification;
    std::size_t elements = classes.size();
    for (const auto& c : classes) elements += c.referenceToSource.size();
    EXPECT_LE(elements, 43U);
    EXPECT_EQ(classes.size(), 40U);
    // The next block has its own lines: a list it has lines for is read whole.
    ASSERT_TRUE(processes->items[0].metainformation1);
    ASSERT_EQ(processes->items[0].metainformation1->sources.size(), 2U);
    EXPECT_EQ(processes->items[0].metainformation1->sources[1].title, "Steel making");
    const std::vector<std::string> told = p.user.texts(Shown::information);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told[0].find("\n- [G1] steel: lists with more elements than the block has lines, left empty "
                           "(elcd.statisticalClassification.1.referenceToSource and 39 more)\n"),
              std::string::npos)
        << told[0];
}

// A file cut short: the item it was writing and what follows are not taken, the items before
// are, and so on for a cut anywhere.
TEST(metainformationfile, AFileCutShortGivesTheItemsBeforeTheCut)
{
    Program p;
    buildproject();
    typemetainformation();
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    const std::string whole = slurp(p.at("study.lcm"));
    const std::size_t category = whole.find("[C1]");
    // Cut before its last line: a file that lacks only its line end is whole.
    for (std::size_t cut = 0; cut < whole.find("[end]"); cut += 7) {
        SCOPED_TRACE(cut);
        spit(p.at("study.lcm"), whole.substr(0, cut));
        settime(p.at("study.lcm"), std::numeric_limits<int>::max() - 1);
        projectdata->newproject();
        ASSERT_TRUE(readproject(p.at("study.lca"), false));
        EXPECT_EQ(processes->count, 2);
        // The blocks come in list order: flows, processes, categories.
        if (cut < category) {
            EXPECT_FALSE(categories->items[0].metainformation1);
        }
        EXPECT_EQ(p.user.texts(Shown::information).size(), 1U);
        p.user.shown.clear();
    }
}

// The project file and its meta-information file are saved as a pair: whichever call of the disk
// fails, both keep their old bytes, or both hold the new ones. A file in the second's place
// that is not one stops the save before anything is written, unless there is nothing to put
// there.
TEST(metainformationfile, TheTwoFilesAreSavedBothOrNeither)
{
    Program p;
    buildproject();
    typemetainformation();
    programsettings->makebackup = false;
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    const std::string oldproject = slurp(p.at("study.lca")), oldside = slurp(p.at("study.lcm"));
    processes->items[0].metainformation1->geographyText = "Asia";
    processes->items[1].name = "wind farm";
    const auto reset = [&] {
        spit(p.at("study.lca"), oldproject);
        spit(p.at("study.lcm"), oldside);
    };
    const std::set<FileCall> kinds{FileCall::open,  FileCall::write,  FileCall::sync,
                                   FileCall::close, FileCall::rename, FileCall::link};
    int calls = 0;
    std::string newproject, newside;
    {
        reset();
        const FaultPlan count(kinds);
        ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
        calls = count.calls();
        newproject = slurp(p.at("study.lca"));
        newside = slurp(p.at("study.lcm"));
    }
    ASSERT_NE(newproject, oldproject);
    ASSERT_NE(newside, oldside);
    for (const DiskFault& fault : diskfaults) {
        for (int at = 1; at <= calls; ++at) {
            SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(at));
            reset();
            bool written = false;
            {
                const FaultPlan plan(kinds, at, fault);
                written = writeproject(p.at("study.lca"), false, nullptr, "");
            }
            if (written) {
                EXPECT_EQ(slurp(p.at("study.lca")), newproject);
                EXPECT_EQ(slurp(p.at("study.lcm")), newside);
            } else {
                EXPECT_EQ(slurp(p.at("study.lca")), oldproject);
                EXPECT_EQ(slurp(p.at("study.lcm")), oldside);
            }
            std::string left;
            for (const auto& e : fs::directory_iterator(p.dir.path)) left += e.path().filename().string() + " ";
            EXPECT_EQ(left.size(), std::string("study.lca study.lcm ").size()) << left;
        }
    }

    reset();
    spit(p.at("study.lcm"), "my notes");
    p.user.shown.clear();
    EXPECT_FALSE(writeproject(p.at("study.lca"), false, nullptr, ""));
    EXPECT_EQ(slurp(p.at("study.lca")), oldproject);
    EXPECT_EQ(slurp(p.at("study.lcm")), "my notes");
    EXPECT_EQ(p.user.texts(Shown::warning),
              std::vector<std::string>{"Can not save file \"" + p.at("study.lca") +
                                       "\". The old file is unchanged. Its meta-information goes into \"" +
                                       p.at("study.lcm") +
                                       "\", which is not a meta-information file of KAVLA and is left as it is: "
                                       "move or rename it, and save again."});
    // A project without meta-information has nothing to put there, and leaves the file alone.
    removemetainformation();
    EXPECT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    EXPECT_EQ(slurp(p.at("study.lcm")), "my notes");
}

// A crash between the two renames of a save (the project file in place, its meta-information
// file not yet) leaves the old files under hidden second names beside them, and the new
// meta-information file that never took its place. The project file holds the new save and the
// file beside it the old one, which an open asks about; the next save puts the pair right and
// removes what the crash left, and nothing else.
TEST(metainformationfile, TheNextSaveRemovesWhatACrashBetweenTheRenamesLeft)
{
    Program p;
    buildproject();
    typemetainformation();
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    const std::string oldside = slurp(p.at("study.lcm"));
    processdata->tmatrix.setelement(2, 1, -3);
    processes->items[0].metainformation1->technologyText = "basic oxygen";
    // The user's files, of names like those a save keeps its old files under.
    const std::set<std::string> users{".study.lcm.notes", "study.lcm.Ab3dE9.old", ".other.lcm.Ab3dE9.old",
                                      ".study.lcm.backup.old", ".study.lcm.backup", ".study.lca.Ab3dE9"};
    for (const std::string& other : users) spit(p.at(other.c_str()), "mine");

    const pid_t child = ::fork();
    if (child == 0) {
        // The project file is renamed into place; at the meta-information file's rename the
        // program dies.
        int renames = 0;
        setfilefaulthook([&renames](FileCall call) {
            if (call == FileCall::rename && ++renames == 2) ::_exit(0);
            return FileFault{};
        });
        writeproject(p.at("study.lca"), false, nullptr, "");
        ::_exit(1);
    }
    int result = 0;
    ::waitpid(child, &result, 0);
    ASSERT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(p.dir.path))
        if (!users.contains(e.path().filename().string()) && e.path().filename().string().starts_with(".study.lcm."))
            left.push_back(e.path().filename().string());
    ASSERT_EQ(left.size(), 3U);   // the two old files and the new meta-information file
    EXPECT_EQ(slurp(p.at("study.lcm")), oldside);

    p.user.answerbutton(DialogButton::cancel);
    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study.lca"), false));
    ASSERT_EQ(p.user.texts(Shown::question).size(), 1U);
    EXPECT_EQ(processdata->tmatrix.getelement(2, 1), -3);
    typemetainformation();
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(p.dir.path)) names.insert(e.path().filename().string());
    std::set<std::string> expected = users;
    expected.insert({"study.lca", "study.lcm"});
    EXPECT_EQ(names, expected);
    p.user.shown.clear();
    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study.lca"), false));
    EXPECT_TRUE(p.user.shown.empty());
    expecttyped();
}

std::set<std::string> namesin(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// A save killed at any call of the file layer (while it writes, syncs, links or renames) leaves
// its temporary files, its safety copies and its old files under second names; the next save
// removes every one of them, and the user's files of like names stay.
TEST(metainformationfile, TheNextSaveRemovesWhatASaveKilledAtAnyMomentLeft)
{
    Program p;
    buildproject();
    typemetainformation();
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    const std::set<std::string> users{".study.lcm.backup.old", ".study.lcm.backup", ".study.lca.backup"};
    for (const std::string& name : users) spit(p.at(name.c_str()), "mine");
    std::set<std::string> expected = users;
    expected.insert({"study.lca", "study.lcm"});
    bool leftsome = false;
    for (int at = 1;; ++at) {
        SCOPED_TRACE("killed at call " + std::to_string(at));
        processdata->tmatrix.setelement(2, 1, static_cast<float>(-at));
        const pid_t child = ::fork();
        if (child == 0) {
            int calls = 0;
            setfilefaulthook([&calls, at](FileCall) {
                if (++calls == at) ::_exit(0);
                return FileFault{};
            });
            ::_exit(writeproject(p.at("study.lca"), false, nullptr, "") ? 1 : 2);
        }
        int result = 0;
        ::waitpid(child, &result, 0);
        ASSERT_TRUE(WIFEXITED(result));
        if (WEXITSTATUS(result) != 0) {
            ASSERT_EQ(WEXITSTATUS(result), 1);   // the save ran to its end: every moment was tried
            ASSERT_GT(at, 10);
            break;
        }
        leftsome = leftsome || namesin(p.dir.path) != expected;
        ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
        EXPECT_EQ(namesin(p.dir.path), expected);
    }
    EXPECT_TRUE(leftsome);
    p.user.shown.clear();
    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study.lca"), false));
    EXPECT_TRUE(p.user.shown.empty());
    expecttyped();
}

// A second instance saves the same project while the first is between its writes and its
// renames: the second's cleanup leaves the first's files alone, and both saves succeed.
TEST(metainformationfile, ASaveLeavesTheFilesOfASaveInFlightAlone)
{
    Program p;
    buildproject();
    typemetainformation();
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    int paused[2], resume[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(resume), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The first instance stops at its first rename, every file of its save on disk.
        bool stopped = false;
        setfilefaulthook([&](FileCall call) {
            if (call == FileCall::rename && !stopped) {
                stopped = true;
                char c = 0;
                if (::write(paused[1], "x", 1) != 1 || ::read(resume[0], &c, 1) != 1) ::_exit(3);
            }
            return FileFault{};
        });
        ::_exit(writeproject(p.at("study.lca"), false, nullptr, "") ? 0 : 2);
    }
    char c = 0;
    ASSERT_EQ(::read(paused[0], &c, 1), 1);
    std::set<std::string> inflight;
    for (const std::string& name : namesin(p.dir.path))
        if (name.starts_with(".study.")) inflight.insert(name);
    EXPECT_EQ(inflight.size(), 4U);   // both new files and the old files kept under second names

    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    for (const std::string& name : inflight) EXPECT_TRUE(fs::exists(p.dir.path / name)) << name;

    ASSERT_EQ(::write(resume[1], "x", 1), 1);
    int result = 0;
    ::waitpid(child, &result, 0);
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0);
    EXPECT_EQ(namesin(p.dir.path), (std::set<std::string>{"study.lca", "study.lcm"}));
    for (const int fd : {paused[0], paused[1], resume[0], resume[1]}) ::close(fd);
}

// Where the meta-information file cannot take its place and the project file cannot get its old
// one back either, the pair is neither old nor new: the message says what each file now holds
// and where the old project file is, under a name of its own beside it (the user's file of the
// first such name stays), with its meta-information file; no later save removes them.
TEST(metainformationfile, AFailedRollbackKeepsTheOldProjectUnderANameOfItsOwn)
{
    Program p;
    buildproject();
    typemetainformation();
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    const std::string oldproject = slurp(p.at("study.lca")), oldside = slurp(p.at("study.lcm"));
    spit(p.at("study (old).lca"), "the user's");
    processdata->tmatrix.setelement(2, 1, -3);
    status->modified = true;
    ASSERT_TRUE(writeproject(p.at("new.lca"), true, nullptr, ""));   // the bytes the save writes
    const std::string newproject = slurp(p.at("new.lca"));
    fs::remove(p.at("new.lca"));
    fs::remove(p.at("new.lcm"));
    {
        // Every rename after the project file's fails: the meta-information file's, and the one
        // that would put the old project file back.
        int renames = 0;
        const ScopedHook<FileFaultHook> disk(setfilefaulthook, [&renames](FileCall call) {
            return FileFault{call == FileCall::rename && ++renames >= 2 ? EIO : 0};
        });
        EXPECT_FALSE(writeproject(p.at("study.lca"), false, nullptr, ""));
    }
    EXPECT_EQ(slurp(p.at("study.lca")), newproject);
    EXPECT_EQ(slurp(p.at("study.lcm")), oldside);
    EXPECT_EQ(slurp(p.at("study (old).lca")), "the user's");
    EXPECT_EQ(slurp(p.at("study (old 2).lca")), oldproject);
    EXPECT_EQ(slurp(p.at("study (old 2).lcm")), oldside);
    EXPECT_EQ(p.user.texts(Shown::warning),
              std::vector<std::string>{"Can not save file \"" + p.at("study.lca") +
                                       "\" whole: its meta-information file \"" + p.at("study.lcm") +
                                       "\" could not be written (" + std::strerror(EIO) +
                                       "), and the old project file could not be put back. \"" + p.at("study.lca") +
                                       "\" now holds the project as this save wrote it, and \"" + p.at("study.lcm") +
                                       "\" is as it was, so that an open asks before it reads it. The old project file "
                                       "is kept as \"" + p.at("study (old 2).lca") +
                                       "\", with its meta-information in \"" +
                                       p.at("study (old 2).lcm") + "\". Save the project again."});
    EXPECT_TRUE(status->modified);

    // Saved again as the message asks: the old project stays where the message said, and opens
    // whole.
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    EXPECT_EQ(slurp(p.at("study (old 2).lca")), oldproject);
    EXPECT_EQ(slurp(p.at("study (old 2).lcm")), oldside);
    p.user.shown.clear();
    projectdata->newproject();
    ASSERT_TRUE(readproject(p.at("study (old 2).lca"), false));
    EXPECT_TRUE(p.user.shown.empty());
    EXPECT_EQ(processdata->tmatrix.getelement(2, 1), -2);
    expecttyped();
}

// Appending a project brings its items' meta-information; a flow the open project had keeps its
// own, and the message says so.
TEST(metainformationfile, AnAppendBringsTheMetaInformationOfTheItemsItAdds)
{
    Program p;
    buildproject();
    typemetainformation();
    ASSERT_TRUE(writeproject(p.at("study.lca"), false, nullptr, ""));
    projectdata->newproject();
    add(*economicflows, {"steel"});
    economicflows->newmetainformation(1, 1);
    economicflows->items[0].metainformation1->formula = "Fe";
    add(*processes, {"rolling mill"});
    ASSERT_TRUE(readproject(p.at("study.lca"), true));
    ASSERT_EQ(processes->count, 3);
    ASSERT_TRUE(processes->items[1].metainformation1);
    EXPECT_EQ(processes->items[1].metainformation1->technologyText, "electric arc");
    EXPECT_FALSE(processes->items[0].metainformation1);
    ASSERT_TRUE(economicflows->items[0].metainformation1);
    EXPECT_EQ(economicflows->items[0].metainformation1->formula, "Fe");
    EXPECT_FALSE(economicflows->items[0].metainformation2);
    // Entries go to the appended process's column.
    EXPECT_EQ(processdata->tmatrixcom.getelement(2, 2), "(1,2,-,-,5,3)measured");
    const std::vector<std::string> told = p.user.texts(Shown::information);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told[0].find("- [G1] steel: the open project's economic flow keeps its own meta-information"),
              std::string::npos);
}

}  // namespace
