// exchange/scanelcdform.h: the window "Scan ELCD data files" (TScanELCDForm), where the process
// data sets of an ELCD import are ticked in one folder: every "*.xml" file listed, with "Scan
// &inside files" the UUID, base name, categories, location and type of each process data set
// (other files keep empty cells). OK hands over the full names of the ticked files.
#pragma once

#include "exchange/scanfilesform.h"

#include <vector>

class TScanELCDForm : public ScanFilesForm {
    Q_OBJECT
public:
    explicit TScanELCDForm(QWidget* parent = nullptr);
};

// The columns of the grid, without and with "Scan &inside files".
std::vector<ScanColumn> elcdscancolumns(bool inside);

// Installs the ILCD readers and this window as the scanner of the import run's ELCD page, and
// the "Double entry" window as the question the readers ask.
void installelcd();
