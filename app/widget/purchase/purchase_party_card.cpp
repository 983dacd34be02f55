#include "widget/purchase/purchase_party_card.h"

#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "util/clock.h"
#include "util/date_presets.h"
#include "widget/clear_layout.h"
#include "widget/customer_insights/customer_quick_insights.h"
#include "widget/network_image.h"
#include "widget/supplier_insights/supplier_quick_insights.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

PurchasePartyCard::PurchasePartyCard(const PurchaseFlow &flow, StoreModel store, ScreenContext context, QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_store(std::move(store))
    , m_context(std::move(context))
{
    setObjectName(m_flow.isSupplier() ? QStringLiteral("purchaseUserSearch")
                                      : QStringLiteral("purchaseFromCustomerUserSearch"));
    m_layout = new QVBoxLayout(this);
    if (m_context.session)
        connect(m_context.session, &AuthenticationProvider::changed, this, &PurchasePartyCard::showParty);
    showParty();
}

QString PurchasePartyCard::shownName() const
{
    return m_shownName;
}

void PurchasePartyCard::showParty()
{
    clearLayoutLater(m_layout);
    m_shownName.clear();
    const AuthenticationProvider *session = m_context.session;
    if (!session)
        return;
    QString name;
    QString image;
    if (m_flow.isSupplier()) {
        if (!session->supplier())
            return;
        name = session->supplier()->name;
        image = session->supplier()->image.value_or(QString());
    } else {
        if (!session->customer())
            return;
        const CustomerModel &customer = *session->customer();
        // Customers made on the till carry first and last names and may leave the one-field name empty.
        name = !customer.name.trimmed().isEmpty()
                   ? customer.name
                   : QStringList{customer.firstName, customer.lastName}.join(QLatin1Char(' ')).trimmed();
        image = customer.image.value_or(QString());
    }
    m_shownName = name;
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("partyCard"));
    box->setStyleSheet(
        QStringLiteral("#partyCard { border: 1px solid %1; border-radius: 10px; }").arg(getPrimaryColor().name()));
    auto *column = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    QWidget *avatar = nullptr;
    if (image.isEmpty() || image == QLatin1String("null")) {
        avatar = new QWidget(box);
        avatar->setFixedSize(48, 48);
    } else {
        auto *picture = new NetworkImage(image, QSize(48, 48), box);
        picture->setCircular(true);
        avatar = picture;
    }
    avatar->setObjectName(QStringLiteral("partyAvatar"));
    row->addWidget(avatar);
    auto *label = new QLabel(name, box);
    label->setObjectName(QStringLiteral("partyName"));
    label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    row->addWidget(label, 1);
    auto *change = new QPushButton(QStringLiteral("Change User"), box);
    change->setObjectName(QStringLiteral("changeUser"));
    change->setFlat(true);
    connect(change, &QPushButton::clicked, this, [session = QPointer<AuthenticationProvider>(m_context.session)] {
        if (session)
            session->clearUsers();
    });
    row->addWidget(change);
    column->addLayout(row);
    // The party's figures since the first of 2020, up to the drawing.
    const qint64 from = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 to = Clock::nowMs();
    QWidget *insights = nullptr;
    if (m_flow.isSupplier()) {
        insights = new SupplierQuickInsightsComponent(*session->supplier(), DateRange{from, to}, m_store, box);
    } else {
        insights = new CustomerQuickInsightsComponent(*session->customer(), DateRange{from, to}, m_store, box);
    }
    insights->setObjectName(m_flow.isSupplier() ? QStringLiteral("supplierQuickInsights")
                                                : QStringLiteral("customerQuickInsights"));
    column->addWidget(insights, 1);
    m_layout->addWidget(box);
    m_layout->addStretch(1);
}

} // namespace pos
