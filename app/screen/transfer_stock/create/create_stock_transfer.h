#pragma once

// The last step of sending stock: the session store as the origin, a destination store of the same business, one
// line per SKU ticked in the batch picker with its quantity, and "Create transfer", which posts the transfer after
// a confirmation. Everything chosen lives in the TransferStockBloc: leaving and coming back shows the same lines.

#include "model/json_fwd.h"
#include "screen/transfer_stock/create/transfer_stock_bloc.h"
#include "screen/transfer_stock/transfer_action_screen.h"

#include <QList>

#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;

namespace pos {

class CreateStockTransferScreen : public StockTransferActionScreen
{
    Q_OBJECT
public:
    CreateStockTransferScreen(TransferStockBloc &bloc, const ScreenContext &context, QWidget *parent = nullptr);

    QComboBox *storeDropdown() const { return m_stores; }
    QLabel *storeMessage() const { return m_storeMessage; }
    QProgressBar *storesProgress() const { return m_storesProgress; }
    QLabel *destinationDetails() const { return m_destinationDetails; }

    // One item a ticked SKU, in tick order: {"sku", "productBatchId", "quantityToTransfer", "serialNumber"}. The
    // serial number is read back from the SKU (the store's suffix removed, in any case); a SKU that names no unit
    // of its batch gives none, after a toast naming it.
    static std::optional<Json> buildItems(const ProductBatchSelection &selection, const TransferQuantityMap &quantities,
                                          const QString &barcodeSuffix);

protected:
    void onAction() override;

private:
    QCoro::Task<void> loadStores();
    QCoro::Task<void> createFlow();
    QCoro::Task<bool> _validateAndCreateTransfer(StoreModel destination);
    void showRows();
    void showDestination(const std::optional<StoreModel> &store);

    TransferStockBloc &m_bloc;
    QComboBox *m_stores = nullptr;
    QLabel *m_storeMessage = nullptr;
    QProgressBar *m_storesProgress = nullptr;
    QLabel *m_destinationDetails = nullptr;
    QList<StoreModel> m_storeList;
    bool m_storeTouched = false;
};

} // namespace pos
