#pragma once

// One staff member's figures for a chosen period: the contact card, the counts and values of the documents they
// handled, their best categories and products, their recent sales and, for "Today", the cash position of the
// session's terminal. A technician gets the technician dashboard in its place.

#include "model/staff.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "screen/staff/staff_insight_panels.h"
#include "util/date_presets.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace pos {

class PeriodChoice;

// The contact card: name, phone, e-mail, and the ID picture with its download when there is one.
class StaffInfoComponent : public QWidget
{
    Q_OBJECT
public:
    StaffInfoComponent(const StaffModel &staff, const StoreModel &store, bool wide, QWidget *parent = nullptr);

    // The texts of the lines shown, in order.
    QStringList lines() const;
    // Null without a picture.
    QPushButton *downloadButton() const { return m_download; }

private:
    QPushButton *m_download = nullptr;
};

class StaffDashboardScreen : public QWidget
{
    Q_OBJECT
public:
    StaffDashboardScreen(StaffModel staff, StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);

    // Whether the role is a technician's, so the technician's page shows.
    static bool isTechnicianRole(const QString &role);
    bool showsTechnicianPage() const { return m_technician; }

    int selectedPreset() const;
    DateRange period() const;
    // Null on the technician's page.
    QComboBox *presetBox() const;
    void choosePreset(int preset);
    void chooseCustomRange(QDate first, QDate last);

    // The two-column layout (wider than 1,199 pixels).
    bool isWide() const { return m_wide; }
    // Null while not shown.
    CashInsightsComponentStaffDashboard *cashPanel() const { return m_cash; }
    StaffQuickInsightsComponent *quickPanel() const { return m_quick; }
    StaffNetRevenueComponent *netRevenuePanel() const { return m_netRevenue; }
    StaffCategoriesInsightsComponent *categoriesPanel() const { return m_categories; }
    StaffSalesInsightsComponent *salesPanel() const { return m_sales; }
    StaffInfoComponent *infoCard() const { return m_info; }
    QList<InsightPanel *> panels() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void periodChanged();
    void buildBody();
    bool wantsCash() const;

    StaffModel m_staff;
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    bool m_technician = false;
    bool m_wide = false;
    // Made without a parent: the body is built once the page has its window's width.
    bool m_bodyPending = false;
    PeriodChoice *m_period = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<StaffQuickInsightsComponent> m_quick;
    QPointer<StaffNetRevenueComponent> m_netRevenue;
    QPointer<StaffCategoriesInsightsComponent> m_categories;
    QPointer<StaffSalesInsightsComponent> m_sales;
    QPointer<CashInsightsComponentStaffDashboard> m_cash;
    QPointer<StaffInfoComponent> m_info;
};

} // namespace pos
