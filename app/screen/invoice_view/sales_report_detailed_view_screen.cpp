#include "screen/invoice_view/sales_report_detailed_view_screen.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "route/navigator.h"
#include "screen/invoice_view/invoice_cards.h"
#include "util/enum/enum_traits.h"
#include "util/helper.h"
#include "util/string_extensions.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/terminal_background.h"
#include "widget/payment/payment_icons.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

QString priceText(double amount, const StoreModel &store)
{
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, store);
}

QLabel *line(const QString &text, QWidget *parent, const QString &objectName = QString())
{
    auto *label = new QLabel(text, parent);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *section(const QString &title, QWidget *content, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(title, box);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    column->addWidget(content);
    column->addStretch(1);
    return box;
}

} // namespace

QList<QPair<QString, QString>> salesInvoiceSummaryRows(const InvoiceModel &invoice, const StoreModel &store)
{
    QList<QPair<QString, QString>> rows;
    rows.append({QStringLiteral("Subtotal"), priceText(invoice.totalPriceBeforeAdjustments - invoice.totalVat, store)});
    for (const FeeOrDiscountModel &entry : invoice.feeOrDiscount) {
        const bool discount = entry.discountType == DiscountFeeType::discount;
        rows.append({(discount ? QStringLiteral("Discount (") : QStringLiteral("Fee (")) + enumName(entry.amountType) +
                         QLatin1Char(')'),
                     (discount ? QStringLiteral("- ") : QStringLiteral("+ ")) + priceText(entry.amount, store)});
    }
    if (store.enableVATReceipt) {
        if (invoice.totalVat > 0)
            rows.append({QStringLiteral("Tax (VAT)"), priceText(invoice.totalVat, store)});
    } else if (invoice.totalGst > 0) {
        rows.append({QStringLiteral("Tax (GST)"), priceText(invoice.totalGst, store)});
    }
    rows.append({QStringLiteral("Total"), priceText(invoice.totalPrice, store)});
    rows.append({QStringLiteral("Paid"), priceText(invoice.totalPaid, store)});
    const Json &methods = invoice.paymentMethods.get();
    if (methods.is_object()) {
        for (auto it = methods.begin(); it != methods.end(); ++it) {
            double amount = 0;
            if (it.value().is_number())
                amount = it.value().get<double>();
            else if (it.value().is_string())
                amount = convertToDouble(QString::fromStdString(it.value().get<std::string>()));
            rows.append({QString::fromStdString(it.key()).toUpper(), priceText(amount, store)});
        }
    }
    rows.append({invoice.totalBalance > 0 ? QStringLiteral("Balance") : QStringLiteral("Change Given"),
                 priceText(std::abs(invoice.totalBalance), store)});
    return rows;
}

