#include "widget/session/current_party_panel.h"

#include "provider/authentication.h"
#include "util/clock.h"
#include "widget/clear_layout.h"
#include "widget/network_image.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

CurrentPartyPanel::CurrentPartyPanel(QString kind, QString border, StoreModel store, AuthenticationProvider *session,
                                     QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_kind(std::move(kind))
    , m_border(std::move(border))
    , m_store(std::move(store))
{
    m_layout = new QVBoxLayout(this);
    if (m_session)
        connect(m_session, &AuthenticationProvider::changed, this, &CurrentPartyPanel::sessionChanged);
}

void CurrentPartyPanel::sessionChanged()
{
    const bool partyChanged = takeParty();
    const QString storeId = m_session && m_session->store() ? m_session->store()->id : m_store.id;
    if (m_drawn && !partyChanged && storeId == m_shownStoreId)
        return;
    if (m_session && m_session->store())
        m_store = *m_session->store();
    m_drawn = true;
    m_shownStoreId = storeId;
    draw();
}

void CurrentPartyPanel::draw()
{
    clearLayoutLater(m_layout);
    if (!hasParty())
        return;
    const QString boxName = m_kind + QStringLiteral("Box");
    auto *box = new QFrame(this);
    box->setObjectName(boxName);
    box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 10px; }").arg(boxName, m_border));
    auto *column = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    // A party without a picture keeps the avatar's place empty (no failed-picture mark).
    const QString image = partyImage();
    QWidget *avatar = nullptr;
    if (image.isEmpty() || image == QLatin1String("null")) {
        avatar = new QWidget(box);
        avatar->setFixedSize(48, 48);
    } else {
        auto *picture = new NetworkImage(image, QSize(48, 48), box);
        picture->setCircular(true);
        avatar = picture;
    }
    avatar->setObjectName(m_kind + QStringLiteral("Avatar"));
    row->addWidget(avatar);
    auto *name = new QLabel(partyName(), box);
    name->setObjectName(m_kind + QStringLiteral("Name"));
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    row->addWidget(name, 1);
    auto *change = new QPushButton(QStringLiteral("Change User"), box);
    change->setObjectName(QStringLiteral("changeUser"));
    change->setFlat(true);
    connect(change, &QPushButton::clicked, this, [session = QPointer<AuthenticationProvider>(m_session)] {
        if (session)
            session->clearUsers();
    });
    row->addWidget(change);
    column->addLayout(row);
    // The party's counts since 1 January 2020.
    const DateRange period{QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch(), Clock::nowMs()};
    QWidget *insights = partyInsights(period, m_store, box);
    insights->setObjectName(m_kind + QStringLiteral("QuickInsights"));
    column->addWidget(insights, 1);
    m_layout->addWidget(box);
    m_layout->addStretch(1);
}

} // namespace pos
