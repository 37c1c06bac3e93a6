// editors/metainfoform.h: the five EcoSpold meta-information dialogs: the process editor
// "Meta-information (EcoSpold)" (TProcessMetaInformation1Form, also shown read-only for impact
// categories), its source, person and data set information dialogs, and the flow editor
// (TFlowMetaInformation1Form). The editors never touch the project: they show a view
// (editors/metabinding.h) and give back what the user made of it; their callers store it on OK.
//
// The View buttons of the item editor and of the Edit flow dialog, and the reference dialog of the
// model's editreference, open these editors and the ELCD ones (editors/metainfo2form.h) once
// installmetainformationeditors has run.
#pragma once

#include "editors/metabinding.h"
#include "toolkit/zorform.h"

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class StringGrid;

class TProcessMetaInformation1Form : public TZorForm {
    Q_OBJECT
public:
    explicit TProcessMetaInformation1Form(QWidget* owner = nullptr);

    // The working values that have no control of their own.
    DatasetInformationView datasetinformation;
    std::string validatortext;
    std::string dataentrypersontext;
    std::string datageneratortext;
    std::string publishedsourcetext;

    QLineEdit* NumberEdit;
    QLineEdit* NameEdit;
    QLineEdit* LocalNameEdit;
    QLineEdit* AmountEdit;
    QLineEdit* CategoryEdit;
    QLineEdit* SubCategoryEdit;
    QLineEdit* LocalCategoryEdit;
    QLineEdit* LocalSubCategoryEdit;
    QLabel* IncludedProcessesLabel;
    QLineEdit* IncludedProcessesEdit;
    QLineEdit* GeneralCommentEdit;
    QLabel* FormulaLabel;
    QLineEdit* FormulaEdit;
    QLabel* CASNumberLabel;
    QLineEdit* CASNumberMaskEdit;
    QLabel* StatisticalClassificationLabel;
    QLineEdit* StatisticalClassificationEdit;
    QPlainTextEdit* SynonymMemo;
    QComboBox* UnitComboBox;
    QCheckBox* InfrastructureProcessCheckBox;
    QCheckBox* InfrastructureIncludedCheckBox;
    QCheckBox* DatasetRelatesToProductCheckBox;
    QComboBox* LocationComboBox;
    QLineEdit* GeographyTextEdit;
    QGroupBox* TechnologyGroupBox;
    QLineEdit* TechnologyTextEdit;
    QLineEdit* StartYearEdit;
    QLineEdit* EndYearEdit;
    QLineEdit* TimePeriodTextEdit;
    QCheckBox* DataValidForEntirePeriodCheckBox;
    QPushButton* DataSetInformationButton;
    QLineEdit* ProductionVolumeEdit;
    QLineEdit* SamplingProcedureEdit;
    QLineEdit* ExtrapolationsEdit;
    QLineEdit* UncertaintyAdjustmentsEdit;
    QLineEdit* PercentMaskEdit;
    StringGrid* SourcesStringGrid;
    QPushButton* AddSourceButton;
    QPushButton* EditSourceButton;
    QPushButton* DeleteSourceButton;
    QLineEdit* ProofReadingDetailsEdit;
    QComboBox* ProofReadingValidatorComboBox;
    QComboBox* DataEntryByPersonComboBox;
    QComboBox* QualityNetworkComboBox;
    QComboBox* DataGeneratorAndPublicationPersonComboBox;
    QComboBox* DataPublishedInComboBox;
    QComboBox* ReferenceToPublishedSourceComboBox;
    QComboBox* AccessRestrictedToComboBox;
    QLineEdit* PageNumbersEdit;
    QCheckBox* CopyrightCheckBox;
    StringGrid* PersonsStringGrid;
    QPushButton* EditPersonButton;
    QPushButton* AddPersonButton;
    QPushButton* DeletePersonButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ForeignCharButton;

    // A locked item: OK stays disabled, whatever the number.
    bool locked = false;

    // Every control and working value from the view; the unit and region lists as given. A
    // category's view hides what only processes have.
    void fill(const ProcessMeta1View& view, const MetaNameLists& lists);
    void setlocked(bool lock);
    // What the controls now hold.
    ProcessMeta1View read() const;

    void FormShow() override;
    void NumberEditChange();
    void UnitComboBoxChange();
    void LocationComboBoxChange();
    void AddSourceButtonClick();
    void EditSourceButtonClick();
    void DeleteSourceButtonClick();
    void AddPersonButtonClick();
    void EditPersonButtonClick();
    void DeletePersonButtonClick();
    void DataSetInformationButtonClick();
    // The published-source list from the sources grid, the entry equal to its working text chosen.
    void updatesources();
    // The three person lists from the persons grid (the validator list only adds: its callers
    // empty it first).
    void updatepersons();
    // OK with a number, a source's number or year or a person's number that is not an integer
    // says so and keeps the editor open.
    void accept() override;

private:
    void setsourcebuttons();
    void setpersonbuttons();
    void sourceschanged();
    void personschanged();
    GridRows gridrows(const StringGrid* grid) const;

