// The "Import data" window offscreen: what it opens with, what each page enables, OK running
// the page's import and closing the window, and the main window's Import command.
#include "exchange/importform.h"

#include "exchange/ecospoldexport.h"
#include "exchange/scanecospoldform.h"
#include "exchange/scanelcdform.h"
#include "model/processes.h"
#include "model/settings.h"
#include "model/status.h"
#include "shell/commands.h"
#include "toolkit/progressform.h"
#include "tests/exchange/exchangefixture.h"
#include "tests/shell/scopedcommandhook.h"
#include "tests/toolkit/helpfolder.h"
#include "tests/toolkit/helpkey.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Shown = ScriptedUiServices::Shown;

void screenshot(TImportForm& form, QWidget* page, const char* name)
{
    form.showpage(page);
    form.FormClick();
    form.screenshot().save(testpicture(std::string("importform-") + name + ".png"));
}

TEST(TImportForm, OpensOnAnEmptyProjectWithoutAppendAndEnablesOkByThePage)
{
    ExchangeProject p;
    programsettings->ETH3path = "/media/cdrom/ENERGY/EXCELDAT/EINRES/EIN";
    TImportForm form;
    EXPECT_EQ(form.activepage(), form.TabPage);
    EXPECT_FALSE(form.AppendCheckBox->isChecked());
    EXPECT_FALSE(form.AppendCheckBox->isEnabled());
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_TRUE(form.SampleButton->isEnabled());
    EXPECT_EQ(form.TabAuthorEdit->text(), "Anonymous");
    EXPECT_EQ(form.TabDataButtons->checkedId(), 1);
    EXPECT_FALSE(form.TranslateCheckBox->isEnabled());   // no ETH3_CAS.txt beside the program
    form.TabFileEdit->setText("/data/sheet.txt");
    EXPECT_TRUE(form.OKButton->isEnabled());
    form.TabDataButtons->button(4)->click();
    EXPECT_FALSE(form.InsertIndustriesTabCheckBox->isEnabled());
    EXPECT_FALSE(form.InsertIndustriesTabCheckBox->isChecked());
    screenshot(form, form.TabPage, "tab");

    screenshot(form, form.ETH3Page, "eth3");
    EXPECT_FALSE(form.OKButton->isEnabled());   // no ETH-3 readers yet
    EXPECT_FALSE(form.SampleButton->isEnabled());
    form.ETH3DataButtons->button(1)->click();
    EXPECT_EQ(form.ETH3PathEdit->text(), "/media/cdrom/ENERGY/EXCELDAT/EINRES/RES");

    screenshot(form, form.ZEFIAPage, "zefia");
    EXPECT_EQ(form.ZEFIAFormatButtons->button(0)->text(), "Tab-delimited ASCII");   // was "Tab-delimted"
    EXPECT_TRUE(form.ZEFIATabDataRadioGroup->isVisibleTo(&form));
    EXPECT_FALSE(form.ZEFIAXLSDataGroupBox->isVisibleTo(&form));
    form.ZEFIAFormatButtons->button(1)->click();
    EXPECT_FALSE(form.ZEFIATabDataRadioGroup->isVisibleTo(&form));
    EXPECT_TRUE(form.ZEFIAXLSDataGroupBox->isVisibleTo(&form));
    form.ZEFIAFileEdit->setText("/data/zefia.xlsx");
    EXPECT_TRUE(form.OKButton->isEnabled());
    form.ZEFIAXLSCategoriesCheckBox->click();
    EXPECT_FALSE(form.ZEFIAOrganizeFamilyCheckBox->isEnabled());
    form.ZEFIAXLSTotalsCheckBox->click();
    EXPECT_FALSE(form.OKButton->isEnabled());
    form.ZEFIAXLSCategoriesCheckBox->click();
    screenshot(form, form.ZEFIAPage, "zefia-workbook");

    screenshot(form, form.EcospoldPage, "ecospold");
    EXPECT_FALSE(form.EcoinventOptionsGroupBox->isVisibleTo(&form));
    EXPECT_TRUE(form.ReplaceCheckBox->isVisibleTo(&form));   // it acts on every EcoSpold data set
    form.GenuineEcoinventCheckBox->click();
    EXPECT_TRUE(form.EcoinventOptionsGroupBox->isVisibleTo(&form));
    EXPECT_EQ(form.EcospoldAuthorEdit->text(), "ecoinvent");
    EXPECT_FALSE(form.EcospoldFilesBrowseButton->isEnabled());   // no scanner yet
    screenshot(form, form.EcospoldPage, "ecoinvent");
    screenshot(form, form.ELCDPage, "elcd");
    EXPECT_FALSE(form.OKButton->isEnabled());
    // The ELCD run replaces by the same option: its page shows it as well.
    ASSERT_TRUE(form.ELCDReplaceCheckBox->isVisibleTo(&form));
    form.ELCDReplaceCheckBox->click();
    EXPECT_TRUE(form.ReplaceCheckBox->isChecked());
    EXPECT_TRUE(form.pageoptions().ecospold.replace);
    form.ReplaceCheckBox->click();
    EXPECT_FALSE(form.ELCDReplaceCheckBox->isChecked());
    EXPECT_FALSE(form.pageoptions().ecospold.replace);
}

