// The client edition's panel of the main window (GREBEGroupBox): its picture and its eleven
// buttons, and what they do. The rules without the window are in shell/clientpanel.h.
#include "calc/impactresultsform.h"
#include "model/projectdata.h"
#include "shell/kavlaform.h"
#include "shell/manageprojectform.h"
#include "shell/selectalternativesform.h"
#include "toolkit/help.h"
#include "toolkit/uiservices.h"
#include "toolkit/widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using B = ClientPanelButton;

// A click on the picture.
class ClickFilter : public QObject {
public:
    // The parent owns the filter and deletes it with itself, so the caller keeps no pointer to it.
    ClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts on the release of whichever mouse button, and returning true keeps that event from
        // the watched widget. Other events take the normal path through the base class.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// The edition's picture: a chain of links over the fields it is about.
QPixmap clientpicture()
{
    // A new pixmap has undefined contents, so the gradient has to fill the whole of it before
    // anything else is drawn.
    QPixmap picture(200, 260);
    QPainter paint(&picture);
    paint.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 260);
    sky.setColorAt(0, QColor(120, 170, 220));
    // The stops at 0.55 and 0.56 lie less than three pixels apart at a height of 260, about 143
    // and 146, which gives a sharp horizon instead of a slow blend from sky to field.
    sky.setColorAt(0.55, QColor(200, 225, 240));
    sky.setColorAt(0.56, QColor(110, 160, 70));
    sky.setColorAt(1, QColor(60, 110, 40));
    paint.fillRect(picture.rect(), sky);
    paint.setPen(QPen(QColor(180, 20, 20), 6));
    // Each link is 48 wide but starts only 42 after the one before, so neighbours overlap by 6.
    // They start at 18, 60, 102 and 144, and the last ends at 192, inside the width of 200.
    for (int k = 0; k < 4; ++k) paint.drawEllipse(QRectF(18 + k * 42, 150, 48, 30));
    QFont font = paint.font();
    font.setPointSize(26);
    font.setBold(true);
    paint.setFont(font);
    paint.setPen(Qt::white);
    paint.drawText(QRect(0, 40, 200, 60), Qt::AlignCenter, "GREBE");
    return picture;
}

// Stacks the buttons from top to bottom in the order given. The box starts without a parent and
// gets one when it is added to the panel's layout; the buttons move from the panel into the box.
QGroupBox* redgroup(std::initializer_list<QPushButton*> buttons)
{
    auto* box = new QGroupBox;
    box->setStyleSheet("QGroupBox { border: 2px solid #b41414; border-radius: 4px; margin-top: 4px; }");
    auto* layout = new QVBoxLayout(box);
    for (QPushButton* b : buttons) layout->addWidget(b);
    return box;
}

}  // namespace

