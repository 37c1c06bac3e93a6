// model/projectreader.h: opening a project file of any version, or appending its items to the
// open project. The whole file is read and checked before the project changes (it streams
// through the reader, which holds what it found, not the file's bytes), so a file that
// fails leaves either a new, empty project with no file name (open) or the project as it was
// (append); the user is told the first fault in one message box. Nothing is raised to callers.
#pragma once

#include <string>
#include <string_view>

// Opens the project file (append false), or adds its items to the open project (append true)
// and shows what was added. Reports every failure in a message box; never raises. True when the
// file's project was taken: an append leaves the project's modified mark as it was, and the
// caller marks it. The meta-information saved beside the file (model/metainfofile.h) comes
// with it: what of it cannot be read or does not fit is told and left out, never a reason for
// the project not to open, and a file older than the project file is read only when the user
// says so. A file that is not there is told when the file's items carry EcoSpold data-set
// numbers (a project that has them is always saved with one); else nothing says it ever had one.
bool readproject(const std::string& filename, bool append);

// The same on the bytes of a file already in memory; `filename` names it in messages and
// becomes the project's file name. No meta-information file is read. The fuzz target reads
// through it.
bool readprojectbytes(std::string_view bytes, const std::string& filename, bool append);
