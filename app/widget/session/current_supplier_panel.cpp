#include "widget/session/current_supplier_panel.h"

#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "util/clock.h"
#include "widget/clear_layout.h"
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

CurrentSupplierPanel::CurrentSupplierPanel(StoreModel store, AuthenticationProvider *session, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_session(session)
{
    setObjectName(QStringLiteral("currentSupplierPanel"));
    m_layout = new QVBoxLayout(this);
    if (m_session)
        connect(m_session, &AuthenticationProvider::changed, this, &CurrentSupplierPanel::showSupplier);
    showSupplier();
}

void CurrentSupplierPanel::showSupplier()
{
    std::optional<SupplierModel> current;
    if (m_session && m_session->supplier())
        current = *m_session->supplier();
    // The session notifies on every change of its own; the counts are asked again only for another supplier.
    if (m_shown && *m_shown == current)
        return;
    m_shown = current;
    clearLayoutLater(m_layout);
    if (!current)
        return;
    const SupplierModel &supplier = *m_session->supplier();
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("supplierBox"));
    box->setStyleSheet(
        QStringLiteral("#supplierBox { border: 1px solid %1; border-radius: 10px; }").arg(getPrimaryColor().name()));
    auto *column = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    // A supplier without a picture keeps the avatar's place empty.
    const QString image = supplier.image.value_or(QString());
    QWidget *avatar = nullptr;
    if (image.isEmpty() || image == QLatin1String("null")) {
        avatar = new QWidget(box);
        avatar->setFixedSize(48, 48);
    } else {
        auto *picture = new NetworkImage(image, QSize(48, 48), box);
        picture->setCircular(true);
        avatar = picture;
    }
    avatar->setObjectName(QStringLiteral("supplierAvatar"));
    row->addWidget(avatar);
    auto *name = new QLabel(supplier.name, box);
    name->setObjectName(QStringLiteral("supplierName"));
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
    const DateRange period{QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch(), Clock::nowMs()};
    auto *insights = new SupplierQuickInsightsComponent(supplier, period, m_store, box);
    insights->setObjectName(QStringLiteral("supplierQuickInsights"));
    column->addWidget(insights, 1);
    m_layout->addWidget(box);
    m_layout->addStretch(1);
}

} // namespace pos
