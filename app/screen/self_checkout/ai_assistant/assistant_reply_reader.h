#pragma once

// How the kiosk reads an assistant reply: which step output carries the results, the result address and payload
// taken from it, the lookup the address selects, and the product, batch and category records recognised in the
// payload. Pure functions over the reply's JSON; the lookups themselves are the panel's.

#include "model/json_fwd.h"
#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/product_batch_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace pos {

// What the newest answer refers to, in the order added.
struct AssistantResults
{
    QList<ProductModel> products;
    QList<ProductBatchModel> batches;
    QList<CategoryModel> categories;

    bool isEmpty() const { return products.isEmpty() && batches.isEmpty() && categories.isEmpty(); }
    void clear()
    {
        products.clear();
        batches.clear();
        categories.clear();
    }
};

// The answer text of a successful reply: the text form of `response`, else `message` (the call's "Success").
QString assistantAnswerText(const Json &reply, const QString &message);

// The output of the last planned step when `stepOutputs` has it by name, else the last element or value of
// `stepOutputs`; null when there is none (or it is null). Points into `reply`.
const Json *selectStepOutput(const Json &reply);

// The result address of an output, or none.
std::optional<QString> extractUrl(const Json &output);

// The payload of an output (any JSON value; a JSON null for none). Points into `output` (or at a shared null).
const Json &extractDataPayload(const Json &output);

// Adds the records the payload holds to `into`: products with stock, batches with available stock, every category.
// A record its reader refuses is dropped without affecting the others.
void readAssistantPayload(const Json &payload, AssistantResults &into);

// The lookup a result address selects. The address is never opened: only its path and query are read, and the
// store is always the session's.
struct AssistantLookup
{
    enum class Kind { none, products, batches, categories };
    Kind kind = Kind::none;
    QString query;
    int page = 0;
    QString orderBy;
    QString sortBy;
    bool filterAvailability = false;
};
AssistantLookup assistantLookupFor(const QString &url);

// Reads a products-page reply into `into` (the products with stock); nothing when the page is unreadable.
void addProductsPage(const Json &page, QList<ProductModel> &into);
// Reads a batch lookup's reply (under "productBatches", else "batches", else the list itself).
void addBatchesReply(const Json &reply, QList<ProductBatchModel> &into);
// Reads a categories-page reply (every category); nothing when the page is unreadable.
void addCategoriesPage(const Json &page, QList<CategoryModel> &into);

} // namespace pos
