// analysis/analysiswindows.h: how the program reaches the analysis windows.
#pragma once

// Registers the analysis windows with the main window's commands and the result windows'
// hand-offs (the hooks they had are kept for every other window).
void installanalysiswindows();
