/*
 * Turns a sales, purchase or return document into rows of ready-made text and shows them as a
 * table. The card puts up a spinner when it is built and starts load(), which fetches the
 * document, has itemCardLines() pick and format the lines, and then calls showLines() to build the
 * grid. Prices, dashes and labels are settled in itemCardLines(), so the widget code only lays out
 * and colours. The two halves share the rule for when there is a Type column and the bare "-" that
 * stands for no discount.
 */
#include "widget/invoice_detail/invoice_cards.h"

#include "model/condition_names.h"

#include "bloc/cart_bloc.h"
#include "model/json.h"
#include "platform/platform_helpers.h"
#include "util/api/business_api.h"
#include "util/api/customer_api.h"
#include "util/api/invoice_api.h"
#include "util/api/terminal_api.h"
#include "util/enum/enum_traits.h"
#include "util/person_name.h"
#include "widget/busy_spinner.h"
#include "widget/controls/fixed_size_network_image.h"
#include "widget/controls/line_icons.h"
#include "widget/network_image.h"
#include "widget/tiles/elided_label.h"

#include "util/logging.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcInvoiceCards, "pos.invoice.cards")

namespace pos {

namespace {

QString priceText(double amount, const StoreModel &store)
{
    return CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, store);
}

// Rounds to a whole number for display only: 2.6 is shown as "3", while the row's amount is still
// worked out from 2.6.
QString quantityText(double quantity)
{
    return QString::number(quantity, 'f', 0);
}

QLabel *greyLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #757575;"));
    return label;
}

} // namespace

// ---- items card ----

bool isPurchaseKind(InvoiceType type)
{
    return enumName(type).contains(QLatin1String("Purchase"));
}

