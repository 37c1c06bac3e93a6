/*
 * Fits ELCD to the shared folder scanner and hands the import run its readers, the modal scan
 * window and the double entry question. The form itself holds no logic beyond the format it passes
 * to ScanFilesForm.
 */
#include "exchange/scanelcdform.h"

#include "exchange/doubleentryform.h"
#include "exchange/ilcd.h"
#include "exchange/importrun.h"
#include "toolkit/formlayout.h"
#include "toolkit/qtuiservices.h"

std::vector<ScanColumn> elcdscancolumns(bool inside)
{
    if (!inside) return {{"+", 12}, {"File", 240}};
    // Texts are placed by position, so this order has to match elcdscancells: its first text goes
    // under "ID", its sixth under "Type".
    return {{"+", 12},   {"File", 64}, {"ID", 72}, {"Base name", 240}, {"Category level 0", 72}, {"Category level 1", 72},
            {"Location", 40}, {"Type", 72}};
}

TScanELCDForm::TScanELCDForm(QWidget* parent)
    : ScanFilesForm(parent, {"Scan ELCD data files", "Select folder where the ELCD files are loacted", elcdscancolumns,
                             elcdscancells})
{
}

void installelcd()
{
    ELCDReaders readers;
    readers.readelcdunitgroup = [](ImportRun& run, const std::string& file) { readelcdunitgroup(run, file); };
    readers.readelcdcategories = readelcdcategories;
    readers.readelcdlocations = readelcdlocations;
    readers.readelcdflow = readelcdflowfile;
    readers.readelcddataset = readelcddataset;
    // False means cancelled, with folder and files left as they came; on OK both are copied out
    // before the form goes out of scope.
    readers.scan = [](std::string& folder, std::vector<std::string>& files) {
        TScanELCDForm form(ownerwindow());
        form.folder = folder;
        if (form.exec() != QDialog::Accepted) return false;
        folder = form.folder;
        files = form.files;
        return true;
    };
    setelcdreaders(std::move(readers));
    setdoubleentrywindow(askdoubleentrywindow);
}