SalesReportDetailedViewScreen::SalesReportDetailedViewScreen(InvoiceModel invoice, StoreModel store,
                                                             ScreenContext context, QWidget *parent)
    : QWidget(parent)
    , m_invoice(std::move(invoice))
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("salesReportDetailedViewScreen"));
    followTerminalBackground(this, context.session);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("titleBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(paymentIcon(PaymentIcon::back, QColor(0x21, 0x21, 0x21)));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    barRow->addWidget(back);
    auto *title = new QLabel(QStringLiteral("Sales Invoice"), bar);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(20);
    title->setFont(titleFont);
    barRow->addWidget(title, 1);
    outer->addWidget(bar);
    connect(back, &QToolButton::clicked, this, [this] { Navigator::closeScreen(this); });

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The page's own background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(24);

    auto *header = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    const QString location =
        m_invoice.location ? convertCamelOrPascalToTitleCase(*m_invoice.location) : QStringLiteral("In store");
    const QString channel =
        m_invoice.channel ? convertCamelOrPascalToTitleCase(*m_invoice.channel) : QStringLiteral("Direct");
    left->addWidget(line(QStringLiteral("Location: ") + location, body, QStringLiteral("location")));
    left->addWidget(line(QStringLiteral("Channel: ") + channel, body, QStringLiteral("channel")));
    left->addWidget(
        line(QStringLiteral("Notes: ") + m_invoice.notes.value_or(QString()), body, QStringLiteral("notes")));
    left->addWidget(line(QStringLiteral("Reference: ") + m_invoice.reference.value_or(QString()), body,
                         QStringLiteral("reference")));
    header->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    if (m_invoice.terminalData) {
        QLabel *terminal = line(m_invoice.terminalData->name, body, QStringLiteral("terminalName"));
        terminal->setAlignment(Qt::AlignRight);
        right->addWidget(terminal);
    }
    QLabel *number = line(QStringLiteral("#") + QString::number(m_invoice.number), body, QStringLiteral("number"));
    QFont large = number->font();
    large.setBold(true);
    large.setPixelSize(26);
    number->setFont(large);
    number->setAlignment(Qt::AlignRight);
    right->addWidget(number);
    QLabel *created =
        line(QLocale(QLocale::English)
                 .toString(QDateTime::fromMSecsSinceEpoch(m_invoice.createdOn), QStringLiteral("dd MMM yyyy h:mm AP")),
             body, QStringLiteral("createdOn"));
    created->setAlignment(Qt::AlignRight);
    right->addWidget(created);
    header->addLayout(right);
    column->addLayout(header);

    m_items = new ItemCardComponent(m_store, m_invoice, false, InvoiceType::Sales, body);
    column->addWidget(m_items);

    auto *people = new QHBoxLayout;
    people->setSpacing(16);
    people->addWidget(section(QStringLiteral("Staff"),
                              new StaffCardComponent(m_invoice.staff.value_or(QString()), m_store, body), body),
                      1);
    QWidget *customer = nullptr;
    if (m_invoice.customer && !m_invoice.customer->isEmpty()) {
        customer = new CustomerCardComponent(*m_invoice.customer, m_store, body);
    } else {
        auto *guest = new QWidget(body);
        guest->setObjectName(QStringLiteral("guestCustomer"));
        auto *guestRow = new QHBoxLayout(guest);
        auto *icon = new QLabel(guest);
        icon->setFixedSize(48, 48);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("QLabel { background: #bdbdbd; border-radius: 24px; }"));
        icon->setObjectName(QStringLiteral("personIcon"));
        icon->setPixmap(lineIcon(LineIcon::person, Qt::white).pixmap(24, 24));
        guestRow->addWidget(icon);
        guestRow->addWidget(new QLabel(QStringLiteral("Guest customer"), guest), 1);
        customer = guest;
    }
    people->addWidget(section(QStringLiteral("Customer"), customer, body), 1);

    auto *summary = new QFrame(body);
    summary->setObjectName(QStringLiteral("invoiceSummary"));
    summary->setStyleSheet(QStringLiteral("#invoiceSummary { background: #f5f5f5; border-radius: 8px; }"));
    auto *grid = new QGridLayout(summary);
    grid->setContentsMargins(16, 12, 16, 12);
    int r = 0;
    const QList<QPair<QString, QString>> rows = salesInvoiceSummaryRows(m_invoice, m_store);
    const int methodCount = m_invoice.paymentMethods.get().is_object() ? int(m_invoice.paymentMethods.get().size()) : 0;
    for (int i = 0; i < rows.size(); ++i) {
        const auto &[label, value] = rows.at(i);
        auto *name = new QLabel(label, summary);
        auto *amount = new QLabel(value, summary);
        amount->setAlignment(Qt::AlignRight);
        const bool isTotal = label == QLatin1String("Total");
        const bool isLast = i == rows.size() - 1;
        const bool isMethod = !isLast && i >= rows.size() - 1 - methodCount;
        if (isTotal) {
            auto *rule = new QFrame(summary);
            rule->setFrameShape(QFrame::HLine);
            grid->addWidget(rule, r++, 0, 1, 2);
            QFont font = name->font();
            font.setBold(true);
            font.setPixelSize(18);
            name->setFont(font);
            amount->setFont(font);
        } else if (isMethod) {
            name->setContentsMargins(16, 0, 0, 0);
            name->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
            amount->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
        } else if (isLast) {
            const QString color = m_invoice.totalBalance > 0 ? QStringLiteral("#c62828") : QStringLiteral("black");
            name->setObjectName(QStringLiteral("balanceLabel"));
            amount->setObjectName(QStringLiteral("balanceValue"));
            name->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(color));
            amount->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(color));
        }
        grid->addWidget(name, r, 0);
        grid->addWidget(amount, r, 1);
        ++r;
    }
    people->addWidget(section(QStringLiteral("Invoice Summary"), summary, body), 2);
    column->addLayout(people);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
}

} // namespace pos
