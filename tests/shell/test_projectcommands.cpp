// The project sequences as a table: a changed project or not, with a file or without, what the
// user answers, and a write that fails; what was asked, which files are left, and what the
// project is afterwards.
#include "shell/projectcommands.h"

#include "calc/results.h"
#include "model/categories.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/projectreader.h"
#include "model/projectwriter.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "tests/app/demoproject.h"
#include "tests/shell/projectfolder.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/tempfolder.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

namespace fs = std::filesystem;
using Shown = ScriptedUiServices::Shown;

// The project dialogs as the user answers them, each answer taken in turn; every dialog shown
// is logged with what it offered.
struct ScriptedDialogs : ProjectDialogs {
    std::deque<std::optional<OpenProjectChoice>> opens;
    std::deque<std::optional<int>> saves;
    std::deque<std::optional<SaveSpecialChoice>> specials;
    std::deque<std::optional<bool>> closes;
    std::vector<std::string> shown;

    template <class T>
    static std::optional<T> next(std::deque<std::optional<T>>& answers)
    {
        if (answers.empty()) {
            ADD_FAILURE() << "a dialog nobody expected";
            return std::nullopt;
        }
        std::optional<T> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<OpenProjectChoice> openproject(const OpenProjectChoice& preset, bool saveboxenabled,
                                                 bool actionchoice) override
    {
        shown.push_back("Open project " + (actionchoice ? std::to_string(preset.action) : std::string("-")) +
                        (saveboxenabled ? (preset.savefirst ? " save+" : " save") : ""));
        return next(opens);
    }
    std::optional<int> saveproject(bool specialonly) override
    {
        shown.push_back(specialonly ? "Save project special only" : "Save project");
        return next(saves);
    }
    std::optional<SaveSpecialChoice> savespecial() override
    {
        shown.emplace_back("Save special");
        return next(specials);
    }
    std::optional<bool> closeproject(bool modified) override
    {
        shown.push_back(modified ? "Close project changed" : "Close project unchanged");
        return next(closes);
    }
};

enum class Run { open, newproject, save, openlast, close };

struct Case {
    const char* name;
    Run run;
    bool modified;
    bool hasfile;   // read from own.lca
    std::vector<std::optional<OpenProjectChoice>> opens;
    std::vector<std::optional<int>> saves;
    std::vector<std::optional<SaveSpecialChoice>> specials;
    std::vector<std::optional<bool>> closes;
    std::vector<const char*> files;   // the file dialogs' answers: a name in the folder, "" Cancel
    bool failwrite;
    // Afterwards:
    std::vector<std::string> dialogs;
    std::vector<std::string> filedialogs;
    std::string projectname;
    bool modifiedafter;
    std::vector<const char*> filesleft;   // besides other.lca (and own.lca when it had one)
    bool closes_ = false;                 // what close answered
};

std::optional<SaveSpecialChoice> special(const char* file, bool selection = false) { return SaveSpecialChoice{file, "5.1", selection, {}}; }

struct Sequences : InstalledProject {
    fs::path folder = dir.path / "projects";
    ScriptedDialogs dialogs;
    bool failwrite = false;
    int settingswrites = 0;

    Sequences()
    {
        fs::create_directories(folder);
        programsettings->path = folder.string() + "/";
        demo::builddemoproject();
        // Another project to open: the demo with one alternative less.
        alternatives->deleteitem(2);
        EXPECT_TRUE(writeproject((folder / "other.lca").string(), true, nullptr, ""));
        alternatives->insertitem(2);
    }

    ProjectFiles files()
    {
        ProjectFiles f = modelfiles();
        const auto write = f.write;
        f.write = [this, write](const std::string& name, bool copy, const Tsaveselection* s, const std::string& v) {
            if (!failwrite) return write(name, copy, s, v);
            showinformation(savefailuremessage(name));
            return false;
        };
        f.writesettings = [this](char) { ++settingswrites; };
        return f;
    }

    std::string at(const char* name) const { return (folder / name).string(); }

