#include "widget/session/current_customer_panel.h"

#include "provider/authentication.h"
#include "util/clock.h"
#include "widget/clear_layout.h"
#include "widget/customer_insights/customer_quick_insights.h"
#include "widget/network_image.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

CurrentCustomerPanel::CurrentCustomerPanel(StoreModel store, AuthenticationProvider *session, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_session(session)
{
    setObjectName(QStringLiteral("currentCustomerPanel"));
    m_layout = new QVBoxLayout(this);
    if (m_session)
        connect(m_session, &AuthenticationProvider::changed, this, &CurrentCustomerPanel::sessionChanged);
    sessionChanged();
}

void CurrentCustomerPanel::sessionChanged()
{
    // The session changes for many reasons (the terminal's document, the staff member, the remaining time): the
    // panel and its counts follow only the customer and the store.
    std::optional<CustomerModel> customer;
    if (m_session && m_session->customer())
        customer = *m_session->customer();
    const QString storeId = m_session && m_session->store() ? m_session->store()->id : m_store.id;
    if (m_drawn && customer == m_shownCustomer && storeId == m_shownStoreId)
        return;
    if (m_session && m_session->store())
        m_store = *m_session->store();
    m_drawn = true;
    m_shownCustomer = std::move(customer);
    m_shownStoreId = storeId;
    showCustomer();
}

void CurrentCustomerPanel::showCustomer()
{
    clearLayoutLater(m_layout);
    if (!m_shownCustomer)
        return;
    const CustomerModel &customer = *m_shownCustomer;
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("customerBox"));
    box->setStyleSheet(QStringLiteral("#customerBox { border: 1px solid #e0e0e0; border-radius: 10px; }"));
    auto *column = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    // A customer without a picture keeps the avatar's place empty (no failed-picture mark).
    const QString image = customer.image.value_or(QString());
    QWidget *avatar = nullptr;
    if (image.isEmpty() || image == QLatin1String("null")) {
        avatar = new QWidget(box);
        avatar->setFixedSize(48, 48);
    } else {
        auto *picture = new NetworkImage(image, QSize(48, 48), box);
        picture->setCircular(true);
        avatar = picture;
    }
    avatar->setObjectName(QStringLiteral("customerAvatar"));
    row->addWidget(avatar);
    // Customers made on these screens carry first and last names and leave the one-field name empty.
    const QString shown = !customer.name.trimmed().isEmpty()
                              ? customer.name
                              : QStringList{customer.firstName, customer.lastName}.join(QLatin1Char(' ')).trimmed();
    auto *name = new QLabel(shown, box);
    name->setObjectName(QStringLiteral("customerName"));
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
    // The customer's counts since 1 January 2020.
    const DateRange period{QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch(), Clock::nowMs()};
    auto *insights = new CustomerQuickInsightsComponent(customer, period, m_store, box);
    insights->setObjectName(QStringLiteral("customerQuickInsights"));
    column->addWidget(insights, 1);
    m_layout->addWidget(box);
    m_layout->addStretch(1);
}

} // namespace pos
