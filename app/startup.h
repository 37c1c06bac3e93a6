// app/startup.h: the program's start-up and shut-down, in the order the layers need them. The
// calculation is installed before the project object exists, so that the project object makes
// `trans` and `results` with every other global object and a project named on the command line
// can be solved as soon as it is read.
#pragma once

#include <string>
#include <vector>

// arguments[0] is the program file; a further argument names a project file to open, whose
// folder the project dialogs then start in.
void startprogram(const std::vector<std::string>& arguments);
void stopprogram();
