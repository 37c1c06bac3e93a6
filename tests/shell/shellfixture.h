// tests/shell/shellfixture.h: a project with its calculation whose settings go to the two stores
// of a program installed in a private folder (<dir>/bin/KAVLA.INI and
// <dir>/config/ZEF/KAVLA.conf), with the user played by a script. Everything it changes comes
// back when it goes.
#pragma once

#include "calc/projectinput.h"
#include "model/projectdata.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/globals.h"
#include "toolkit/prog.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"

#include <filesystem>

struct InstalledProgram {
    testfiles::TempFolder dir;
    TProg app{ProgIdentity{(dir.path / "bin" / "KAVLA").string(), (dir.path / "bin" / "KAVLA").string(),
                           (dir.path / "config").string(), (dir.path / "data").string()}};
    ScopedValue<TProg*> lend{lentprog, &app};
    ScriptedUiServices user;
    ScopedUiServices scope{user};
    int olddigits = digits;
    char oldseparator = DecimalSeparator;

    InstalledProgram()
    {
        std::filesystem::create_directories(dir.path / "bin");
        installcalculation();
    }
    ~InstalledProgram()
    {
        digits = olddigits;
        DecimalSeparator = oldseparator;
    }

    SettingsStore registry() const { return SettingsStore(app.iniregname, app.inisection); }
    SettingsStore inifile() const { return SettingsStore(app.inifilename, app.inisection); }
};

// The program installed, with a project object that read its settings at creation.
struct InstalledProject : InstalledProgram {
    Tprojectdata project;
    InstalledProject() { project.newproject(); }
};
