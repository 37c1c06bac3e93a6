// toolkit/programfiles.h: the documents beside the program and how the program opens them: the
// manual (KAVLA.pdf, GREBE.pdf) and the pages of the same manual that help opens, one file per
// page in the folder "help" (the shell opens files, not places inside them). The table of help
// contexts says which page belongs to each context a window, its pages, a menu item or a button
// carries; the table of windows gives a page to the windows that carry no context of their own,
// and the table of menu entries to the menu items that carry none.
#pragma once

#include <span>
#include <string>
#include <string_view>

// The program's folder, with a trailing "/".
std::string programfolder();

struct HelpTopic {
    int context;
    const char* page;   // the page's file name in the folder "help", without ".html"
};
// Every help context the program sets, in increasing order.
std::span<const HelpTopic> helptopics();
// The page of a help context; nullptr for a context without one.
const char* helppage(int context);

struct WindowHelp {
    const char* classname;   // the window's class, "TCutOffForm"
    const char* page;
};
std::span<const WindowHelp> windowhelppages();
// The page of a window by its class; nullptr for a window not in the table.
const char* windowhelppage(std::string_view classname);

struct MenuHelp {
    const char* caption;   // the menu item's caption as the program shows it, with its "&"
    const char* page;
};
std::span<const MenuHelp> menuhelppages();
// The page of a menu item without a help context, by its caption; nullptr for one not in the
// table.
const char* menuhelppage(std::string_view caption);

// The page that opens where nothing more fitting is known: the contents.
inline constexpr const char* contentspage = "contents";
// The file of a page: the program's folder + "help/" + page + ".html".
std::string helpfile(std::string_view page);

// Opens a page through the shell; a page that is not there is told as a missing file.
void showhelppage(std::string_view page);
// The page of the context, or the contents for a context without a page.
void showhelp(int context);
// Opens a file through the shell; a file that is not there (or that the shell refuses) is told:
// "Can not open file" and the file's name.
void openprogramfile(const std::string& file);
