#pragma once

// The cards of a document's detail page. Each party card is given an id, fetches its record when it is built and
// shows a compact contact block; while it waits, and when the fetch fails, it is an empty box. The items card
// fetches the whole document and shows one row per line that belongs to it.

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

// What a party card shows once its record has come.
struct PartyCardLines
{
    QString image;
    QString name;
    // The plain lines under the name (the address, "TRN: …" or the role), then the e-mail and the phone, each
    // shown with its icon; empty ones are left out.
    QStringList details;
    QString email;
    QString phone;
    bool personIcon = false; // no picture: a person icon, else the placeholder picture
};

PartyCardLines customerCardLines(const CustomerModel &customer);
PartyCardLines supplierCardLines(const SupplierModel &supplier);
PartyCardLines staffCardLines(const StaffModel &staff);

// The shared frame of the three party cards: fetch, then the avatar and lines in a tap area.
class PartyCard : public QWidget
{
    Q_OBJECT
public:
    bool hasRecord() const { return m_lines.has_value(); }
    const std::optional<PartyCardLines> &lines() const { return m_lines; }

signals:
    // A tap on the card: the party's dashboard is asked for.
    void dashboardRequested();

protected:
    using Fetch = std::function<QCoro::Task<ApiResponse>()>;
    using Read = std::function<PartyCardLines(const JsonValue &data)>;
    PartyCard(Fetch fetch, Read read, QWidget *parent);
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCoro::Task<void> load(Fetch fetch, Read read);
    void showLines(const PartyCardLines &lines);

    std::optional<PartyCardLines> m_lines;
};

class CustomerCardComponent : public PartyCard
{
    Q_OBJECT
public:
    CustomerCardComponent(QString customerId, StoreModel store, QWidget *parent = nullptr);
};

class SupplierCardComponent : public PartyCard
{
    Q_OBJECT
public:
    SupplierCardComponent(QString supplierId, StoreModel store, QWidget *parent = nullptr);
};

class StaffCardComponent : public PartyCard
{
    Q_OBJECT
public:
    StaffCardComponent(QString staffId, StoreModel store, QWidget *parent = nullptr);
};

class TerminalCardComponent : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalCardComponent(QString terminalId, QWidget *parent = nullptr);
    // Empty until the terminal has come.
    QString terminalName() const { return m_name; }

private:
    QCoro::Task<void> load(QString terminalId);
    QString m_name;
};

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
