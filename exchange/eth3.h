// exchange/eth3.h: the data files of the ETH-3 inventory data set read into the open project:
// the unaggregated category files "Einkat<n>.xls" (one unit process per column: its product,
// its inputs of goods and wastes, its resources and emissions), the aggregated files
// "Resemis<n>.xls" (cradle-to-grave inventories), the translation list "ETH3_CAS.txt" that
// gives the environmental flows CAS numbers as codes, and the check that the first file is
// there. The files are tab-delimited text although named ".xls"; lines end at CR as the data set
// has them, or at CR LF or LF; Windows-1252 or UTF-8.
//
// Stages, classes and compartments are those the run's setup step appended (ImportRun::
// eth3setup), whatever the project held before. Flows carry their name as code and are found
// again by it through hashed look-ups. A file is read line by line and every row
// converted before the project changes (a large file is read twice, so that one row is held at a
// time): a category cell or amount that is no number fails the import naming the file, the line
// and the text.
#pragma once

#include <string>
#include <string_view>

class ImportRun;

// Whether the first data file can be opened; when it cannot: a beep and "Can not locate files".
bool checkimportfile(ImportRun& run, const std::string& filename);
// One category file: its processes appended, with their products, inputs and interventions.
void readeth3categoryfile(ImportRun& run, const std::string& filename);
// One aggregated file: its processes appended, with their products and interventions.
void readeth3resemisfile(ImportRun& run, const std::string& filename);
// "ETH3_CAS.txt": after an unaggregated run, the energy resources join the other resources and
// the run's compartments take English names; then each listed flow gets its CAS number as code.
void readeth3translationlist(ImportRun& run, const std::string& filename);

// Once every file of the run is read: a flow a process takes in that no process of the run
// makes, where the project has a flow of its name in another unit (MJ bought, kWh made), is named
// in the report beside that flow.
void note_eth3_purchases(ImportRun& run);

// The same on texts already read; `filename` names them in messages.
void readeth3categorytext(ImportRun& run, std::string_view text, const std::string& filename);
void readeth3resemistext(ImportRun& run, std::string_view text, const std::string& filename);
void readeth3translationtext(ImportRun& run, std::string_view text, const std::string& filename);

// Installs the ETH-3 readers in the import run.
void installeth3();
