#pragma once

// The page of one supplier: who the supplier is and the supplier's figures for the chosen period, the comment box
// over the supplier's live timeline, the tiles that lead into the purchase flows while the supplier is the
// session's, and the ways to the ledger and the edit form.

#include "model/supplier.h"
#include "route/pages/ledger_pages.h"
#include "widget/party_dashboard/party_dashboard.h"

namespace pos {

class SupplierDashboardScreen : public PartyDashboardScreen
{
    Q_OBJECT
public:
    // The tiles, in order.
    static const QList<ActionTile> &staffActions();

    SupplierDashboardScreen(SupplierModel supplier, StoreModel store, std::optional<StaffModel> staff,
                            std::optional<TerminalModel> terminal, std::function<void()> onChange, bool viewOnly,
                            const ScreenContext &services, QWidget *parent = nullptr);

    const SupplierModel &supplierModel() const { return m_supplierModel; }

protected:
    QString partyName() const override { return m_supplierModel.name; }
    bool partyBlacklisted() const override { return m_supplierModel.blacklisted; }
    bool sessionHoldsParty() const override;
    QList<ActionTile> actionTiles() const override { return staffActions(); }
    // The record the screen was opened with decides.
    bool tilesEnabled() const override { return !m_supplier.blacklisted; }
    bool tilesWrap() const override { return true; }
    QCoro::Task<ApiResponse> postComment(QString comment, std::optional<QString> image) override;
    QWidget *infoPanel(QWidget *parent) override;
    QWidget *countsPanel(QWidget *parent) override;
    QList<QWidget *> figurePanels(QWidget *parent) override;
    const PartyLedgerFactory *ledgerFactory() const override;
    QCoro::Task<void> runEdit() override;

private:
    SupplierModel m_supplier;
    SupplierModel m_supplierModel;
};

} // namespace pos
