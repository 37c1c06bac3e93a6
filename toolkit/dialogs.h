// toolkit/dialogs.h: the small windows every part of the program shares: prompts with their
// checks, a choice among options, the foreign-character picker, the find dialog, the base
// window TZorForm (toolkit/zorform.h) with its picture, table and text children, the about box, the splash
// window and the folder browser. Each is built in code; its caption begins with the program
// name. Every dialog can be filled and read without being shown: the routines that show
// one modally are thin wrappers around a prepare step and a read step.
#pragma once

#include "toolkit/uiservices.h"
#include "toolkit/zorform.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class StringGrid;
class Tstrmatrix;

// --- Prompts

class TInputForm : public QDialog {
    Q_OBJECT
public:
    explicit TInputForm(QWidget* parent = nullptr);

    // Caption, question, text, echo and foreign-character button for one prompt; validates.
    void prepare(const InputRequest& request);
    // As wide as its caption needs, within the screen, and as high as its question needs.
    void fitcaption();
    // Enables OK only while the text passes the check, and tells why not.
    void validate();
    std::string text() const;
    const InputRequest& request() const { return m_request; }

    QLabel* PromptLabel;   // the question of the caption, also where no title bar shows it
    QLineEdit* Edit;
    QPushButton* ForeignButton;
    QPushButton* CancelButton;
    QPushButton* OKButton;
    QLabel* RefusalLabel;  // why OK is disabled; empty while the text passes

public slots:
    // OK with a text that does not pass keeps the dialog open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    InputRequest m_request;
};

// The prompt being shown, else nullptr.
extern TInputForm* inputform;

// Shows the prompt modally as `inputform`, owned by the window it is asked from (ownerwindow),
// so that F1 in it opens that window's page; the accepted text, or nothing on Cancel.
std::optional<std::string> runinputform(const InputRequest& request);

// --- Choice

class TChooseForm : public QDialog {
    Q_OBJECT
public:
    explicit TChooseForm(QWidget* parent = nullptr);

    // Options in order under the group caption; `choice` (from 1) is preselected, 0 none.
    void prepare(const std::vector<std::string>& options, const std::string& caption, int choice);
    // The selected option from 1, 0 when none is selected.
    int selected() const;
    // Shows the window modally: 1 with `choice` set on OK, 2 with `choice` 0 on Cancel.
    int choose(const std::vector<std::string>& options, const std::string& caption, int& choice);

    QGroupBox* RadioGroup;
    QPushButton* CancelButton;
    QPushButton* OKButton;
    std::vector<QRadioButton*> Options;

private:
    QButtonGroup* m_buttons;
};

// --- Foreign characters

// The sample "Fô®€ïgñ"; decorated: "&" + sample + " ...".
std::string foreigncharcaption(bool decorated);
// The character of a code of the Windows Latin-1 code page, 0 where the page has none or
// the code is a control character.
char32_t windows1252char(int code);

class TForeignCharForm : public QDialog {
    Q_OBJECT
public:
    explicit TForeignCharForm(QWidget* parent = nullptr);
    // Shows the picker modally: the chosen character, or 0 on Cancel.
    char32_t pick();
    // The first character of the current cell, a blank for an empty cell.
    char32_t chosen() const;

    StringGrid* Grid;  // column c, row r: the character of code 16 r + c
    QPushButton* CancelButton;
    QPushButton* OKButton;
};

char32_t pickforeignchar();
// Picks a character and, unless cancelled, copies it to the clipboard.
void foreigncharclick();
std::string utf8char(char32_t c);

// --- Find

class TFindForm : public QDialog {
    Q_OBJECT
public:
    explicit TFindForm(QWidget* parent = nullptr);

    // Kept by the caller between searches; set before showing, read after OK.
    std::string text;
    int flags = 0;  // findflag bits

