// tests/shell/projectfolder.h: a project saved as own.lca in the folder of the project dialogs
// (the file holds only a first line: the tests look at its name, not its content).
#pragma once

#include "model/projectdata.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/tempfolder.h"

#include <filesystem>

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
