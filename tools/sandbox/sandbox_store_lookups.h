#pragma once

// The sandbox's reads that go to one record or a few, and the lists that page through many, without parsing every
// record of a collection: each goes through an index (or a narrow table the database keeps beside the records, in
// the same transaction as every write) made for it. What they hand back is a superset of what the caller keeps:
// the caller applies its own rule to the few records found, so an answer is the one a full read would give.

#include <QList>
#include <QString>
#include <QStringList>

#include "model/json_fwd.h"

#include <functional>
#include <initializer_list>
#include <optional>

namespace pos::sandbox {

class SandboxStore;

// Makes the indexes, the narrow tables and the triggers that keep them (filled from the records when a table is
// new, so a database of an earlier sandbox is read the same). Run by every connection at its open.
void prepareLookupSchema(const QString &connection);

// Drops the narrow tables and the triggers that keep them (prepareLookupSchema makes and fills them again).
void dropLookupTables(const QString &connection);

// The columns of the narrow table kept for the listings of Product, searched by a listing page in place of the
// records' text; empty when `path` (a JSON path of the listing's search) has none.
QString productSearchColumn(const QString &path);

// What a list of invoices or returns asks for, read from the narrow table kept for them. Every filter left empty
// lets everything through.
struct DocumentFilter
{
    QString collection; // "Invoice" or "InvoiceReturn"
    QString storeId;
    qint64 from = 0;
    qint64 to = 0;
    QString type;        // the type, exactly
    QString customer;    // the customer's id, whether the record holds it or the populated record
    QString supplier;    // as customer
    bool guests = false; // only those that name no customer
    bool owing = false;  // only those whose "totalBalance" is a number above 0.005
    // Every word found in the text of one of `searchKeys` (top-level keys), case ignored. A record that holds a
    // key's text in a form the database can't fold as the lists do (not plain ASCII, a fraction, a list) is always
    // handed on, for the caller to decide.
    QStringList words;
    QStringList searchKeys;
};

class StoreLookups
{
public:
    explicit StoreLookups(const SandboxStore &store);

    // The live and deleted batches numbered `batchId`, in id order.
    QList<pos::Json> batchesNumbered(qint64 batchId) const;
    // The batches whose barcode may equal `code` with case ignored, in id order (those holding a barcode the
    // database can't fold are always among them).
    QList<pos::Json> batchesWithBarcode(const QString &code) const;
    // The store's batches one of whose units has the serial number `serial`, in id order.
    QList<pos::Json> batchesWithSerial(const QString &storeId, const QString &serial) const;
    // The products whose EAN/UPC or barcode is `code`, in id order.
    QList<pos::Json> productsWithCode(const QString &code) const;
    // The store's batches whose "lostStock" is a number above 0, in id order.
    QList<pos::Json> batchesWithLostStock(const QString &storeId) const;
    // The lines of the stock take, in id order.
    QList<pos::Json> linesOfTake(const QString &takeId) const;
    // The returns numbered `number` under "returnNumber", in id order.
    QList<pos::Json> returnsNumbered(qint64 number) const;
    // The records of `collection` ("SaleReturn" or "PurchaseReturn") that name the return, in id order.
    QList<pos::Json> linesOfReturn(const QString &collection, const QString &returnId) const;
    // The "Purchase" lines that name the batch under "productBatch", in id order.
    QList<pos::Json> purchasesOfBatch(const QString &batchId) const;
    // The store's buyback pledges (invoices of the type "BuyBackPurchase" with a "createdOn") naming the customer.
    QList<pos::Json> pledgesOf(const QString &storeId, const QString &customer) const;

    // The ids of the documents that pass `filter` in the period, newest first (ties by id), handed to `visit` one
    // by one until it answers false.
    void eachDocument(const DocumentFilter &filter, const std::function<bool(const QString &id)> &visit) const;
    // The record of `collection` cut down to the top-level `fields` (absent ones null) by the database.
    std::optional<pos::Json> fieldsOf(const QString &collection, const QString &id,
                                      std::initializer_list<const char *> fields) const;
    // The store's records of `collection` in id order, each whole, handed to `visit` until it answers false.
    void eachOfStore(const QString &collection, const QString &storeId,
                     const std::function<bool(const pos::Json &record)> &visit) const;

private:
    QString m_connection;
};

} // namespace pos::sandbox
