#pragma once

// The till dialog: the cash counted by denomination with its running total, the till PIN asked before any action,
// and the one request of the mode (set up on this computer, open, close, unlink, or move cash between till and
// safe). What follows an action reaches the screens through the session; only the set-up navigates by itself.

#include "model/staff.h"
#include "model/store.h"
#include "model/terminal.h"
#include "route/screen_context.h"
#include "util/api/api_response.h"
#include "util/enum/enums.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace pos {

class StartingBalanceInfoModel;
class ClosingBalanceInfoModel;

class TillConfigAlertDialog : public QDialog
{
    Q_OBJECT
public:
    // The 17 denominations in the order their counts travel; the dialog has fields for the first twelve.
    struct Denomination
    {
        double value;
        QString key;
    };
    static const QList<Denomination> &denominations();
    static constexpr int kFieldCount = 12;
    static constexpr int kMaxCountDigits = 7;

    TillConfigAlertDialog(StoreModel store, TerminalModel terminal, TerminalStatus status,
                          std::optional<StaffModel> staff, const ScreenContext &services, QWidget *parent = nullptr);
    ~TillConfigAlertDialog() override;

    TerminalStatus status() const { return m_status; }
    double total() const { return m_total; }
    bool isLoading() const { return m_isLoading; }
    // The count field of a denomination key ("1p" ... "50").
    QLineEdit *countField(const QString &key) const;
    // The PIN prompt while it is open.
    QDialog *pinPrompt() const { return m_prompt; }

    QString _getButtonTitle() const;

    // Runs `action` once the till PIN typed in a prompt titled `title` matches the terminal's current PIN.
    void _verifyTillPin(std::function<QCoro::Task<void>()> action, const QString &title);

    void onChanged();
    // Closes the dialog, except while a request is in flight.
    void reject() override;

private:
    QString titleText() const;
    void buildContent();
    void setLoading(bool loading);
    void refreshTiles();
    QList<double> counts() const;
    StartingBalanceInfoModel startingBalance() const;
    ClosingBalanceInfoModel closingBalance() const;
    QString staffId() const;
    QCoro::Task<void> checkPinAndRun(QPointer<QDialog> prompt, QString pin, std::function<QCoro::Task<void>()> action);
    // Sends one request with the busy indicator shown; a failure toasts its message. True on success.
    QCoro::Task<bool> send(std::function<QCoro::Task<ApiResponse>()> request, ApiResponse *reply = nullptr);

    // Refuses with `refusal` while nothing is counted (none: never), else sends `request` and closes on success.
    // With `operation`, the request is a posting of the till's cash (api/posting.h).
    QCoro::Task<void> sendAndClose(QString refusal, std::function<QCoro::Task<ApiResponse>()> request,
                                   QString operation = QString());

    QCoro::Task<void> _setup();
    QCoro::Task<void> _open();
    QCoro::Task<void> _close();
    QCoro::Task<void> _unlink();
    QCoro::Task<void> _safeToTill();
    QCoro::Task<void> _tillToSafe();
    QCoro::Task<void> _openDrawer();
    // Binds this computer to the terminal just set up, signs the administrator out and lands on "/"; the dialog
    // may have gone.
    static QCoro::Task<void> updateStream(QPointer<TillConfigAlertDialog> dialog, const ScreenContext *services,
                                          StoreModel store, TerminalModel terminal, qint64 setupTime);

    StoreModel m_store;
    TerminalModel m_terminal;
    TerminalStatus m_status;
    std::optional<StaffModel> m_staff;
    const ScreenContext *m_services = nullptr;

    double m_total = 0;
    bool m_isLoading = false;
    QList<QPair<QString, QLineEdit *>> m_countFields;
    // The "Notes" of a cash move, kept from one PIN prompt to the next.
    QString m_notesText;
    QStackedWidget *m_content = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_buttons = nullptr;
    QLabel *m_cashInTill = nullptr;
    QLabel *m_totalText = nullptr;
    QPointer<QDialog> m_prompt;
};

// Opens the till dialog over `parent` as a modal dialog; it deletes itself when closed.
TillConfigAlertDialog *showTillConfigAlertDialog(QWidget *parent, const StoreModel &store,
                                                 const TerminalModel &terminal, TerminalStatus status,
                                                 const std::optional<StaffModel> &staff, const ScreenContext &services);

} // namespace pos