    std::vector<std::string> leftover() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(ProjectCommands, RunEachSequenceAsTheAnswersAndTheWriterAllow)
{
    const OpenProjectChoice open{1, false}, saveopen{1, true}, newone{0, false}, append{2, false};
    const Case cases[] = {
        {"a fresh project goes straight to the file dialog", Run::open, false, false, {}, {}, {}, {}, {"other.lca"},
         false, {}, {"Open project"}, "other.lca", false, {}},
        {"an unchanged project with a file asks, with no save box", Run::open, false, true, {open}, {}, {}, {},
         {"other.lca"}, false, {"Open project 1"}, {"Open project"}, "other.lca", false, {}},
        {"a changed project is saved first, then the file opens", Run::open, true, false, {saveopen}, {}, {}, {},
         {"saved.lca", "other.lca"}, false, {"Open project 1 save+"}, {"Save project", "Open project"}, "other.lca",
         false, {"saved.lca"}},
        {"a cancelled save opens nothing", Run::open, true, false, {saveopen}, {}, {}, {}, {""}, false,
         {"Open project 1 save+"}, {"Save project"}, "new project.lca", true, {}},
        {"a failed save opens nothing", Run::open, true, false, {saveopen}, {}, {}, {}, {"saved.lca"}, true,
         {"Open project 1 save+"}, {"Save project"}, "new project.lca", true, {}},
        {"a failed save starts no new project", Run::newproject, true, true, {OpenProjectChoice{0, true}}, {}, {}, {},
         {"saved.lca"}, true, {"Open project 0 save+"}, {"Save project"}, "own.lca", true, {}},
        {"cancelling the dialog changes nothing", Run::open, true, true, {std::nullopt}, {}, {}, {}, {}, false,
         {"Open project 1 save+"}, {}, "own.lca", true, {}},
        {"new without saving drops the changes", Run::newproject, true, true, {newone}, {}, {}, {}, {}, false,
         {"Open project 0 save+"}, {}, "new project.lca", false, {}},
        {"append keeps the project's name and marks it changed", Run::open, false, true, {append}, {}, {}, {},
         {"other.lca"}, false, {"Open project 1"}, {"Open project"}, "own.lca", true, {}},
        {"a failed append marks nothing", Run::open, false, true, {append}, {}, {}, {}, {"gone.lca"}, false,
         {"Open project 1"}, {"Open project"}, "own.lca", false, {}},

        {"a project never saved can only be saved specially", Run::save, false, false, {}, {1}, {special("s.lca")},
         {}, {}, false, {"Save project special only", "Save special"}, {}, "s.lca", false, {"s.lca"}},
        {"a project with its file is saved in place", Run::save, true, true, {}, {0}, {}, {}, {}, false,
         {"Save project"}, {}, "own.lca", false, {}},
        {"a failed save special keeps the project's name", Run::save, true, true, {}, {1}, {special("s.lca")}, {}, {},
         true, {"Save project", "Save special"}, {}, "own.lca", true, {}},
        {"a selection saved leaves the project changed and its own", Run::save, true, true, {}, {1},
         {special("s.lca", true)}, {}, {}, false, {"Save project", "Save special"}, {}, "own.lca", true, {"s.lca"}},

        {"the last project of an unchanged one opens at once", Run::openlast, false, true, {}, {}, {}, {}, {}, false,
         {}, {}, "other.lca", false, {}},
        {"a changed project is saved before the last one opens", Run::openlast, true, false, {saveopen}, {}, {}, {},
         {"saved.lca"}, false, {"Open project - save+"}, {"Save project"}, "other.lca", false, {"saved.lca"}},
        {"a failed save keeps the changed project open", Run::openlast, true, false, {saveopen}, {}, {}, {},
         {"saved.lca"}, true, {"Open project - save+"}, {"Save project"}, "new project.lca", true, {}},

        {"an unchanged project closes without saving", Run::close, false, true, {}, {}, {}, {false}, {}, false,
         {"Close project unchanged"}, {}, "own.lca", false, {}, true},
        {"a changed project saved closes", Run::close, true, true, {}, {0}, {}, {true}, {}, false,
         {"Close project changed", "Save project"}, {}, "own.lca", false, {}, true},
        {"a cancelled save keeps the program running", Run::close, true, true, {}, {std::nullopt}, {}, {true}, {},
         false, {"Close project changed", "Save project"}, {}, "own.lca", true, {}, false},
        {"a failed save keeps the program running", Run::close, true, true, {}, {0}, {}, {true}, {}, true,
         {"Close project changed", "Save project"}, {}, "own.lca", true, {}, false},
        {"a selection saved is not the project saved", Run::close, true, true, {}, {1}, {special("s.lca", true)},
         {true}, {}, false, {"Close project changed", "Save project", "Save special"}, {}, "own.lca", true,
         {"s.lca"}, false},
        {"changes dropped on purpose close", Run::close, true, true, {}, {}, {}, {false}, {}, false,
         {"Close project changed"}, {}, "own.lca", true, {}, true},
        {"a cancelled close keeps the program running", Run::close, true, true, {}, {}, {}, {std::nullopt}, {}, false,
         {"Close project changed"}, {}, "own.lca", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sequences s;
        if (c.hasfile) {
            ASSERT_TRUE(writeproject(s.at("own.lca"), false, nullptr, ""));
        }
        programsettings->lastproject = s.at("other.lca");
        if (c.modified) status->markmodified();
        const std::size_t alternativesbefore = static_cast<std::size_t>(alternatives->count);
        s.dialogs.opens.assign(c.opens.begin(), c.opens.end());
        s.dialogs.saves.assign(c.saves.begin(), c.saves.end());
        s.dialogs.closes.assign(c.closes.begin(), c.closes.end());
        for (std::optional<SaveSpecialChoice> sc : c.specials) {
            sc->filename = s.at(sc->filename.c_str());
            s.dialogs.specials.push_back(sc);
        }
        for (const char* f : c.files) {
            if (*f) {
                s.user.answertext(s.at(f));
            } else {
                s.user.answercancel();
            }
        }
        s.failwrite = c.failwrite;
        ProjectCommands commands(s.dialogs, s.files());
        bool closed = false;
        switch (c.run) {
        case Run::open: commands.open(); break;
        case Run::newproject: commands.newproject(); break;
        case Run::save: commands.save(); break;
        case Run::openlast: commands.openlast(); break;
        case Run::close: closed = commands.close(); break;
        }
        EXPECT_EQ(s.dialogs.shown, c.dialogs);
        EXPECT_EQ(s.user.texts(Shown::filedialog), c.filedialogs);
        EXPECT_EQ(s.user.pending(), 0U);
        EXPECT_EQ(projectdata->project.name, c.projectname);
        EXPECT_EQ(status->modified, c.modifiedafter);
        std::vector<std::string> left{"other.lca"};
        if (c.hasfile) left.emplace_back("own.lca");
        left.insert(left.end(), c.filesleft.begin(), c.filesleft.end());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(s.leftover(), left);
        if (c.run == Run::close) {
            EXPECT_EQ(closed, c.closes_);
            EXPECT_EQ(s.settingswrites, 0);   // "closeproject" 0: nowhere
        }
        if (std::string(c.name).starts_with("append")) {
            EXPECT_EQ(static_cast<std::size_t>(alternatives->count), 2 * alternativesbefore - 1);
            EXPECT_EQ(projectdata->project.filename, s.at("own.lca"));
        }
        if (std::string(c.name).starts_with("a failed append")) {
            EXPECT_EQ(static_cast<std::size_t>(alternatives->count), alternativesbefore);
        }
    }
}

TEST(ProjectCommands, TheFileDialogsOfferTheEditionsFilesAndBackupsInTheProjectFolder)
{
    InstalledProject p;
    programsettings->path = "/data/lca/";
    EXPECT_EQ(projectopenrequest().filter,
              "KAVLA project files (*.lca);;Backuped project files (*.lc! *.LC!);;All files (*)");
    EXPECT_EQ(projectsaverequest().filter, "KAVLA project files (*.lca);;All files (*)");
    EXPECT_EQ(projectopenrequest().initialpath, "/data/lca/");
    EXPECT_EQ(projectsaverequest().defaultextension, "lca");
    programsettings->clientedition = true;
    EXPECT_EQ(projectopenrequest().filter,
              "GREBE project files (*.grb);;Backuped project files (*.lc! *.LC!);;All files (*)");
    EXPECT_EQ(projectsaverequest().filter, "GREBE project files (*.grb);;All files (*)");
    EXPECT_EQ(projectopenrequest().defaultextension, "grb");
}

// Wherever the user last opened or saved a project file, the next project dialog starts there:
// not in a folder of the stored settings, which reading a project reads again.
TEST(ProjectCommands, EveryProjectDialogStartsInTheFolderOfTheFileLastOpenedOrSaved)
{
    Sequences s;
    const auto folder = [&s](const char* name) {
        fs::create_directories(s.dir.path / name);
        return (s.dir.path / name).string() + "/";
    };
    const std::string far = folder("far"), near = folder("near"), special = folder("special");
    fs::copy_file(s.at("other.lca"), far + "other.lca");
    FolderNotingUser user;
    const ScopedUiServices scope(user);
    ProjectCommands commands(s.dialogs, s.files());

    user.answertext(far + "other.lca");
    commands.open();   // a fresh project: the open dialog at once
    status->markmodified();
    s.dialogs.opens.push_back(OpenProjectChoice{1, true});
    user.answertext(near + "saved.lca");
    user.answercancel();
    commands.open();   // saved first under a new name, then nothing opened
    s.dialogs.opens.push_back(OpenProjectChoice{0, false});
    commands.newproject();
    user.answercancel();
    commands.open();
    s.dialogs.saves.push_back(1);
    s.dialogs.specials.push_back(SaveSpecialChoice{special + "s.lca", "5.1", false, {}});
    commands.save();
    s.dialogs.opens.push_back(OpenProjectChoice{2, false});
    user.answertext(far + "other.lca");
    commands.open();   // appended

    EXPECT_EQ(user.starts, (std::vector<std::string>{s.folder.string() + "/", far + "other.lca", near, near, special}));
    EXPECT_EQ(projectopenrequest().initialpath, far);
    EXPECT_EQ(projectdata->project.filename, special + "s.lca");
    EXPECT_EQ(user.pending(), 0U);
}

// The project's name alone is no file: even when a file of that name lies in the current
// folder, Save offers only Save special.
TEST(ProjectCommands, SaveInPlaceNeedsTheProjectsOwnFile)
{
    Sequences s;
    const fs::path cwd = fs::current_path();
    fs::current_path(s.folder);
    s.dialogs.saves.push_back(std::nullopt);
    ProjectCommands commands(s.dialogs, s.files());
    projectdata->project.name = "other.lca";
    commands.save();
    fs::current_path(cwd);
    EXPECT_EQ(s.dialogs.shown, std::vector<std::string>{"Save project special only"});
}

TEST(ProjectCommands, TheSettingsAreWrittenWhereAskedAndAStoreThatFailsIsToldButDoesNotKeepTheProgram)
{
    struct Store { int setting; std::vector<char> written; bool fails; };
    const Store cases[] = {{0, {}, false}, {1, {'R'}, false}, {2, {'F'}, false}, {2, {'F'}, true}};
    for (const Store& c : cases) {
        SCOPED_TRACE(c.setting);
        Sequences s;
        programsettings->closeproject = static_cast<std::uint8_t>(c.setting);
        s.dialogs.closes.push_back(false);
        std::vector<char> written;
        ProjectFiles files = s.files();
        files.writesettings = [&](char store) {
            written.push_back(store);
            if (c.fails) throw EFileError("Disk write error");
        };
        EXPECT_TRUE(ProjectCommands(s.dialogs, files).close());
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(s.user.texts(Shown::warning).size(), c.fails ? 1U : 0U);
    }
}

TEST(ProjectCommands, BackupNowCountsOnlyACopyWrittenAndTheProjectStaysChanged)
{
    Sequences s;
    ASSERT_TRUE(writeproject(s.at("own.lca"), false, nullptr, ""));
    status->markmodified();
    ProjectCommands commands(s.dialogs, s.files());

    s.failwrite = true;
    EXPECT_FALSE(commands.backupnow());
    EXPECT_FALSE(status->backedup);
    EXPECT_EQ(status->backuptime, "-");
    EXPECT_FALSE(fs::exists(s.at("own.LC!")));

    s.failwrite = false;
    EXPECT_TRUE(commands.backupnow());
    EXPECT_TRUE(status->backedup);
    EXPECT_EQ(status->backuptime.size(), 8U);
    EXPECT_TRUE(fs::exists(s.at("own.LC!")));
    // A copy saves nothing: closing still says so.
    s.dialogs.closes.push_back(std::nullopt);
    commands.close();
    EXPECT_EQ(s.dialogs.shown, std::vector<std::string>{"Close project changed"});

    // A project without a file has nowhere to put its copy.
    projectdata->newproject();
    status->markmodified();
    EXPECT_FALSE(commands.backupnow());
    EXPECT_FALSE(status->backedup);
}

// Meta-information typed in the editors goes with a save into the file beside the project
// file, and comes back with the project: saved, closed and opened again, it is there, and
// nothing is said of it on the way.
TEST(ProjectCommands, MetaInformationIsSavedBesideTheProjectAndComesBackWithIt)
{
    Sequences s;
    ASSERT_TRUE(writeproject(s.at("own.lca"), false, nullptr, ""));
    processes->newmetainformation(3, 1);
    processes->items[2].metainformation1->geographyText = "typed in the editor";
    economicflows->newmetainformation(1, 2);
    economicflows->items[0].metainformation2->generalComment = "hot water";
    status->markmodified();
    s.dialogs.saves.assign({0});
    s.dialogs.closes.push_back(true);
    ProjectCommands commands(s.dialogs, s.files());
    EXPECT_TRUE(commands.close());   // "Save changes": the project and its meta-information
    EXPECT_TRUE(fs::exists(s.at("own.lcm")));
    projectdata->newproject();
    s.user.answertext(s.at("own.lca"));
    commands.open();
    ASSERT_TRUE(processes->items[2].metainformation1);
    EXPECT_EQ(processes->items[2].metainformation1->geographyText, "typed in the editor");
    ASSERT_TRUE(economicflows->items[0].metainformation2);
    EXPECT_EQ(economicflows->items[0].metainformation2->generalComment, "hot water");
    EXPECT_TRUE(s.user.texts(Shown::information).empty());
    EXPECT_EQ(s.dialogs.shown, (std::vector<std::string>{"Close project changed", "Save project"}));
}

// Meta-information the user removed in the editor stays removed: the save writes the file beside
// the project file with nothing in it, and the next open neither brings the old one back nor
// asks about it.
TEST(ProjectCommands, MetaInformationRemovedInTheEditorDoesNotComeBack)
{
    Sequences s;
    ASSERT_TRUE(writeproject(s.at("own.lca"), false, nullptr, ""));
    processes->newmetainformation(3, 1);
    processes->items[2].metainformation1->geographyText = "typed in the editor";
    status->markmodified();
    s.dialogs.saves.assign({0, 0});
    ProjectCommands commands(s.dialogs, s.files());
    ASSERT_TRUE(commands.save());
    ASSERT_NE(testfiles::slurp(s.at("own.lcm")).find("typed in the editor"), std::string::npos);
    // "None" in the editor's list "Meta-information".
    processes->disposemetainformation(3, 1);
    processes->items[2].metaformat = 0;
    status->markmodified();
    ASSERT_TRUE(commands.save());
    EXPECT_EQ(testfiles::slurp(s.at("own.lcm")).find("typed in the editor"), std::string::npos);

    projectdata->newproject();
    s.user.answertext(s.at("own.lca"));
    commands.open();
    EXPECT_EQ(projectdata->project.filename, s.at("own.lca"));
    EXPECT_FALSE(processes->items[2].metainformation1);
    EXPECT_EQ(processes->items[2].metaformat, 0);
    EXPECT_TRUE(s.user.texts(Shown::question).empty());
    EXPECT_TRUE(s.user.texts(Shown::information).empty());
}

// Imported data sets carry their EcoSpold numbers in the project file, which so tells that it was
// saved with its meta-information file: opened without it, the project says so once and opens;
// saved once, it has its pair again and opens without a word.
TEST(ProjectCommands, AProjectOfImportedDataSetsSaysWhenItsMetaInformationFileIsMissing)
{
    Sequences s;
    ASSERT_TRUE(writeproject(s.at("own.lca"), false, nullptr, ""));
    // What an EcoSpold import leaves: the data set's number in the id and in the record.
    processes->items[0].sourceid = {1, 501, {}};
    processes->newmetainformation(1, 1);
    processes->items[0].metainformation1->number = 501;
    processes->items[0].metainformation1->geographyText = "Switzerland";
    status->markmodified();
    s.dialogs.saves.assign({0, 0});
    ProjectCommands commands(s.dialogs, s.files());
    ASSERT_TRUE(commands.save());
    fs::remove(s.at("own.lcm"));

    projectdata->newproject();
    s.user.answertext(s.at("own.lca"));
    commands.open();
    EXPECT_EQ(projectdata->project.filename, s.at("own.lca"));
    EXPECT_EQ(processes->items[0].sourceid.number, 501);
    EXPECT_FALSE(processes->items[0].metainformation1);
    EXPECT_FALSE(status->modified);
    const std::vector<std::string> told = s.user.texts(Shown::information);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_TRUE(told[0].starts_with("The meta-information file \"" + s.at("own.lcm") + "\" is missing.")) << told[0];
    EXPECT_NE(told[0].find("the project opens without their meta-information"), std::string::npos);
    EXPECT_TRUE(s.user.texts(Shown::question).empty());

    status->markmodified();
    ASSERT_TRUE(commands.save());
    EXPECT_TRUE(fs::exists(s.at("own.lcm")));
    s.user.shown.clear();
    projectdata->newproject();
    s.user.answertext(s.at("own.lca"));
    commands.open();
    EXPECT_EQ(projectdata->project.filename, s.at("own.lca"));
    ASSERT_EQ(s.user.shown.size(), 1U);   // the file dialog, and nothing said
    EXPECT_EQ(s.user.shown[0].kind, Shown::filedialog);
}

// Save special of a selection writes a file of its own: the next Save writes the whole project
// to the project's own file again and leaves the selection's file as it is.
TEST(ProjectCommands, ASelectionSavedLeavesTheProjectItsOwnFile)
{
    Sequences s;
    ASSERT_TRUE(writeproject(s.at("own.lca"), false, nullptr, ""));
    status->markmodified();
    const Tsaveselection part{{true, false}, {true, true, false, false}, {true, true}, {true}, {true}, {}};
    s.dialogs.saves.assign({1, 0});
    s.dialogs.specials.push_back(SaveSpecialChoice{s.at("part.lca"), "5.1", true, part});
    ProjectCommands commands(s.dialogs, s.files());
    ASSERT_TRUE(commands.save());
    EXPECT_EQ(projectdata->project.filename, s.at("own.lca"));
    EXPECT_EQ(projectdata->project.name, "own.lca");
    const std::string subset = testfiles::slurp(s.at("part.lca"));
    alternatives->items[0].name = "changed after the selection";
    status->markmodified();
    ASSERT_TRUE(commands.save());
    EXPECT_EQ(s.dialogs.shown, (std::vector<std::string>{"Save project", "Save special", "Save project"}));
    EXPECT_EQ(testfiles::slurp(s.at("part.lca")), subset);
    EXPECT_FALSE(status->modified);
    projectdata->newproject();
    ASSERT_TRUE(readproject(s.at("own.lca"), false));
    EXPECT_EQ(alternatives->items[0].name, "changed after the selection");
    EXPECT_EQ(alternatives->count, 2);
}

// An old file of a few bytes saved as the current version can grow to gigabytes: the save says
// the size first, and No leaves the old file as it was and the project unsaved.
TEST(ProjectCommands, ASaveOfAHugeFileSaysItsSizeFirstAndNoKeepsTheOldFile)
{
    Sequences s;
    projectdata->newproject();
    constexpr std::int32_t n = 3400;   // 3,400 x 3,400 pairs of three lines: above 100 MB
    economicflows->setcapacity(n);
    processes->setcapacity(n);
    for (std::int32_t k = 1; k <= n; ++k) {
        economicflows->insertitem(k);
        processes->insertitem(k);
    }
    const std::string own = s.at("own.lca");
    testfiles::spit(own, "KAVLA 2.5\r\n1\r\n");
    projectdata->project.name = "own.lca";
    projectdata->project.filename = own;
    status->markmodified();
    const std::uint64_t size = estimateprojectfilesize(nullptr, "");
    ASSERT_GE(size, bigprojectfilesize);
    s.dialogs.saves.push_back(0);
    s.user.answerbutton(DialogButton::cancel);
    EXPECT_FALSE(ProjectCommands(s.dialogs, s.files()).save());
    EXPECT_EQ(s.user.texts(Shown::question),
              std::vector<std::string>{"\"" + own + "\" will take about " + filesizetext(size) +
                                       " on the disk (now 14 bytes). A project file of version 5.1 holds three lines "
                                       "for every pair of an economic flow and a process, whether the pair holds "
                                       "anything or not. Writing it takes a while; Cancel in its progress window "
                                       "stops it and leaves the old file as it was.\n\nSave it?"});
    EXPECT_EQ(testfiles::slurp(own), "KAVLA 2.5\r\n1\r\n");
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(filesizetext(3'600'000'000), "3.6 GB");
    EXPECT_EQ(filesizetext(144'400'000), "144 MB");
}

// A selection that leaves out the total set its family normalises by: the file carries the
// family's values as the set gives them now, so that after a factor edit (methane 28 -> 30)
// the saved part normalises and weighs as the whole project. By hand, for the electric shower:
// climate change 0.26992 + 30 x 0.001344 = 0.31024 kg, normalised by 4.2e13 + 30 x 3.5e11 =
// 5.25e13 to 5.9093e-15 (the stale 5.18e13 of factor 28 gave 5.989e-15); acidification
// 0.74 x 0.00028 / (0.74 x 1.1e11) = 2.5455e-15; the weighted index their sum, 8.4548e-15.
TEST(ProjectCommands, ASelectionWithoutTheTotalSetNormalisesAsTheWholeProject)
{
    Sequences s;
    categorydata->cmatrix.setelement(1, 2, 30);
    struct Levels {
        float climate, acidification, index;
    };
    const auto levels = [](std::int32_t a) {
        results->solve(static_cast<std::uint32_t>(a));
        EXPECT_TRUE(results->solved);
        return Levels{static_cast<float>(results->normalised.getelement(1)),
                      static_cast<float>(results->normalised.getelement(2)), results->weightedindex};
    };
    const Levels whole[] = {levels(1), levels(2)};
    EXPECT_NEAR(whole[0].climate, 5.9093e-15F, 1e-19F);
    EXPECT_NEAR(whole[0].acidification, 2.5455e-15F, 1e-19F);
    EXPECT_NEAR(whole[0].index, 8.4548e-15F, 1e-19F);

    Tsaveselection chosen{{true, true}, {true, true, true, true}, {true, true}, {false}, {true}, {}};
    s.dialogs.saves.push_back(1);
    s.dialogs.specials.push_back(SaveSpecialChoice{s.at("part.lca"), "5.1", true, chosen});
    EXPECT_TRUE(ProjectCommands(s.dialogs, s.files()).save());
    readproject(s.at("part.lca"), false);
    ASSERT_EQ(totals->count, 0);
    for (std::int32_t a = 1; a <= 2; ++a) {
        SCOPED_TRACE(a);
        const Levels part = levels(a);
        EXPECT_EQ(part.climate, whole[a - 1].climate);
        EXPECT_EQ(part.acidification, whole[a - 1].acidification);
        EXPECT_EQ(part.index, whole[a - 1].index);
    }
}

}  // namespace
