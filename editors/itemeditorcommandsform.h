// editors/itemeditorcommandsform.h: the item commands in the item editor's window and the windows
// that open it: its New, Copy, Delete and Print buttons and the two alternative boxes (through the
// editor's hooks), the item manager's Edit, Add and Copy of alternatives, processes, categories,
// totals and industries, the alternative selection's Edit and New, and Print project's writer of
// those items.
#pragma once

class TDataForm;

// Installs all of it once, with the item manager's own item commands; the program calls it after
// the item editor's install.
void installitemcommands();

// The handlers the hooks run, for the window's tests.
void newitemcommand(TDataForm& form);
void copyitemcommand(TDataForm& form);
void deleteitemcommand(TDataForm& form);
void printitemcommand(TDataForm& form);
