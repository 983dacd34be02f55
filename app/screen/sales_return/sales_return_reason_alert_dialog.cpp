#include "screen/sales_return/sales_return_reason_alert_dialog.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "screen/sales_return/sales_return_lines.h"
#include "util/clock.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/returns/imei_or_sn_number_selector_alert_dialog_for_sales_return.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

QString returnQuantityText(double quantity, ProductUnitType unitType)
{
    if (unitType == ProductUnitType::unit)
        return toCleanString(quantity);
    // Other units show the number as stored: a whole one with its ".0".
    QString text = QString::number(quantity, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

SalesReturnReasonDialog::SalesReturnReasonDialog(CartType cartType, bool closeAfterSaving, SaleModel sold,
                                                 StoreModel store, CartBloc &cartBloc, QWidget *parent)
    : QDialog(parent)
    , m_cartType(cartType)
    , m_closeAfterSaving(closeAfterSaving)
    , m_sold(std::move(sold))
    , m_cartBloc(cartBloc)
{
    setObjectName(QStringLiteral("salesReturnReasonAlertDialog"));
    setWindowTitle(QStringLiteral("Return Reason"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Return Reason"), body);
    title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 18px;"));
    titleRow->addWidget(title, 1);
    auto *close = new QToolButton(body);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(cartActionIcon(CartActionIcon::close, QColor(0x21, 0x21, 0x21)));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    auto *rule = new QFrame(body);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    auto *product = new QLabel(QStringLiteral("Product : ") + m_sold.name, body);
    product->setObjectName(QStringLiteral("productName"));
    product->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(product);
    auto *price = new QLabel(
        QStringLiteral("Sell Price : ") + CartBloc::getPriceWithCurrencySymbolAndFloatDigit(m_sold.price, store), body);
    price->setObjectName(QStringLiteral("sellPrice"));
    column->addWidget(price);
    auto *soldQuantity = new QLabel(
        QStringLiteral("Quantity Sold: ") + returnQuantityText(m_sold.quantitySold, m_sold.productUnitType), body);
    soldQuantity->setObjectName(QStringLiteral("quantitySold"));
    column->addWidget(soldQuantity);
    auto *returned = new QLabel(QStringLiteral("Quantity Returned : ") +
                                    returnQuantityText(m_sold.quantityReturned, m_sold.productUnitType),
                                body);
    returned->setObjectName(QStringLiteral("quantityReturned"));
    column->addWidget(returned);

    column->addSpacing(8);
    column->addWidget(new QLabel(QStringLiteral("Please provide the reason of the return  "), body));
    m_reason = new QPlainTextEdit(body);
    m_reason->setObjectName(QStringLiteral("returnReason"));
    m_reason->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #9e9e9e; border-radius: 0px; }"));
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 5 + 16);
    column->addWidget(m_reason);

    m_save = new QPushButton(QStringLiteral("Save"), body);
    m_save->setObjectName(QStringLiteral("saveReason"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 10px; "
                                         "font-weight: 600; border-radius: 4px; }")
                              .arg(getPrimaryColor().name()));
    // Shown once the flow's cart is there to take the line, also when it is published after the dialog opened.
    m_save->setVisible(false);
    m_cartSubscription =
        salesReturnCartStream(m_cartBloc, m_cartType).subscribe(this, [this](const CartModel &) { m_save->show(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(m_save);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    resize(480, 460);
}

void SalesReturnReasonDialog::save()
{
    if (m_saving)
        return;
    try {
        const QString reason = m_reason->toPlainText();
        if (!m_sold.serialNumberSold.isEmpty()) {
            QList<int> selected;
            const ValueStreamView<CartModel> stream = salesReturnCartStream(m_cartBloc, m_cartType);
            if (stream.hasValue()) {
                if (const CartItemModel *line = stream.value().items.find(m_sold.id.value_or(QString())))
                    selected = line->selectedIndexes;
            }
            auto *selector = new ImeiOrSnNumberSelectorAlertDialogForSalesReturn(m_sold, selected, reason, m_cartType,
                                                                                 m_cartBloc, parentWidget());
            selector->setModal(true);
            m_saving = true;
            // The rest once the selector has closed, and only while this dialog is still there.
            connect(selector, &QDialog::finished, this, [this] {
                m_saving = false;
                finishSaving();
            });
            selector->show();
            return;
        }
        m_cartBloc.addToCart(returnLineFor(m_sold, reason, Clock::nowMs()), m_cartType);
        finishSaving();
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

void SalesReturnReasonDialog::finishSaving()
{
    if (m_closeAfterSaving)
        accept();
    m_reason->clear();
}

SalesReturnReasonDialog *salesReturnReasonAlertDialog(CartType cartType, QWidget *context, bool closeAfterSaving,
                                                      SaleModel sold, StoreModel store, CartBloc &cartBloc)
{
    auto *dialog = new SalesReturnReasonDialog(cartType, closeAfterSaving, std::move(sold), std::move(store), cartBloc,
                                               context ? context->window() : nullptr);
    dialog->show();
    return dialog;
}

} // namespace pos
