// exchange/readingprogressform.h: the "Reading progress" window beside the progress window of
// the EcoSpold and ETH-3 runs: the file and line being read and the count of each list. It
// only displays; it is shown without blocking and freed by the run.
#pragma once

#include "exchange/readingprogress.h"
#include "toolkit/zorform.h"

#include <array>

class QLabel;

class TReadingProgressForm : public TZorForm, public ReadingProgress {
    Q_OBJECT
public:
    explicit TReadingProgressForm(QWidget* parent = nullptr);

    QLabel* FileLabel;
    QLabel* LineLabel;
    // In the order of CountLabel: ProcessesLabel, EconomicFlowsLabel, ... IndustriesLabel.
    std::array<QLabel*, countlabelcount> CountLabels{};

    void FormClick() override;

protected:
    void changed() override { FormClick(); }
};

// The reading-progress window of a run, shown without blocking.
std::unique_ptr<ReadingProgress> makereadingprogressform(QWidget* parent);
