#pragma once

// The lines of a posted document, one per product batch: a sold line (also a returned or exchanged line of a sales
// return, and the generic line of the logs, insights and timelines) and a purchased line (also a line of a
// purchase return). A line may carry its invoice populated, and an invoice carries its lines: see model/invoice.h.

#include "model/invoice.h"

#include "model/customer.h"
#include "model/invoice_return.h"
#include "model/json_value.h"
#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/shared_record.h"
#include "model/supplier.h"
#include "util/enum/enums.h"

#include "model/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pos {

class JsonElement;

class SaleModel
{
public:
    // Written in the qualified form ("ProductUnitType.kilogram").
    ProductUnitType productUnitType = ProductUnitType::unit;
    QStringList categories;
    double quantitySold = 0;
    double quantityReturned = 0;
    std::optional<bool> returned;
    QString returnReason;
    std::optional<bool> reverseTax;
    std::optional<ProductDiscountModel> productDiscount;
    std::optional<bool> deleted;
    std::optional<bool> blocked;
    std::optional<bool> synced;
    std::optional<QString> id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> image;
    std::optional<QString> invoice;
    // The return document a line of a return belongs to.
    std::optional<QString> invoiceReturn;
    std::optional<QString> oldBarcode;
    std::optional<QString> store;
    std::optional<QString> eanOrUpc;
    std::optional<QString> imeiOrSn;
    // The product condition's name.
    std::optional<QString> condition;
    // A number is taken in its text form; empty when the line has none.
    QString batchId;
    double costPrice = 0;
    double totalCostPrice = 0;
    double price = 0;
    // Per unit.
    double discount = 0;
    // Price actually charged per unit; a return of the line is priced at it.
    double soldValue = 0;
    double totalSoldValue = 0;
    double totalDiscount = 0;
    // Percent.
    double vat = 0;
    double gst = 0;
    double sgst = 0;
    double cgst = 0;
    double igst = 0;
    double utgst = 0;
    std::optional<QString> barcode;
    std::optional<QString> product;
    // Also taken from a populated batch's "_id".
    std::optional<QString> productBatch;
    std::optional<QString> staff;
    std::optional<QString> terminal;
    std::optional<QString> customer;
    std::optional<qint64> buyBackExpireOn;
    std::optional<qint64> createdOn;
    std::optional<qint64> updatedOn;
    std::optional<QString> createdBy;
    std::optional<qint64> syncedOn;
    std::optional<QString> env;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    QStringList serialNumberReturned;
    QStringList serialNumberSold;
    QStringList serialNumberRemaining;
    // A quantity entry for the line then accepts decimals.
    bool enablePartialQuantity = false;
    // Kept only when it came as a map; written only when held. Its "offer" entry holds perUnitDiscount and the
    // applied offers' titles.
    std::optional<JsonValue> metadata;
    // In a sales return: handed out in exchange rather than taken back.
    bool exchangeItem = false;
    // Read only from here on: never written.
    double buyBackQuantitySold = 0;
    double buyBackQuantityReturned = 0;
    double buyBackQuantityRemaining = 0;
    double buyBackQuantityCancelled = 0;
    // From "originalInvoice" when it came, else from "invoiceData".
    SharedRecord<InvoiceModel> invoiceData;
    SharedRecord<ProductBatchModel> productBatchData;
    // From "originalInvoiceReturn" when it came, else from "invoiceReturnData".
    SharedRecord<InvoiceReturnModel> invoiceReturnData;
    QList<CategoryModel> categoriesData;
    SharedRecord<CustomerModel> customerData;
    SharedRecord<SupplierModel> supplierData;
    // The movement comes from a stock-take.
    bool isReconciliationItem = false;
    QStringList buyBackSerialNumberSold;
    QStringList buyBackSerialNumberCancelled;
    QStringList buyBackSerialNumberRemaining;

    static SaleModel fromJson(const Json &json);
    // The same read from parsed reply text in place (model/json_element.h).
    static SaleModel fromElement(const JsonElement &json);
    Json toJson() const;

    // Defined with the records, since an invoice and its lines compare through each other.
    bool operator==(const SaleModel &) const;
};

// Where one serial-numbered unit of a buyback line stands.
enum class BuyBackSerialState {
    inBuyBack, // still pledged ("In BuyBack")
    cancelled, // its buyback was cancelled
    soldBack,  // bought back by the customer ("Sold Back")
};

class PurchaseModel
{
public:
    // Written in the qualified form ("ProductUnitType.kilogram").
    ProductUnitType productUnitType = ProductUnitType::unit;
    QStringList categories;
    double quantitySold = 0;
    double quantityReturned = 0;
    std::optional<bool> returned;
    QString returnReason;
    QString notes;
    std::optional<bool> deleted;
    std::optional<bool> blocked;
    std::optional<bool> synced;
    std::optional<QString> id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> image;
    std::optional<QString> invoice;
    std::optional<QString> store;
    std::optional<QString> eanOrUpc;
    std::optional<QString> imeiOrSn;
    std::optional<QString> condition;
    // Paid per unit; an extension commission is a percentage of it times the quantity.
    double costPrice = 0;
    double totalCostPrice = 0;
    // A cart line taken from the purchase is priced at it.
    double price = 0;
    double vat = 0;
    double gst = 0;
    double sgst = 0;
    double cgst = 0;
    double igst = 0;
    double utgst = 0;
    std::optional<QString> barcode;
    std::optional<QString> product;
    std::optional<QString> productBatch;
    std::optional<QString> staff;
    std::optional<QString> terminal;
    std::optional<QString> supplier;
    std::optional<qint64> buyBackExpireOn;
    std::optional<qint64> createdOn;
    std::optional<qint64> updatedOn;
    std::optional<QString> createdBy;
    std::optional<qint64> syncedOn;
    std::optional<QString> env;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    // The API's version counter ("__v").
    std::optional<qint64> v;
    QString batchId;
    QStringList serialNumberReturned;
    QStringList serialNumberSold;
    // Not yet returned: a purchase return offers these.
    QStringList serialNumberRemaining;
    // Still pledged: the saleback and the buyback cancellation offer these.
    QStringList buyBackSerialNumberRemaining;
    double buyBackQuantityReturned = 0;
    double buyBackQuantitySold = 0;
    // Every unit of the pledge.
    QStringList buyBackSerialNumberSold;
    double buyBackQuantityCancelled = 0;
    // Read only from here on: never written.
    // The buyback cancellation offers it when the line has no remaining serial numbers.
    double buyBackQuantityRemaining = 0;
    QStringList buyBackSerialNumberCancelled;
    SharedRecord<InvoiceModel> invoiceData;
    SharedRecord<InvoiceReturnModel> invoiceReturnData;

    // Also checks "categoriesData" and "productBatchData", which are not kept.
    static PurchaseModel fromJson(const Json &json);
    static PurchaseModel fromElement(const JsonElement &json);
    Json toJson() const;

    BuyBackSerialState buyBackSerialState(const QString &serialNumber) const;

    // Defined with the records, since an invoice and its lines compare through each other.
    bool operator==(const PurchaseModel &) const;
};

} // namespace pos
