// editors/metainfo2form.h: the ELCD (ILCD) meta-information windows: the process editor
// "Meta-information (ELCD)" (TProcessMetaInformation2Form), the reference dialog "Reference (ELCD)"
// (TReference2Form) through which every reference is changed, the flow editor (TFlowMetaInformation2Form)
// with its "Flow property" dialog, and the source editor "Source (ELCD)" (TSource2Form), which shows
// and writes a source data set file in the sources folder of the ELCD folder.
//
// References name their targets relative to the ELCD folder (the setting "ELCDpath"). A file the user
// chooses must lie in the folder its reference will name, or it is refused with a message; links,
// "Open" and "Visit" go only through the shell function, and "Visit" only to web addresses.
#pragma once

#include "editors/metabinding.h"
#include "editors/sourcedataset.h"
#include "model/ilcdreference.h"
#include "toolkit/zorform.h"

#include <array>
#include <string>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class StringGrid;

class TReference2Form : public TZorForm {
    Q_OBJECT
public:
    explicit TReference2Form(QWidget* owner = nullptr);

    // 'S' source or 'C' contact data set: where Select looks and what it names; any other
    // character: the ELCD folder itself, a bare file name as uri and no type.
    char kind = ' ';

    QLineEdit* RefObjectIDEdit;
    QLineEdit* VersionEdit;
    QLineEdit* TypeEdit;
    QLineEdit* URIEdit;
    QLineEdit* ShortDescriptionEdit;
    QLineEdit* SubReferenceEdit;
    QPushButton* SelectButton;
    QPushButton* ClearButton;
    QPushButton* NewButton;
    QPushButton* EditButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void fill(const ReferenceEdits& edits);
    ReferenceEdits edits() const;

    // Hints, and the uri as a link to the source editor when it is not empty.
    void FormShow() override;
    // A data set file of the kind's folder; its UUID is checked before any box changes.
    void SelectButtonClick();
    void ClearButtonClick();
    // A new source data set in the source editor; once saved, the reference names it.
    void NewButtonClick();
    // The source data set the uri names, in the source editor; nothing comes back from it.
    void URIEditClick();
    void EditButtonClick();
};

// The reference dialog as the model's editreference opens it (owned by the window in front).
bool referencedialog(ReferenceEdits& edits, char letter);

class TSource2Form : public TZorForm {
    Q_OBJECT
public:
    explicit TSource2Form(QWidget* owner = nullptr);

    // The file shown, read when the editor is shown; empty for a new data set.
    std::string sourcefile;
    // The reference to the data set format; after a save, the reference to the saved data set.
    Treference2 formatreference;

    QLineEdit* UUIDEdit;
    QLineEdit* ShortNameEdit;
    QLineEdit* SourceCitationEdit;
    QLineEdit* CategoryInformationEdit;
    QLineEdit* PublicationTypeEdit;
    QLineEdit* ReferenceToDigitalFileEdit;
    QPushButton* ReferenceToDigitalFileSelectButton;
    QLineEdit* DateAndTimeCompletedEdit;
    QLineEdit* ReferenceToDataSetFormatEdit;
    QPushButton* ReferenceToDataSetFormatDetailsButton;
    QLineEdit* DataSetVersionEdit;
    QLineEdit* PermanentDataSetURIEdit;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QPushButton* ForeignCharButton;

    // The boxes and the format reference from a data set, and back.
    void fill(const SourceDataSet& dataset);
    SourceDataSet read() const;

    // Reads `sourcefile` when set ("Can not open file" leaves the boxes empty), then refreshes;
    // "&Save ..." waits for the first change.
    void FormShow() override;
    // Hints and links; "&Save ..." enabled.
    void FormClick() override;
    void ReferenceToDigitalFileSelectButtonClick();
    void ReferenceToDigitalFileEditClick();
    void PermanentDataSetURIEditClick();
    void ReferenceToDataSetFormatEditClick();
    void ReferenceToDataSetFormatDetailsButtonClick();
    // The save dialog in the sources folder; the file is written there and the editor closes with
    // OK. Cancel, a folder elsewhere or a failed write leave it open.
    void SaveButtonClick();
};

