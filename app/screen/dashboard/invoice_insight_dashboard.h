#pragma once

// The invoice figures of the main dashboard: a period beside a comparison period (five presets and a custom pair of
// ranges), eight key figures with their change, a net sales against net purchase pie of each period and the totals
// per payment method of both.

#include "model/insights/invoice_insights.h"
#include "model/store.h"
#include "util/date_presets.h"
#include "widget/controls/date_range_picker.h"
#include "widget/payment/payment_icons.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pos {

class ElidedLabel;

// One payment method's total of a period.
class PaymentMethodCardComponent : public QFrame
{
    Q_OBJECT
public:
    PaymentMethodCardComponent(const StoreModel &store, const Payment &payment, std::function<void()> onTap = {},
                               std::function<void()> onTrailing = {}, QWidget *parent = nullptr);

    ElidedLabel *titleLabel() const { return m_title; }
    ElidedLabel *subtitleLabel() const { return m_subtitle; }
    QToolButton *countButton() const { return m_count; }
    // The icon's drawing and colour by the method's exact name (any other name: banknotes in cyan).
    static PaymentIcon iconOf(const QString &method);
    static QColor iconColour(const QString &method);

private:
    ElidedLabel *m_title;
    ElidedLabel *m_subtitle;
    QToolButton *m_count;
};

// Two date ranges to compare; "Compare" with both chosen closes it with the periods.
class CustomComparisonDialog : public QDialog
{
    Q_OBJECT
public:
    CustomComparisonDialog(qint64 nowMs, QWidget *parent = nullptr);

    QPushButton *firstButton() const { return m_first; }
    QPushButton *secondButton() const { return m_second; }
    void setFirstRange(std::optional<PickedDays> range);
    void setSecondRange(std::optional<PickedDays> range);
    // "Compare": with both ranges the periods go out and the dialog closes; else a toast asks for both.
    void compare();

signals:
    void compared(pos::ComparisonPeriods periods);

private:
    QCoro::Task<void> pick(bool first);
    void showRanges();

    qint64 m_nowMs;
    QPushButton *m_first;
    QPushButton *m_second;
    std::optional<PickedDays> m_firstRange;
    std::optional<PickedDays> m_secondRange;
};

class InvoiceInsightDashboardComponent : public QWidget
{
    Q_OBJECT
public:
    InvoiceInsightDashboardComponent(StoreModel store, std::function<qint64()> nowMs, QWidget *parent = nullptr);

    int comparisonIndex() const { return m_index; }
    const ComparisonPeriods &periods() const { return m_periods; }
    // What the figures are drawn from: the latest reply, or the zero model.
    const InvoiceInsightsModel &shown() const { return m_shown; }
    QComboBox *comparisonBox() const { return m_box; }
    QString rangeText() const;
    bool hasSettled() const { return m_settled; }
    // The busy sign beside the range text, shown while the figures of the chosen periods are on their way.
    QWidget *busySign() const;

    // Indexes 0 to 4 take their periods now; 5 opens the custom dialog.
    void chooseComparison(int index);
    void applyCustom(const ComparisonPeriods &periods);
    // Null while no dialog is open.
    CustomComparisonDialog *customDialog() const { return m_dialog; }

    // current / comparison x 100 - 100, rounded half away from zero; none when the comparison is 0.
    static std::optional<double> percentChange(double current, double comparison);

private:
    void fetch();
    QCoro::Task<void> load(quint64 serial);
    void showFigures();
    // Puts `figures` where the figures stand.
    void replaceFigures(QWidget *figures);

    StoreModel m_store;
    std::function<qint64()> m_nowMs;
    qint64 m_dayStart = 0;
    int m_index = 0;
    ComparisonPeriods m_periods;
    InvoiceInsightsModel m_shown;
    quint64 m_serial = 0;
    bool m_settled = false;
    QComboBox *m_box = nullptr;
    QLabel *m_range = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_figures = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QPointer<CustomComparisonDialog> m_dialog;
};

} // namespace pos
