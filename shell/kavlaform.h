// shell/kavlaform.h: the main window (TKAVLAForm), the hub from which every command starts: the
// main menu, the classic and ISO panels built from the command table, the status bar, the title,
// the timed backup and the close query. Its refresh applies the state that computemainstate
// (shell/mainstate.h) decides; the commands whose windows come later run through the hook
// registry of shell/commands.h.
#pragma once

#include "shell/backuptimer.h"
#include "shell/clientpanel.h"
#include "toolkit/programfiles.h"
#include "toolkit/zorform.h"
#include "shell/mainstate.h"

#include <QIcon>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QWidget;
class TEconomicFlowListForm;
class TProcessListForm;

// The close-project dialog of the project windows: true when the program may close (the
// dialog saved what the user asked). Unset: an unmodified project closes, a modified one asks.
void setcloseprojectdialog(std::function<bool()> dialog);

class TKAVLAForm : public TZorForm {
    Q_OBJECT
public:
    explicit TKAVLAForm(QWidget* parent = nullptr);
    ~TKAVLAForm() override;

    QMenuBar* MainMenu;
    std::array<QMenu*, menucount> Menus{};
    std::array<QAction*, commandcount> MenuItems{};
    QWidget* ClassicPanel;
    std::array<QPushButton*, commandcount> Buttons{};   // nullptr: no button
    QGroupBox* ISOFrameworkGroupBox;
    std::array<QLabel*, isolabelcount> IsoLabels{};
    std::array<QMenu*, isolabelcount> IsoPopups{};
    std::array<QAction*, commandcount> IsoItems{};      // nullptr: no ISO item
    // The client edition's panel; its buttons join ClientButtons where the state decides them.
    QGroupBox* GREBEGroupBox;
    std::array<QPushButton*, clientbuttoncount> ClientButtons{};
    // Its picture and its eleven buttons, in the order of clientbuttontable().
    QLabel* GREBEImage = nullptr;
    std::array<QPushButton*, clientpanelbuttoncount> GREBEButtons{};
    QStatusBar* StatusBar;
    std::array<QLabel*, statuspanelcount> StatusPanels{};
    QTimer* BackupTimer;
    // The application title: the window caption without the brackets of a modified project.
    std::string ApplicationTitle;

    void FormCreate();
    void FormClick() override;
    // Whether the program may close; on consent the backup timer stops and the list windows go.
    bool FormCloseQuery();
    void BackupTimerTimer();
    void nosolution();
    void DiagnoseMenuItemClick();
    // The client panel.
    void OpenExistingButtonClick();
    void CalculateResultsButtonClick();
    void EditDataButtonClick();
    void CompareChainsButtonClick();
    void SelectChainsButtonClick();
    void SaveDataButtonClick();
    void ExitButtonClick();
    void CalculateIndicatorButtonClick();
    void GREBEImageClick();
    void AuxilliaryButtonClick();
    void ManualButtonClick();
    void DisclaimerButtonClick();
    // A typed character: "e" the item manager on environmental flows, "g" or "w" on economic
    // flows; nothing else.
    void FormKeyPress(char key);
    void StatusBarDblClick(int panel);
    // The timer's interval from the setting; Manage project calls it after changing the setting.
    void setbackupinterval(std::uint8_t backupfreq);

    // Runs a command as its menu item, button or ISO item does.
    void runcommand(Cmd cmd);
    // The state the last refresh applied.
    const MainState& state() const { return m_state; }
    const BackupKeeper& backupkeeper() const { return m_backup; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Escape does not close the main window.
    void reject() override {}

private:
    void buildmenu();
    void buildclassicpanel();
    void buildisopanel();
    void buildstatusbar();
    void buildclientpanel();   // shell/clientpanelform.cpp
    void applystate();
    // The client buttons whose windows are not there yet are not offered.
    void applyclientpanel();
    // Whether each command can run now: built here, or its window registered.
    std::array<bool, commandcount> availablecommands() const;
    bool runbuiltin(Cmd cmd, const CommandPreset& preset);
    void openitemmanager(char kind);
    void toggleprocesslist();
    void toggleeconomicflowlist();
    void registerfiles();
    void openprogramdocument(const std::string& name);
    void showisopopup(IsoLabel label);

    MainState m_state;
    BackupKeeper m_backup;
    std::function<void()> m_oldnosolution;   // the calculation's hook before this window
    bool m_closing = false;
};

// The main window while it exists, else nullptr; other windows refresh it after their changes.
extern TKAVLAForm* KAVLAForm;
// The open list windows, empty while closed.
extern QPointer<TProcessListForm> processlistform;
extern QPointer<TEconomicFlowListForm> economicflowlistform;
// The program's picture: MainImageList's, in the client edition its ".ico" file beside the
// program (the edition's own picture while that file is not there).
QIcon programicon();
