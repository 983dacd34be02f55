#pragma once

// The page of one customer on a till terminal: who the customer is and what the customer did in the chosen period,
// the comment box over the customer's live timeline, the tiles that start the customer's flows while the customer is
// the session's, and the ways to the ledger and the edit form.

#include "model/customer.h"
#include "route/pages/ledger_pages.h"
#include "widget/party_dashboard/party_dashboard.h"

namespace pos {

class CustomerDashboardScreen : public PartyDashboardScreen
{
    Q_OBJECT
public:
    // The tiles, in order.
    static const QList<ActionTile> &customerActions();

    CustomerDashboardScreen(CustomerModel customer, StoreModel store, std::optional<StaffModel> staff,
                            std::optional<TerminalModel> terminal, std::function<void()> onChange, bool viewOnly,
                            const ScreenContext &services, QWidget *parent = nullptr);

    const CustomerModel &customerModel() const { return m_customerModel; }

protected:
    QString partyName() const override;
    bool partyBlacklisted() const override;
    bool sessionHoldsParty() const override;
    QList<ActionTile> actionTiles() const override { return customerActions(); }
    bool tilesEnabled() const override;
    bool tilesWrap() const override { return false; }
    // The customer's timeline shows nothing when it is empty.
    QString timelineEmptyText() const override { return QString(); }
    QCoro::Task<ApiResponse> postComment(QString comment, std::optional<QString> image) override;
    QWidget *infoPanel(QWidget *parent) override;
    QWidget *countsPanel(QWidget *parent) override;
    QList<QWidget *> figurePanels(QWidget *parent) override;
    const PartyLedgerFactory *ledgerFactory() const override;
    QCoro::Task<void> runEdit() override;

private:
    // The customer the screen was opened with, and the record shown (a fresh one after an edit).
    CustomerModel m_customer;
    CustomerModel m_customerModel;
};

} // namespace pos
