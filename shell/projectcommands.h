// shell/projectcommands.h: the user's side of the project file as one sequence class: New, Open
// (and Append), Save (in place or through Save special), Backup now, Open last project and the
// close query. The sequences ask their questions through the project dialogs (ProjectDialogs:
// "Open project", "Save project", "Save special", "Close project") and the file dialogs of
// ui(), and read and write through the project reader and writer, which report their own
// failures. Nothing is lost: a save that fails or is cancelled stops what was to follow it.
#pragma once

#include "shell/savespecial.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FileRequest;

// The choice of the "Open project" dialog.
struct OpenProjectChoice {
    int action = 1;           // 0 "Start &new project", 1 "&Open existing project", 2 "&Append existing project"
    bool savefirst = false;   // "&Save current project before action"
};

// The four project dialogs; each answers nothing when cancelled.
class ProjectDialogs {
public:
    virtual ~ProjectDialogs();
    // "Open project", starting from `preset`; its save box can be changed only when
    // `saveboxenabled`, its actions only when `actionchoice`.
    virtual std::optional<OpenProjectChoice> openproject(const OpenProjectChoice& preset, bool saveboxenabled,
                                                         bool actionchoice) = 0;
    // "Save project": 0 "Save &project", 1 "Save &special ..."; `specialonly` offers only the second.
    virtual std::optional<int> saveproject(bool specialonly) = 0;
    // "Save special".
    virtual std::optional<SaveSpecialChoice> savespecial() = 0;
    // "Close project": true "&Save changes", false "&Don't save"; `modified` says which is offered.
    virtual std::optional<bool> closeproject(bool modified) = 0;
};

// What the sequences read and write with: the model's reader and writer and its settings store,
// unless a test lends others.
struct ProjectFiles {
    // True when the file's project was taken.
    std::function<bool(const std::string& filename, bool append)> read;
    std::function<bool(const std::string& filename, bool backupcopy, const Tsaveselection* selection,
                       const std::string& version)>
        write;
    // 'R' the registry, 'F' the INI file; raises when the store cannot be written.
    std::function<void(char store)> writesettings;
};
ProjectFiles modelfiles();

// The project file dialogs, in the folder of the program setting "path", with the edition's
// filters: the open dialog also offers backup copies.
FileRequest projectopenrequest();
FileRequest projectsaverequest();
// The folder of a project file the user opened or saved becomes the folder of the program
// setting "path", where the next project dialog starts.
void usefolderof(const std::string& file);

// Project files from this size on are big enough that a save says first how big (bytes).
inline constexpr std::uint64_t bigprojectfilesize = 100'000'000;
// "3.6 GB", "144 MB", "10 kB": two or three digits in decimal units.
std::string filesizetext(std::uint64_t bytes);

class ProjectCommands {
public:
    explicit ProjectCommands(ProjectDialogs& dialogs, ProjectFiles files = modelfiles());

    // "&Open ...": a new project that was never changed goes straight to the open dialog;
    // otherwise "Open project" decides, with the save box checked for a changed project.
    void open();
    // "&New ...": "Open project" with "Start &new project" chosen.
    void newproject();
    // "&Save ...": in place when the project's file exists, else (or when chosen) Save special.
    // True when a file was written.
    bool save();
    // "Open &last project": the last project read; a changed project is first offered a save.
    void openlast();
    // The main window's close query: true when the program may end. A save that does not leave
    // the project saved keeps it running; the settings are then written where the setting
    // "closeproject" asks, and a store that cannot be written is reported, not a reason to stay.
    bool close();
    // "Backup now": the copy beside the project; only a copy written counts as a backup.
    bool backupnow();

private:
    // "Open project" and what it chose; `preset` its action.
    void actthroughdialog(int preset);
    // The save dialog with the proposed name, then the writer: true when the project was written.
    bool saveas();
    std::optional<std::string> chooseprojectfile();
    // The reader and the writer (not for backup copies); the file's folder is then the one in use.
    // An append that was taken marks the project modified. A file much bigger than the one it
    // replaces (an old version saved as the current one can grow from megabytes to gigabytes)
    // is written only after the user agreed to its size.
    void read(const std::string& file, bool append);
    bool write(const std::string& file, const Tsaveselection* selection, const std::string& version);
    bool agreedtosize(const std::string& file, const Tsaveselection* selection, const std::string& version);
    // A new project, in the folder in use.
    void startnew();

    ProjectDialogs& m_dialogs;
    ProjectFiles m_files;
};