// Works in passes that depend on each other: create all buttons, connect them, then lay them out.
// GREBEButtons must be filled first, because everything after the loop looks its button up there
// by enumerator.
void TKAVLAForm::buildclientpanel()
{
    for (const ClientButtonSpec& spec : clientbuttontable()) {
        auto* b = new QPushButton(qt(spec.caption), GREBEGroupBox);
        b->setObjectName(spec.name);
        b->setToolTip(qt(spec.hint));
        sethelpcontext(b, clienthelpcontext);
        b->setMinimumHeight(36);
        GREBEButtons[static_cast<std::size_t>(spec.button)] = b;
    }
    const auto at = [this](B b) { return GREBEButtons[static_cast<std::size_t>(b)]; };
    // The connected lambda copies the handler, since it runs long after `wire` is gone. Passing
    // the form as context ends the connection when the form is destroyed.
    const auto wire = [this, &at](B b, void (TKAVLAForm::*handler)()) {
        connect(at(b), &QPushButton::clicked, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    wire(B::openexisting, &TKAVLAForm::OpenExistingButtonClick);
    wire(B::calculateresults, &TKAVLAForm::CalculateResultsButtonClick);
    wire(B::editdata, &TKAVLAForm::EditDataButtonClick);
    wire(B::comparechains, &TKAVLAForm::CompareChainsButtonClick);
    wire(B::selectchains, &TKAVLAForm::SelectChainsButtonClick);
    wire(B::savedata, &TKAVLAForm::SaveDataButtonClick);
    wire(B::exit, &TKAVLAForm::ExitButtonClick);
    wire(B::calculateindicator, &TKAVLAForm::CalculateIndicatorButtonClick);
    wire(B::auxilliary, &TKAVLAForm::AuxilliaryButtonClick);
    wire(B::manual, &TKAVLAForm::ManualButtonClick);
    wire(B::disclaimer, &TKAVLAForm::DisclaimerButtonClick);
    // These four are entered in a second array with an enumeration of its own. Both arrays point
    // to the same widgets, so a change through one shows through the other.
    ClientButtons[static_cast<std::size_t>(ClientButton::savechanges)] = at(B::savedata);
    ClientButtons[static_cast<std::size_t>(ClientButton::calculateresults)] = at(B::calculateresults);
    ClientButtons[static_cast<std::size_t>(ClientButton::comparechains)] = at(B::comparechains);
    ClientButtons[static_cast<std::size_t>(ClientButton::calculateindicator)] = at(B::calculateindicator);

    GREBEImage = new QLabel(GREBEGroupBox);
    GREBEImage->setPixmap(clientpicture());
    // The size is read back from the label, so the picture has to be set first.
    GREBEImage->setFixedSize(GREBEImage->pixmap().size());
    GREBEImage->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, hence the event filter. The label is its parent, so both go
    // together.
    GREBEImage->installEventFilter(new ClickFilter(GREBEImage, [this] { guarded([this] { GREBEImageClick(); }); }));

    auto* layout = new QGridLayout(GREBEGroupBox);
    // The picture spans three rows, of which the last is otherwise empty. That row and the empty
    // column 3 take all stretch below, so the groups stay together at the top left when the window
    // grows.
    layout->addWidget(GREBEImage, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(redgroup({at(B::openexisting), at(B::selectchains), at(B::editdata), at(B::savedata)}), 0, 1);
    layout->addWidget(redgroup({at(B::calculateresults), at(B::calculateindicator), at(B::comparechains)}), 0, 2);
    layout->addWidget(redgroup({at(B::auxilliary), at(B::manual), at(B::disclaimer)}), 1, 1);
    layout->addWidget(at(B::exit), 1, 2, Qt::AlignBottom);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(3, 1);
}

void TKAVLAForm::applyclientpanel()
{
    const auto at = [this](B b) { return GREBEButtons[static_cast<std::size_t>(b)]; };
    // These two are only switched off here; with a comparison installed their state is left as it
    // is. The edit button is set either way.
    if (!cancomparechains()) {
        at(B::comparechains)->setEnabled(false);
        at(B::calculateindicator)->setEnabled(false);
    }
    at(B::editdata)->setEnabled(hascommandhook(Cmd::processeditor));
}

void TKAVLAForm::OpenExistingButtonClick()
{
    // A copy, because opening a project can change the name it is compared with below.
    const std::string before = projectdata->project.filename;
    {
        // Open asks, as everywhere, whether changes are to be saved first.
        TManageProjectForm form(this);
        // The dialog is not shown itself; only the handler of its open button is run.
        form.OpenProjectButtonClick();
    }
    const std::string& now = projectdata->project.filename;
    // The focus moves on only when another named project came in. After a cancelled dialog or a
    // reopening of the same file it stays where it was.
    if (!now.empty() && now != before) GREBEButtons[static_cast<std::size_t>(B::editdata)]->setFocus();
    FormClick();
}

void TKAVLAForm::CalculateResultsButtonClick()
{
    TImpactAssessmentResultsForm form(this);
    // The alternative and category have to be set before the page is shown.
    form.alternative = 1;
    form.category = 1;
    form.showpage(form.CharacterisationTabSheet);
    form.exec();
}

void TKAVLAForm::EditDataButtonClick()
{
    // Takes the same preset as the menu command, editor('P'). Without a hook nothing runs, which
    // is why applyclientpanel() disables the button in that case.
    runcommandhook(Cmd::processeditor, commandspec(Cmd::processeditor).preset);
    FormClick();
}

void TKAVLAForm::CompareChainsButtonClick() { comparechains(); }

void TKAVLAForm::SelectChainsButtonClick()
{
    {
        TSelectAlternativesForm form(this);
        form.FormClick();
        form.exec();
    }
    FormClick();
}

void TKAVLAForm::SaveDataButtonClick()
{
    {
        TManageProjectForm form(this);
        form.SaveProjectButtonClick();
    }
    FormClick();
}

// Goes through Qt's close event, which can still be refused, rather than ending the program
// directly.
void TKAVLAForm::ExitButtonClick() { close(); }

void TKAVLAForm::CalculateIndicatorButtonClick() { calculateindicator(); }

void TKAVLAForm::GREBEImageClick()
{
    // The outcome is not needed: the main window's FormClick follows in each case, also when the
    // user declined.
    pictureclick();
    FormClick();
}

void TKAVLAForm::AuxilliaryButtonClick() { openprogramdocument(auxilliarydocument); }

void TKAVLAForm::ManualButtonClick() { openprogramdocument(manualdocument); }

// The two parts are joined without a separator, so programfolder() has to end with one.
void TKAVLAForm::DisclaimerButtonClick() { showtextfile(programfolder() + disclaimerdocument, disclaimercaption); }
