#include "shell/projectcommands.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/projectformat.h"
#include "model/projectreader.h"
#include "model/settings.h"
#include "model/status.h"
#include "shell/backuptimer.h"
#include "toolkit/uiservices.h"

#include <charconv>
#include <filesystem>

ProjectDialogs::~ProjectDialogs() = default;

ProjectFiles modelfiles()
{
    return {readproject, writeproject, [](char store) { projectdata->writesettings(store); }};
}

namespace {

std::string projectfilter()
{
    return programsettings->clientedition ? "GREBE project files (*.grb)" : "KAVLA project files (*.lca)";
}

// Without its dot, as the file dialogs take it.
std::string dialogextension()
{
    return std::string((programsettings->clientedition ? clientprojectextension : projectextension).substr(1));
}

// The name a save proposes: the project's file, or its name in the folder of the dialogs.
std::string proposedname()
{
    const Tproject& project = projectdata->project;
    return project.filename.empty() ? programsettings->path + project.name : project.filename;
}

}  // namespace

std::string filesizetext(std::uint64_t bytes)
{
    static constexpr const char* units[] = {"bytes", "kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1000 && unit + 1 < std::size(units)) {
        value /= 1000;
        ++unit;
    }
    // Two significant digits below 10, whole numbers above.
    char digits[32];
    char* const last = digits + sizeof digits;
    const auto end = value < 10 && unit > 0
                         ? std::to_chars(digits, last, value, std::chars_format::fixed, 1).ptr
                         : std::to_chars(digits, last, static_cast<std::uint64_t>(value + 0.5)).ptr;
    return std::string(digits, end) + " " + units[unit];
}

FileRequest projectopenrequest()
{
    return {"Open project", projectfilter() + ";;Backuped project files (*.lc! *.LC!);;All files (*)",
            programsettings->path, dialogextension()};
}

FileRequest projectsaverequest()
{
    return {"Save project", projectfilter() + ";;All files (*)", programsettings->path, dialogextension()};
}

void usefolderof(const std::string& file)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
    // A last project that is gone leaves the dialogs where they were.
    if (file.empty() || !std::filesystem::is_directory(folder, ec)) return;
    const std::string text = folder.string();
    programsettings->path = text.ends_with('/') ? text : text + "/";
}

ProjectCommands::ProjectCommands(ProjectDialogs& dialogs, ProjectFiles files)
    : m_dialogs(dialogs), m_files(std::move(files))
{
}

std::optional<std::string> ProjectCommands::chooseprojectfile() { return ui().openfilename(projectopenrequest()); }

void ProjectCommands::read(const std::string& file, bool append)
{
    // Reading starts a new project, which reads the stored settings again: the folder is set after.
    // The reader leaves an append's project marked as it was; the combined project is a change
    // that Close must offer to save (a failed append took nothing, and marks nothing).
    if (m_files.read(file, append) && append) status->markmodified();
    usefolderof(file);
}

bool ProjectCommands::write(const std::string& file, const Tsaveselection* selection, const std::string& version)
{
    if (!agreedtosize(file, selection, version)) return false;
    const bool written = m_files.write(file, false, selection, version);
    usefolderof(file);
    return written;
}

bool ProjectCommands::agreedtosize(const std::string& file, const Tsaveselection* selection, const std::string& version)
{
    const std::uint64_t size = estimateprojectfilesize(selection, version);
    if (size < bigprojectfilesize) return true;
    std::error_code ec;
    const std::uint64_t old = std::filesystem::is_regular_file(file, ec) ? std::filesystem::file_size(file, ec) : 0;
    // A file of about its present size says nothing new.
    if (!ec && old != 0 && size <= 2 * old) return true;
    std::string text = "\"" + file + "\" will take about " + filesizetext(size) + " on the disk";
    if (old != 0) text += " (now " + filesizetext(old) + ")";
    text += ".";
    const std::optional<Tprojectversion> v = version.empty() ? currentprojectversion : parseprojectversion(version);
    if (v && Tprojectlayout(*v).processallocation)
        text += " A project file of version " + std::string(projectversiontext(*v)) +
                " holds three lines for every pair of an economic flow and a process, whether the pair holds "
                "anything or not.";
    const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (!ec && space.available < size) text += " The disk has " + filesizetext(space.available) + " free.";
    text += " Writing it takes a while; Cancel in its progress window stops it and leaves the old file as it "
            "was.\n\nSave it?";
    return askconfirmation(text);
}

