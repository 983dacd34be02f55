#pragma once

// The amount tile and the count tile the dashboards build their figures from.

#include "model/store.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace pos {

// The title in a muted colour above the amount, bold and centred: the store's symbol directly before the amount
// grouped by thousands ("£1,234.50") to the store's decimals.
class DashboardCard1 : public QFrame
{
    Q_OBJECT
public:
    DashboardCard1(const QString &title, double amount, const StoreModel &store, QWidget *parent = nullptr);

    QLabel *amountLabel() const { return m_amount; }
    static QString amountText(double amount, const StoreModel &store);

private:
    QLabel *m_amount;
};

// A raised card of `width` (200 when none) with the value in 32-point bold above the label; a tap runs `onTap`,
// without one the card is inert.
class DashboardCard3 : public QFrame
{
    Q_OBJECT
public:
    DashboardCard3(std::function<void()> onTap, const QString &value, const QString &label,
                   std::optional<double> width = std::nullopt, QWidget *parent = nullptr);

    QLabel *valueLabel() const { return m_value; }
    QLabel *titleLabel() const { return m_label; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    QLabel *m_value;
    QLabel *m_label;
};

} // namespace pos
