#pragma once

// The first page of a store's administration home: the store's card, four counts of its records that lead to their
// lists, and the invoice figures of a period against a comparison period.

#include "model/insights/invoice_insights.h"
#include "model/store.h"
#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>

class QLabel;
class QPushButton;

namespace pos {

class InvoiceInsightDashboardComponent;
class StoreInsightCardDashboardComponent;

// The store's picture, name, tax line and its address, e-mail and phone as buttons.
class StoreInfoDashboardComponent : public QWidget
{
    Q_OBJECT
public:
    explicit StoreInfoDashboardComponent(const StoreModel &store, QWidget *parent = nullptr);

    // "GSTIN 29ABC" for a store in India, else "TRN 123".
    static QString taxLine(const StoreModel &store);
    // The map search of an address: blanks become "+" first, then the text is trimmed and the rest encoded.
    static QString mapSearchAddress(const QString &address);

    QLabel *taxLabel() const { return m_tax; }
    QPushButton *addressButton() const { return m_address; }
    QPushButton *emailButton() const { return m_email; }
    QPushButton *phoneButton() const { return m_phone; }

private:
    QLabel *m_tax;
    QPushButton *m_address;
    QPushButton *m_email;
    QPushButton *m_phone;
};

// Four coloured cards of the store's counts; each tap switches the home to that list.
class StoreInsightDashboardComponent : public QWidget
{
    Q_OBJECT
public:
    // The home's entries the cards lead to.
    static constexpr int kProductsEntry = 3;
    static constexpr int kCustomersEntry = 5;
    static constexpr int kSuppliersEntry = 6;
    static constexpr int kStaffEntry = 7;

    StoreInsightDashboardComponent(StoreModel store, std::function<void(int)> switchPage, QWidget *parent = nullptr);

    QList<StoreInsightCardDashboardComponent *> cards() const;
    bool hasSettled() const { return m_settled; }

private:
    QCoro::Task<void> load();
    void showCounts(const StoreInsightsModel &counts);

    StoreModel m_store;
    std::function<void(int)> m_switchPage;
    class QHBoxLayout *m_row;
    bool m_settled = false;
};

class DashboardScreen : public QWidget
{
    Q_OBJECT
public:
    DashboardScreen(StoreModel store, std::function<void(int)> switchPage, const ScreenContext &context,
                    QWidget *parent = nullptr);

    StoreInfoDashboardComponent *storeInfo() const { return m_info; }
    StoreInsightDashboardComponent *storeInsights() const { return m_counts; }
    InvoiceInsightDashboardComponent *invoiceInsights() const { return m_invoices; }

private:
    StoreInfoDashboardComponent *m_info;
    StoreInsightDashboardComponent *m_counts;
    InvoiceInsightDashboardComponent *m_invoices;
};

} // namespace pos