// First picks the list that fits the kind and the page, then formats each line of it. Purchase
// lines are brought into the sale form beforehand, so a single loop serves all kinds.
QList<ItemCardLine> itemCardLines(const SalesModelAPI &document, InvoiceType type, bool returnDocument,
                                  const StoreModel &store)
{
    const bool purchase = isPurchaseKind(type);
    QList<SaleModel> lines;
    // The conversion goes through JSON, so a purchase field reaches the row only if SaleModel
    // reads it under the key that PurchaseModel writes.
    auto converted = [](const QList<PurchaseModel> &purchases) {
        QList<SaleModel> sales;
        for (const PurchaseModel &line : purchases)
            sales.append(SaleModel::fromJson(line.toJson()));
        return sales;
    };
    if (!returnDocument && purchase) {
        lines = converted(document.purchases);
    } else if (!returnDocument) {
        lines = document.sales;
    } else if (purchase) {
        lines = converted(document.purchaseReturn);
    } else {
        lines = document.salesReturn;
        // Then the exchange lines of this return only.
        const QString returnId = document.invoiceReturn ? document.invoiceReturn->id : QString();
        // The test for an empty id keeps exchange lines out when the document carries no return
        // record. A line's own invoiceReturn is checked before it is dereferenced, as it may be
        // unset.
        for (const SaleModel &line : document.sales) {
            if (line.exchangeItem && line.invoiceReturn && !returnId.isEmpty() && *line.invoiceReturn == returnId)
                lines.append(line);
        }
    }
    // showLines() makes the same test on its own m_type to decide on the Type column. Change both
    // together, or the column stays blank or its text is never shown.
    const bool typed = type == InvoiceType::Sales || type == InvoiceType::SalesReturn;
    QList<ItemCardLine> shown;
    for (const SaleModel &line : lines) {
        ItemCardLine row;
        double quantity = 0;
        // The sold quantity wins when it is above zero and the returned one is the fallback, so a
        // line with 0 sold and 2 returned counts as 2. Buyback purchases do the same with their
        // own pair of fields.
        if (type == InvoiceType::BuyBackPurchase)
            quantity = line.buyBackQuantitySold > 0 ? line.buyBackQuantitySold : line.buyBackQuantityReturned;
        else
            quantity = line.quantitySold > 0 ? line.quantitySold : line.quantityReturned;
        const double rate = purchase ? line.costPrice : line.price;
        double discount = 0;
        bool hasOffer = false;
        // The metadata is free-form JSON, so the type is checked at each level before a value is
        // read. A read of the wrong type would throw, and load() would then leave the whole card
        // on its spinner because of one odd line.
        if (line.metadata && line.metadata->get().is_object()) {
            const Json &metadata = line.metadata->get();
            const auto offer = metadata.find("offer");
            if (offer != metadata.end() && offer->is_object()) {
                const auto perUnit = offer->find("perUnitDiscount");
                if (perUnit != offer->end() && perUnit->is_number()) {
                    hasOffer = true;
                    // The offer is stored per unit and the row shows it for the whole line: 2.50
                    // off each of 3 units gives 7.50, and at a rate of 20 the amount becomes 60 -
                    // 7.50 = 52.50.
                    discount = perUnit->get<double>() * quantity;
                }
                const auto applied = offer->find("applied");
                if (applied != offer->end() && applied->is_array()) {
                    for (const Json &entry : *applied) {
                        if (!entry.is_object() || !entry.contains("title") || !entry.at("title").is_string())
                            continue;
                        const QString title = QString::fromStdString(entry.at("title").get<std::string>()).trimmed();
                        if (!title.isEmpty())
                            row.offerTitles.append(title);
                    }
                }
            }
        }
        row.image = line.image.value_or(QString());
        row.name = line.name;
        row.condition = line.condition ? conditionName(*line.condition) : QStringLiteral("N/A");
        // A batch id can also arrive as the text "null", which counts as missing just like an
        // empty one. Otherwise the store's suffix goes in front in capitals: "ab" with batch "12"
        // gives "AB12".
        const bool noBatch = line.batchId.isEmpty() || line.batchId == QLatin1String("null");
        row.sku = noBatch ? QStringLiteral("N/A") : store.barcodeSuffix.toUpper() + line.batchId;
        if (typed) {
            if (line.exchangeItem)
                row.type = QStringLiteral("Exchange");
            else if (type == InvoiceType::SalesReturn)
                row.type = QStringLiteral("Return");
            else
                row.type = QStringLiteral("Original");
        }
        // Serials bought back are left out here because the whole buyback list is appended below,
        // and they would otherwise appear twice. Sold A and B, returned C and bought back B come
        // out as A, C, B.
        for (const QString &serial : line.serialNumberSold) {
            if (!line.buyBackSerialNumberSold.contains(serial))
                row.serialNumbers.append(serial);
        }
        row.serialNumbers.append(line.serialNumberReturned);
        row.serialNumbers.append(line.buyBackSerialNumberSold);
        row.quantity = quantityText(quantity);
        row.rate = priceText(rate, store);
        // Titles were collected before it was known whether the offer takes anything off. Without
        // a positive discount they are dropped again, so no offer is named beside a bare dash.
        if (hasOffer && discount > 0) {
            row.discount = QStringLiteral("-") + priceText(discount, store);
        } else {
            row.discount = QStringLiteral("-");
            row.offerTitles.clear();
        }
        row.amount = priceText(rate * quantity - discount, store);
        shown.append(row);
    }
    return shown;
}

