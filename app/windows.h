// app/windows.h: the windows of the editors and the managers join the program here. Each window
// library installs its hooks (the main window's commands, the model's dialogs, the result
// windows' hand-offs) in one call, so that the program, and a test that starts it, wire them once.
#pragma once

// After startprogram, before the main window is created.
void installwindows();
