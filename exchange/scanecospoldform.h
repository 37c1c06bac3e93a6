// exchange/scanecospoldform.h: the window "Scan EcoSpold data sets" (TScanEcospoldForm), where
// the files of an EcoSpold import are ticked in one folder: every "*.xml" file listed, with
// "Scan &inside files" what data sets each holds. OK hands over the full names of the ticked
// files. The window is the import's scanner (exchange/scanfilesform.h); the look into one file
// is the EcoSpold reader's.
#pragma once

#include "exchange/scanfilesform.h"

#include <vector>

class TScanEcospoldForm : public ScanFilesForm {
    Q_OBJECT
public:
    explicit TScanEcospoldForm(QWidget* parent = nullptr);
};

// The columns of the grid, without and with "Scan &inside files".
std::vector<ScanColumn> ecospoldscancolumns(bool inside);

// Installs the EcoSpold readers and this window as the scanner of the import run, and the
// writer of the export window's EcoSpold page.
void installecospold();
