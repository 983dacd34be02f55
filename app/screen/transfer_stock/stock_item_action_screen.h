#pragma once

// The screens that act on ticked transfer items: cancelling sent items, and accepting or cancelling received ones.
// One line per ticked item with the quantity to act on; the action button asks for confirmation (a cancel asks
// for an optional reason, kept while the screen lives) and sends one request for all lines. A refused or failed
// request keeps the ticks, the quantities and the screen; a taken one clears the ticks and leads back to the hub
// (after the print offer, for an acceptance).

#include "model/sales_model_api.h"
#include "screen/transfer_stock/stock_item_selection_bloc.h"
#include "screen/transfer_stock/transfer_action_screen.h"

#include <QString>

#include <optional>

class QLabel;

namespace pos {

enum class StockItemAction { cancelSent, acceptReceived, cancelReceived };

class StockItemActionScreen : public StockTransferActionScreen
{
    Q_OBJECT
public:
    StockItemAction action() const { return m_action; }
    // The reason typed so far.
    const QString &cancelReason() const { return m_reason; }
    // "No items left to transfer" (the received side, nothing ticked).
    QLabel *emptyText() const { return m_emptyText; }
    // The print offer after an acceptance, or null.
    CustomAlertDialog *printDialog() const { return m_printDialog; }

protected:
    StockItemActionScreen(StockItemAction action, StockItemSelectionBloc &bloc, const ScreenContext &context,
                          QWidget *parent);
    void onAction() override;

private:
    QCoro::Task<void> actionFlow();
    QCoro::Task<bool> send();
    QCoro::Task<void> _printAlert(SalesModelAPI bundle);
    void showRows();
    Json items() const;

    StockItemAction m_action;
    StockItemSelectionBloc &m_bloc;
    QString m_reason;
    QLabel *m_emptyText = nullptr;
    QPointer<CustomAlertDialog> m_printDialog;
    std::optional<SalesModelAPI> m_accepted;
};

} // namespace pos
