// shell/detail/shellform.h: the few calls of the shared window frame that the shell's windows
// use (refresh on show and on a click on the window, pages chosen by pointer, guarded handlers,
// a Close button, a screenshot), on QDialog. The windows keep to these calls, so that standing
// them on the frame means changing their base class.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>
#include <string>

class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// The one crossing between the program's UTF-8 text and Qt's.
inline QString qt(const std::string& text) { return QString::fromStdString(text); }
inline std::string str(const QString& text) { return text.toStdString(); }

class ShellForm : public QDialog {
    Q_OBJECT
public:
    explicit ShellForm(QWidget* parent = nullptr, const std::string& caption = {});

    QPushButton* CloseButton = nullptr;
    QTabWidget* PageControl = nullptr;

    virtual void FormClick() {}
    virtual void FormShow() { FormClick(); }

    // Runs a handler; what it raises is shown as an error message and the window stays open.
    void guarded(const std::function<void()>& handler);

    QWidget* activepage() const;
    void showpage(QWidget* page);
    bool pagevisible(const QWidget* page) const;
    void setpagevisible(QWidget* page, bool visible);

    QImage screenshot();

protected:
    QVBoxLayout* body() const { return m_body; }
    QHBoxLayout* buttonrow() const { return m_buttons; }
    QPushButton* closebutton();
    QWidget* addpage(const std::string& caption);

    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QVBoxLayout* m_body;
    QHBoxLayout* m_buttons;
};
