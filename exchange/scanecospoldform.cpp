/*
 * Fits EcoSpold to the shared folder scanner and connects it to the import run and the export
 * window. The form supplies a caption, a folder title, columns and a look into a file, and leaves
 * all behaviour to ScanFilesForm.
 */
#include "exchange/scanecospoldform.h"

#include "exchange/ecospold.h"
#include "exchange/ecospoldexport.h"
#include "exchange/ecospoldwriter.h"
#include "exchange/importrun.h"
#include "toolkit/formlayout.h"

std::vector<ScanColumn> ecospoldscancolumns(bool inside)
{
    if (!inside) return {{"+", 12}, {"File", 240}};
    // The order has to match the texts of ecospoldscancells: the first goes under "#", the eighth
    // under "Infrastructure process".
    return {{"+", 12},        {"File", 64},    {"#", 12},        {"ID", 24},   {"Name", 240},
            {"Category", 72}, {"Subcategory", 72}, {"Location", 40}, {"Type", 72}, {"Infrastructure process", 30}};
}

TScanEcospoldForm::TScanEcospoldForm(QWidget* parent)
    : ScanFilesForm(parent, {"Scan EcoSpold data sets", "Select folder where the ecoinvent files are loacted",
                             ecospoldscancolumns, ecospoldscancells})
{
}

void installecospold()
{
    EcospoldReaders readers;
    readers.readecoinventtranslationlist = readecoinventtranslationlist;
    readers.readecospoldfile = readecospoldfile;
    readers.after_files = afterecospoldfiles;
    // The folder passed in is where the window starts. Both arguments are written on OK alone, so
    // after Cancel the caller keeps its own values.
    readers.scan = [](std::string& folder, std::vector<std::string>& files) {
        TScanEcospoldForm form(ownerwindow());
        form.folder = folder;
        if (form.exec() != QDialog::Accepted) return false;
        folder = form.folder;
        files = form.files;
        return true;
    };
    setecospoldreaders(std::move(readers));
    // The export window's EcoSpold page writes through this; it reports its own failure.
    setecospoldwriter([](const std::string& filename, const std::string& selection) {
        ExportEcospoldData(filename, selection);
    });
}
