#pragma once

// The party cards of a document's detail page and of a notification: each is given an id, fetches its record when
// it is built and shows a compact contact block; while it waits, and when the fetch fails, it is an empty box.

#include "model/customer.h"
#include "model/staff.h"
#include "model/store.h"
#include "model/supplier.h"
#include "model/terminal.h"
#include "util/api/api_response.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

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

    // The member once the record has come, and the card's store: what the member's dashboard opens with.
    const std::optional<StaffModel> &staff() const { return *m_staff; }
    const StoreModel &store() const { return m_store; }

private:
    // The record is kept where the reader can reach it before the card is complete.
    StaffCardComponent(QString staffId, StoreModel store, std::shared_ptr<std::optional<StaffModel>> staff,
                       QWidget *parent);

    std::shared_ptr<std::optional<StaffModel>> m_staff;
    StoreModel m_store;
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

} // namespace pos
