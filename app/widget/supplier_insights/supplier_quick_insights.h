#pragma once

// The counts of one supplier's documents over a period, shared by the supplier dashboard and the supplier sections
// of the purchase and purchase-return screens: the panel base of the supplier's figures, the counts panel base and
// the compact counts panel.

#include "model/insight/supplier_insights.h"
#include "model/store.h"
#include "model/supplier.h"
#include "util/date_presets.h"
#include "widget/insights/insight_panel.h"

#include <QStringList>

#include <optional>

namespace pos {

// A panel of one supplier over a period.
class SupplierInsightPanel : public InsightPanel
{
    Q_OBJECT
protected:
    SupplierInsightPanel(SupplierModel supplier, StoreModel store, DateRange period, QWidget *parent);
    SupplierModel m_supplier;
};

// A panel of the supplier's counts: one request for them; while none came, or when it failed (with a toast) or
// could not be read (with a toast of the reason), every count shows "...".
class SupplierQuickInsightsPanel : public SupplierInsightPanel
{
    Q_OBJECT
public:
    // The counts shown, in order, and "Joined on …" with "Last transaction on …" when there is one.
    QStringList counts() const;
    QStringList topRow() const;

protected:
    SupplierQuickInsightsPanel(SupplierModel supplier, StoreModel store, DateRange period, QWidget *parent);
    QCoro::Task<ApiResponse> fetch() override;
    void showReply(const JsonValue &data) override;
    void showFailure(const QString &message) override;
    // An unreadable reply is a failure like any other here: every count "..." and the reason as a toast.
    void showUnreadable(const QString &message) override { showFailure(message); }
    virtual void draw(const std::optional<SupplierQuickInsightsModel> &insights) = 0;

    // A count of `insights`, "..." without them.
    static QString count(const std::optional<SupplierQuickInsightsModel> &insights,
                         qint64 SupplierQuickInsightsModel::*field);
    // "Joined on …" on the left and, with a last transaction, "Last transaction on …" on the right.
    QWidget *joinedRow(const std::optional<SupplierQuickInsightsModel> &insights, QWidget *parent) const;
};

// The compact panel: the joined row over the purchase and purchase-return counts, and the contact chips.
class SupplierQuickInsightsComponent : public SupplierQuickInsightsPanel
{
    Q_OBJECT
public:
    SupplierQuickInsightsComponent(SupplierModel supplier, DateRange period, StoreModel store,
                                   QWidget *parent = nullptr);
    // The chips' texts: phone, e-mail, address and post code.
    QStringList chips() const;

protected:
    void draw(const std::optional<SupplierQuickInsightsModel> &insights) override;
};

} // namespace pos