// load() comes last because the coroutine runs straight away up to its first wait, and it uses the
// members and the spinner set up above it.
ItemCardComponent::ItemCardComponent(StoreModel store, InvoiceModel invoice, bool returnDocument, InvoiceType type,
                                     QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_invoice(std::move(invoice))
    , m_returnDocument(returnDocument)
    , m_type(type)
{
    setObjectName(QStringLiteral("itemCard"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_waiting = new BusySpinner(32, getPrimaryColor(), this);
    m_waiting->setObjectName(QStringLiteral("itemCardWaiting"));
    m_column->addWidget(m_waiting, 0, Qt::AlignCenter);
    load();
}

QCoro::Task<void> ItemCardComponent::load()
{
    // The card can be destroyed while the request is under way. The guarded pointer then turns
    // null, and no member may be touched after the wait until it has been checked.
    QPointer<ItemCardComponent> self(this);
    try {
        ApiResponse response;
        if (m_returnDocument)
            response = co_await api::getInvoiceReturnDetailById(m_invoice.id);
        else
            response = co_await api::getInvoiceDetailById(m_invoice.id);
        // The order matters: the card must still exist before its lines are written. A failed
        // response ends here too, with the spinner left up and loaded() not emitted.
        if (!self || !response.isSuccess())
            co_return;
        m_lines = itemCardLines(SalesModelAPI::fromValue(response.data), m_type, m_returnDocument, m_store);
    } catch (const std::exception &error) {
        // An unreadable document keeps the indicator, as a failed fetch does.
        if (self)
            posDebug(lcInvoiceCards).noquote() << "The items card's document could not be read:" << error.what();
        co_return;
    }
    // The flag and the lines are set before the signal goes out, so a slot on loaded() already
    // finds isLoaded() true and the table in place.
    m_loaded = true;
    showLines();
    emit loaded();
}

// Meant to run once per card, as load() does: it adds a new table to the column and does not
// remove an earlier one.
void ItemCardComponent::showLines()
{
    m_waiting->hide();
    const bool typed = m_type == InvoiceType::Sales || m_type == InvoiceType::SalesReturn;
    struct Column
    {
        const char *title;
        int width;
        Qt::Alignment align;
    };
    // The order here must match the order in which the cells of a row are added below, since each
    // cell takes its width and alignment from this list by position.
    QList<Column> columns;
    columns << Column{"Item", 250, Qt::AlignLeft} << Column{"SKU", 150, Qt::AlignLeft};
    if (typed)
        columns.append({"Type", 100, Qt::AlignLeft});
    columns << Column{"IMEI / SN", 180, Qt::AlignLeft} << Column{"Quantity", 100, Qt::AlignHCenter}
            << Column{"Rate", 120, Qt::AlignRight} << Column{"Discount", 120, Qt::AlignRight}
            << Column{"Amount", 120, Qt::AlignRight};

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The table is not meant to scroll up and down by itself; the minimum height set at the end
    // makes room for its rows instead.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *table = new QWidget(scroll);
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    // Narrower than the card: the table sits at the right edge.
    grid->setColumnStretch(0, 1);
    for (int c = 0; c < columns.size(); ++c) {
        auto *header = new QLabel(QString::fromLatin1(columns.at(c).title), table);
        header->setObjectName(QStringLiteral("itemHeader"));
        header->setFixedWidth(columns.at(c).width);
        header->setAlignment(columns.at(c).align | Qt::AlignVCenter);
        header->setStyleSheet(QStringLiteral("QLabel { background: #f5f5f5; color: #616161; font-weight: bold;"
                                             " font-size: 12px; padding: 8px; border-bottom: 1px solid #e0e0e0; }"));
        // Grid column 0 holds only the stretch, so column 0 of the list lands in grid column 1.
        grid->addWidget(header, 0, c + 1);
    }
    int r = 1;
    for (const ItemCardLine &line : m_lines) {
        int c = 1;
        // Two counters run side by side: this lambda moves the grid position c itself, while the
        // caller advances the list index. Each cell needs one step of both, or widths and headers
        // stop lining up.
        auto cell = [&](QWidget *widget, int column) {
            widget->setFixedWidth(columns.at(column).width);
            grid->addWidget(widget, r, c++);
        };
        auto *item = new QWidget(table);
        auto *itemRow = new QHBoxLayout(item);
        itemRow->setContentsMargins(8, 8, 8, 8);
        auto *image = new FixedSizeNetworkImage(line.image, item);
        image->setErrorPixmap(FixedSizeNetworkImage::placeholderPicture());
        itemRow->addWidget(image);
        auto *names = new QVBoxLayout;
        auto *name = new QLabel(line.name, item);
        name->setObjectName(QStringLiteral("itemName"));
        name->setWordWrap(true);
        name->setStyleSheet(QStringLiteral("font-weight: bold;"));
        names->addWidget(name);
        names->addWidget(greyLine(line.condition, item));
        itemRow->addLayout(names, 1);
        int column = 0;
        cell(item, column++);
        auto text = [&](const QString &value, int at) {
            auto *label = new QLabel(value, table);
            label->setAlignment(columns.at(at).align | Qt::AlignVCenter);
            label->setContentsMargins(8, 8, 8, 8);
            return label;
        };
        cell(text(line.sku, column), column);
        ++column;
        if (typed) {
            QLabel *tag = text(line.type, column);
            tag->setObjectName(QStringLiteral("itemType"));
            const bool isReturn = line.type == QLatin1String("Return");
            // A small tag: light red with red text for a returned line, grey with black text otherwise.
            tag->setStyleSheet(isReturn ? QStringLiteral("QLabel { color: #c62828; background: #ffcdd2;"
                                                         " border-radius: 4px; padding: 2px 6px; font-size: 11px; }")
                                        : QStringLiteral("QLabel { color: black; background: #e0e0e0;"
                                                         " border-radius: 4px; padding: 2px 6px; font-size: 11px; }"));
            // text() gives its labels a margin of 8, which would blow up the coloured tag. The
            // margin moves to the box around it, so only the tag itself is tinted.
            tag->setContentsMargins(0, 0, 0, 0);
            auto *tagBox = new QWidget(table);
            auto *tagRow = new QHBoxLayout(tagBox);
            tagRow->setContentsMargins(8, 8, 8, 8);
            tagRow->addWidget(tag, 0, Qt::AlignLeft | Qt::AlignVCenter);
            cell(tagBox, column);
            ++column;
        }
        cell(text(line.serialNumbers.isEmpty() ? QStringLiteral("-") : line.serialNumbers.join(QLatin1Char('\n')),
                  column),
             column);
        ++column;
        cell(text(line.quantity, column), column);
        ++column;
        cell(text(line.rate, column), column);
        ++column;
        // The discount in red, the offers' titles under it in small grey italics, one per line.
        auto *discountBox = new QWidget(table);
        auto *discountColumn = new QVBoxLayout(discountBox);
        discountColumn->setContentsMargins(0, 0, 0, 0);
        discountColumn->setSpacing(0);
        QLabel *discountLabel = text(line.discount, column);
        discountLabel->setObjectName(QStringLiteral("itemDiscount"));
        // Relies on itemCardLines() writing exactly "-" for no discount; a real one has a price
        // after the dash and turns red.
        if (line.discount != QLatin1String("-"))
            discountLabel->setStyleSheet(QStringLiteral("QLabel { color: #c62828; }"));
        discountColumn->addWidget(discountLabel);
        if (!line.offerTitles.isEmpty()) {
            QLabel *titles = text(line.offerTitles.join(QLatin1Char('\n')), column);
            titles->setObjectName(QStringLiteral("offerTitles"));
            titles->setContentsMargins(8, 0, 8, 8);
            titles->setStyleSheet(QStringLiteral("QLabel { color: #757575; font-style: italic; font-size: 11px; }"));
            discountColumn->addWidget(titles);
        }
        cell(discountBox, column);
        ++column;
        cell(text(line.amount, column), column);
        ++r;
    }
    scroll->setWidget(table);
    // Asked for only after the last row is in the grid, so that the hint covers all rows. With the
    // vertical bar off, a lower height could cut rows off; the 4 pixels are slack.
    scroll->setMinimumHeight(table->sizeHint().height() + 4);
    m_column->addWidget(scroll);
}

} // namespace pos
