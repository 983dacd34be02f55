#pragma once

// "Return Reason": why a line of a return comes back, described by data so that the sales and the purchase returns
// share it. The dialog shows the line's facts and a reason field; "Save" (shown once the flow's cart is there)
// puts the line's first unit into the cart with the typed reason as its return note, or, for a serial-numbered
// line, hands the reason to the flow's serial-number selector and finishes once that has closed. Saving clears the
// field and, when asked, closes the dialog; the close icon leaves the cart as it was.

#include "model/cart.h"
#include "util/value_stream.h"
#include "widget/returns/return_serial_selector.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace pos {

struct ReturnReasonContent
{
    struct Fact
    {
        QString objectName;
        QString text;
        QString style;
    };

    QString objectName;
    // The line's facts, top to bottom.
    QList<Fact> facts;
    // The words over the field, as the flow writes them.
    QString prompt;
    // A speech bubble beside the field.
    bool reasonIcon = false;
    // The flow's cart.
    ValueStreamView<CartModel> stream;
    // The key the line is filed under in the cart.
    QString lineId;
    bool serialNumbered = false;
    // The flow's selector for the line's current selection, over `parent`, carrying the typed reason.
    std::function<ReturnSerialSelectorDialog *(const QList<int> &selected, const QString &reason, QWidget *parent)>
        openSelector;
    // Puts the line's first unit with the reason into the cart (the cart owner toasts what it refuses).
    std::function<void(const QString &reason)> addLine;
    QSize size{480, 460};
};

class ReturnReasonDialog : public QDialog
{
    Q_OBJECT
public:
    ReturnReasonDialog(ReturnReasonContent content, bool closeAfterSaving, QWidget *parent = nullptr);

    QPlainTextEdit *reasonField() const { return m_reason; }
    QPushButton *saveButton() const { return m_save; }
    // The serial-number selector "Save" opened, while it is open.
    ReturnSerialSelectorDialog *selector() const { return m_selector; }
    // "Save". For a serial-numbered line the selector opens over the screen; the dialog finishes after it.
    void save();

private:
    void finishSaving();

    ReturnReasonContent m_content;
    bool m_closeAfterSaving;
    QPlainTextEdit *m_reason = nullptr;
    QPushButton *m_save = nullptr;
    QPointer<ReturnSerialSelectorDialog> m_selector;
    StreamSubscription m_cartSubscription;
};

} // namespace pos
