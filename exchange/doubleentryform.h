// exchange/doubleentryform.h: the window "Double entry" (TDoubleEntryForm), the question an
// import asks when an imported value meets a cell that already holds one: the process, the
// flow, both values with their units, the action ("Use &net or total value" preselected) and
// "&Don't ask again". It is the Qt window of UiServices::askdoubleentry.
#pragma once

#include "toolkit/uiservices.h"
#include "toolkit/zorform.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;

class TDoubleEntryForm : public TZorForm {
    Q_OBJECT
public:
    explicit TDoubleEntryForm(QWidget* parent = nullptr);

    QLabel* ItemLabel;
    QLabel* FlowLabel;
    QLabel* ExistingLabel;
    QLabel* ImportedLabel;
    QGroupBox* ActionRadioGroup;
    QButtonGroup* ActionButtons;   // 0 existing, 1 imported, 2 net or total
    QCheckBox* NoRepeatCheckBox;

    // The question's four lines and its preselected action.
    void setquestion(const DoubleEntryQuestion& question);
    // The action and "&Don't ask again" as they stand.
    void takeanswer(DoubleEntryQuestion& question) const;
};

// Asks the question in the window, over the window that is open (the import window).
void askdoubleentrywindow(DoubleEntryQuestion& question);
