// tests/toolkit/offscreenscreen.h: the offscreen platform with one screen of a given size, in
// place of its default of 800 x 600, chosen before the application object exists (it picks its
// platform when it is made). The screen's description is written into `folder`.
#pragma once

#include "tests/toolkit/tempfolder.h"

#include <QByteArray>

#include <filesystem>
#include <string>

inline void useoffscreenscreen(const std::filesystem::path& folder, int width, int height)
{
    const std::filesystem::path screens = folder / "screens.json";
    testfiles::spit(screens, "{\"screens\": [{\"name\": \"check\", \"x\": 0, \"y\": 0, \"width\": " +
                                 std::to_string(width) + ", \"height\": " + std::to_string(height) +
                                 ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(screens.string()));
}
