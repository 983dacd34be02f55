/*
 * Holds back a screen until the session has the parts it needs. whenSessionHolds() returns the
 * screen itself if it can be made now, else a page that tries again at each change of the session
 * and puts the screen inside itself.
 */
#include "widget/session/session_guard.h"

#include "provider/authentication.h"
#include "route/loading_widget.h"

#include <QVBoxLayout>

namespace pos {

// The needs are bits and may be combined: storeAndTerminal | staff is 3, and a session with a
// store and staff but no terminal lacks it. With nothing (0), any session will do.
bool sessionLacks(const AuthenticationProvider *session, unsigned needs)
{
    if (!session)
        return true;
    return ((needs & sessionNeeds::storeAndTerminal) && (!session->store() || !session->terminal())) ||
           ((needs & sessionNeeds::store) && !session->store()) ||
           ((needs & sessionNeeds::staff) && !session->staff()) ||
           ((needs & sessionNeeds::customer) && !session->customer()) ||
           ((needs & sessionNeeds::supplier) && !session->supplier());
}

SessionWaitPage::SessionWaitPage(AuthenticationProvider *session, unsigned needs, std::function<QWidget *()> make,
                                 QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_needs(needs)
    , m_make(std::move(make))
{
    setObjectName(QStringLiteral("sessionWaitPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_busy = new LoadingWidget(this);
    layout->addWidget(m_busy);
    if (m_session)
        connect(m_session, &AuthenticationProvider::changed, this, &SessionWaitPage::tryToMake);
    tryToMake();
}

void SessionWaitPage::tryToMake()
{
    if (m_screen || sessionLacks(m_session, m_needs) || !m_make)
        return;
    QWidget *screen = m_make();
    if (!screen)
        return;
    m_screen = screen;
    // The session is not null here, since sessionLacks() would have returned true. From now on its
    // changes no longer reach this page, so the screen is made once.
    disconnect(m_session, nullptr, this, nullptr);
    // The busy page goes once the change that filled the session has been handled.
    m_busy->hide();
    m_busy->deleteLater();
    m_busy = nullptr;
    layout()->addWidget(screen);
    screen->show();
}

QWidget *whenSessionHolds(AuthenticationProvider *session, unsigned needs, std::function<QWidget *()> make)
{
    if (!sessionLacks(session, needs) && make) {
        if (QWidget *screen = make())
            return screen;
    }
    // A factory that has just answered null is asked again at once by the page's constructor.
    return new SessionWaitPage(session, needs, std::move(make));
}

} // namespace pos