TEST(TImportForm, OkImportsTheSheetOfThePageAndClosesTheWindow)
{
    ExchangeProject p;
    processes->insertitem(1);
    TImportForm form;
    EXPECT_TRUE(form.AppendCheckBox->isChecked());
    EXPECT_TRUE(form.AppendCheckBox->isEnabled());
    form.TabFileEdit->setText(QString::fromStdString(exchangedata("sample-processes.txt")));
    form.TabAuthorEdit->setText("J. Doe");
    form.show();
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(processes->count, 4);
    EXPECT_EQ(processes->items[3].author, "J. Doe");
    EXPECT_EQ(p.user.texts(Shown::text), std::vector<std::string>{"Changes in data"});
    EXPECT_TRUE(status->modified);
}

// The progress windows on the screen now.
int progresswindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TProgressForm*>(w) != nullptr && w->isVisible()) ++n;
    return n;
}

// The user of the scripted services, who also notes how many progress windows stand on the screen
// when each text is shown.
struct WindowWatchingUser : ScriptedUiServices {
    std::vector<std::pair<std::string, int>> seen;   // caption or message, progress windows then
    void message(MessageKind kind, const std::string& text) override
    {
        seen.emplace_back(text.substr(0, text.find('\n')), progresswindows());
        ScriptedUiServices::message(kind, text);
    }
    void showtext(const std::string& caption, const std::vector<std::string>& lines) override
    {
        seen.emplace_back(caption, progresswindows());
        ScriptedUiServices::showtext(caption, lines);
    }
    void showtable(const std::string& caption, const GridData& grid) override
    {
        seen.emplace_back(caption, progresswindows());
        ScriptedUiServices::showtable(caption, grid);
    }
};

// On the window's own path, with the real progress window: it stands while the sheet is read
// (behind the name question) and is gone before the problem report and "Changes in data"; a file
// that fails is told with no progress window behind the message either.
TEST(TImportForm, TheProgressWindowClosesBeforeWhatTheRunShowsAfterItsReading)
{
    ExchangeProject p;
    ASSERT_TRUE(p.importsheet(exchangedata("sample-processes.txt"), sheetkind::processes, false));
    const ScopedHook<ProgressFactory> windows(setprogressfactory, [] { return std::make_unique<TProgressForm>(); });
    WindowWatchingUser user;
    const ScopedUiServices watched(user);
    setadjustnamedialog([&user](AdjustNameFields&) { user.seen.emplace_back("Adjust name", progresswindows()); });
    const std::string renamed = p.write("renamed.txt", "\t\t\t\tnew process\n\npower\tQW-12-b\tenergy\tMJ\t5\n");
    const std::string xml = exchangedata("ecospold/multioutput.xml");
    for (const std::string& file : {renamed, xml}) {
        SCOPED_TRACE(file);
        user.seen.clear();
        TImportForm form;
        form.TabFileEdit->setText(QString::fromStdString(file));
        form.show();
        form.OKButton->click();
        EXPECT_EQ(progresswindows(), 0);
        const std::vector<std::pair<std::string, int>> expected =
            file == renamed ? std::vector<std::pair<std::string, int>>{{"Adjust name", 1},
                                                                       {"Detected problems in matching flows", 0},
                                                                       {"Changes in data", 0}}
                            : std::vector<std::pair<std::string, int>>{
                                  {"Line 1 names no item: the file is no tab-delimited sheet", 0},
                                  {"Changes in data", 0}};
        EXPECT_EQ(user.seen, expected);
    }
    EXPECT_EQ(processes->count, 4);   // the sheet's, and nothing of the XML file
}

