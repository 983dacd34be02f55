/*
 * Lets staff pick a destination store, enter quantities for the selected batches and send the
 * transfer. The bloc holds the chosen store, the selection and the quantities; widget edits are
 * written to it, and its changes redraw the screen. The store list is fetched in the background
 * while the screen is already usable. The action button runs a chain of coroutines: check the
 * input, ask for confirmation, build the items, post them, and only after success clear the
 * selection and leave.
 */
#include "screen/transfer_stock/create/create_stock_transfer.h"

#include "model/condition_names.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/json_read.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "util/api/business_api.h"
#include "util/api/posting.h"
#include "util/api/stock_api.h"
#include "util/input_validators/stock_transfer_input_validator.h"
#include "util/toast.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

#include "model/json.h"

namespace pos {

namespace {

const QColor kGreen(0x4C, 0xAF, 0x50);

// A free function because it runs while the base class is being constructed, before this screen's
// own members exist. Without a session or a store the form gets a default StoreModel. The
// validator passed in checks each quantity text against the stock of its row.
TransferLinesForm *makeForm(const ScreenContext &context)
{
    const StoreModel store = context.session && context.session->store() ? *context.session->store() : StoreModel();
    return new TransferLinesForm(
        store, QStringLiteral("Add product"), QStringLiteral("Select stocks to transfer."), getPrimaryColor(),
        [](const QString &text, int stock) { return StockTransferInputValidator::availableQtyValidator(text, stock); });
}

} // namespace

// The bloc is kept by reference and not owned, so it must outlive the screen. The form is made in
// the initialiser list and handed to the base, which is why the body can already reach it through
// form().
CreateStockTransferScreen::CreateStockTransferScreen(TransferStockBloc &bloc, const ScreenContext &context,
                                                     QWidget *parent)
    : StockTransferActionScreen(QStringLiteral("Create stock transfer"),
                                context.session && context.session->store() ? *context.session->store() : StoreModel(),
                                context, QStringLiteral("Create transfer"), QStringLiteral("Creating transfer..."),
                                getPrimaryColor(), makeForm(context), parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("CreateStockTransferScreen"));
    // The origin is fixed to the screen's own store. The destination starts empty with its name
    // label hidden, since the combo box added below shows the name instead.
    origin()->setStore(store());
    destination()->setStore(std::nullopt);
    destination()->nameLabel()->hide();

    m_storesProgress = new QProgressBar(destination());
    m_storesProgress->setObjectName(QStringLiteral("storesProgress"));
    // A range of 0 to 0 makes QProgressBar show a busy indicator, as the length of the request is
    // unknown.
    m_storesProgress->setRange(0, 0);
    m_storesProgress->setFixedHeight(2);
    m_storesProgress->setTextVisible(false);
    m_stores = new QComboBox(destination());
    m_stores->setObjectName(QStringLiteral("destinationStore"));
    m_stores->setPlaceholderText(QStringLiteral("Select store"));
    m_stores->hide();
    m_storeMessage = new QLabel(destination());
    m_storeMessage->setObjectName(QStringLiteral("destinationMessage"));
    m_storeMessage->setStyleSheet(QStringLiteral("color:#D32F2F;"));
    m_storeMessage->hide();
    m_destinationDetails = new QLabel(destination());
    m_destinationDetails->setObjectName(QStringLiteral("destinationDetails"));
    // Index 0 of the column stays in place and these four follow it in order. The progress bar and
    // the combo box are neighbours because one replaces the other when the stores arrive.
    destination()->column()->insertWidget(1, m_storesProgress);
    destination()->column()->insertWidget(2, m_stores);
    destination()->column()->insertWidget(3, m_storeMessage);
    destination()->column()->insertWidget(4, m_destinationDetails);

    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex calls in
    // showDestination and loadStores do not come back here and write to the bloc again.
    connect(m_stores, &QComboBox::activated, this, [this](int index) {
        m_storeTouched = true;
        const QString id = m_stores->itemData(index).toString();
        m_storeMessage->setVisible(StockTransferInputValidator::destinationStoreValidator(id).has_value());
        m_storeMessage->setText(StockTransferInputValidator::destinationStoreValidator(id).value_or(QString()));
        // The combo box carries only the id, while the bloc wants the whole record, so it is
        // looked up in the list the box was filled from.
        for (const StoreModel &candidate : std::as_const(m_storeList)) {
            if (candidate.id == id) {
                m_bloc.changeStore(candidate);
                return;
            }
        }
    });
    QPointer<CreateStockTransferScreen> self(this);
    follow(m_bloc.store(), this, [self](const StoreModel &chosen) {
        if (self)
            self->showDestination(chosen);
    });
    // With no store chosen there is nothing to describe, so the details label is emptied and
    // hidden from the start.
    if (!m_bloc.store().hasValue())
        showDestination(std::nullopt);
    follow(m_bloc.selectedProductBatchList(), this, [self](const ProductBatchSelection &) {
        if (self)
            self->showRows();
    });
    // A row joins the batch from the selection with the quantity from this map, so a change in
    // either one redraws the rows.
    follow(m_bloc.skuAndQtyController(), this, [self](const TransferQuantityMap &) {
        if (self)
            self->showRows();
    });
    showRows();
    connect(form(), &TransferLinesForm::quantityEdited, this, [this](const QString &sku, int quantity) {
        if (!m_bloc.selectedProductBatchList().hasValue())
            return;
        // The edit names only a SKU. If that SKU is no longer in the selection, find gives null
        // and the edit is dropped.
        if (const ProductBatchModel *batch = m_bloc.selectedProductBatchList().value().find(sku))
            m_bloc.changeQtyInController(*batch, quantity, sku);
    });
    connect(form(), &TransferLinesForm::removeRequested, this,
            [this](const QString &sku) { m_bloc.removeFromList(sku); });
    // Not awaited: the constructor returns at the first suspension and the list is filled in
    // later.
    loadStores();
}

