/*
 * Shows how far a run's reading has come in a modeless window: labels are built once in the
 * constructor, and FormClick then rewrites their texts from the ReadingProgress base, again
 * whenever changed() is called.
 */
#include "exchange/readingprogressform.h"

#include "toolkit/formlayout.h"
#include "toolkit/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TReadingProgressForm::TReadingProgressForm(QWidget* parent) : TZorForm(parent, "Reading progress")
{
    FileLabel = new QLabel(this);
    LineLabel = new QLabel(this);
    auto* items = new QGroupBox("Items", this);
    auto* grid = new QGridLayout(items);
    // The grid fills downwards, seven labels to a column: k = 8 goes to row 1 of column 1.
    for (std::size_t k = 0; k < countlabelcount; ++k) {
        CountLabels[k] = new QLabel(items);
        // Two columns, so that the window stays small beside the progress window.
        grid->addWidget(CountLabels[k], static_cast<int>(k % 7), static_cast<int>(k / 7));
    }
    body()->addWidget(FileLabel);
    body()->addWidget(LineLabel);
    body()->addWidget(items);
    setformlayout(this, formlayout::dialog);
    // The texts go in before adjustSize, which would otherwise measure empty labels.
    FormClick();
    adjustSize();
}

void TReadingProgressForm::FormClick()
{
    FileLabel->setText(qt(filetext()));
    LineLabel->setText(qt(linetext()));
    for (std::size_t k = 0; k < countlabelcount; ++k) CountLabels[k]->setText(qt(counttext(static_cast<CountLabel>(k))));
}

std::unique_ptr<ReadingProgress> makereadingprogressform(QWidget* parent)
{
    // The returned pointer owns the window although it has a parent, so it has to be released
    // before the parent is destroyed.
    auto form = std::make_unique<TReadingProgressForm>(parent);
    form->setModal(false);
    form->show();
    return form;
}
