#include "toolkit/zorform.h"

#include "numerics/errors.h"
#include "toolkit/help.h"
#include "toolkit/outputform.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "tempfolder.h"
#include "tests/toolkit/helpfolder.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

template <class Act>
void whenmodal(Act act)
{
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

bool details = false;

// A window of two pages that counts its refreshes.
class Form : public TZorForm {
public:
    Form()
    {
        First = addpage("&Same");
        Second = addpage("&Same");   // pages are told apart by pointer, never by caption
        auto* layout = new QVBoxLayout(First);
        Box = checkbox("Box", false);
        Kind = new QButtonGroup(this);
        layout->addWidget(group("Nested", {Box, combo({"a", "b"})}));
        layout->addWidget(radiogroup("Kind", {"One", "Two"}, Kind));
        Own = new QComboBox(First);
        buttonrow()->addWidget(detailsbutton(details));
        buttonrow()->addWidget(calculatebutton("Calculate the table"));
        buttonrow()->addWidget(printbutton());
        buttonrow()->addWidget(closebutton());
    }
    void wire() { refreshonchange(First, {Own}); }
    bool showdetailsnow() { return showdetails(); }

    void FormClick() override
    {
        ++refreshes;
        if (fail) throw EInvalidArgument("No table");
    }
    void CalculateButtonClick() override { ++calculations; }
    void PrintButtonClick() override { printgrid({"Alternative = [A1] a1"}, printed); }

    const StringGrid* printed = nullptr;
    QWidget* First;
    QWidget* Second;
    QCheckBox* Box;
    QButtonGroup* Kind;
    QComboBox* Own;
    int refreshes = 0;
    int calculations = 0;
    bool fail = false;
};

class ZorForm : public ::testing::Test {
protected:
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

TEST_F(ZorForm, PagesAreChosenByPointerAndTheUsersChangeRefreshes)
{
    Form form;
    EXPECT_EQ(form.activepage(), form.First);
    form.showpage(form.Second);
    EXPECT_EQ(form.activepage(), form.Second);
    EXPECT_EQ(form.refreshes, 0);   // the caller refreshes after choosing a page
    form.setpagevisible(form.First, false);
    EXPECT_FALSE(form.pagevisible(form.First));
    EXPECT_TRUE(form.pagevisible(form.Second));
    form.showpage(form.First);   // showing a page makes it visible again
    EXPECT_TRUE(form.pagevisible(form.First));
    form.PageControl->setCurrentWidget(form.Second);   // as a click on the tab
    EXPECT_EQ(form.refreshes, 1);
}

TEST_F(ZorForm, EveryControlOfAPageRefreshesOnceButThoseExcepted)
{
    Form form;
    form.wire();
    form.wire();   // a second call adds no second refresh
    form.Box->click();
    EXPECT_EQ(form.refreshes, 1);
    form.Kind->button(1)->click();
    EXPECT_EQ(form.refreshes, 2);
    QComboBox* nested = form.First->findChildren<QComboBox*>().front();
    ASSERT_NE(nested, form.Own);
    emit nested->activated(1);
    EXPECT_EQ(form.refreshes, 3);
    emit form.Own->activated(0);   // its own handler refreshes
    EXPECT_EQ(form.refreshes, 3);
}

TEST_F(ZorForm, AFailingHandlerIsShownAndTheWindowStaysOpen)
{
    Form form;
    form.wire();
    form.setAttribute(Qt::WA_DontShowOnScreen, true);
    form.fail = true;
    form.show();   // showing refreshes
    form.Box->click();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::error), (std::vector<std::string>{"No table", "No table"}));
    EXPECT_TRUE(form.isVisible());
}

// A window whose refresh puts the stored text back into its field, as a dialog read after OK does.
class StoredText : public TZorForm {
public:
    explicit StoredText(bool keep)
    {
        Field = new QLineEdit;
        body()->addWidget(Field);
        body()->addStretch(1);   // the window's empty area, below the field
        buttonrow()->addWidget(closebutton());
        if (keep) keepinputonclick();
    }
    void FormClick() override
    {
        ++refreshes;
        Field->setText("stored");
    }
    QLineEdit* Field;
    int refreshes = 0;
};

TEST_F(ZorForm, AClickOnTheEmptyAreaRefreshesUnlessTheWindowKeepsItsInput)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keeps its input" : "refreshes on a click");
        StoredText form(keep);
        form.setAttribute(Qt::WA_DontShowOnScreen, true);
        form.show();   // showing refreshes
        ASSERT_EQ(form.refreshes, 1);
        form.Field->selectAll();
        QTest::keyClicks(form.Field, "typed");
        const QPoint empty(form.width() / 2, form.Field->geometry().bottom() + 20);
        ASSERT_EQ(form.childAt(empty), nullptr);
        QTest::mouseClick(&form, Qt::RightButton, Qt::NoModifier, empty);   // no refresh on the right button
        EXPECT_EQ(form.refreshes, 1);
        QTest::mouseClick(&form, Qt::LeftButton, Qt::NoModifier, empty);
        EXPECT_EQ(form.refreshes, keep ? 1 : 2);
        EXPECT_EQ(str(form.Field->text()), keep ? "typed" : "stored");
        const int before = form.refreshes;
        QTest::mouseClick(form.Field, Qt::LeftButton);   // a click on a control is the control's
        EXPECT_EQ(form.refreshes, before);
    }
}

