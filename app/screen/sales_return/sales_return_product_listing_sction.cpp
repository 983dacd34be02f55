/*
 * Shows the sold lines of the cart's invoice on one tab and an exchange listing, made by a page
 * factory from the context, on the other. Each published cart redraws the title and the sold
 * lines; a tap on a line checks the stream's current cart, then asks for a reason, opens the
 * serial number selector or adds one unit. The exchange listing calls back to learn whether scans
 * are accepted and to have a picked line marked as exchange. The Exchange tab opens only when the
 * cart passes the exchange gate.
 */
#include "screen/sales_return/sales_return_product_listing_sction.h"

#include "bloc/cart_bloc.h"
#include "route/loading_widget.h"
#include "route/pages/sales_pages.h"
#include "screen/sales_return/sales_return_lines.h"
#include "screen/sales_return/sales_return_reason_alert_dialog.h"
#include "screen/sales_return/sales_return_settlement.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/clear_layout.h"
#include "widget/controls/colored_tab_bar.h"
#include "widget/returns/imei_or_sn_number_selector_alert_dialog_for_sales_return.h"
#include "widget/tiles/return_product_listing_item_tile.h"

#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace pos {

SalesReturnProductListingSction::SalesReturnProductListingSction(CartType cartType, StoreModel store,
                                                                 std::function<bool()> screenVisible,
                                                                 const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_store(std::move(store))
    , m_screenVisible(std::move(screenVisible))
    , m_cartBloc(*context.cartBloc)
{
    setObjectName(QStringLiteral("salesReturnProductListingSction"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("invoiceTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; padding: 8px 12px;"));
    column->addWidget(m_title);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("returnTabs"));
    m_tabs->setExpanding(false);
    m_tabs->addTab(QStringLiteral("Return"));
    m_tabs->addTab(QStringLiteral("Exchange"));
    column->addWidget(new ColoredTabBar(QColor(0xf5, 0xf5, 0xf5), m_tabs, std::nullopt, this));

    // Two stacks are nested: m_pages follows the tab index, 0 for Return and 1 for Exchange, while
    // m_returnPages holds the notice at 0 and the sold lines at 1.
    m_pages = new QStackedWidget(this);
    m_returnPages = new QStackedWidget(m_pages);
    auto *noInvoice = new QLabel(QStringLiteral("Please go back and select an invoice"), m_returnPages);
    noInvoice->setObjectName(QStringLiteral("noInvoice"));
    noInvoice->setAlignment(Qt::AlignCenter);
    m_returnPages->addWidget(noInvoice);
    auto *scroll = new QScrollArea(m_returnPages);
    scroll->setObjectName(QStringLiteral("soldLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_soldLines = new QWidget(scroll);
    m_soldLinesLayout = new QVBoxLayout(m_soldLines);
    scroll->setWidget(m_soldLines);
    m_returnPages->addWidget(scroll);
    m_pages->addWidget(m_returnPages);

    // The sales module makes the product listing; without it the busy page stands in.
    QPointer<SalesReturnProductListingSction> self(this);
    // The page must be registered and its factory must also be callable, hence the two tests.
    if (findPage(context, pages::salesProductListing) && *findPage(context, pages::salesProductListing)) {
        // The callbacks hold a guarded pointer because the listing may call them after this
        // section is gone; scans then count as disabled and no line is handed back.
        m_exchange = (*findPage(context, pages::salesProductListing))(
            m_store, m_cartType, [self] { return self && self->scanEnabled(); },
            [self](CartItemModel line,
                   std::optional<ProductBatchModel> batch) -> QCoro::Task<std::optional<CartItemModel>> {
                if (!self)
                    co_return std::nullopt;
                co_return co_await self->_onPrepareExchangeCartItem(std::move(line), std::move(batch));
            },
            m_pages);
    }
    // This also covers a factory that returned null, so page 1 exists in either case.
    if (!m_exchange)
        m_exchange = new LoadingWidget(m_pages);
    m_pages->addWidget(m_exchange);
    column->addWidget(m_pages, 1);

    // Connected only now because adding the first tab already emits currentChanged, and
    // onTabChanged needs m_pages.
    connect(m_tabs, &QTabBar::currentChanged, this, &SalesReturnProductListingSction::onTabChanged);
    m_subscription = salesReturnCartStream(m_cartBloc, m_cartType).subscribe(this, [this](const CartModel &cart) {
        showCart(cart);
    });
}

QList<ReturnProductListingItemTile *> SalesReturnProductListingSction::soldLineTiles() const
{
    return m_soldLines->findChildren<ReturnProductListingItemTile *>(QString(), Qt::FindDirectChildrenOnly);
}

bool SalesReturnProductListingSction::scanEnabled() const
{
    // Scans count only while the screen shows, the Exchange tab is current and no dialog is being
    // held for. A section given no visibility function counts as visible.
    return (!m_screenVisible || m_screenVisible()) && m_tabs->currentIndex() == 1 && m_dialogsOpen == 0;
}

void SalesReturnProductListingSction::showCart(const CartModel &cart)
{
    m_title->setText(cart.invoice ? QStringLiteral("Invoice No ") + QString::number(cart.invoice->invoice.number)
                                  : QString());
    clearLayoutLater(m_soldLinesLayout);
    if (!cart.invoice) {
        m_returnPages->setCurrentIndex(0);
        return;
    }
    for (const SaleModel &sold : cart.invoice->sales) {
        // The tap handler keeps its own copy, since the cart passed in need not outlive this call.
        const SaleModel line = sold;
        auto *tile = new ReturnProductListingItemTile(
            std::nullopt, line, m_cartType, [this, line] { tapSoldLine(line); }, m_soldLines);
        tile->setProperty("soldLineId", line.id.value_or(QString()));
        m_soldLinesLayout->addWidget(tile);
    }
    m_soldLinesLayout->addStretch(1);
    m_returnPages->setCurrentIndex(1);
}

void SalesReturnProductListingSction::onTabChanged(int index)
{
    // Only the way to Exchange is gated; going back to Return is always allowed. A stream that has
    // no cart yet is refused like a cart without a return item.
    if (index == 1) {
        const ValueStreamView<CartModel> stream = salesReturnCartStream(m_cartBloc, m_cartType);
        const std::optional<QString> refusal =
            stream.hasValue() ? exchangeGateRefusal(stream.value(), m_cartType)
                              : std::optional<QString>(QStringLiteral("Add a return item before selecting exchange."));
        if (refusal) {
            toast(*refusal);
            // Setting the tab back would emit currentChanged and enter this method again. With the
            // signal blocked, the page has to be set by hand as well.
            const QSignalBlocker blocker(m_tabs);
            m_tabs->setCurrentIndex(0);
            m_pages->setCurrentIndex(0);
            return;
        }
    }
    m_pages->setCurrentIndex(index);
}

void SalesReturnProductListingSction::holdScansWhileOpen(QWidget *dialog)
{
    // A null pointer or a widget that is no dialog is ignored, so callers can pass on a result
    // unchecked.
    auto *asDialog = qobject_cast<QDialog *>(dialog);
    if (!asDialog)
        return;
    // A count and not a flag, because dialogs may overlap: with two open, the end of one leaves 1
    // and scans stay off.
    ++m_dialogsOpen;
    QPointer<SalesReturnProductListingSction> self(this);
    // The count drops when the dialog is destroyed, not when it is merely hidden. With this
    // section as context, the connection ends if the section goes first.
    connect(asDialog, &QObject::destroyed, this, [this] { m_dialogsOpen = std::max(0, m_dialogsOpen - 1); });
}

void SalesReturnProductListingSction::tapSoldLine(const SaleModel &sold)
{
    const ValueStreamView<CartModel> stream = salesReturnCartStream(m_cartBloc, m_cartType);
    if (!stream.hasValue())
        return;
    // The cart is copied because existing, below, points into it and must stay valid until the end
    // of the method.
    const CartModel cart = stream.value();
    if (!CartBloc::canReturnThisSales(cart, sold))
        return;
    // The reason comes before the serial numbers and the plain add: while one is still to be
    // collected, the tap ends with the reason dialog.
    if (CartBloc::collectSalesReturnNote(cart, sold)) {
        holdScansWhileOpen(salesReturnReasonAlertDialog(m_cartType, this, true, sold, m_store, m_cartBloc));
        return;
    }
    // A line already in the cart passes on its reason and its chosen serial numbers, so another
    // tap does not start from nothing.
    const CartItemModel *existing = cart.items.find(sold.id.value_or(QString()));
    const QString note = existing ? existing->returnNote.value_or(QString()) : QString();
    if (!sold.serialNumberSold.isEmpty()) {
        auto *selector = new ImeiOrSnNumberSelectorAlertDialogForSalesReturn(
            sold, existing ? existing->selectedIndexes : QList<int>(), note, m_cartType, m_cartBloc, window());
        selector->setModal(true);
        holdScansWhileOpen(selector);
        selector->show();
        return;
    }
    // Each tap that gets this far adds one unit; the check above stops it once the sold line can
    // no longer be returned.
    m_cartBloc.addToCart(returnLineFor(sold, note, Clock::nowMs()), m_cartType);
}

// The parameters are taken by value so that they live in the coroutine's frame and not in the
// caller's.
QCoro::Task<std::optional<CartItemModel>>
SalesReturnProductListingSction::_onPrepareExchangeCartItem(CartItemModel line, std::optional<ProductBatchModel> batch)
{
    // For other cart types the line goes back unchanged, with no batch required.
    if (!isSalesReturnFlow(m_cartType))
        co_return line;
    // The batch may come from the argument or already be on the line; only when both are missing
    // is the pick refused. If both are there, the argument wins.
    if (!batch && !line.productBatch) {
        toast(QStringLiteral("Select an inventory batch before adding exchange items."));
        co_return std::nullopt;
    }
    CartItemModel prepared = line;
    if (batch)
        prepared.productBatch = *batch;
    // This mark makes SalesReturnCart treat the line as handed out: plus is then limited by the
    // batch and not by a sold quantity.
    prepared.lineType = CartItemType::exchange;
    co_return prepared;
}

} // namespace pos
