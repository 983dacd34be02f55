#pragma once

// The frame the three stock-transfer action screens share: the title bar, the origin and destination card, the
// lines form, the action button that follows the busy stream, and the confirmation that sends the request. While
// the request runs, the confirmation's buttons do nothing and its close mark is hidden; once it has returned (a
// reply or an error) the confirmation closes and the busy state ends.

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "screen/transfer_stock/transfer_lines_form.h"
#include "util/value_stream.h"

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pos {

// One side of the card: its caption over a store's name (bold), phone, e-mail and address.
class TransferStoreDetails : public QWidget
{
    Q_OBJECT
public:
    explicit TransferStoreDetails(const QString &caption, QWidget *parent = nullptr);
    // Blank texts for none.
    void setStore(const std::optional<StoreModel> &store);
    QLabel *nameLabel() const { return m_name; }
    QString linesText() const;
    // Where the destination drop-down goes, between the caption and the store's lines.
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
    QLabel *m_name;
    QLabel *m_phone;
    QLabel *m_email;
    QLabel *m_address;
};

struct TransferConfirmation
{
    QString title;
    QString message;
    QColor color;
    QIcon icon;
    QString confirmLabel;
    QString busyLabel;
    // Under the message (the cancel reason); the dialog takes it.
    QWidget *extra = nullptr;
};

class StockTransferActionScreen : public QWidget
{
    Q_OBJECT
public:
    QPushButton *actionButton() const { return m_action; }
    TransferLinesForm *form() const { return m_form; }
    TransferStoreDetails *origin() const { return m_origin; }
    TransferStoreDetails *destination() const { return m_destination; }
    // The open confirmation, or null.
    CustomAlertDialog *confirmation() const { return m_dialog; }
    bool isBusy() const { return m_busy; }
    // The action button's state: true while a request runs.
    bool loading() const { return m_loading; }

signals:
    void loadingChanged(bool loading);

protected:
    StockTransferActionScreen(QString title, StoreModel store, const ScreenContext &context, QString idleLabel,
                              QString busyLabel, QColor buttonColor, TransferLinesForm *form,
                              QWidget *parent = nullptr);
    ~StockTransferActionScreen() override;

    // The action button was pressed while idle.
    virtual void onAction() = 0;
    // Opens the confirmation and waits until it closes; `send` runs on its confirm button and says whether the
    // request was taken. The outcome: none when the confirmation was closed without sending, else `send`'s result.
    QCoro::Task<std::optional<bool>> confirm(TransferConfirmation confirmation,
                                             std::function<QCoro::Task<bool>()> send);
    // Back to the stock-transfer hub.
    void goToHub();
    // Back one screen, to the list the rows were ticked on.
    void goBack();

    QVBoxLayout *body() const { return m_body; }
    const StoreModel &store() const { return m_store; }
    const ScreenContext &context() const { return *m_context; }

private:
    void setLoading(bool loading);
    void runSend(QPointer<CustomAlertDialog> dialog, std::function<QCoro::Task<bool>()> send,
                 std::shared_ptr<std::optional<bool>> outcome, QString busyLabel);
    static QCoro::Task<void> sendAndClose(QPointer<StockTransferActionScreen> self, QPointer<CustomAlertDialog> dialog,
                                          std::function<QCoro::Task<bool>()> send,
                                          std::shared_ptr<std::optional<bool>> outcome);

    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    TransferLinesForm *m_form;
    TransferStoreDetails *m_origin;
    TransferStoreDetails *m_destination;
    QPushButton *m_action;
    QVBoxLayout *m_body;
    QPointer<CustomAlertDialog> m_dialog;
    bool m_loading = false;
    bool m_busy = false;
};

} // namespace pos