class TProcessMetaInformation2Form : public TZorForm {
    Q_OBJECT
public:
    explicit TProcessMetaInformation2Form(QWidget* owner = nullptr);

    QLineEdit* UUIDEdit;
    QLineEdit* BaseNameEdit;
    QLineEdit* MixTypeAndLocationEdit;
    QLineEdit* SynonymsEdit;
    QLineEdit* CategoryLevel0Edit;
    QLineEdit* CategoryLevel1Edit;
    QLineEdit* StatisticalClassificationCodeEdit;
    QLineEdit* GeneralCommentEdit;
    QLineEdit* TypeEdit;
    QLineEdit* ReferenceToReferenceFlowEdit;
    QLineEdit* ReferenceYearEdit;
    QLineEdit* DataSetValidUntilEdit;
    QLineEdit* TimeRepresentativityDescriptionEdit;
    QLineEdit* LocationEdit;
    QLineEdit* DescriptionOfRestrictionstEdit;
    QLineEdit* TechnologyDescriptionAndIncludedProcessesAndLCIResultsEdit;
    QLineEdit* TechnologicalApplicabilityEdit;
    QLineEdit* TypeOfDataSetEdit;
    QLineEdit* LCIMethodPrincipleEdit;
    QLineEdit* DeviationFromLCIMethodPrincipleEdit;
    QLineEdit* AllocationOrSystemExpansionPrinciplesEdit;
    QLineEdit* DeviationsFromAllocationOrSystemExpansionPrinciplesEdit;
    QLineEdit* ModellingConstantsEdit;
    QLineEdit* DeviationFromModellingConstantsEdit;
    QLineEdit* DataCompletenessPrinciplesEdit;
    QLineEdit* DeviationFromDataCompletenessPrinciplesEdit;
    QLineEdit* DataSelectionAndCombinationPrinciplesEdit;
    QLineEdit* DeviationFromDataSelectionAndCombinationPrinciplesEdit;
    QLineEdit* DataTreatmentAndExtrapolationsPrinciplesEdit;
    QLineEdit* DeviationFromDataTreatmentAndExtrapolationsPrinciplesEdit;
    QLineEdit* SamplingProcedureEdit;
    QLineEdit* UseAdviceForDataSetEdit;
    QLineEdit* ApprovalOfOverallConformityEdit;
    QLineEdit* NomenclatureAndHierarchyConformityEdit;
    QLineEdit* MethodologicalConformityEdit;
    QLineEdit* ReviewConformityEdit;
    QLineEdit* DocumentationConformityEdit;
    QLineEdit* IntendedApplicationEdit;
    QLineEdit* DateAndTimeCompletedEdit;
    QLineEdit* DataSetVersionEdit;
    QLineEdit* PermanentDataSetURIEdit;
    QLineEdit* WorkFlowAndPublicationStatusEdit;
    QLineEdit* CopyrightEdit;
    QLineEdit* AccessRestrictionsEdit;
    QPushButton* PermanentDataSetURIOpenButton;   // "Visit"

    // The eleven references in the record's order (Process2Reference): the box showing each
    // one's short description, its "Details ..." and, where the box is no link, its "Open".
    QLineEdit* ReferenceToSourceEdit;
    QLineEdit* ReferenceToLCIMethodAndAllocationPrinciplesAndModellingEdit;
    QLineEdit* ReferenceToConformitySystemEdit;
    QLineEdit* ReferenceToCommissionerEdit;
    QLineEdit* ReferenceToPersonOrEntityGeneratingTheDataSetEdit;
    QLineEdit* ReferenceToDataSetFormatEdit;
    QLineEdit* ReferenceToOriginOfDataSetEdit;
    QLineEdit* ReferenceToPersonOrEntityEnteringTheDataEdit;
    QLineEdit* DataSetUseApprovalEdit;
    QLineEdit* ReferenceToPublicationEdit;
    QLineEdit* ReferenceToOwnershipOfDataSetEdit;
    std::array<QPushButton*, process2referencecount> DetailsButtons{};
    std::array<QPushButton*, process2referencecount> OpenButtons{};   // nullptr beside a link box

