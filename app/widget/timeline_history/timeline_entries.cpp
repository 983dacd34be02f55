/*
 * Turns the stored history of a product batch into a time-ordered list of entries, and each entry
 * into the texts, links and colours a timeline shows, without touching a widget.
 * mergeTimelineEntries runs first and does the interpretation: it settles each entry's kind,
 * people, quantities and balance, and whether it concerns the asked serial number.
 * singleUnitEntries filters on that last flag, so the serial number has to be given at the merge.
 * The title, link, subtitle and card functions then read the finished entries and keep no state of
 * their own. Texts grow as lists of toned pieces, which plainText and richText flatten at the end.
 */
#include "widget/timeline_history/timeline_entries.h"

#include "model/condition_names.h"

#include "platform/platform_helpers.h"
#include "util/date_presets.h"
#include "util/money.h"
#include "util/person_name.h"
#include "util/string_extensions.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pos {

namespace {

using Kind = ProductBatchTimelineInvoice;

// A quantity cut to its whole part; values beyond int (a corrupt reply) are held at its ends.
int timelineWholeNumber(double value)
{
    // The clamp works in qint64 and comes before the cast, so 3000000000 becomes 2147483647
    // instead of wrapping to a negative quantity.
    return int(std::clamp<qint64>(wholePart(value), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Pass `part` in lower case, because just the invoice's type is lowered before the search. A line
// without an invoice, or an invoice without a type, matches nothing, so callers fall through to
// their plain kind.
bool typeContains(const std::optional<InvoiceModel> &invoice, QStringView part)
{
    return invoice && invoice->type && invoice->type->toLower().contains(part);
}

// Gives an empty string when there is no staff record. Callers that want another fallback, such as
// staffPart, must test the record itself, since a record with blank names may look the same.
QString staffName(const std::optional<StaffModel> &staff)
{
    return staff ? personName(staff->name, staff->firstName, staff->lastName) : QString();
}

// The same rule for staff held through a SharedRecord, which is how merged entries carry them.
QString staffName(const SharedRecord<StaffModel> &staff)
{
    return staff ? personName(staff->name, staff->firstName, staff->lastName) : QString();
}

// The record must be a part of the history that `owner` holds, not a local copy, because the entry
// refers to it in place and relies on the owner to keep it alive.
template<typename T>
SharedRecord<T> heldIn(const std::shared_ptr<const ProductBatchTimeLineHistoryModel> &owner,
                       const std::optional<T> &record)
{
    return SharedRecord<T>::inside(owner, record);
}

// A record the history already holds on its own: shared as it is.
template<typename T>
SharedRecord<T> heldIn(const std::shared_ptr<const ProductBatchTimeLineHistoryModel> &, const SharedRecord<T> &record)
{
    return record;
}

// Takes records that are plain elements of the history's lists. Overload resolution prefers the
// two more specialised versions above for optionals and SharedRecords, so this one does not wrap
// those a second time.
template<typename T>
SharedRecord<T> heldIn(const std::shared_ptr<const ProductBatchTimeLineHistoryModel> &owner, const T &record)
{
    return SharedRecord<T>::inside(owner, record);
}

// Callers check that a customer exists first; the choice between a blank and "Guest Customer" is
// theirs.
QString customerName(const CustomerModel &customer)
{
    return personName(customer.name, customer.firstName, customer.lastName);
}

// Text made of spaces alone counts as text here. Where blanks must be dropped, as in notePart, the
// caller trims for itself.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The default tone is boldGrey, unlike TextPiece's own default of plain, so a piece added without
// a tone comes out bold. Plain spacing has to be asked for.
void add(StyledText &text, QString piece, TextTone tone = TextTone::boldGrey)
{
    text.append({std::move(piece), tone});
}

// Appending an empty text changes nothing, which lets callers chain the parts of a log without
// asking which of them apply.
void append(StyledText &text, const StyledText &more)
{
    text.append(more);
}

// A count of a log or task as it was sent: "2", "2.5".
QString countText(double value)
{
    return toCleanString(value);
}

// The serial numbers of `before` that `after` no longer holds, in order.
QString movedSerials(const QStringList &before, const QStringList &after)
{
    // Compares by presence, not by count: "A,B,C" before and "B" after gives "A,C", while a serial
    // listed twice before and once after is not reported.
    QStringList moved;
    for (const QString &serial : before) {
        if (!after.contains(serial))
            moved.append(serial);
    }
    return moved.join(QLatin1Char(','));
}

} // namespace

// Walks the eight lists one after another, builds one entry per record and sorts at the end. The
// order of the loops matters, since it decides which entry comes first when two times are equal.
QList<ProductBatchTimelineEntryModel> mergeTimelineEntries(const ProductBatchTimeLineHistoryModel &history,
                                                           const std::optional<QString> &serialNumber)
{
    // The entries point into one shared copy of the history (its lists are shared, not copied), so that no line
    // or document is copied into an entry.
    const auto shared = std::make_shared<const ProductBatchTimeLineHistoryModel>(history);
    // Picks the fitting heldIn overload for each record. Pass it references reached through
    // `shared`, not through `history` or a copy, or the entry would refer to something the shared
    // owner does not keep alive.
    const auto held = [&shared](const auto &record) { return heldIn(shared, record); };
    QList<ProductBatchTimelineEntryModel> entries;
    // Each record yields exactly one entry, so the sum of the list sizes is the final length. A
    // new list needs its size added here as well as its own loop.
    entries.reserve(shared->stockTransferItemsSend.size() + shared->stockTransferItemsReceived.size() +
                    shared->purchases.size() + shared->purchaseReturns.size() + shared->sales.size() +
                    shared->salesReturns.size() + shared->reconciliationTasks.size() +
                    shared->productBatchUpdateLogs.size());
    // Without an asked serial number this is false for every line and log, so their entries stay
    // out of the one-unit view.
    const auto concerns = [&serialNumber](const QStringList &serials) {
        return serialNumber && serials.contains(*serialNumber);
    };

    // A transfer belongs to a unit's timeline only when it moved that very unit.
    const auto addTransfer = [&](const StockTransferItemModel &item, qint64 time) {
        ProductBatchTimelineEntryModel entry;
        entry.kind = Kind::Stock_Transfer;
        entry.time = time;
        entry.staff = held(item.fromInChargeStaff);
        entry.stockTransferItem = held(item);
        entry.transferId = item.transferId;
        // An item without a serial number does not count. When no serial number was asked for, any
        // item that has one does, which differs from the rule in `concerns`.
        entry.concernsSerial = hasText(item.serialNumber) && (!serialNumber || *item.serialNumber == *serialNumber);
        entries.append(std::move(entry));
    };
    // A sent item is placed at its last update and a received one at its creation. A transfer item
    // found in both lists gives two entries, with the sent one first if the times are equal.
    for (const StockTransferItemModel &item : shared->stockTransferItemsSend)
        addTransfer(item, item.updated);
    for (const StockTransferItemModel &item : shared->stockTransferItemsReceived)
        addTransfer(item, item.created);

    // A return line of either side: its return document's staff and terminal, its serial numbers and reason.
    const auto returnEntry = [&](Kind kind, const auto &line) {
        // The caller adds what differs between the two sides: the supplier or customer, the
        // returned quantity and the held line.
        ProductBatchTimelineEntryModel entry;
        entry.kind = kind;
        // A missing creation time becomes 0, the start of the epoch, which sorts the entry ahead
        // of all those with a later time.
        entry.time = line.createdOn.value_or(0);
        if (const auto &document = line.invoiceReturnData) {
            entry.staff = held(document->staffData);
            entry.terminal = held(document->terminalData);
        }
        entry.concernsSerial = concerns(line.serialNumberReturned);
        entry.invoiceReturn = held(line.invoiceReturnData);
        entry.returnReason = line.returnReason;
        return entry;
    };

    for (const PurchaseModel &line : shared->purchases) {
        ProductBatchTimelineEntryModel entry;
        const std::optional<InvoiceModel> &invoice = line.invoiceData;
        // "back" is tested first, so a type holding both words is a buyback. Case does not matter:
        // "BuyBack" is lowered to "buyback" and matches. A line without an invoice is an ordinary
        // purchase.
        entry.kind = typeContains(invoice, u"back")               ? Kind::Buyback
                     : typeContains(invoice, u"purchasecustomer") ? Kind::Customer_Purchase
                                                                  : Kind::Purchase;
        entry.time = line.createdOn.value_or(0);
        if (invoice) {
            entry.staff = held(invoice->staffData);
            entry.terminal = held(invoice->terminalData);
            // Goods of an ordinary purchase come from a supplier, those of the other two kinds
            // from a customer. The unused side stays empty, and the card leaves its name out.
            if (entry.kind == Kind::Purchase)
                entry.supplier = held(invoice->supplierData);
            else
                entry.customer = held(invoice->customerData);
        }
        // The balance is set for ordinary purchases alone. It later turns the title into "PENDING
        // PURCHASE" and adds the balance chip, so buybacks and customer purchases get neither.
        if (entry.kind == Kind::Purchase) {
            entry.quantityPurchased = timelineWholeNumber(line.quantitySold);
            entry.balance = invoice ? invoice->totalBalance : 0;
        } else {
            // Both counts are added because the bought quantity may stand in either field. Each is
            // cut to its whole part before the sum: 1.5 and 1.5 give 2, not 3.
            entry.quantityPurchased =
                timelineWholeNumber(line.quantitySold) + timelineWholeNumber(line.buyBackQuantitySold);
        }
        // A buyback keeps its serial numbers in a list of its own; reading the other list would
        // lose it from the unit's timeline.
        entry.concernsSerial =
            concerns(entry.kind == Kind::Buyback ? line.buyBackSerialNumberSold : line.serialNumberSold);
        entry.purchase = held(line);
        entry.invoice = held(invoice);
        entries.append(std::move(entry));
    }

    for (const PurchaseModel &line : shared->purchaseReturns) {
        ProductBatchTimelineEntryModel entry = returnEntry(Kind::Purchase_Return, line);
        // The counterparty hangs on the return document, so a return line without that document
        // has no supplier, staff or terminal.
        if (line.invoiceReturnData)
            entry.supplier = held(line.invoiceReturnData->supplierData);
        entry.quantityPurchaseReturned = timelineWholeNumber(line.quantityReturned);
        entry.purchaseReturn = held(line);
        entries.append(std::move(entry));
    }

    for (const SaleModel &line : shared->sales) {
        ProductBatchTimelineEntryModel entry;
        const std::optional<InvoiceModel> &invoice = line.invoiceData;
        // A sale whose invoice type contains "back" is a Saleback; it keeps the sale's fields and
        // differs in its title and its link target.
        entry.kind = typeContains(invoice, u"back") ? Kind::Saleback : Kind::Sale;
        entry.time = line.createdOn.value_or(0);
        if (invoice) {
            entry.staff = held(invoice->staffData);
            entry.terminal = held(invoice->terminalData);
            entry.customer = held(invoice->customerData);
            // Set for both kinds, though timelineTitle turns it into "RESERVE" for a Sale alone. A
            // Saleback with an open balance shows it just as a chip on its card.
            entry.balance = invoice->totalBalance;
        }
        entry.quantitySold = timelineWholeNumber(line.quantitySold);
        entry.concernsSerial = concerns(line.serialNumberSold);
        entry.sale = held(line);
        entry.invoice = held(invoice);
        entries.append(std::move(entry));
    }

    for (const SaleModel &line : shared->salesReturns) {
        ProductBatchTimelineEntryModel entry = returnEntry(Kind::Sales_Return, line);
        // As with purchase returns, the customer is known through the return document alone.
        if (line.invoiceReturnData)
            entry.customer = held(line.invoiceReturnData->customerData);
        entry.quantityReturned = timelineWholeNumber(line.quantityReturned);
        entry.saleReturn = held(line);
        entries.append(std::move(entry));
    }

    for (const ReconciliationTaskModel &task : shared->reconciliationTasks) {
        ProductBatchTimelineEntryModel entry;
        entry.kind = Kind::Reconciliation;
        entry.time = task.createdOn;
        // No terminal is set for a stock-take, and both the subtitle and the card leave it out for
        // this kind.
        entry.staff = held(task.staffData);
        entry.reconciliationTask = held(task);
        entry.action = task.action;
        entry.reconciliationId = task.reconciliationId;
        // The field is filled with the SKU, and the card labels it so. The serial number goes no
        // further than the comparison below.
        entry.serialOrSku = task.sku;
        entry.concernsSerial = serialNumber && task.serialNumber && *task.serialNumber == *serialNumber;
        entries.append(std::move(entry));
    }

    for (const ProductBatchUpdateLogModel &log : shared->productBatchUpdateLogs) {
        ProductBatchTimelineEntryModel entry;
        entry.kind = Kind::ProductBatchUpdateLog;
        entry.time = log.createdOn;
        // One log can touch many units, so it concerns the asked one if its number is anywhere in
        // the list. The entry's own staff stays empty; staffPart reads it from the log.
        entry.concernsSerial = concerns(log.serialNumbersAffected);
        entry.updateLog = held(log);
        entries.append(std::move(entry));
    }

    // Equal times keep the lists' order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &left, const auto &right) { return left.time < right.time; });
    return entries;
}

// Trusts the flag set by mergeTimelineEntries and compares no serial numbers itself. Entries
// merged without a serial number lose everything here except transfer items that carry one.
QList<ProductBatchTimelineEntryModel> singleUnitEntries(const QList<ProductBatchTimelineEntryModel> &entries)
{
    QList<ProductBatchTimelineEntryModel> kept;
    for (const auto &entry : entries) {
        if (entry.concernsSerial)
            kept.append(entry);
    }
    return kept;
}

// Joins the pieces without separators, so the spaces and line breaks between them must already be
// part of their texts.
QString plainText(const StyledText &text)
{
    QString plain;
    for (const TextPiece &piece : text)
        plain += piece.text;
    return plain;
}

QString richText(const StyledText &text)
{
    QString html;
    for (const TextPiece &piece : text) {
        // Escaping has to come before the line breaks are replaced, or the added tags would be
        // escaped too and show as text. "A<B" with a newline after it becomes "A&lt;B<br>".
        QString escaped = piece.text.toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // The switch has no default branch: a new tone needs its own case, or its pieces vanish
        // from the rich text while plainText still shows them.
        switch (piece.tone) {
        case TextTone::label:
            html += QStringLiteral("<span style=\"color:#757575\">%1</span>").arg(escaped);
            break;
        case TextTone::value:
            html += QStringLiteral("<span style=\"color:#212121;font-weight:800\">%1</span>").arg(escaped);
            break;
        case TextTone::boldGrey:
            html += QStringLiteral("<span style=\"color:#616161;font-weight:600\">%1</span>").arg(escaped);
            break;
        case TextTone::struck:
            html += QStringLiteral("<span style=\"color:#9e9e9e;text-decoration:line-through\">%1</span>").arg(escaped);
            break;
        case TextTone::plain:
            html += escaped;
            break;
        }
    }
    return html;
}

QString timelineTimeText(qint64 epochMs)
{
    return longDateText(epochMs) + QStringLiteral(", ") + shortTimeText(epochMs);
}

QString timelineMoneyText(double amount, const StoreModel &store)
{
    // The symbol goes in front of the whole formatted amount, so it also stands before the sign of
    // a negative one.
    return store.currencySymbol + moneyText(amount, store.decimal);
}

QString timelineTitle(const ProductBatchTimelineEntryModel &entry)
{
    // The kind's name is the starting point; a branch keeps it, extends it or, for stock-takes and
    // batch edits, replaces it. Capitals come last, so the branches may use any case.
    QString name = enumName(entry.kind);
    switch (entry.kind) {
    case Kind::Sale:
        // A balance of 20 turns "Sale" into "SALE RESERVE". A zero or negative balance leaves the
        // plain title.
        if (entry.balance > 0)
            name += QStringLiteral(" Reserve");
        break;
    case Kind::Purchase:
        if (entry.balance > 0)
            name = QStringLiteral("pending ") + name;
        break;
    case Kind::Reconciliation:
        // A stock-take is titled by what was done. Without an action the title is empty, with no
        // fallback to the kind's name.
        name = entry.action.value_or(QString());
        break;
    case Kind::ProductBatchUpdateLog:
        name = entry.updateLog ? entry.updateLog->action.value_or(QString()) : QString();
        break;
    default:
        name.replace(QLatin1Char('_'), QLatin1Char(' '));
        break;
    }
    return name.toUpper();
}

QColor timelineKindColor(ProductBatchTimelineInvoice kind)
{
    // Returns stand out in red and batch edits in black; any other kind, a new one included, takes
    // the primary colour.
    switch (kind) {
    case Kind::Sales_Return:
    case Kind::Purchase_Return:
        return QColor(Qt::red);
    case Kind::ProductBatchUpdateLog:
        return QColor(Qt::black);
    default:
        return getPrimaryColor();
    }
}

std::optional<TimelineLink> timelineLink(const ProductBatchTimelineEntryModel &entry)
{
    TimelineLink link;
    // Both helpers fill the one `link` above and return a copy. Without the document there is no
    // number to show and nothing to open, so they give no link at all.
    const auto invoiceLink = [&](TimelineLinkTarget target) -> std::optional<TimelineLink> {
        if (!entry.invoice)
            return std::nullopt;
        link.target = target;
        link.text = QStringLiteral("#") + QString::number(entry.invoice->number);
        // The reference stays apart from the link text and brings its own leading space, so it can
        // be set directly behind "#12".
        if (hasText(entry.invoice->reference))
            link.reference = QStringLiteral(" Reference: ") + *entry.invoice->reference;
        return link;
    };
    const auto returnLink = [&](TimelineLinkTarget target) -> std::optional<TimelineLink> {
        if (!entry.invoiceReturn)
            return std::nullopt;
        link.target = target;
        link.text = QStringLiteral("#") + QString::number(entry.invoiceReturn->returnNumber);
        return link;
    };
    switch (entry.kind) {
    case Kind::Sale:
        return invoiceLink(TimelineLinkTarget::salesInvoice);
    case Kind::Sales_Return:
        return returnLink(TimelineLinkTarget::salesReturn);
    case Kind::Purchase:
    case Kind::Customer_Purchase:
        return invoiceLink(TimelineLinkTarget::purchaseInvoice);
    case Kind::Purchase_Return:
        return returnLink(TimelineLinkTarget::purchaseReturn);
    case Kind::Buyback:
        return invoiceLink(TimelineLinkTarget::buyBackPurchase);
    case Kind::Saleback:
        return invoiceLink(TimelineLinkTarget::buyBackSales);
    case Kind::Stock_Transfer:
        link.target = TimelineLinkTarget::transfer;
        // A transfer without an id still returns a value, with nothing after the label, unlike an
        // invoice entry that lacks its document.
        link.text = QStringLiteral("Transfer ID: ") + (entry.transferId ? entry.transferId->toString() : QString());
        return link;
    case Kind::Reconciliation:
    case Kind::ProductBatchUpdateLog:
        break;
    }
    return std::nullopt;
}

// Describes what left each lost bucket, one or two lines per bucket, followed by the log's notes.
// Callers can add the result to any log's text, as it is empty for other actions.
StyledText markAsFoundData(const ProductBatchUpdateLogModel &log)
{
    StyledText text;
    // An exact comparison, case included, unlike isNoteLog. A log without an action fails it as
    // well.
    if (log.action != QStringLiteral("mark as found"))
        return text;
    // The members are references into `log`, so the table copies no lists and must not outlive
    // this call.
    struct Bucket
    {
        const Number &before;
        const Number &after;
        const QStringList &serialsBefore;
        const QStringList &serialsAfter;
        const char *name;
    };
    const Bucket buckets[] = {
        {log.lostStockBeforeAction, log.lostStockAfterAction, log.serialNumberLostBeforeAction,
         log.serialNumberLostAfterAction, "Lost Stock"},
        {log.lostReserveBeforeAction, log.lostReserveAfterAction, log.serialNumberLostReserveBeforeAction,
         log.serialNumberLostReserveAfterAction, "Lost Reserve"},
        {log.lostBuyBackBeforeAction, log.lostBuyBackAfterAction, log.serialNumberLostBuyBackBeforeAction,
         log.serialNumberLostBuyBackAfterAction, "Lost BuyBack"},
    };
    for (const Bucket &bucket : buckets) {
        // A bucket that shrank gave stock back: 5 before and 3 after reads "Quantity Moved from
        // Lost Stock to Found : 2".
        const double moved = bucket.before.toDouble() - bucket.after.toDouble();
        // Written as a negation so that a difference that is not a number is skipped along with
        // zero and growth.
        if (!(moved > 0))
            continue;
        const QString name = QString::fromLatin1(bucket.name);
        add(text, QStringLiteral("Quantity Moved from %1 to Found : ").arg(name) + countText(moved) + u'\n');
        if (!bucket.serialsBefore.isEmpty())
            add(text, QStringLiteral("Serial Numbers Moved from %1 to Found : ").arg(name) +
                          movedSerials(bucket.serialsBefore, bucket.serialsAfter) + u'\n');
    }
    // The notes come last, without a line break after them, because each line above already ends
    // with its own.
    if (hasText(log.notes))
        add(text, *log.notes);
    return text;
}

StyledText priceChange(const ProductBatchUpdateLogModel &log, const StoreModel &store)
{
    StyledText text;
    // The stored prices are compared, not their formatted texts. An unchanged price gives an empty
    // text, so callers append the result without a test.
    if (log.priceBeforeAction == log.priceAfterAction)
        return text;
    add(text, QStringLiteral("Price : "), TextTone::label);
    add(text, moneyText(log.priceBeforeAction, store.decimal), TextTone::struck);
    add(text, QStringLiteral(" "), TextTone::plain);
    add(text, moneyText(log.priceAfterAction, store.decimal), TextTone::value);
    add(text, QStringLiteral(" Updated On "), TextTone::label);
    add(text, timelineTimeText(log.createdOn), TextTone::value);
    return text;
}

StyledText actionDate(const ProductBatchUpdateLogModel &log)
{
    StyledText text;
    // The date is tied to the affected units: an edit that names no serial numbers gets no "On"
    // part.
    if (!log.serialNumbersAffected.isEmpty()) {
        add(text, QStringLiteral("On "), TextTone::label);
        add(text, timelineTimeText(log.createdOn), TextTone::value);
    }
    return text;
}

bool isNoteLog(const ProductBatchUpdateLogModel &log)
{
    return log.action && log.action->contains(QStringLiteral("note"), Qt::CaseInsensitive);
}

StyledText staffPart(const ProductBatchUpdateLogModel &log)
{
    StyledText text;
    const QString name = staffName(log.staffData);
    if (isNoteLog(log)) {
        add(text, QStringLiteral("Added By "), TextTone::label);
        add(text, log.staffData ? name : QStringLiteral("Admin"), TextTone::value);
    } else {
        add(text, QStringLiteral(" By "), TextTone::label);
        add(text, log.staffData ? name : QStringLiteral("ADMIN"), TextTone::value);
    }
    return text;
}

StyledText timePart(const ProductBatchUpdateLogModel &log)
{
    return {{QStringLiteral(" On "), TextTone::label}, {timelineTimeText(log.createdOn), TextTone::value}};
}

StyledText notePart(const ProductBatchUpdateLogModel &log)
{
    StyledText text;
    // Trimming serves the test alone; the note is shown as it was written. The line break in the
    // label puts it on a line below the author and time.
    if (log.notes && !log.notes->trimmed().isEmpty()) {
        add(text, QStringLiteral("\nNote : "), TextTone::label);
        add(text, *log.notes, TextTone::value);
    }
    return text;
}

// For example, "null, scratched box , ,NULL" loses both words, splits into four pieces and leaves
// the single chip "scratched box". The spelling "Null" is not matched and stays.
QStringList noteChips(const std::optional<QString> &notes)
{
    QStringList chips;
    if (!notes)
        return chips;
    // Only the whole words: a note such as "ANNULLED" keeps its letters.
    static const QRegularExpression nullWord(QStringLiteral("\\b(?:null|NULL)\\b"));
    QString cleaned = notes->trimmed();
    cleaned.remove(nullWord);
    // This catches a text that was nothing but the word. "null null" leaves a space and passes,
    // and is dropped by the trim in the loop below.
    if (cleaned.isEmpty())
        return chips;
    const QStringList pieces =
        cleaned.contains(QLatin1Char(',')) ? cleaned.split(QLatin1Char(',')) : QStringList{cleaned};
    for (const QString &piece : pieces) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            chips.append(trimmed);
    }
    return chips;
}

QString moveToLostLines(const ProductBatchTimelineEntryModel &entry)
{
    // Each condition guards the next: the task is read after its presence is known, and its action
    // must match exactly.
    if (entry.kind != Kind::Reconciliation || !entry.reconciliationTask ||
        entry.reconciliationTask->action != QStringLiteral("mark as lost"))
        return {};
    const ReconciliationTaskModel &task = *entry.reconciliationTask;
    // The text begins with a space and a line break because singleUnitSubtitle appends it straight
    // behind the reconciliation id.
    QString text = QStringLiteral(" \nIn Stock: ") + task.quantityInStock.toString() +
                   QStringLiteral(", In Reserve: ") + task.quantityInReserve.toString() +
                   QStringLiteral(", In BuyBack: ") + task.quantityInBuyback.toString() +
                   QStringLiteral(", In Transfer: ") + task.quantityInTransfer.toString() +
                   QStringLiteral(", Transferred: ") + task.quantityTransferred.toString();
    text += QStringLiteral(" \nQuantity Scanned : ") + task.quantityScanned.toString();
    // The stock figures above are shown even when zero, the moved ones when something was moved.
    // With 2 moved from stock and 0 from the others, one "Lost Stock" line follows.
    if (task.lostStockMoved.toDouble() > 0)
        text += QStringLiteral(" \nQuantity Marked as Lost Stock: ") + task.lostStockMoved.toString();
    if (task.lostReserveMoved.toDouble() > 0)
        text += QStringLiteral(" \nQuantity Marked as Lost Reserve: ") + task.lostReserveMoved.toString();
    if (task.lostBuyBackMoved.toDouble() > 0)
        text += QStringLiteral(" \nQuantity Marked as Lost BuyBack: ") + task.lostBuyBackMoved.toString();
    return text;
}

// Transfers and batch edits return early with wording of their own. The other kinds share one
// sentence built in order: who, where, when, the counterparty, then a reason or the stock-take's
// details.
StyledText singleUnitSubtitle(const ProductBatchTimelineEntryModel &entry, const StoreModel &store)
{
    StyledText text;
    if (entry.kind == Kind::Stock_Transfer) {
        add(text, QStringLiteral("Created By ") + staffName(entry.staff));
        return text;
    }
    if (entry.kind == Kind::ProductBatchUpdateLog) {
        if (entry.updateLog) {
            const ProductBatchUpdateLogModel &log = *entry.updateLog;
            // The order of these calls is the reading order: found quantities, price, date,
            // author. A part that does not apply is empty and leaves no gap.
            append(text, markAsFoundData(log));
            append(text, priceChange(log, store));
            append(text, actionDate(log));
            append(text, staffPart(log));
        }
        return text;
    }
    const bool reconciliation = entry.kind == Kind::Reconciliation;
    QString line =
        reconciliation ? QStringLiteral("Reconciliation Carried out by ") : QStringLiteral("Carried out by ");
    line += staffName(entry.staff);
    if (!reconciliation)
        line += QStringLiteral(" In ") + (entry.terminal ? entry.terminal->name : QString());
    line += QStringLiteral(" On ") + timelineTimeText(entry.time);
    // The guest name stands in for a missing customer here, whereas the card leaves the customer
    // out. A missing supplier leaves just the preposition.
    const QString customer = entry.customer ? customerName(*entry.customer) : QStringLiteral("Guest Customer");
    const QString supplier = entry.supplier ? entry.supplier->name : QString();
    // "To" marks goods leaving the store and "From" goods coming in, so a return takes the
    // opposite word to its sale or purchase.
    switch (entry.kind) {
    case Kind::Sale:
    case Kind::Saleback:
        line += QStringLiteral(" To ") + customer;
        break;
    case Kind::Sales_Return:
    case Kind::Customer_Purchase:
    case Kind::Buyback:
        line += QStringLiteral(" From ") + customer;
        break;
    case Kind::Purchase:
        line += QStringLiteral(" From ") + supplier;
        break;
    case Kind::Purchase_Return:
        line += QStringLiteral(" To ") + supplier;
        break;
    default:
        break;
    }
    // Returns get the label even when no reason was given; the card drops it in that case.
    if (entry.kind == Kind::Sales_Return || entry.kind == Kind::Purchase_Return)
        line += QStringLiteral(" \nReason : ") + entry.returnReason.value_or(QString());
    if (reconciliation) {
        line += QStringLiteral(" \nReconciliation Id: ") + QString::number(entry.reconciliationId.value_or(0));
        line += moveToLostLines(entry);
    }
    add(text, line);
    return text;
}

namespace {

// Needs the record that belongs to the entry's kind and gives no chips without it. Quantities come
// from the entry, where the merge already cut them to whole numbers; prices come from the line.
QStringList figureChips(const ProductBatchTimelineEntryModel &entry, const StoreModel &store)
{
    QStringList chips;
    // Amounts as money; the VAT is a rate and shows as its plain number.
    const auto money = [&store](double amount) { return timelineMoneyText(amount, store); };
    switch (entry.kind) {
    case Kind::Sale:
    case Kind::Saleback:
        if (const auto &sale = entry.sale) {
            chips << QStringLiteral("Qty: ") + QString::number(entry.quantitySold.value_or(0))
                  << QStringLiteral("Unit: ") + money(sale->price);
            // The presence of a discount is judged by `discount`, while the chip shows the line's
            // `totalDiscount`.
            if (sale->discount > 0)
                chips << QStringLiteral("Discount: ") + money(sale->totalDiscount);
            chips << QStringLiteral("Total: ") + money(sale->totalSoldValue);
            if (sale->vat > 0)
                chips << QStringLiteral("VAT: ") + toCleanString(sale->vat);
            if (hasText(sale->condition))
                chips << QStringLiteral("Condition: ") + conditionName(*sale->condition);
        }
        break;
    case Kind::Sales_Return:
        if (const auto &line = entry.saleReturn)
            chips << QStringLiteral("Qty: ") + QString::number(entry.quantityReturned.value_or(0))
                  << QStringLiteral("Unit: ") + money(line->price)
                  << QStringLiteral("Total: ") + money(line->totalSoldValue);
        break;
    case Kind::Purchase:
    case Kind::Customer_Purchase:
    // For buybacks and customer purchases the quantity is the sum of the two counts that the merge
    // added up.
    case Kind::Buyback:
        if (const auto &line = entry.purchase) {
            chips << QStringLiteral("Qty: ") + QString::number(entry.quantityPurchased.value_or(0))
                  << QStringLiteral("Cost: ") + money(line->costPrice)
                  << QStringLiteral("Price: ") + money(line->price);
            if (line->totalCostPrice > 0)
                chips << QStringLiteral("Total Cost: ") + money(line->totalCostPrice);
            if (line->vat > 0)
                chips << QStringLiteral("VAT: ") + toCleanString(line->vat);
            if (hasText(line->condition))
                chips << QStringLiteral("Condition: ") + conditionName(*line->condition);
        }
        break;
    case Kind::Purchase_Return:
        if (const auto &line = entry.purchaseReturn)
            chips << QStringLiteral("Qty: ") + QString::number(entry.quantityPurchaseReturned.value_or(0))
                  << QStringLiteral("Cost: ") + money(line->costPrice);
        break;
    default:
        break;
    }
    return chips;
}

// The fields that sale and purchase lines have in common, copied out so that the card builds its
// product chips in one place for both models.
struct LineCodes
{
    std::optional<QString> barcode;
    std::optional<QString> eanOrUpc;
    std::optional<QString> imeiOrSn;
    std::optional<QString> description;
};

// The merge sets at most one of these four records on an entry, so the order of the tests does not
// affect the result. Stock-takes have none and get no product chips.
std::optional<LineCodes> lineCodes(const ProductBatchTimelineEntryModel &entry)
{
    if (entry.sale)
        return LineCodes{entry.sale->barcode, entry.sale->eanOrUpc, entry.sale->imeiOrSn, entry.sale->description};
    if (entry.saleReturn)
        return LineCodes{entry.saleReturn->barcode, entry.saleReturn->eanOrUpc, entry.saleReturn->imeiOrSn,
                         entry.saleReturn->description};
    if (entry.purchase)
        return LineCodes{entry.purchase->barcode, entry.purchase->eanOrUpc, entry.purchase->imeiOrSn,
                         entry.purchase->description};
    if (entry.purchaseReturn)
        return LineCodes{entry.purchaseReturn->barcode, entry.purchaseReturn->eanOrUpc, entry.purchaseReturn->imeiOrSn,
                         entry.purchaseReturn->description};
    return std::nullopt;
}

StyledText transferBody(const ProductBatchTimelineEntryModel &entry)
{
    StyledText text;
    // Writes a grey label and a dark value, and ends the line unless it is the last, so the body
    // has no blank line at its end.
    const auto line = [&text](const QString &label, const QString &value, bool last = false) {
        add(text, label, TextTone::label);
        add(text, value + (last ? QString() : QStringLiteral("\n")), TextTone::value);
    };
    add(text, QStringLiteral("Stock Transfer Created By "), TextTone::label);
    add(text, staffName(entry.staff), TextTone::value);
    line(QStringLiteral(" On "), timelineTimeText(entry.time));
    if (const auto &item = entry.stockTransferItem) {
        line(QStringLiteral("Stock Transfer Item Status: "), item->status.toUpper());
        // Tests for presence, not for text: an empty serial number still gets its line, while an
        // absent one gets none.
        if (item->serialNumber)
            line(QStringLiteral("Stock Transfer Item IMEI / SN: "), item->serialNumber->toUpper());
        line(QStringLiteral("Stock Transfer Item From SKU: "), item->fromSku.toUpper());
        line(QStringLiteral("Stock Transfer Item To SKU: "), item->toSku.value_or(QString()).toUpper(), true);
    }
    return text;
}

} // namespace

// Batch edits and transfers return with `text` filled and the named parts empty; the other kinds
// fill the parts and leave `text` empty. A consumer has to handle both shapes.
TimelineCardContent timelineCardContent(const ProductBatchTimelineEntryModel &entry, const StoreModel &store)
{
    TimelineCardContent card;
    if (entry.kind == Kind::ProductBatchUpdateLog) {
        if (const auto &log = entry.updateLog) {
            // This adds nothing to a note, since "mark as found" does not contain the word that
            // isNoteLog looks for. The log's notes are therefore not printed twice.
            append(card.text, markAsFoundData(*log));
            if (isNoteLog(*log)) {
                // A note reads author, time, then text, and it is the one kind of edit that passes
                // on a picture.
                append(card.text, staffPart(*log));
                append(card.text, timePart(*log));
                append(card.text, notePart(*log));
                card.noteImage = log->image.value_or(QString());
            } else {
                append(card.text, priceChange(*log, store));
                append(card.text, actionDate(*log));
                append(card.text, staffPart(*log));
            }
        }
        return card;
    }
    if (entry.kind == Kind::Stock_Transfer) {
        card.text = transferBody(entry);
        return card;
    }
    card.staffName = staffName(entry.staff);
    // Absent and empty differ here: a stock-take has no terminal part at all, while any other kind
    // without a known terminal gets an empty name.
    if (entry.kind != Kind::Reconciliation)
        card.terminalName = entry.terminal ? entry.terminal->name : QString();
    card.timeText = timelineTimeText(entry.time);
    if (entry.customer)
        card.customerName = customerName(*entry.customer);
    if (entry.supplier)
        card.supplierName = entry.supplier->name;
    card.figureChips = figureChips(entry, store);
    // Zero and negative balances show no chip. The merge fills the balance for ordinary purchases,
    // sales and salebacks, so other kinds do not reach this with an amount.
    if (entry.balance > 0)
        card.balanceChip = QStringLiteral("Balance: ") + timelineMoneyText(entry.balance, store);
    if (entry.invoice)
        card.invoiceNoteChips = noteChips(entry.invoice->notes);
    if (entry.returnReason) {
        const QString reason = entry.returnReason->trimmed();
        // A blank reason or the literal text "null" is left out; any other is shown untrimmed.
        if (!reason.isEmpty() && *entry.returnReason != QStringLiteral("null"))
            card.reason = QStringLiteral("Reason: ") + *entry.returnReason;
    }
    if (entry.kind == Kind::Reconciliation) {
        card.reconciliationLines << QStringLiteral("Reconciliation ID: ") +
                                        QString::number(entry.reconciliationId.value_or(0));
        if (entry.serialOrSku && *entry.serialOrSku != QStringLiteral("null") && !entry.serialOrSku->isEmpty())
            card.reconciliationLines << QStringLiteral("SKU: ") + entry.serialOrSku->toUpper();
        // The whole block is added as one list item with its own line breaks inside, so the number
        // of items is not the number of visible lines.
        const QString lost = moveToLostLines(entry);
        if (!lost.isEmpty())
            card.reconciliationLines << lost;
    }
    // These are the notes of the purchased line, kept apart from the invoice's notes above so that
    // both sets can be shown.
    if (entry.purchase &&
        (entry.kind == Kind::Customer_Purchase || entry.kind == Kind::Purchase || entry.kind == Kind::Buyback))
        card.purchaseNoteChips = noteChips(entry.purchase->notes);
    if (const auto codes = lineCodes(entry)) {
        if (hasText(codes->barcode))
            card.productChips << QStringLiteral("Barcode: ") + *codes->barcode;
        if (hasText(codes->eanOrUpc))
            card.productChips << QStringLiteral("EAN/UPC: ") + *codes->eanOrUpc;
        if (hasText(codes->imeiOrSn))
            card.productChips << QStringLiteral("IMEI/SN: ") + *codes->imeiOrSn;
        // The word "null" is refused in any case here, while the SKU and reason tests above match
        // the lower-case spelling.
        if (hasText(codes->description) && codes->description->compare(u"null", Qt::CaseInsensitive) != 0)
            card.description = *codes->description;
    }
    return card;
}

} // namespace pos
