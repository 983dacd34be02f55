/*
 * Draws the session's current party and redraws it only when it matters. Each change of the
 * session runs sessionChanged(), which has the subclass take the party, compares the store with
 * the one last drawn and calls draw() if either differs. draw() empties the layout and builds the
 * box anew from the subclass's name, picture and counts.
 */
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

CurrentPartyPanel::Look CurrentPartyPanel::lookOf(const QString &kind, const QString &border)
{
    return {kind + QStringLiteral("Box"), kind + QStringLiteral("Avatar"), kind + QStringLiteral("Name"),
            kind + QStringLiteral("QuickInsights"), border};
}

CurrentPartyPanel::CurrentPartyPanel(Look look, StoreModel store, AuthenticationProvider *session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_look(std::move(look))
    , m_store(std::move(store))
{
    m_layout = new QVBoxLayout(this);
    if (m_session)
        connect(m_session, &AuthenticationProvider::changed, this, &CurrentPartyPanel::sessionChanged);
}

void CurrentPartyPanel::sessionChanged()
{
    // Called first and on its own line because it also stores the new party; inside the condition
    // below it could be skipped.
    const bool partyChanged = takeParty();
    // While the session has no store, the last one known stands in, so losing the store alone
    // causes no redraw.
    const QString storeId = m_session && m_session->store() ? m_session->store()->id : m_store.id;
    // m_drawn lets the first call through even when there is no party and the store is the same.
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
    m_shownName.clear();
    if (!hasParty())
        return;
    auto *box = new QFrame(this);
    box->setObjectName(m_look.box);
    // The rule names the box, so the border does not spread to the labels inside it.
    box->setStyleSheet(
        QStringLiteral("#%1 { border: 1px solid %2; border-radius: 10px; }").arg(m_look.box, m_look.border));
    auto *column = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    // A party without a picture keeps the avatar's place empty (no failed-picture mark).
    const QString image = partyImage();
    QWidget *avatar = nullptr;
    // The text "null" counts as no picture too.
    if (image.isEmpty() || image == QLatin1String("null")) {
        avatar = new QWidget(box);
        avatar->setFixedSize(48, 48);
    } else {
        auto *picture = new NetworkImage(image, QSize(48, 48), box);
        picture->setCircular(true);
        avatar = picture;
    }
    avatar->setObjectName(m_look.avatar);
    row->addWidget(avatar);
    m_shownName = partyName();
    auto *name = new QLabel(m_shownName, box);
    name->setObjectName(m_look.name);
    name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    row->addWidget(name, 1);
    auto *change = new QPushButton(QStringLiteral("Change User"), box);
    change->setObjectName(QStringLiteral("changeUser"));
    change->setFlat(true);
    // The QPointer turns null if the session is destroyed before the panel, and the click then
    // does nothing.
    connect(change, &QPushButton::clicked, this, [session = QPointer<AuthenticationProvider>(m_session)] {
        if (session)
            session->clearUsers();
    });
    row->addWidget(change);
    column->addLayout(row);
    // The party's counts since 1 January 2020.
    const DateRange period{QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch(), Clock::nowMs()};
    QWidget *insights = partyInsights(period, m_store, box);
    insights->setObjectName(m_look.insights);
    column->addWidget(insights, 1);
    m_layout->addWidget(box);
    m_layout->addStretch(1);
}

} // namespace pos