void ProjectCommands::startnew()
{
    // A new project reads the stored settings again, but the user still works in the same folder.
    const std::string folder = programsettings->path;
    projectdata->newproject();
    programsettings->path = folder;
}

bool ProjectCommands::saveas()
{
    FileRequest request = projectsaverequest();
    request.initialpath = proposedname();
    const std::optional<std::string> name = ui().savefilename(request);
    return name && write(*name, nullptr, "");
}

void ProjectCommands::open()
{
    if (!status->modified && projectdata->project.filename.empty()) {
        if (const auto file = chooseprojectfile()) read(*file, false);
        return;
    }
    actthroughdialog(1);
}

void ProjectCommands::newproject() { actthroughdialog(0); }

void ProjectCommands::actthroughdialog(int preset)
{
    const bool modified = status->modified;
    const std::optional<OpenProjectChoice> choice = m_dialogs.openproject({preset, modified}, modified, true);
    if (!choice) return;
    // A save that was cancelled or failed leaves the changes only in memory: nothing may
    // replace them now.
    if (choice->savefirst && !saveas()) return;
    if (choice->action == 0) {
        startnew();
    } else if (choice->action == 1 || choice->action == 2) {
        if (const auto file = chooseprojectfile()) read(*file, choice->action == 2);
    }
}

bool ProjectCommands::save()
{
    const std::string file = projectdata->project.filename;
    std::error_code ec;
    // Only a file that is there can be saved in place; a bare name in some current folder is
    // not the project's file.
    const bool specialonly = file.empty() || !std::filesystem::is_regular_file(file, ec);
    const std::optional<int> action = m_dialogs.saveproject(specialonly);
    if (!action) return false;
    if (*action == 0 && !specialonly) return write(file, nullptr, "");
    const std::optional<SaveSpecialChoice> special = m_dialogs.savespecial();
    if (!special) return false;
    // What the version cannot hold was said by the dialog before it closed.
    return write(special->filename, special->selection ? &special->chosen : nullptr, special->version);
}

void ProjectCommands::openlast()
{
    const std::string last = programsettings->lastproject;
    if (status->modified) {
        const std::optional<OpenProjectChoice> choice = m_dialogs.openproject({1, true}, true, false);
        if (!choice) return;
        if (choice->savefirst && !saveas()) return;
    }
    read(last, false);
}

bool ProjectCommands::close()
{
    const bool modified = status->modified;
    const std::optional<bool> savechanges = m_dialogs.closeproject(modified);
    if (!savechanges) return false;
    if (*savechanges && modified) {
        save();
        if (status->modified) return false;
    }
    const std::uint8_t store = programsettings->closeproject;
    if (store == 1 || store == 2) {
        try {
            m_files.writesettings(store == 1 ? 'R' : 'F');
        } catch (const std::exception& error) {
            showwarning("The program settings could not be saved: " + std::string(error.what()));
        }
    }
    return true;
}

bool ProjectCommands::backupnow()
{
    Tstatus& s = *status;
    if (s.backupfilename.empty()) {
        showinformation("The project has no file yet: save it first, and its backup goes beside it.");
        return false;
    }
    if (!m_files.write(s.backupfilename, true, nullptr, "")) return false;
    s.backedup = true;
    s.backuptime = timeofdaytext();
    return true;
}
