#pragma once

// The batch timeline without widgets: the entries merged from a batch's history, oldest first, the filter of the
// one-unit view, and the texts of every row and card. The panel (timeline_history_widget.h) only lays them out.

#include "model/product_batch_history.h"
#include "model/store.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

// Every line, task, transfer item and log entry of the history as one entry, sorted by time, oldest first (equal
// times keep the history's list order). An entry concerns `serialNumber` (concernsSerial) as the unit view needs.
QList<ProductBatchTimelineEntryModel> mergeTimelineEntries(const ProductBatchTimeLineHistoryModel &history,
                                                           const std::optional<QString> &serialNumber = std::nullopt);
// The entries of one unit's timeline, in order.
QList<ProductBatchTimelineEntryModel> singleUnitEntries(const QList<ProductBatchTimelineEntryModel> &entries);

// A text of several pieces: labels grey, values dark.
enum class TextTone { label, value, boldGrey, struck, plain };
struct TextPiece
{
    QString text;
    TextTone tone = TextTone::plain;
    bool operator==(const TextPiece &) const = default;
};
using StyledText = QList<TextPiece>;
QString plainText(const StyledText &text);
// The pieces as rich text for a label (escaped).
QString richText(const StyledText &text);

// "05 March 2024, 02:15 PM" in local time.
QString timelineTimeText(qint64 epochMs);
// The store's symbol directly followed by the amount with its decimals, no grouping: "£12.50".
QString timelineMoneyText(double amount, const StoreModel &store);

// The entry's title in capitals ("SALE RESERVE", "PENDING PURCHASE", a stock-take's action, a log's action).
QString timelineTitle(const ProductBatchTimelineEntryModel &entry);
QColor timelineKindColor(ProductBatchTimelineInvoice kind);

// What the link after a title opens.
enum class TimelineLinkTarget {
    salesInvoice,
    salesReturn,
    purchaseInvoice,
    purchaseReturn,
    buyBackPurchase,
    buyBackSales,
    // No link: the transfer's number as text.
    transfer,
};
struct TimelineLink
{
    TimelineLinkTarget target = TimelineLinkTarget::salesInvoice;
    // "#12", or "Transfer ID: 7".
    QString text;
    // " Reference: R-1" after an invoice link, else empty.
    QString reference;
};
// None for stock-takes, batch edits and entries without their document.
std::optional<TimelineLink> timelineLink(const ProductBatchTimelineEntryModel &entry);

// The second line of a one-unit row.
StyledText singleUnitSubtitle(const ProductBatchTimelineEntryModel &entry, const StoreModel &store);

// The pieces of a batch edit.
StyledText markAsFoundData(const ProductBatchUpdateLogModel &log);
StyledText priceChange(const ProductBatchUpdateLogModel &log, const StoreModel &store);
StyledText actionDate(const ProductBatchUpdateLogModel &log);
StyledText staffPart(const ProductBatchUpdateLogModel &log);
StyledText timePart(const ProductBatchUpdateLogModel &log);
StyledText notePart(const ProductBatchUpdateLogModel &log);
// Whether the edit is a note (its action says "note" in any case).
bool isNoteLog(const ProductBatchUpdateLogModel &log);

// The chips of a notes text: "null" and "NULL" dropped as whole words, split at commas, pieces trimmed, empty ones
// dropped.
QStringList noteChips(const std::optional<QString> &notes);
// The move-to-lost lines of a "mark as lost" stock-take, as one text; empty otherwise.
QString moveToLostLines(const ProductBatchTimelineEntryModel &entry);

// The card of the whole-batch view, part by part; a part that does not apply is empty.
struct TimelineCardContent
{
    // Batch edits and transfers have one text for a body.
    StyledText text;
    QString staffName;
    // Absent for stock-takes.
    std::optional<QString> terminalName;
    QString timeText;
    std::optional<QString> customerName;
    std::optional<QString> supplierName;
    QStringList figureChips;
    QString balanceChip;
    QStringList invoiceNoteChips;
    QString reason;
    // "Reconciliation ID: 4", "SKU: ..." and the move-to-lost lines of a stock-take.
    QStringList reconciliationLines;
    QStringList purchaseNoteChips;
    QStringList productChips;
    QString description;
    // A note's picture address.
    QString noteImage;
};
TimelineCardContent timelineCardContent(const ProductBatchTimelineEntryModel &entry, const StoreModel &store);

} // namespace pos