// A window of many fields with OK and Cancel below them.
class Fields : public TZorForm {
public:
    explicit Fields(int count)
    {
        for (int i = 0; i < count; ++i) body()->addWidget(new QLineEdit);
        std::tie(OK, std::ignore) = okandcancelbuttons();
    }
    QPushButton* OK;
};

// A window taller than the screen is shrunk into it and its fields scroll, each at its full
// height, with OK in view below them; a window that fits has no scroll area.
TEST_F(ZorForm, AWindowTallerThanTheScreenScrollsItsFieldsAndKeepsOKInView)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int tall = area.height() / QLineEdit().sizeHint().height() + 10;
    for (const int count : {3, tall}) {
        SCOPED_TRACE(count);
        Fields form(count);
        form.show();
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(form.geometry()));
        EXPECT_TRUE(form.rect().contains(QRect(form.OK->mapTo(&form, QPoint(0, 0)), form.OK->size())));
        EXPECT_TRUE(form.OK->isVisible());
        auto* scroll = form.findChild<QScrollArea*>();
        EXPECT_EQ(scroll != nullptr, count == tall);
        for (const QLineEdit* field : form.findChildren<QLineEdit*>()) {
            EXPECT_TRUE(field->isVisible());
            EXPECT_GE(field->height(), field->minimumSizeHint().height());
        }
    }
}

TEST_F(ZorForm, DetailsTogglesItsFlagAndCaptionAndCalculateRunsItsHandler)
{
    const ScopedValue shown(details, false);
    Form form;
    EXPECT_EQ(str(form.DetailsButton->text()), "Details");
    EXPECT_FALSE(form.showdetailsnow());
    EXPECT_EQ(str(form.DetailsButton->text()), "v More");
    form.DetailsButton->click();
    EXPECT_TRUE(details);
    EXPECT_EQ(form.refreshes, 1);
    EXPECT_TRUE(form.showdetailsnow());
    EXPECT_EQ(str(form.DetailsButton->text()), "^ Less");
    EXPECT_EQ(str(form.CalculateButton->text()), "Calculate");
    form.CalculateButton->click();
    EXPECT_EQ(form.calculations, 1);
    // A window that calculates calculates on Return, also when its Close is made after Calculate.
    EXPECT_TRUE(form.CalculateButton->isDefault());
    EXPECT_FALSE(form.CloseButton->isDefault());
    EXPECT_FALSE(form.screenshot().isNull());
}

// Print through the output dialog to a file: the heading, then every cell of a grid that makes
// its cells when drawn; the file name and append choice kept for the next Print.
TEST_F(ZorForm, PrintWritesTheHeadingAndEveryCellOfALazyGrid)
{
    testfiles::TempFolder dir;
    std::string filename = (dir.path / "first.txt").string();
    bool append = false;
    const ScopedValue memory(printmemory, std::function<PrintMemory()>([&] { return PrintMemory{&filename, &append}; }));
    Form form;
    StringGrid grid;
    grid.setsource(2, 3000, [](int col, int row) { return std::to_string(col) + ":" + std::to_string(row); });
    form.printed = &grid;
    const std::string target = (dir.path / "print.txt").string();
    whenmodal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TOutputForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->filename, (dir.path / "first.txt").string());   // preset from the memory
        dialog->DestinationRadioGroupClick(3);
        dialog->FileNameEdit->setText(qt(target));
        dialog->FileNameEditChange();
        dialog->OKButtonClick();
    });
    form.PrintButton->click();
    EXPECT_EQ(filename, target);
    const std::string printed = testfiles::slurp(target);
    EXPECT_EQ(printed.rfind("Alternative = [A1] a1\n0:0\t1:0\n0:1\t1:1\n", 0), 0u);
    EXPECT_NE(printed.find("0:2999\t1:2999\n\n"), std::string::npos);
}

// F1 opens the page of the control in focus, else of the window's own context, else of its class,
// else of the window that opened it, else the contents; the key reaches the window from any
// control that has no use for it.
TEST(TZorFormHelp, F1OpensThePageOfTheFocusTheWindowItsClassOrItsOwner)
{
    const testfiles::HelpFolder help;
    struct Case { const char* what; int owner; int window; int control; bool output; const char* page; };
    const Case cases[] = {
        {"nothing known", 0, 0, 0, false, "contents"},
        {"the window's context", 0, 330, 0, false, "allocation"},
        {"the control's context first", 0, 330, 210, false, "alternatives"},
        {"the window by its class", 0, 0, 0, true, "output"},
        {"the owner's context", 320, 0, 0, false, "cutoff"},
        {"a context without a page", 0, 415, 0, false, "contents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUiServices user;
        const ScopedUiServices scope(user);
        TZorForm owner;
        sethelpcontext(&owner, c.owner);
        std::unique_ptr<QDialog> window;
        if (c.output)
            window = std::make_unique<TOutputForm>(&owner, 0);   // a plain dialog, not a frame window
        else
            window = std::make_unique<TZorForm>(&owner);
        sethelpcontext(window.get(), c.window);
        auto* edit = new QLineEdit(window.get());
        sethelpcontext(edit, c.control);
        window->layout()->addWidget(edit);
        window->show();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F1);
        EXPECT_EQ(user.texts(ScriptedUiServices::Shown::opened), std::vector<std::string>{help.page(c.page)});
    }
}

}  // namespace
