/*
 * Draws a centred busy indicator with a waiting text and a retry hint, and loads the session again
 * when the left button is released over the page.
 */
#include "screen/landing/landing_screen.h"

#include "provider/authentication.h"
#include "widget/busy_indicator.h"

#include "util/logging.h"
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLanding, "pos.landing")

namespace pos {

LandingScreen::LandingScreen(AuthenticationProvider &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("LandingScreen"));
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto *busy = new BusyIndicator(40, QColor(), this);
    busy->setObjectName(QStringLiteral("landingBusy"));
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto *wait = new QLabel(QStringLiteral("Please wait ...."), this);
    wait->setObjectName(QStringLiteral("landingWait"));
    layout->addWidget(wait, 0, Qt::AlignHCenter);
    auto *retryText = new QLabel(QStringLiteral("Taking too long ? Tap to Retry"), this);
    retryText->setObjectName(QStringLiteral("landingRetry"));
    retryText->setStyleSheet(QStringLiteral("color: grey;"));
    layout->addWidget(retryText, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Screen orientation is a tablet matter: a desktop window has none to prefer.
}

// The lambda captures nothing and takes the session as a parameter, because a coroutine keeps its
// parameters in its own frame while captures would die with the temporary lambda. The load can
// therefore outlive this page.
void LandingScreen::retry()
{
    // init reports its own failures; whatever escapes it only goes to the debug console.
    [](QPointer<AuthenticationProvider> session) -> QCoro::Task<void> {
        if (!session)
            co_return;
        try {
            co_await session->init();
        } catch (const std::exception &error) {
            posDebug(lcLanding).noquote() << "Loading the session again failed:" << error.what();
        }
    }(QPointer<AuthenticationProvider>(&m_session));
}

void LandingScreen::mouseReleaseEvent(QMouseEvent *event)
{
    // Other buttons do not retry. The hint label has no handler of its own, so a tap on it counts
    // like one anywhere else.
    if (event->button() == Qt::LeftButton)
        retry();
    QWidget::mouseReleaseEvent(event);
}

} // namespace pos
