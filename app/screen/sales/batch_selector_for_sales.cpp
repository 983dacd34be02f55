/*
 * Lists a product's batches in stock and turns a press on a row into a cart line. The constructor
 * shows a loading mark, subscribes to the cart and the condition names, and starts load(), which
 * fills m_batches; showBatches() then redraws every row from that list. The flags m_loaded and
 * m_rowsHaveButtons and the text in m_failure decide which later events may redraw. A press runs
 * addToCart(), which leads to the serial selector, a single serial line or a plain quantity line.
 * The dialog deletes itself on closing, so its coroutines check that it still exists after
 * waiting.
 */
#include "screen/sales/batch_selector_for_sales.h"

#include "model/condition_names.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_unique_key_generator.h"
#include "model/whole_number.h"
#include "route/loading_widget.h"
#include "screen/sales/imei_or_sn_number_selector_alert_dialog.h"
#include "util/api/product_api.h"
#include "util/money.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/clear_layout.h"
#include "widget/controls/audio_feedback.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/responsive_helper.h"
#include "widget/product_condition/product_condition_choices.h"
#include "widget/responsive_breakpoints.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "util/logging.h"
#include <cmath>

Q_LOGGING_CATEGORY(lcBatchSelector, "pos.sales.batches")

namespace pos {

namespace {

// Up to 15 significant digits without trailing zeros: 20.0 reads "20" and 17.5 reads "17.5", while
// a sum such as 0.1 + 0.2 reads "0.3" because the binary remainder lies beyond the fifteenth
// digit.
QString plainNumber(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

BatchSelectorForSales::BatchSelectorForSales(ProductModel product, StoreModel store, CartType cartType,
                                             CartBloc &cartBloc, QString staffRole, LinePreparation preparation,
                                             QWidget *parent, QueryListener *conditions)
    : QDialog(parent)
    , m_product(std::move(product))
    , m_store(std::move(store))
    , m_cartType(cartType)
    , m_cartBloc(cartBloc)
    , m_staffRole(std::move(staffRole))
    , m_preparation(std::move(preparation))
{
    setObjectName(QStringLiteral("batchSelectorForSales"));
    setWindowTitle(m_product.name);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("close"));
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    m_rows = new QVBoxLayout(body);
    m_rows->addWidget(new LoadingWidget);
    m_rows->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    if (parent)
        resize(int(ResponsiveHelper::batchSelectorForSalesAlertDialogWidth(parent->window()->width())), 480);
    // The add buttons show once the flow's cart is there. Later carts change nothing on the rows: each add reads
    // the cart when pressed, and a rebuild would delete the pressed button inside its own click.
    m_cartSubscription = m_cartBloc.cartStream(m_cartType).subscribe(this, [this](const CartModel &) {
        // Before the batches are loaded there is nothing to draw, and after a failure the message
        // must stay. A cart delivered while the constructor still runs is therefore ignored here,
        // and showBatches() finds it later through hasValue().
        if (m_loaded && !m_rowsHaveButtons && m_failure.isEmpty())
            showBatches();
    });
    m_conditions = new ProductConditionChoices(conditions, this);
    // The names may come after the batches: the rows are drawn again with them.
    connect(m_conditions, &ProductConditionChoices::changed, this, [this] {
        // Unlike the cart subscription, this redraws even when the buttons are already there,
        // because the names are part of the rows' text.
        if (m_loaded && m_failure.isEmpty())
            showBatches();
    });
    // Comes last because a QCoro task starts running at once, up to its first suspension, and
    // load() writes into m_rows and leads to showBatches(), which uses the condition names.
    load();
}

BatchSelectorForSales *BatchSelectorForSales::open(ProductModel product, StoreModel store, CartType cartType,
                                                   CartBloc &cartBloc, QString staffRole, LinePreparation preparation,
                                                   QWidget *context, QueryListener *conditions)
{
    auto *dialog =
        new BatchSelectorForSales(std::move(product), std::move(store), cartType, cartBloc, std::move(staffRole),
                                  std::move(preparation), context ? context->window() : nullptr, conditions);
    // Qt applies modality when a window is shown, so this has to precede show(). The returned
    // pointer is valid only until the dialog closes.
    dialog->setModal(true);
    dialog->show();
    return dialog;
}

QCoro::Task<void> BatchSelectorForSales::load()
{
    QPointer<BatchSelectorForSales> self(this);
    // Kept in the coroutine rather than in the member, so the catch below can fill it even if the
    // dialog was deleted during the request. The check after the try block then guards the first
    // use of members.
    QString failure;
    try {
        const ApiResponse response = co_await api::getProductBatchesInStock(m_product.id);
        if (!self)
            co_return;
        if (response.isSuccess())
            m_batches = readBatches(response.data);
        else
            failure = response.message;
    } catch (const std::exception &error) {
        failure = QString::fromStdString(error.what());
    }
    if (!self)
        co_return;
    // Set on failure too: it means the request has ended, and the redraw conditions tell the two
    // outcomes apart by m_failure.
    m_loaded = true;
    if (!failure.isEmpty()) {
        m_failure = failure;
        toast(failure);
        clearLayoutLater(m_rows);
        auto *message = new QLabel(failure);
        message->setObjectName(QStringLiteral("batchMessage"));
        m_rows->addWidget(message, 0, Qt::AlignCenter);
        co_return;
    }
    showBatches();
}

QString BatchSelectorForSales::conditionName(const ProductBatchModel &batch) const
{
    const QString id = batch.condition.value_or(QString());
    const std::optional<ProductConditionModel> named = m_conditions ? m_conditions->byId(id) : std::nullopt;
    // The loaded list wins over the general naming by id. The qualifier is needed because this
    // method hides the free function of the same name.
    return named ? named->name : pos::conditionName(id);
}

// The order of these texts is a contract with showBatches(), which reads them by position. There
// are 8 without the optional ones and 10 with both the old barcode and the cost price, so a text
// added, moved or made conditional here needs the same change there.
QStringList BatchSelectorForSales::detailTexts(const ProductBatchModel &batch, const StoreModel &store,
                                               bool showCostPrice, const QString &conditionName)
{
    QStringList texts;
    texts << (conditionName.isEmpty() ? batch.condition.value_or(QString()) : conditionName);
    texts << QStringLiteral("SKU: ") + store.barcodeSuffix + QString::number(batch.batchId);
    texts << QStringLiteral("Barcode: ") + batch.barcode;
    if (batch.oldBarcode)
        texts << QStringLiteral("Old Barcode: ") + *batch.oldBarcode;
    texts << QStringLiteral("VAT: ") + plainNumber(batch.vat);
    if (showCostPrice)
        texts << QStringLiteral("Cost Price: ") +
                     CartBloc::getPriceWithCurrencySymbolAndFloatDigit(batch.costPrice, store);
    texts << QStringLiteral("Sell Price: ") + CartBloc::getPriceWithCurrencySymbolAndFloatDigit(batch.price, store);
    const double available = batch.getAvailableToSale().toDouble();
    texts << QStringLiteral("Remaining Stock: ") + QString::number(roundedOf(available));
    texts << QStringLiteral("Lost Stock: ") + QString::number(roundedOf(batch.lostStock.value_or(0)));
    // As received, written as every quantity is: a stock of 1 reads "1" whether the backend sent 1 or 1.0.
    texts << QStringLiteral("Available for Sale: ") + toCleanString(batch.getAvailableToSale().toDouble());
    return texts;
}

void BatchSelectorForSales::showBatches()
{
    clearLayoutLater(m_rows);
    if (m_batches.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No product batch found."));
        none->setObjectName(QStringLiteral("batchMessage"));
        m_rows->addWidget(none, 0, Qt::AlignCenter);
        m_rows->addStretch(1);
        return;
    }
    // Compared in lower case, so "Kiosk" is covered as well. The same flag goes to detailTexts()
    // and to the column filling below; if they differed, every text after the VAT would land under
    // the wrong label position.
    const bool showCost = m_staffRole.toLower() != QLatin1String("kiosk");
    const bool cartReady = m_cartBloc.cartStream(m_cartType).hasValue();
    // Remembered for the cart subscription: rows drawn without buttons are drawn again when a cart
    // arrives, rows with them are left alone.
    m_rowsHaveButtons = cartReady;
    // The limit is inclusive: a window 991 wide gets the icon button, one 992 wide the button with
    // text. Without a parent the text is used.
    const bool compact = parentWidget() && parentWidget()->window()->width() <= 991;
    for (const ProductBatchModel &batch : m_batches) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("batchRow"));
        row->setProperty("batchId", batch.id);
        row->setFrameShape(QFrame::StyledPanel);
        row->setStyleSheet(QStringLiteral("#batchRow { border: 1px solid #ccc; border-radius: 8px; }"));
        auto *rowLayout = new QHBoxLayout(row);
        const QString address = batch.image.value_or(QString());
        QWidget *image = nullptr;
        // The literal text "null" counts as no address, like an empty one.
        if (address.isEmpty() || address == QLatin1String("null")) {
            // A batch without a picture shows the placeholder, not the failed-picture mark.
            auto *placeholder = new QLabel;
            placeholder->setPixmap(FixedSizeNetworkImage::placeholderPicture().scaled(
                80, 50, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            placeholder->setAlignment(Qt::AlignCenter);
            image = placeholder;
        } else {
            image = new FixedSizeNetworkImage(address);
        }
        image->setFixedSize(100, 100);
        rowLayout->addWidget(image);
        auto *details = new QVBoxLayout;
        auto *name = new QLabel(batch.name);
        name->setStyleSheet(QStringLiteral("font-size: 16pt;"));
        details->addWidget(name);
        const QStringList texts = detailTexts(batch, m_store, showCost, conditionName(batch));
        auto *columns = new QHBoxLayout;
        auto *first = new QVBoxLayout;
        auto *second = new QVBoxLayout;
        auto *third = new QVBoxLayout;
        // Walks the texts in the order detailTexts() wrote them. For a kiosk and a batch without
        // an old barcode, 0 to 2 fill the first column, 3 (VAT) and 4 (sell price) the second, and
        // 5 to 7 the third. The conditions on the optional texts must match those used there, or
        // at() is called past the end or texts shift.
        int index = 0;
        auto *condition = new QLabel(texts.at(index++));
        condition->setStyleSheet(QStringLiteral("font-weight: bold;"));
        first->addWidget(condition);
        first->addWidget(new QLabel(texts.at(index++)));
        first->addWidget(new QLabel(texts.at(index++)));
        if (batch.oldBarcode)
            first->addWidget(new QLabel(texts.at(index++)));
        second->addWidget(new QLabel(texts.at(index++)));
        if (showCost)
            second->addWidget(new QLabel(texts.at(index++)));
        second->addWidget(new QLabel(texts.at(index++)));
        third->addWidget(new QLabel(texts.at(index++)));
        auto *lost = new QLabel(texts.at(index++));
        lost->setStyleSheet(QStringLiteral("color: red;"));
        third->addWidget(lost);
        auto *available = new QLabel(texts.at(index++));
        available->setStyleSheet(QStringLiteral("color: green;"));
        third->addWidget(available);
        for (QVBoxLayout *column : {first, second, third})
            column->addStretch(1);
        columns->addLayout(first, 40);
        columns->addLayout(second, 30);
        columns->addLayout(third, 30);
        details->addLayout(columns);
        rowLayout->addLayout(details, 1);
        if (cartReady) {
            QAbstractButton *add = nullptr;
            if (compact) {
                auto *icon = new QToolButton;
                icon->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
                icon->setToolTip(QStringLiteral("Add to cart"));
                add = icon;
            } else {
                add = new QPushButton(QStringLiteral("Add to cart"));
            }
            add->setObjectName(QStringLiteral("addBatchToCart"));
            // The batch is captured as a copy, because the loop variable only refers to an element
            // of m_batches.
            connect(add, &QAbstractButton::clicked, this, [this, batch] { addToCart(batch); });
            rowLayout->addWidget(add);
        }
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
}

// A line already in the cart is opened with its serial numbers preselected and applyPreparation
// false; a new line starts with none selected and true.
void BatchSelectorForSales::openSerialSelector(const ProductBatchModel &batch, QStringList preselected,
                                               bool applyPreparation)
{
    auto *selector = new ImeiOrSnNumberSelectorAlertDialog(m_product, batch, std::move(preselected), m_cartType,
                                                           m_cartBloc, m_preparation, applyPreparation, this);
    m_serialSelector = selector;
    // Closing the serial selector closes this dialog too.
    connect(selector, &QDialog::finished, this,
            [this] { QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection); });
    selector->setModal(true);
    selector->show();
}

// The batch is taken by value so that it stays valid across the waits, even if a redraw or the
// closing of the dialog removes the button whose click handler held it.
QCoro::Task<void> BatchSelectorForSales::addToCart(ProductBatchModel batch)
{
    QPointer<BatchSelectorForSales> self(this);
    try {
        runWithTapSound({});
        // A copy of the cart as it is at the press, not as it was when the rows were drawn. It
        // belongs to the coroutine, so the pointer to the existing line stays valid across the
        // waits below.
        const std::optional<CartModel> cart = currentCartOf(m_cartBloc, m_cartType);
        if (!cart)
            co_return;
        const QString key = CartUniqueKeyGenerator::generate(m_product, batch);
        const CartItemModel *existing = cart->items.find(key);
        if (m_product.enableSerialNumber) {
            if (existing) {
                // With 3 available and 2 on the line, the selector opens with those 2 preselected;
                // with 3 on the line there is nothing more to pick and the toast is shown.
                if (batch.getAvailableToSale().toDouble() > existing->quantity.toDouble())
                    openSerialSelector(batch, existing->sn, false);
                else
                    toast(QStringLiteral("Maximum stock added to cart"));
                co_return;
            }
            const QStringList serials = batch.serialNumberAvailable;
            if (serials.isEmpty()) {
                toast(QStringLiteral("Product is out of stock"));
                co_return;
            }
            // Only a real choice opens the selector. A single serial number goes straight to the
            // cart.
            if (serials.size() > 1) {
                openSerialSelector(batch, {}, true);
                co_return;
            }
            CartBloc &cartBloc = m_cartBloc;
            co_await putSingleSerialLine(cartBloc, m_product, batch, *cart, m_cartType, m_preparation,
                                         QPointer<QObject>(this));
            co_return;
        }
        // The room test before every add, the job cart's included: the engine caps only the two sales carts.
        if (!hasRoomForOneMore(key, *cart, batch)) {
            toast(QStringLiteral("Maximum stock added to cart"));
            co_return;
        }
        CartItemModel line = saleLineFor(m_product, batch);
        if (existing) {
            // The line is built afresh, so the notes already entered are carried over, and the
            // preparation is not run a second time.
            line.notes = existing->notes;
        } else if (m_preparation) {
            // A local copy, because the dialog and its member may be deleted while the preparation
            // is awaited.
            const LinePreparation preparation = m_preparation;
            std::optional<CartItemModel> prepared = co_await preparation(line, batch);
            // No prepared line means the addition is dropped without a message. The dialog must
            // also still exist, since its members are read next.
            if (!self || !prepared)
                co_return;
            line = *prepared;
        }
        CartBloc &cartBloc = m_cartBloc;
        co_await putLineInCart(cartBloc, line, m_cartType, false);
    } catch (const std::exception &error) {
        // As the selector is a picker, a failure while adding is only logged.
        posDebug(lcBatchSelector) << "adding a batch failed:" << error.what();
    }
}

} // namespace pos