    StringGrid* ReferenceToTechnologyFlowDiagrammOrPictureStringGrid;
    QPushButton* FlowDiagramDetailsButton;
    QPushButton* FlowDiagramOpenButton;
    QPushButton* FlowDiagramAddButton;
    StringGrid* ReferenceToDataSourceStringGrid;
    QPushButton* DataSourceDetailsButton;
    QPushButton* DataSourceOpenButton;
    QPushButton* DataSourceAddButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    bool locked = false;   // OK stays disabled

    void fill(const ProcessMeta2View& view);
    void setlocked(bool lock);
    // The texts as the boxes hold them, the references and lists as the working copies.
    ProcessMeta2View read() const;
    // The working copy of a reference and its box.
    Treference2& reference(Process2Reference which) { return m_view.references[static_cast<std::size_t>(which)]; }
    QLineEdit* referencebox(Process2Reference which) const;

    void FormShow() override;
    void DetailsButtonClick(Process2Reference which);
    void OpenButtonClick(Process2Reference which);
    void PermanentDataSetURIOpenButtonClick();
    // The lists: 0 flow diagrams, 1 data sources.
    void ListDetailsButtonClick(int list);
    void ListAddButtonClick(int list);
    void ListOpenButtonClick(int list);
    void ListGridClick(int list);
    void accept() override;

private:
    std::vector<Treference2>& worklist(int list);
    StringGrid* listgrid(int list) const;

    ProcessMeta2View m_view;
};

class TFlowPropertyForm : public TZorForm {
    Q_OBJECT
public:
    explicit TFlowPropertyForm(QWidget* owner = nullptr);

    Treference2 reference;

    QLineEdit* MeanValueEdit;
    QLineEdit* MinimumValueEdit;
    QLineEdit* MaximumValueEdit;
    QLineEdit* UncertaintyDistributionTypeEdit;
    QLineEdit* RelativeStdDevInEdit;
    QLineEdit* DataDerivationTypeStatusEdit;
    QLineEdit* ReferenceEdit;   // with the frame's DetailsButton beside it
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // A row of the flow property grid (8 cells) into the boxes; nothing goes back.
    void fill(const std::vector<std::string>& row);
    // The reference dialog on a copy of the reference.
    void DetailsButtonClick() override;
};

class TFlowMetaInformation2Form : public TZorForm {
    Q_OBJECT
public:
    explicit TFlowMetaInformation2Form(QWidget* owner = nullptr);

    // Lives only while the editor is open: no record holds it.
    std::vector<Tcompletenessavailabilityimpactfactors> completenessfactors;

