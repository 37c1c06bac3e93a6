/*
 * Shows one icon in the notification area and turns the tray's signals, and a timer of its own,
 * into the handlers its owner has set. The tray object is made only where the desktop offers an
 * area at construction; hint, icon and balloon calls work without it. The timer and not the
 * desktop decides when a balloon has timed out, and a click on the balloon stops it. Handlers are
 * queued on the event loop, not called in place.
 */
#include "toolkit/trayicon.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QSystemTrayIcon>

namespace {

QString& storedtitle()
{
    static QString title;
    return title;
}
constexpr int max_hint = 127;
constexpr int max_title = 63;
constexpr int max_text = 255;

QIcon applicationicon()
{
    QIcon icon = QGuiApplication::windowIcon();
    // A tray entry without a picture is refused by most desktops.
    if (icon.isNull())
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            icon = app->style()->standardIcon(QStyle::SP_ComputerIcon);
    return icon;
}
}  // namespace

QString applicationtitle()
{
    // Tested for null, not for empty: an empty title that was set is used as it is, and setting a
    // null QString brings the application's name back.
    return storedtitle().isNull() ? QCoreApplication::applicationName() : storedtitle();
}

void setapplicationtitle(const QString& title) { storedtitle() = title; }

TBalloonTrayIcon::TBalloonTrayIcon(QObject* owner) : QObject(owner), m_icon(applicationicon())
{
    m_hint = applicationtitle().left(max_hint);
    m_balloon.setSingleShot(true);
    connect(&m_balloon, &QTimer::timeout, this, [this] {
        fire(&TBalloonTrayIcon::OnBalloonTimeOut);
        fire(&TBalloonTrayIcon::OnBalloonHide);
    });
    // The timer is connected above this return, so a balloon's time-out and hide events come
    // without a tray too.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    m_tray = new QSystemTrayIcon(m_icon, this);
    m_tray->setToolTip(m_hint);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) fire(&TBalloonTrayIcon::OnClick);
        if (r == QSystemTrayIcon::DoubleClick) fire(&TBalloonTrayIcon::OnDblClick);
    });
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
        m_balloon.stop();
        fire(&TBalloonTrayIcon::OnBalloonClick);
        fire(&TBalloonTrayIcon::OnBalloonHide);
    });
    m_tray->show();
}

TBalloonTrayIcon::~TBalloonTrayIcon()
{
    if (m_tray) m_tray->hide();
}

void TBalloonTrayIcon::sethint(const QString& text)
{
    const QString hint = text.left(max_hint);
    if (hint == m_hint) return;
    m_hint = hint;
    update();
}

void TBalloonTrayIcon::seticon(const QIcon& icon)
{
    // Copies of one QIcon share a cache key, so setting the same icon again sends nothing to the
    // desktop.
    if (icon.cacheKey() == m_icon.cacheKey()) return;
    m_icon = icon;
    update();
}

void TBalloonTrayIcon::update()
{
    if (!m_tray) return;
    m_tray->setIcon(m_icon);
    m_tray->setToolTip(m_hint);
}

void TBalloonTrayIcon::ShowBalloonTips(const QString& title, const QString& text)
{
    if (m_tray)
        m_tray->showMessage(title.left(max_title), text.left(max_text),
                            QSystemTrayIcon::Information, balloontimeout);
    fire(&TBalloonTrayIcon::OnBalloonShow);
    // Starting a running timer restarts it: a second balloon 4 s after the first gives two show
    // events but one time-out, 10 s after the second at the default.
    m_balloon.start(balloontimeout);
}

void TBalloonTrayIcon::fire(std::function<void()> TBalloonTrayIcon::*event)
{
    if (!(this->*event)) return;
    // Queued on the application, not on the icon: the handler may well delete the icon.
    QPointer<TBalloonTrayIcon> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, event] {
            TBalloonTrayIcon* icon = self.data();
            if (icon && icon->*event) {
                const auto handler = icon->*event;   // a copy: the handler may free the icon
                handler();
            }
        },
        Qt::QueuedConnection);
}