    // Sets the controls from `text` and `flags`; runs when the window is shown.
    void FormShow();
    QLineEdit* TextEdit;
    QRadioButton* UpwardsButton;
    QRadioButton* DownwardsButton;
    QRadioButton* CursorButton;
    QRadioButton* FullButton;
    QRadioButton* SensitiveButton;
    QRadioButton* InsensitiveButton;
    QPushButton* CancelButton;
    QPushButton* OKButton;

public slots:
    // Stores the text and the flags.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
};

// The find of a table window: asks with TFindForm, owned by the grid's window, preset from
// `text` and `flags` (which keep the answer), searches, and tells "Search string '...' not
// found". False when cancelled or not found.
bool findwithdialog(StringGrid* grid, std::string& text, int& flags);

// --- The base window and its children

// The picture area of a plot window; the plotter draws into `image`.
class PlotCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PlotCanvas(QWidget* parent = nullptr);
    QImage image;
    void setimage(QImage picture);
    QSize sizeHint() const override { return {400, 400}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TPlotForm : public TZorForm {
    Q_OBJECT
public:
    explicit TPlotForm(QWidget* parent = nullptr);
    PlotCanvas* Image;
    void PrintButtonClick() override;
};

class TStringGridForm : public TZorForm {
    Q_OBJECT
public:
    explicit TStringGridForm(QWidget* parent = nullptr);
    StringGrid* Grid;
    void PrintButtonClick() override;
    void loadgrid(const GridData& grid);
    // The matrix with its row and column numbers (strmatrixtogrid).
    void loadstrmatrix(const Tstrmatrix& matrix);

private:
    void fit_table_width();
};

class TMemoForm : public TZorForm {
    Q_OBJECT
public:
    explicit TMemoForm(QWidget* parent = nullptr);
    QPlainTextEdit* Memo;
    QCheckBox* WrapCheckBox;
    void PrintButtonClick() override;

    // Toggles word wrap (vertical scroll bar with wrap, both without). A memo window opens
    // without, so that tables and previews keep their columns.
    void wrapclick();
    void setwrapped(bool wrapped);
    void addline(const std::string& text);
    void addlines(const std::vector<std::string>& lines);
    // Appends the lines of a text file (an empty file gives one empty line). False when the
    // file cannot be read, with nothing appended.
    bool loadfile(const std::string& filename);
    std::vector<std::string> lines() const;

private:
    int m_linecount = 0;
};

// --- About box and splash

// The picture of the splash window and the about box: the bitmap when the file exists,
// else a white 500 x 400 picture with the program name written at (200, 200).
QImage splashpicture(const std::string& bitmapfile);

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* Image;
    QLabel* NameLabel;   // shows its hint (the program's full path)
    QLabel* LinkLabel;
    QPushButton* CloseButton;
    std::string link;    // opened by a click on the link label

    // Fills the box: picture, name (with the hint), link.
    void fill(const QImage& picture, const std::string& name, const std::string& hint,
              const std::string& linktext);
    void linkclick();
    // Opens the program's folder.
    void openprogramfolder();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    QLabel* Image;
    QElapsedTimer stopwatch;  // started at creation
    double seconds() const { return static_cast<double>(stopwatch.elapsed()) * 0.001; }
};

// The splash window between showsplashwindow and closesplashwindow, else nullptr.
extern TSplashForm* splashform;
// Shows the splash without waiting; the mouse cursor is hidden until it closes.
void showsplashwindow(const std::string& bitmapfile);
// Waits, without processing events, until the splash has shown for more than 0.5 s, then
// frees it and gives the cursor back.
void closesplashwindow();
// Shows the about box modally; failures are swallowed (the box is a courtesy). A double
// click on the box shows the application object's "Sysinfo" report.
void showaboutbox(const std::string& namever, const std::string& programpath,
                  const std::string& link, const std::string& bitmapfile);

// --- Folder browser

class TFolderDialog {
public:
    std::string Folder;  // preselected, and the chosen one after execute
    std::string Title;   // shown above the folders

    // True with Folder set when the user chose a folder; false leaves Folder unchanged.
    bool execute();
    // The browser as execute shows it, preset from Folder and Title.
    QFileDialog* makedialog(QWidget* parent) const;
};