    QLineEdit* CategoryLevel0Edit;
    QLineEdit* CategoryLevel1Edit;
    QLineEdit* UUIDEdit;
    QLineEdit* CASNumberEdit;
    QLineEdit* GeneralCommentEdit;
    QLineEdit* SynonymsEdit;
    QLineEdit* SumFormulaEdit;
    StringGrid* StatisticalClassificationStringGrid;
    QPushButton* StatisticalClassificationAddButton;
    QPushButton* StatisticalClassificationEditButton;
    QPushButton* StatisticalClassificationDeleteButton;
    StringGrid* ReferenceToSourceStringGrid;
    QPushButton* ReferenceToSourceAddButton;
    QPushButton* ReferenceToSourceEditButton;
    QPushButton* ReferenceToSourceDeleteButton;
    QLineEdit* BaseNameEdit;
    QLineEdit* TreatmentStandardsRoutesEdit;
    QLineEdit* MixTypeAndLocationEdit;
    QLineEdit* FlowPropertiesEdit;
    QLineEdit* ReferenceToReferenceFlowPropertyEdit;
    QLineEdit* LocationOfSupplyEdit;
    QLineEdit* TypeOfDataSetEdit;
    QLineEdit* CompletenessOtherProblemFieldEdit;
    QLineEdit* ReferenceToConformitySystemEdit;
    QPushButton* ConformitySystemDetailsButton;   // hidden: it opened the data set format
    QGroupBox* SupportedMethodsGroupBox;
    StringGrid* ReferenceToSupportedImpactAssessmentMethodsStringGrid;
    QPushButton* ReferenceToSupportedImpactAssessmentMethodsAddButton;
    QPushButton* ReferenceToSupportedImpactAssessmentMethodsEditButton;
    QPushButton* ReferenceToSupportedImpactAssessmentMethodsDeleteButton;
    StringGrid* CompletenessAvailabilityImpactFactorsStringGrid;
    QPushButton* CompletenessAvailabilityImpactFactorsAddButton;
    QPushButton* CompletenessAvailabilityImpactFactorsEditButton;
    QPushButton* CompletenessAvailabilityImpactFactorsDeleteButton;
    QLineEdit* DateAndTimeCompletedEdit;
    QLineEdit* DataSetVersionEdit;
    QLineEdit* PermanentDataSetURIEdit;
    QPushButton* PermanentDataSetURIButton;   // "Visit"
    QLineEdit* CopyrightEdit;
    QLineEdit* AccessRestrictionsEdit;
    QLineEdit* ReferenceToDataSetFormatEdit;
    QPushButton* DataSetFormatDetailsButton;
    QLineEdit* ReferenceToPersonOrEntityEnteringTheDataEdit;
    QPushButton* DataEnteredByDetailsButton;
    QLineEdit* ReferenceToOwnershipOfDataSetEdit;
    QPushButton* OwnershipDetailsButton;
    StringGrid* FlowPropertiesStringGrid;
    QPushButton* FlowPropertiesEditButton;
    QPushButton* FlowPropertiesAddButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // Boxes, working lists and the flow property grid from the view. An economic flow has no
    // supported methods, an environmental flow no location of supply: those stay disabled.
    void fill(const FlowMeta2View& view);
    FlowMeta2View read() const;
    // The working copies the buttons change.
    FlowMeta2View& working() { return m_view; }

    // The show step, also run after every list action.
    void FormShow() override;
    // The reference dialog on a reference, without a kind.
    void viewreference(Treference2& reference);
    void PermanentDataSetURIButtonClick();
    void StatisticalClassificationStringGridClick();
    void StatisticalClassificationAddButtonClick();
    void StatisticalClassificationEditButtonClick();
    void StatisticalClassificationDeleteButtonClick();
    void ReferenceToSourceAddButtonClick();
    void ReferenceToSourceEditButtonClick();
    void ReferenceToSourceDeleteButtonClick();
    void ReferenceToSupportedImpactAssessmentMethodsAddButtonClick();
    void ReferenceToSupportedImpactAssessmentMethodsEditButtonClick();
    void ReferenceToSupportedImpactAssessmentMethodsDeleteButtonClick();
    void CompletenessAvailabilityImpactFactorsAddButtonClick();
    void CompletenessAvailabilityImpactFactorsEditButtonClick();
    void CompletenessAvailabilityImpactFactorsDeleteButtonClick();
    void FlowPropertiesEditButtonClick();
    void FlowPropertiesAddButtonClick();
    void accept() override;

protected:
    void griddoubleclick(StringGrid* grid, int col, int row) override;

private:
    void showpropertygrid();

    FlowMeta2View m_view;
};