    ProcessMeta1View m_filled;
};

class TSourceMetaInformationForm : public TZorForm {
    Q_OBJECT
public:
    explicit TSourceMetaInformationForm(QWidget* owner = nullptr);

    QLineEdit* NumberEdit;
    QComboBox* SourceTypeComboBox;
    QLineEdit* FirstAuthorEdit;
    QLineEdit* AdditionalAuthorsEdit;
    QLineEdit* JournalEdit;
    QLineEdit* VolumeNoEdit;
    QLineEdit* IssueNoEdit;
    QLineEdit* NameOfEditorsEdit;
    QLineEdit* TitleOfAnthologyEdit;
    QLineEdit* PlaceOfPublicationEdit;
    QLineEdit* PublisherEdit;
    QLineEdit* YearEdit;
    QLineEdit* TitleEdit;
    QLineEdit* PageNumbersEdit;
    QLineEdit* TextEdit;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ForeignCharButton;

    // A row of the sources grid (15 cells) into the boxes, and back.
    void fill(const std::vector<std::string>& row);
    std::vector<std::string> row() const;

private:
    std::vector<std::string> m_filled;
};

class TPersonMetaInformationForm : public TZorForm {
    Q_OBJECT
public:
    explicit TPersonMetaInformationForm(QWidget* owner = nullptr);

    QLineEdit* NumberEdit;
    QLineEdit* NameEdit;
    QLineEdit* AddressEdit;
    QLineEdit* TelephoneEdit;
    QLineEdit* TelefaxEdit;
    QLineEdit* EmailEdit;
    QLineEdit* CompanyCodeEdit;
    QLineEdit* CountryCodeEdit;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ForeignCharButton;

    // A row of the persons grid (8 cells) into the boxes, and back.
    void fill(const std::vector<std::string>& row);
    std::vector<std::string> row() const;
};

class TDataSetInformationForm : public TZorForm {
    Q_OBJECT
public:
    explicit TDataSetInformationForm(QWidget* owner = nullptr);

    // Copied in before showing, out after OK.
    DatasetInformationView datasetinformation;

    QComboBox* TypeComboBox;   // shown, never changed
    QComboBox* EnergyValuesComboBox;
    QLineEdit* TimeStampEdit;
    QPushButton* TimeStampNowButton;
    QLineEdit* VersionMaskEdit;
    QLineEdit* InternalVersionMaskEdit;
    QLineEdit* LanguageCodeEdit;
    QLineEdit* LocalLanguageCodeEdit;
    QCheckBox* ImpactAssessmentResultCheckBox;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ForeignCharButton;

    void FormShow() override;
    // "yyyy-MM-ddTHH:mm", locale-independent.
    void TimeStampNowButtonClick();
    // Stores every control into the record, then closes.
    void accept() override;
};

class TFlowMetaInformation1Form : public TZorForm {
    Q_OBJECT
public:
    explicit TFlowMetaInformation1Form(QWidget* owner = nullptr);

    DatasetInformationView datasetinformation;

    QLineEdit* NumberEdit;
    QLineEdit* NameEdit;
    QLineEdit* LocalNameEdit;
    QLineEdit* CategoryEdit;
    QLineEdit* LocalCategoryEdit;
    QLineEdit* SubCategoryEdit;
    QLineEdit* LocalSubCategoryEdit;
    QLineEdit* FormulaEdit;
    QLineEdit* CASNumberMaskEdit;
    QComboBox* UnitComboBox;
    QLineEdit* ReferenceToSourceEdit;
    QLineEdit* PageNumbersEdit;
    QCheckBox* InfrastructureProcessCheckBox;
    QCheckBox* DatasetRelatesToProductCheckBox;
    QPushButton* DataSetInformationButton;
    QComboBox* LocationComboBox;
    QComboBox* QualityNetworkComboBox;   // nothing fills or reads it
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ForeignCharButton;

    // An environmental flow's view hides the infrastructure box.
    void fill(const FlowMeta1View& view, const MetaNameLists& lists);
    FlowMeta1View read() const;

    void NumberEditChange();
    void UnitComboBoxChange();
    void LocationComboBoxChange();
    void DataSetInformationButtonClick();
    void accept() override;

private:
    FlowMeta1View m_filled;
};

// The editors' hooks: the item editor's meta-information "Edit ...", the Edit flow dialog's
// View, and the model's reference dialog. Installs them beside the hooks of other windows.
void installmetainformationeditors();
