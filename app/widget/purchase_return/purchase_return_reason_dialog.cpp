#include "widget/purchase_return/purchase_return_reason_dialog.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "util/clock.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/drawn_icon.h"
#include "widget/returns/purchase_return_lines.h"
#include "widget/returns/return_serial_selector.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// A speech bubble.
QIcon messageIconFor(const QColor &color)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawRoundedRect(QRectF(3, 4, 18, 12), 2, 2);
            painter->drawLine(QPointF(7, 16), QPointF(6, 21));
            painter->drawLine(QPointF(6, 21), QPointF(12, 16));
        },
        color, DesignBoxFit::centredSquare);
}

} // namespace

QString PurchaseReturnReasonDialog::quantityText(double quantity, ProductUnitType unitType)
{
    // Whole-unit lines count whole units: a stray fraction is cut, never shown.
    if (unitType == ProductUnitType::unit)
        return QString::number(qint64(quantity));
    QString text = QString::number(quantity, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

PurchaseReturnReasonDialog::PurchaseReturnReasonDialog(const PurchaseReturnFlow &flow, bool closeAfterSaving,
                                                       PurchaseModel purchase, StoreModel store, CartBloc &cartBloc,
                                                       QWidget *parent)
    : QDialog(parent)
    , m_flow(flow)
    , m_closeAfterSaving(closeAfterSaving)
    , m_purchase(std::move(purchase))
    , m_cartBloc(cartBloc)
{
    setObjectName(flow.cartType == CartType::customer_purchase_return
                      ? QStringLiteral("customerPurchaseReturnReasonAlertDialog")
                      : QStringLiteral("purchaseReturnReasonAlertDialog"));
    setWindowTitle(QStringLiteral("Return Reason"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto *column = new QVBoxLayout(this);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Return Reason"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 18px;"));
    titleRow->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(cartActionIcon(CartActionIcon::close, QColor(0x21, 0x21, 0x21)));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    const auto fact = [&](const QString &text, const QString &style) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("fact"));
        label->setStyleSheet(style);
        column->addWidget(label);
    };
    fact(QStringLiteral("Product : ") + m_purchase.name, QStringLiteral("font-weight: 600;"));
    fact(QStringLiteral("Sell Price : ") + CartBloc::getPriceWithCurrencySymbolAndFloatDigit(m_purchase.price, store),
         QString());
    fact(QStringLiteral("Quantity Purchased : ") + quantityText(m_purchase.quantitySold, m_purchase.productUnitType),
         QString());
    fact(QStringLiteral("Quantity Returned : ") + quantityText(m_purchase.quantityReturned, m_purchase.productUnitType),
         QString());

    column->addSpacing(8);
    column->addWidget(new QLabel(QStringLiteral("Please provide the reason of the return"), this));
    auto *reasonRow = new QHBoxLayout;
    auto *messageIcon = new QLabel(this);
    messageIcon->setPixmap(messageIconFor(QColor(0x61, 0x61, 0x61)).pixmap(22, 22));
    reasonRow->addWidget(messageIcon, 0, Qt::AlignTop);
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("returnReason"));
    m_reason->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #9e9e9e; border-radius: 0px; }"));
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 5 + 16);
    reasonRow->addWidget(m_reason, 1);
    column->addLayout(reasonRow);

    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("saveReason"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 10px; "
                                         "font-weight: 600; border-radius: 4px; }")
                              .arg(getPrimaryColor().name()));
    // Shown once the flow's cart is there to take the line.
    m_save->setVisible(m_flow.stream(m_cartBloc).hasValue());
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(m_save);
    column->addStretch(1);
    resize(480, 440);
}

QStringList PurchaseReturnReasonDialog::factTexts() const
{
    QStringList texts;
    for (const QLabel *label : findChildren<QLabel *>(QStringLiteral("fact")))
        texts.append(label->text());
    return texts;
}

void PurchaseReturnReasonDialog::save()
{
    if (m_selector)
        return;
    try {
        const QString reason = m_reason->toPlainText();
        if (!m_purchase.serialNumberSold.isEmpty()) {
            QList<int> selected;
            const ValueStreamView<CartModel> stream = m_flow.stream(m_cartBloc);
            if (stream.hasValue()) {
                if (const CartItemModel *line = stream.value().items.find(m_purchase.id.value_or(QString())))
                    selected = line->selectedIndexes;
            }
            m_selector =
                purchaseReturnSerialSelector(m_flow.cartType, m_purchase, selected, reason, m_cartBloc, parentWidget());
            m_selector->setModal(true);
            // The rest once the selector has closed, and only while this dialog is still there.
            connect(m_selector, &QDialog::finished, this, [this] { finishSaving(); });
            m_selector->show();
            return;
        }
        // The cart owner refuses a line it cannot take with its own toast; the dialog closes all the same.
        m_cartBloc.addToCart(purchaseReturnLineFor(m_purchase, reason, Clock::nowMs()), m_flow.cartType);
        finishSaving();
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

void PurchaseReturnReasonDialog::finishSaving()
{
    if (m_closeAfterSaving)
        accept();
    m_reason->clear();
}

PurchaseReturnReasonDialog *openPurchaseReturnReasonDialog(const PurchaseReturnFlow &flow, QWidget *context,
                                                           bool closeAfterSaving, PurchaseModel purchase,
                                                           StoreModel store, CartBloc &cartBloc)
{
    auto *dialog = new PurchaseReturnReasonDialog(flow, closeAfterSaving, std::move(purchase), std::move(store),
                                                  cartBloc, context ? context->window() : nullptr);
    dialog->show();
    return dialog;
}

} // namespace pos
