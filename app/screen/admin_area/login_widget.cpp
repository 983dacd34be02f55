/*
 * Runs the login step behind a waiting page: it collects a messaging token and an identity token,
 * passes both to the backend, then emits loginStepFinished. A step starts at the first show and at
 * each left press on the page, and nothing holds back a second one while the first still waits, so
 * steps may overlap. Each stage catches its own exceptions, so a failed token doesn't stop the
 * post. The work is a coroutine that can outlast the page, which is why it runs on local copies
 * and checks a guarded pointer before it touches the page again.
 */
#include "screen/admin_area/login_widget.h"

#include "platform/cloud_auth.h"
#include "platform/messaging_token.h"
#include "platform/platform_helpers.h"
#include "util/api/terminal_api.h"
#include "widget/busy_spinner.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "util/logging.h"
#include <exception>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcLogin, "pos.signin.login")

QCoro::Task<void> signOutOf(QPointer<CloudAuth> auth)
{
    try {
        // The guarded pointer was passed by value, so the coroutine owns its copy; a null one
        // makes this a no-op.
        if (auth)
            co_await auth->signOut();
    } catch (const std::exception &error) {
        // The click handler drops the task, so an exception would go unnoticed if it weren't
        // handled here.
        handleError(error);
    }
}

} // namespace

LoginWidget::LoginWidget(CloudAuth *auth, std::shared_ptr<MessagingTokenSource> messaging, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth ? auth : &CloudAuth::defaultInstance())
    , m_messaging(messaging ? std::move(messaging) : messagingTokenSource())
{
    setObjectName(QStringLiteral("loginWidget"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    // The whole page is a tap target, not just the hint text.
    setCursor(Qt::PointingHandCursor);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    auto *spinner = new BusySpinner(40, getPrimaryColor(), this);
    spinner->setObjectName(QStringLiteral("loginSpinner"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addSpacing(16);
    auto *title = new QLabel(QStringLiteral("Logging In ...."), this);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 600; color: #1C1B1F;"));
    layout->addWidget(title, 0, Qt::AlignCenter);
    auto *retry = new QLabel(QStringLiteral("Taking too long ? Tap to Retry"), this);
    retry->setObjectName(QStringLiteral("loginRetryHint"));
    retry->setStyleSheet(QStringLiteral("font-size: 10pt; color: #5F6368;"));
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch();

    m_logout = new QPushButton(QStringLiteral("Logout"), this);
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    m_logout->setMinimumHeight(44);
    m_logout->setCursor(Qt::PointingHandCursor);
    m_logout->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                           "border-radius: 8px; font-size: 11pt; font-weight: 600; "
                                           "padding: 0 32px; }")
                                .arg(getPrimaryColor().name()));
    layout->addWidget(m_logout, 0, Qt::AlignCenter);
    // The button accepts its own mouse press, so a click here doesn't reach mousePressEvent and
    // starts no login step.
    connect(m_logout, &QPushButton::clicked, this, [this] { signOutOf(m_auth); });
}

void LoginWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once per page, not at every repaint or re-show: the backend records one sign-in.
    if (!m_shownOnce) {
        m_shownOnce = true;
        login();
    }
}

void LoginWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        login();
    QWidget::mousePressEvent(event);
}

QCoro::Task<void> LoginWidget::login()
{
    ++m_loginSteps;
    // The page may be deleted during any co_await below, so the members needed later are copied
    // now and `this` isn't used after the first wait.
    QPointer<LoginWidget> self(this);
    QPointer<CloudAuth> auth = m_auth;
    const std::shared_ptr<MessagingTokenSource> messaging = m_messaging;

    QString messagingToken = kNotReceived;
    try {
        const QString token = co_await messaging->getToken();
        // An empty token counts as missing, just like an exception: kNotReceived stays in place.
        if (!token.isEmpty())
            messagingToken = token;
    } catch (const std::exception &error) {
        posDebug(lcLogin).noquote() << error.what();
    }

    QString idToken = kNotReceived;
    try {
        // Checked only after the first wait, since the auth object may have gone meanwhile.
        if (auth) {
            const QString token = co_await auth->idToken(true);
            if (!token.isEmpty())
                idToken = token;
        }
    } catch (const std::exception &error) {
        posDebug(lcLogin).noquote() << QStringLiteral("FCM Token Error: ") + QString::fromUtf8(error.what());
    }

    try {
        // The reply is not examined: the backend's record of the user arrives as the user's document.
        co_await api::postLogin(messagingToken, idToken);
    } catch (const std::exception &error) {
        posDebug(lcLogin).noquote() << "The sign-in could not be registered:" << error.what();
    }
    // Also reached when the post failed: the signal says the attempt ended, not that it succeeded.
    if (self)
        emit self->loginStepFinished();
}

} // namespace pos
