#pragma once

// The cards of a document's detail page. Each party card is given an id, fetches its record when it is built and
// shows a compact contact block; while it waits, and when the fetch fails, it is an empty box. The items card
// fetches the whole document and shows one row per line that belongs to it.

#include "widget/party_cards/party_cards.h"

#include "model/customer.h"
#include "model/invoice.h"
#include "model/sales_model_api.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "util/api/api_response.h"
#include "util/enum/enums.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace pos {

// One row of the items card, as shown.
struct ItemCardLine
{
    QString image;
    QString name;
    QString condition;
    QString sku;
    // "Original", "Return" or "Exchange"; empty where the kind has no Type column.
    QString type;
    QStringList serialNumbers;
    QString quantity;
    QString rate;
    // "-" or "-£5.00" with the offer titles below it.
    QString discount;
    QStringList offerTitles;
    QString amount;
};

// Whether the kind's name holds "Purchase".
bool isPurchaseKind(InvoiceType type);
// The lines of `document` that belong to the page, in the order shown.
QList<ItemCardLine> itemCardLines(const SalesModelAPI &document, InvoiceType type, bool returnDocument,
                                  const StoreModel &store);

class ItemCardComponent : public QWidget
{
    Q_OBJECT
public:
    ItemCardComponent(StoreModel store, InvoiceModel invoice, bool returnDocument, InvoiceType type,
                      QWidget *parent = nullptr);

    // Empty until the document has come.
    const QList<ItemCardLine> &shownLines() const { return m_lines; }
    bool isLoaded() const { return m_loaded; }

signals:
    void loaded();

private:
    QCoro::Task<void> load();
    void showLines();

    StoreModel m_store;
    InvoiceModel m_invoice;
    bool m_returnDocument;
    InvoiceType m_type;
    bool m_loaded = false;
    QList<ItemCardLine> m_lines;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_waiting = nullptr;
};

} // namespace pos
