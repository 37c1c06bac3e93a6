// shell/programoptionsform.h: the dialog "Program options" (TProgramOptionsForm): the user skill
// and main screen, the visual settings, automation, warnings, the waste keywords and where the
// settings are stored. Every control writes its setting at once; "Close" closes. On the first
// start it is the welcome form that asks for the skill alone.
#pragma once

#include "toolkit/zorform.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class StringGrid;

class TProgramOptionsForm : public TZorForm {
    Q_OBJECT
public:
    explicit TProgramOptionsForm(QWidget* parent = nullptr);

    // The pages.
    QWidget* UserInterfacePage;
    QWidget* VisualSettingsPage;
    QWidget* AutomationPage;
    QWidget* WarningsPage;
    QWidget* WasteStringsPage;
    QWidget* StoragePage;

    // "&User interface"
    QGroupBox* UserSkillRadioGroup;
    QButtonGroup* UserSkillButtons;
    QGroupBox* MainScreenRadioGroup;
    QButtonGroup* MainScreenButtons;
    QGroupBox* WelcomeGroupBox;
    QPlainTextEdit* WelcomeMemo;
    // "&Visual settings"
    QCheckBox* ShowLabelsCheckBox;
    QCheckBox* ShowSizesCheckBox;
    QCheckBox* ShowCodesCheckBox;
    QCheckBox* FullsizeCheckBox;
    QCheckBox* AllowForeignCheckBox;
    QLineEdit* AllocatedInputsEdit;
    QLineEdit* AllocatedOutputsEdit;
    QComboBox* DecimalSignComboBox;
    QSpinBox* DigitsSpinEdit;
    QCheckBox* AdaptColumnWidthCheckBox;
    QSpinBox* LabelWidthSpinEdit;
    QCheckBox* SeparateColumnsCheckBox;
    // "&Automation"
    QCheckBox* AlternativesNamesCheckBox;
    QCheckBox* AlternativeInputOutputCheckBox;
    QCheckBox* AlternativeValueUnitCheckBox;
    QCheckBox* AlternativeLabelCheckBox;
    QCheckBox* AlternativeNameCheckBox;
    QCheckBox* WizardNewProcessCheckBox;
    QCheckBox* WizardNewAlternativeCheckBox;
    QCheckBox* WizardNewEconomicFlowCheckBox;
    QCheckBox* WizardNewEnvironmentalFlowCheckBox;
    // "&Warnings": Beep, Flash, Show message, Show balloon, Turn monitor on, Activate
    std::array<QCheckBox*, 6> NoticeCheckBoxes{};
    QComboBox* AfterComboBox;
    QCheckBox* AllocationChangesCheckBox;
    QCheckBox* AllocationErrorsCheckBox;
    QCheckBox* WastesCheckBox;
    // "&Waste strings"
    StringGrid* WasteStringGrid;
    QPushButton* AddWasteStringButton;
    QPushButton* EditWasteStringButton;
    QPushButton* DeleteWasteStringButton;
    // "&Storage of settings"
    QGroupBox* CloseProjectRadioGroup;
    QButtonGroup* CloseProjectButtons;
    QLabel* RegistryLabel;
    QPushButton* SaveRegistryButton;
    QPushButton* OpenRegistryButton;
    QLabel* InifileLabel;
    QPushButton* SaveInifileButton;
    QPushButton* OpenInifileButton;
    QPushButton* OpenRecentButton;
    QPushButton* OpenDefaultsButton;
    QLabel* SourceLabel;

    void FormClick() override;
    // The first-run form: the skill alone, under the welcome text.
    void setwelcome();
    // The skill item chosen (0..2), -1 when none is.
    int chosenskill() const;

    void UserSkillRadioGroupClick(int item);
    void MainScreenRadioGroupClick(int item);
    void AlternativesNamesCheckBoxClick();
    void DecimalSignComboBoxChange(int item);
    void AddWasteStringButtonClick();
    void EditWasteStringButtonClick();
    void DeleteWasteStringButtonClick();
    void CloseProjectRadioGroupClick(int item);
    // 'R' the registry, 'F' the INI file.
    void SaveSettingsClick(char store);
    void OpenSettingsClick(char store);
    void OpenDefaultsButtonClick();
    void OpenRecentButtonClick();

private:
    void builduserinterface();
    void buildvisualsettings();
    void buildautomation();
    void buildwarnings();
    void buildwastestrings();
    void buildstorage();
    // A box that shows and toggles one boolean setting.
    QCheckBox* settingbox(const char* caption, bool* setting);
    void refreshmainwindow();

    std::vector<std::pair<QCheckBox*, bool*>> m_settingboxes;
};
