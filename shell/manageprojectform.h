// shell/manageprojectform.h: the window "Manage project" (TManageProjectForm), where the user
// names and describes the project, chooses its analysis method, defaults, currency and
// financial options, locks its data behind permissions and a password, sets the automatic
// backup, tidies memory and tunes the inventory calculation. Every control writes straight into
// the project; there is no OK or Cancel. Its Open, Save and New run the project sequences
// (shell/projectcommands.h), also on an instance that is never shown.
#pragma once

#include "shell/manageproject.h"
#include "shell/projectforms.h"
#include "toolkit/zorform.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TManageProjectForm : public TZorForm {
    Q_OBJECT
public:
    explicit TManageProjectForm(QWidget* parent = nullptr);
    ~TManageProjectForm() override;

    // Whether the expert controls are shown; for the whole run, set at each creation from the
    // skill level.
    static bool details;

    QGroupBox* ProjectGroupBox;
    QPushButton* OpenProjectButton;
    QPushButton* SaveProjectButton;
    QPushButton* NewProjectButton;
    QLabel* ItemLabel;
    QLineEdit* ItemEdit;   // the project's file
    QPushButton* ForeignButton1;
    QPushButton* ForeignButton2;

    QWidget* NameTabSheet;
    QWidget* SettingsTabSheet;
    QWidget* ProtectionTabSheet;
    QWidget* AdvancedTabSheet;

    // "Name e&tc."
    QGroupBox* DataEntryGroupBox;
    QGroupBox* FilePropertiesGroupBox;
    QLineEdit* NameEdit;
    QLineEdit* DescriptionEdit;
    QLineEdit* AuthorEdit;
    QLineEdit* DateEdit;
    QPushButton* TodayButton;
    QPushButton* DefaultAuthorButton;
    QLineEdit* SavedEdit;
    QLineEdit* VersionEdit;
    // "Settin&gs"
    QGroupBox* AnalysisMethodGroupBox;
    QPushButton* AnalysisMethodA11Button;
    QPushButton* AnalysisMethodA12Button;
    QPushButton* AnalysisMethodA21Button;
    QPushButton* AnalysisMethodA22Button;
    QPushButton* ProcessAnalysisButton;
    QPushButton* IOAnalysisButton;
    QPushButton* HybridAnalysisButton;
    QLabel* MethodLabel;
    QLineEdit* DefaultAuthorEdit;
    QComboBox* DefaultRegionComboBox;
    QComboBox* DefaultProcessUnitComboBox;
    QComboBox* DefaultProcessAllocationComboBox;
    QCheckBox* DefaultProcessesCheckBox;
    QCheckBox* DefaultIndustriesCheckBox;
    QCheckBox* DefaultCategoriesCheckBox;
    QCheckBox* DefaultTotalsCheckBox;
    QComboBox* CurrencyComboBox;
    QCheckBox* FinancialEconomicFlowsCheckBox;
    QCheckBox* FinancialEnvironmentalFlowsCheckBox;
    QCheckBox* FinancialAlternativesCheckBox;
    // "Prote&ction and memory"
    QComboBox* BackupTimeComboBox;
    QLabel* LastBackupLabel;
    QPushButton* BackupNowButton;
    // Edit alternatives, processes, industries, categories, families, totals.
    std::array<QCheckBox*, 6> EditCheckBoxes{};
    QLabel* PasswordStatusLabel;
    QPushButton* SetPasswordButton;
    QPushButton* ClearPasswordButton;
    QCheckBox* SparseMatricesCheckBox;
    QPushButton* MinimizeButton;
    QPushButton* CleanupUnusedButton;
    QPushButton* DestroyTemporaryDataButton;
    QPushButton* CleanupAllocationButton;
    QCheckBox* CheckMemoryCheckBox;
    QPushButton* CheckButton;
    // "Ad&vanced inventory calculation"
    QComboBox* SolutionMethodComboBox;
    QComboBox* SkipEmptyComboBox;
    QComboBox* CompletenessComboBox;
    QComboBox* InversionMethodComboBox;
    QComboBox* PseudoInversionMethodComboBox;
    QComboBox* InversionPrecisionComboBox;
    QComboBox* RescalingComboBox;
    QPushButton* RestoreButton;

    void FormClick() override;
    void FormShow() override;
    void PrintButtonClick() override;
    // Whether the window may close: not while the analysis method is undefined.
    bool FormCloseQuery();

    // The project sequences. New closes the window at its end.
    void OpenProjectButtonClick();
    void SaveProjectButtonClick();
    void NewProjectButtonClick();
    void BackupNowButtonClick();
    void BackupTimeComboBoxChange(int index);
    // A permission box: its permission flips only past the password.
    void EditCheckBoxClick(std::size_t permission);
    void SetPasswordButtonClick();
    void ClearPasswordButtonClick();
    void DefaultRegionComboBoxChange(int entry);
    void MinimizeButtonClick();

    // The project's description on the open output dialog: all pages, each ended as an item,
    // or only the active page's block.
    void outputitem(TOutputForm& output, bool onlythispage);
    // As the inventory window opens it: only the advanced page, without the project group.
    void showadvancedonly();

    // Every way of closing asks FormCloseQuery first.
    void done(int result) override;

private:
    void buildname();
    void buildsettings();
    void buildprotection();
    void buildadvanced();
    void fillname();
    void fillsettings();
    void fillprotection();
    void filladvanced();
    void refreshall();
    // Stores an edit's text in a project text when the user changed it.
    void storetext(QLineEdit* edit, std::string& field, bool refresh = true);
    // An advanced choice box writes its option.
    void optionbox(QComboBox* box, std::int32_t* option, int offset);

    WindowProjectDialogs m_dialogs;
    ProjectCommands m_commands;
    bool m_advancedonly = false;
};
