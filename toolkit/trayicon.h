// toolkit/trayicon.h: an icon in the desktop's notification area that announces the end of a
// long task with a balloon. The progress dialog makes one when a long task ends and frees it when
// the user clicks it or the balloon, or when the balloon times out.
//
// Where the desktop has no notification area (no tray, a headless session) the icon shows nothing
// and raises nothing; the balloon still "times out", so whoever frees the icon on that event does
// so everywhere. The icon never touches the main window: minimizing hides nothing.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QSystemTrayIcon;

// The application title: the program name, with the progress of a long task while one runs.
// It is the program's own and not Qt's application display name, which X11 adds to every
// window title. Unset, it is the application's name.
QString applicationtitle();
void setapplicationtitle(const QString& title);

class TBalloonTrayIcon : public QObject {
    Q_OBJECT

public:
    // Shows the application's icon (or a plain one when it has none) with the application title
    // as hint.
    explicit TBalloonTrayIcon(QObject* owner = nullptr);
    ~TBalloonTrayIcon() override;

    const QString& Hint() const { return m_hint; }
    void sethint(const QString& text);   // at most 127 characters
    const QIcon& Icon() const { return m_icon; }
    void seticon(const QIcon& icon);
    // Sends hint and icon to the desktop again.
    void update();
    // An information balloon: the title is cut to 63 characters, the text to 255.
    void ShowBalloonTips(const QString& title, const QString& text);
    // Whether the desktop shows the icon at all.
    bool shown() const { return m_tray != nullptr; }

    // Each event is fired only when a handler is set. The handlers run from the event loop,
    // after the icon has finished its own work, so a handler may delete the icon.
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnBalloonShow;
    std::function<void()> OnBalloonClick;
    std::function<void()> OnBalloonTimeOut;
    std::function<void()> OnBalloonHide;

    // How long a balloon stays, in milliseconds.
    int balloontimeout = 10000;

private:
    void fire(std::function<void()> TBalloonTrayIcon::*event);

    QSystemTrayIcon* m_tray = nullptr;   // nullptr where the desktop has no notification area
    QTimer m_balloon;
    QString m_hint;
    QIcon m_icon;
};
