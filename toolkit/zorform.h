// toolkit/zorform.h: the frame every window of the program stands on (TZorForm). It gives the
// standard buttons with their roles, pages held by the window as members and chosen by pointer,
// the one refresh routine FormClick (run when the window is shown, when the page changes, when
// the window itself is clicked, unless the window keeps its input on a click, and when a
// control of a page handed to refreshonchange changes), guarded handlers, printing through the
// output dialog, progress, and a screenshot for tests.
#pragma once

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class GridData;
class QAbstractButton;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class StringGrid;
class TOutputForm;

// Where Print keeps the output file name and the append choice for the next Print of the run:
// the project's change status. Unset, or pointing nowhere, each Print starts afresh.
struct PrintMemory {
    std::string* filename = nullptr;
    bool* append = nullptr;
};
extern std::function<PrintMemory()> printmemory;

class TZorForm : public QDialog {
    Q_OBJECT
public:
    // An empty caption gives "program name - Form".
    explicit TZorForm(QWidget* parent = nullptr, const std::string& caption = {});

    // The standard buttons, nullptr until the window asks for them.
    QPushButton* CloseButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* DetailsButton = nullptr;
    QPushButton* CalculateButton = nullptr;
    // The pages, nullptr until the first addpage.
    QTabWidget* PageControl = nullptr;

    // Rebuilds everything the window shows.
    virtual void FormClick() {}
    // Runs when the window is shown; the default refreshes.
    virtual void FormShow() { FormClick(); }
    virtual void PrintButtonClick() {}
    virtual void CalculateButtonClick() {}
    // Toggles the details flag given to detailsbutton, then refreshes.
    virtual void DetailsButtonClick();

    // Runs a handler; what it raises is shown as an error message and the window stays open.
    void guarded(const std::function<void()>& handler);

    QWidget* activepage() const;
    // Makes the page visible and active without a refresh (the caller refreshes).
    void showpage(QWidget* page);
    bool pagevisible(const QWidget* page) const;
    void setpagevisible(QWidget* page, bool visible);

    // The window as it is drawn, also offscreen.
    QImage screenshot();

protected:
    // The window's content, above the button row.
    QVBoxLayout* body() const { return m_body; }
    // The row at the bottom; its stretch comes first, so buttons added to it sit right.
    QHBoxLayout* buttonrow() const { return m_buttons; }

    // Each is made on the first request with its role and handler, and placed by the caller.
    // Return presses Calculate in a window that has one, else Close.
    QPushButton* closebutton();                        // "Close": Escape, closes
    QPushButton* printbutton();                        // "Print ...": PrintButtonClick
    QPushButton* detailsbutton(bool& details);         // "Details": DetailsButtonClick toggles `details`
    QPushButton* calculatebutton(const std::string& hint);   // "Calculate": CalculateButtonClick
    // "OK" and "Cancel" added to the right of the row, each closing as its role does.
    std::pair<QPushButton*, QPushButton*> okandcancelbuttons();
    // The same, but OK runs `run`, guarded, and then closes the window whatever the run did
    // (the role's own closing would come before the run), unless the run called keepopen().
    std::pair<QPushButton*, QPushButton*> runandclosebuttons(std::function<void()> run);
    // Called by the run of OK where the user turned back at a question, so that what OK does can
    // still be changed: the window stays open.
    void keepopen() { m_keepopen = true; }
    // "^ Less" while the details flag is set, else "v More"; returns the flag.
    bool showdetails();

    // For a window whose refresh would reload the stored data over what the user typed or chose
    // and has not stored yet (a dialog read after OK, a field stored when it is left): a click on
    // its empty area leaves the window as it is. A window that only shows what is stored, or
    // whose refresh reads its controls first, refreshes on the click.
    void keepinputonclick() { m_clickrefreshes = false; }

    // A page at the end of the page control, which joins the body on the first call.
    QWidget* addpage(const std::string& caption);
    // Every check box, radio button and combo box on the page, but those named, refreshes the
    // window when the user changes it.
    void refreshonchange(QWidget* page, std::initializer_list<QWidget*> except = {});
    // A click runs the handler, guarded.
    void onclick(QAbstractButton* button, std::function<void()> handler);
    // Double clicks on the grid's cells and headings reach griddoubleclick (row 0: heading).
    void connectgrid(StringGrid* grid);
    virtual void griddoubleclick(StringGrid* /*grid*/, int /*col*/, int /*row*/) {}

    // Print: the output dialog in text style (style 1: picture), preset from `printmemory` and
    // stored back there after OK; only after OK the heading lines and then what is printed,
    // ended as one item. `write` may be empty: the page prints nothing.
    void printwith(const std::function<void(TOutputForm&)>& write, std::uint8_t style = 0);
    // Every cell, also of a grid that makes its cells only when they are drawn.
    void printgrid(const std::vector<std::string>& heading, const StringGrid* grid);
    void printmemo(const std::vector<std::string>& heading, const QPlainTextEdit* memo);
    void printtable(const std::vector<std::string>& heading, const GridData& table);

    // The work under a progress window with its message and the busy cursor; the end-of-task
    // notices follow a normal end, and what the work raises passes on.
    void inprogress(const std::string& message, const std::function<void()>& work);

    void showEvent(QShowEvent* event) override;
    // A left click on the window itself, not on one of its controls, refreshes it, unless the
    // window keeps its input on a click.
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Sized for its content and placed inside the screen; content taller or wider than the screen
    // allows scrolls, so that nothing is squashed and the button row stays in view.
    void fitscreen();

    QVBoxLayout* m_body;
    QScrollArea* m_scroll = nullptr;   // around the body once the screen is too small for it
    QHBoxLayout* m_buttons;
    bool* m_details = nullptr;
    bool m_clickrefreshes = true;
    bool m_keepopen = false;
};