void CreateStockTransferScreen::showDestination(const std::optional<StoreModel> &chosen)
{
    if (!chosen) {
        m_destinationDetails->clear();
        m_destinationDetails->hide();
        return;
    }
    m_destinationDetails->setText(QStringList{chosen->phone, chosen->email, chosen->address}.join(QLatin1Char('\n')));
    m_destinationDetails->show();
    // The chosen store can be known before the list is loaded. findData then gives -1 and the box
    // is left alone; loadStores selects the store once the entries exist.
    const int index = m_stores->findData(chosen->id);
    if (index >= 0 && m_stores->currentIndex() != index)
        m_stores->setCurrentIndex(index);
}

// Rebuilds the full set of rows from the bloc instead of patching single ones. A bloc value not
// yet set counts as empty, so the first call from the constructor is valid. The selection decides
// which rows exist; the quantity map only fills in their stock and quantity.
void CreateStockTransferScreen::showRows()
{
    const ProductBatchSelection selection = m_bloc.selectedProductBatchList().hasValue()
                                                ? m_bloc.selectedProductBatchList().value()
                                                : ProductBatchSelection();
    const TransferQuantityMap quantities =
        m_bloc.skuAndQtyController().hasValue() ? m_bloc.skuAndQtyController().value() : TransferQuantityMap();
    QList<TransferFormRow> rows;
    rows.reserve(selection.size());
    for (const auto &[sku, batch] : selection) {
        const TransferQuantityEntry entry = quantities.value(sku);
        TransferFormRow row;
        row.key = sku;
        row.name = batch.name;
        row.condition = conditionName(batch.condition);
        row.image = batch.image;
        row.sku = sku;
        row.costPrice = batch.costPrice;
        row.stock = entry.availableQty;
        row.quantity = entry.controller;
        rows.append(std::move(row));
    }
    form()->setRows(rows);
}

QCoro::Task<void> CreateStockTransferScreen::loadStores()
{
    // The screen may be closed while the request runs, so self is tested after the await and in
    // the catch block before any member is used.
    QPointer<CreateStockTransferScreen> self(this);
    const QString business = store().business;
    try {
        const ApiResponse response = co_await api::getStoresByBusiness(business);
        if (!self)
            co_return;
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        QList<StoreModel> stores;
        const Json &data = response.data.get();
        // Data that is not an array leaves the list empty, and the box is then shown without
        // entries.
        if (data.is_array()) {
            for (const Json &record : data) {
                StoreModel candidate = StoreModel::fromJson(record);
                // The screen's own store is left out, so it cannot be chosen as the destination of
                // its own transfer.
                if (candidate.id != store().id)
                    stores.append(std::move(candidate));
            }
        }
        m_storeList = stores;
        m_stores->clear();
        for (const StoreModel &candidate : std::as_const(m_storeList))
            m_stores->addItem(candidate.name, candidate.id);
        // Restores a choice made before the list arrived. With no choice, or one that is not in
        // the list, the index is -1 and nothing is selected.
        m_stores->setCurrentIndex(m_bloc.store().hasValue() ? m_stores->findData(m_bloc.store().value().id) : -1);
        m_storesProgress->hide();
        m_stores->show();
    } catch (const std::exception &error) {
        if (self)
            handleError(error);
    }
}

void CreateStockTransferScreen::onAction()
{
    createFlow();
}