TEST(TImportForm, TheSampleButtonShowsTheSheetOfTheChosenKind)
{
    ExchangeProject p;
    TImportForm form;
    form.TabDataButtons->button(3)->click();
    form.SampleButton->click();
    ASSERT_EQ(p.user.texts(Shown::table), std::vector<std::string>{"Sample"});
    EXPECT_EQ(p.user.shown.back().lines.at(2), "CO2\t32-45-98\tto air\t\t1e15\t2e14");
}

// The "&File", "&File(s)", "&Path" and "&Author" labels name a row of an edit and its button;
// their Alt key puts the keyboard in the edit.
TEST(TImportForm, TheAltKeyOfEachEditsLabelPutsTheKeyboardThere)
{
    ExchangeProject p;
    TImportForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    struct Case {
        QWidget* page;
        Qt::Key key;
        QLineEdit* edit;
    };
    const Case cases[] = {{form.TabPage, Qt::Key_F, form.TabFileEdit},
                          {form.ETH3Page, Qt::Key_P, form.ETH3PathEdit},
                          {form.ETH3Page, Qt::Key_A, form.ETH3AuthorEdit},
                          {form.EcospoldPage, Qt::Key_F, form.EcospoldFilesEdit},
                          {form.EcospoldPage, Qt::Key_A, form.EcospoldAuthorEdit},
                          {form.ZEFIAPage, Qt::Key_F, form.ZEFIAFileEdit},
                          {form.ELCDPage, Qt::Key_P, form.ELCDPathEdit},
                          {form.ELCDPage, Qt::Key_F, form.ELCDFilesEdit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        form.showpage(c.page);
        form.CancelButton->setFocus();   // the keyboard elsewhere in the window
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&c] { return QApplication::focusWidget() == c.edit; }, 2000));
    }
}

// ZEF-IA is the program's own name for the set it reads: its link label opens the manual's page
// on that import, no outside address.
TEST(TImportForm, TheZefiaLinkOpensTheManualsPageOnThatImport)
{
    ExchangeProject p;
    const testfiles::HelpFolder help;
    testfiles::spit(help.folder.path / "help" / "importzefia.html", "<html></html>");
    TImportForm form;
    form.showpage(form.ZEFIAPage);
    EXPECT_EQ(form.ZEFIAStatusLabel->text(), "The ZEF-IA import in the manual");
    QTest::mouseClick(form.ZEFIAStatusLabel, Qt::LeftButton);
    EXPECT_EQ(p.user.texts(Shown::opened), std::vector<std::string>{help.page("importzefia")});
}

// Regression: the scanners were made as windows of the main window, not of the import window that
// opens them, so F1 in them opened the contents. It opens the import page, which describes them.
TEST(TImportForm, F1InTheScannersOpensTheImportPage)
{
    ExchangeProject p;
    const testfiles::HelpFolder help;
    const ScopedHook<EcospoldReaders> ecospold(setecospoldreaders, ecospoldreaders());
    const ScopedHook<ELCDReaders> elcd(setelcdreaders, elcdreaders());
    const ScopedHook<EcospoldWriter> writer(setecospoldwriter, ecospoldwriter());
    installecospold();
    installelcd();
    TImportForm form;
    form.setWindowModality(Qt::ApplicationModal);   // as the main window opens it
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    struct Case {
        QWidget* page;
        QPushButton* browse;
        const char* caption;
    };
    const Case cases[] = {{form.EcospoldPage, form.EcospoldFilesBrowseButton, "Scan EcoSpold data sets"},
                          {form.ELCDPage, form.ELCDFilesBrowseButton, "Scan ELCD data files"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        form.showpage(c.page);
        form.FormClick();
        std::string title;
        std::string opened;
        QTimer::singleShot(0, [&] {
            auto* scanner = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (scanner == nullptr) return;
            title = scanner->windowTitle().toStdString();
            if (QTest::qWaitFor([scanner] { return QApplication::activeWindow() == scanner; }))
                opened = testfiles::pressF1(p.user);
            scanner->reject();
        });
        c.browse->click();
        EXPECT_EQ(title, c.caption);
        EXPECT_EQ(opened, help.page("importdata"));
    }
    EXPECT_NE(testfiles::manualpage("importdata").find("\"Scan EcoSpold data sets\""), std::string::npos);
    EXPECT_NE(testfiles::manualpage("importdata").find("\"Scan ELCD data files\""), std::string::npos);
}

TEST(installimportwindow, RegistersTheImportCommand)
{
    const ScopedCommandHook installed(Cmd::importdata, {});
    EXPECT_FALSE(hascommandhook(Cmd::importdata));
    installimportwindow();
    EXPECT_TRUE(hascommandhook(Cmd::importdata));
}

}  // namespace
