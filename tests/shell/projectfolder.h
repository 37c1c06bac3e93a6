// tests/shell/projectfolder.h: a project saved as own.lca in the folder of the project dialogs
// (the file holds only a first line: the tests look at its name, not its content), and the user
// who notes where each file dialog starts.
#pragma once

#include "model/projectdata.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/tempfolder.h"

#include <filesystem>
#include <string>
#include <vector>

struct ProjectFolder : InstalledProject {
    std::filesystem::path folder = dir.path / "projects";
    ProjectFolder()
    {
        std::filesystem::create_directories(folder);
        testfiles::spit(folder / "own.lca", "KAVLA 5.1\r\n");
        programsettings->path = folder.string() + "/";
        project.project.name = "own.lca";
        project.project.filename = (folder / "own.lca").string();
    }
};

// The scripted user, who also notes the folder (or file) each file dialog starts in.
struct FolderNotingUser : ScriptedUiServices {
    std::vector<std::string> starts;

    std::optional<std::string> openfilename(const FileRequest& request) override
    {
        starts.push_back(request.initialpath);
        return ScriptedUiServices::openfilename(request);
    }
    std::optional<std::string> savefilename(const FileRequest& request) override
    {
        starts.push_back(request.initialpath);
        return ScriptedUiServices::savefilename(request);
    }
};