// The destination and the form are checked before the question is asked, so the confirmation opens
// only for input that passed. Each early return leaves the selection in the bloc as it was.
QCoro::Task<void> CreateStockTransferScreen::createFlow()
{
    QPointer<CreateStockTransferScreen> self(this);
    if (!m_bloc.store().hasValue()) {
        toast(QStringLiteral("Please select destination store !"));
        co_return;
    }
    if (!form()->validateAll())
        co_return;
    // Copied before the dialog opens, so the store that is posted is the one chosen at this
    // moment. The items are read from the bloc later, when send runs.
    const StoreModel destination = m_bloc.store().value();
    TransferConfirmation question{QStringLiteral("Confirm stock transfer"),
                                  QString(),
                                  kGreen,
                                  style()->standardIcon(QStyle::SP_DialogApplyButton),
                                  QStringLiteral("Confirm"),
                                  QStringLiteral("Transferring..."),
                                  nullptr};
    // A named operation: GCC 12 destroys a temporary of a co_await's full expression twice.
    std::function<QCoro::Task<bool>()> send = [self, destination]() -> QCoro::Task<bool> {
        // The dialog calls this later, when the screen may be gone; false then counts as not sent.
        if (!self)
            co_return false;
        const bool taken = co_await self->_validateAndCreateTransfer(destination);
        co_return taken;
    };
    const std::optional<bool> outcome = co_await confirm(question, send);
    // An empty outcome and a false one end alike: the selection is kept and the screen stays, so
    // the user can try again.
    if (!self || !outcome || !*outcome)
        co_return;
    // Cleared only once the transfer has been accepted, and before leaving for the hub.
    m_bloc.clearSelectedProductBatchMap();
    goToHub();
}

// Builds all items or none: the first SKU that cannot be read shows a message and ends the whole
// transfer, so a partial list is not posted.
std::optional<Json> CreateStockTransferScreen::buildItems(const ProductBatchSelection &selection,
                                                          const TransferQuantityMap &quantities,
                                                          const QString &barcodeSuffix)
{
    Json items = Json::array();
    for (const auto &[sku, batch] : selection) {
        const std::optional<BatchSkuParts> parts = readBatchSku(sku, barcodeSuffix);
        std::optional<QString> serialNumber;
        // The batch id read from the SKU must match the batch it is stored under, otherwise the
        // item would name the wrong goods.
        bool readable = parts && parts->batchId == batch.batchId;
        if (readable && parts->unitIndex) {
            const int index = *parts->unitIndex;
            // The unit index counts from zero into the batch's serial numbers: with three of them,
            // 0 to 2 are accepted and 3 makes the SKU unreadable. A SKU without a unit index is
            // accepted and has no serial number.
            readable = index >= 0 && index < batch.serialNumberIndexes.size();
            if (readable)
                serialNumber = batch.serialNumberIndexes.at(index);
        }
        if (!readable) {
            toast(QStringLiteral("Unable to read the SKU ") + sku + QStringLiteral(" !"));
            return std::nullopt;
        }
        Json item = Json::object();
        item["sku"] = sku.toStdString();
        item["productBatchId"] = batch.id.toStdString();
        item["quantityToTransfer"] = quantityOf(quantities.value(sku).controller);
        // The key is always written, with an explicit null for an item that has no serial number.
        item["serialNumber"] = serialNumber ? Json(serialNumber->toStdString()) : Json(nullptr);
        items.push_back(std::move(item));
    }
    return items;
}

// Returns true only when the server accepted the transfer; each failure shows its message here, so
// the caller needs only the flag. The destination is taken by value because a coroutine keeps its
// parameters in its frame, where the copy lasts across the await.
QCoro::Task<bool> CreateStockTransferScreen::_validateAndCreateTransfer(StoreModel destination)
{
    const AuthenticationProvider *session = context().session;
    if (!session || !session->staff()) {
        // Said, not swallowed: the confirmation closes with the selection kept.
        toast(QStringLiteral("No staff member is logged in to this terminal"));
        co_return false;
    }
    const StaffModel staff = *session->staff();
    const std::optional<Json> items = buildItems(
        m_bloc.selectedProductBatchList().hasValue() ? m_bloc.selectedProductBatchList().value()
                                                     : ProductBatchSelection(),
        m_bloc.skuAndQtyController().hasValue() ? m_bloc.skuAndQtyController().value() : TransferQuantityMap(),
        store().barcodeSuffix);
    if (!items)
        co_return false;
    const StoreModel origin = store();
    // The identity is made from both stores, the staff member, the kind of posting and a digest of
    // the items, so a changed quantity enters into it too. The posting lambda captures locals by
    // reference, which holds because they live in this coroutine's frame until the awaited task is
    // done.
    QCoro::Task<ApiResponse> posting = api::postExactlyOnce(
        api::postingIdentity(
            {origin.id, destination.id, staff.id, QStringLiteral("transferSend"), api::postingDigest(*items)}),
        [&] { return api::postStockTransfer(destination, *items, origin, staff); },
        [] { toast(api::answerLostText()); });
    // Nothing after this await touches the screen, so no check that it still exists is needed
    // here; createFlow makes that check.
    const ApiResponse response = co_await std::move(posting);
    if (!response.isSuccess()) {
        toast(response.message);
        co_return false;
    }
    toast(QStringLiteral("stock transfer created successfully"), 3, true);
    co_return true;
}

} // namespace pos
