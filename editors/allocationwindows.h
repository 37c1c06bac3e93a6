// editors/allocationwindows.h: how the program reaches the allocation and families windows, Add
// uncertainty and Print project: the main window's commands, the item editor's Allocation
// button, the item manager's Edit, Add and Copy of families, and Print project's writers.
#pragma once

#include "shell/printproject.h"

// Print project's writers as installed: those in force, with the item editor's, the allocation
// window's and the families window's printouts of every page.
PrintWriters windowprintwriters();

// Installs every hook of these windows (once, at start-up, after the item manager and the item
// editor installed theirs: the item manager's commands on other kinds stay with those).
void installallocationandfamilies();
