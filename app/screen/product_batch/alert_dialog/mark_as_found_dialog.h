#pragma once

// What the three mark-as-found dialogs share: a busy state that refuses Escape and the window's own close while a
// request runs (so a run is never cut off unseen), and the one request that closes the dialog with true once the
// backend has taken it.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace pos {

class MarkAsFoundDialog : public QDialog
{
    Q_OBJECT
public:
    bool isBusy() const { return m_busy; }
    // Escape, the window's close and "Cancel": refused while busy.
    void reject() override;

protected:
    explicit MarkAsFoundDialog(QWidget *parent = nullptr);

    // The dialogs show their busy view here; this one keeps the state.
    virtual void setBusy(bool busy);
    // Busy while it marks `quantity` of batch `batchId` with `serialNumbers` as found. Taken: closes with true when
    // still shown. Refused: the reply's message as a toast; an error: its text; then idle again.
    QCoro::Task<void> markAndClose(QString batchId, int quantity, QStringList serialNumbers);

private:
    bool m_busy = false;
};

} // namespace pos
