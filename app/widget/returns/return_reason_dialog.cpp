/*
 * Asks for the reason of a returned line and saves it by one of two paths. The constructor builds
 * the form from m_content and keeps "Save" hidden until the cart stream delivers a cart. save()
 * then either adds the line at once or opens the serial-number selector and waits for it to
 * finish; both paths end in finishSaving(). The dialog never changes the cart itself, but leaves
 * that to the callbacks in m_content.
 */
#include "widget/returns/return_reason_dialog.h"

#include "platform/platform_helpers.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/drawn_icon.h"
#include "widget/returns/return_serial_selector.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// A speech bubble.
QIcon messageIconFor(const QColor &color)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            // The tail starts on the bubble's bottom edge at y = 16, dips to (6, 21) and returns
            // to that edge.
            painter->drawRoundedRect(QRectF(3, 4, 18, 12), 2, 2);
            painter->drawLine(QPointF(7, 16), QPointF(6, 21));
            painter->drawLine(QPointF(6, 21), QPointF(12, 16));
        },
        color, DesignBoxFit::centredSquare);
}

} // namespace

ReturnReasonDialog::ReturnReasonDialog(ReturnReasonContent content, bool closeAfterSaving, QWidget *parent)
    : QDialog(parent)
    , m_content(std::move(content))
    , m_closeAfterSaving(closeAfterSaving)
{
    setObjectName(m_content.objectName);
    setWindowTitle(QStringLiteral("Return Reason"));
    // The dialog deletes itself once closed, so it must be created with new, and callers should
    // hold it through a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Return Reason"), body);
    title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 18px;"));
    titleRow->addWidget(title, 1);
    auto *close = new QToolButton(body);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(cartActionIcon(CartActionIcon::close, QColor(0x21, 0x21, 0x21)));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    auto *rule = new QFrame(body);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    for (const ReturnReasonContent::Fact &fact : m_content.facts) {
        auto *label = new QLabel(fact.text, body);
        label->setObjectName(fact.objectName);
        label->setStyleSheet(fact.style);
        column->addWidget(label);
    }

    column->addSpacing(8);
    column->addWidget(new QLabel(m_content.prompt, body));
    auto *reasonRow = new QHBoxLayout;
    if (m_content.reasonIcon) {
        auto *messageIcon = new QLabel(body);
        messageIcon->setPixmap(messageIconFor(QColor(0x61, 0x61, 0x61)).pixmap(22, 22));
        reasonRow->addWidget(messageIcon, 0, Qt::AlignTop);
    }
    m_reason = new QPlainTextEdit(body);
    m_reason->setObjectName(QStringLiteral("returnReason"));
    m_reason->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #9e9e9e; border-radius: 0px; }"));
    // Room for five lines of text plus 16 pixels for frame and margins: a line spacing of 15 gives
    // a height of 91.
    m_reason->setFixedHeight(m_reason->fontMetrics().lineSpacing() * 5 + 16);
    reasonRow->addWidget(m_reason, 1);
    column->addLayout(reasonRow);

    m_save = new QPushButton(QStringLiteral("Save"), body);
    m_save->setObjectName(QStringLiteral("saveReason"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; padding: 10px; "
                                         "font-weight: 600; border-radius: 4px; }")
                              .arg(getPrimaryColor().name()));
    // Shown once the flow's cart is there to take the line, also when it is published after the dialog opened.
    m_save->setVisible(false);
    // The callback uses m_save, so the button has to exist before the subscription is made. Later
    // carts call show() again, which changes nothing.
    m_cartSubscription = m_content.stream.subscribe(this, [this](const CartModel &) { m_save->show(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(m_save);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    resize(m_content.size);
}

void ReturnReasonDialog::save()
{
    // While a selector is open, another "Save" is ignored, so one line never has two selectors.
    if (m_selector)
        return;
    try {
        const QString reason = m_reason->toPlainText();
        if (m_content.serialNumbered) {
            // Stays empty when there is no cart yet or the line is not in it, so the selector
            // starts with nothing chosen.
            QList<int> selected;
            if (m_content.stream.hasValue()) {
                if (const CartItemModel *line = m_content.stream.value().items.find(m_content.lineId))
                    selected = line->selectedIndexes;
            }
            // The selector gets this dialog's parent, not the dialog itself, so it is not
            // destroyed along with the dialog.
            m_selector = m_content.openSelector(selected, reason, parentWidget());
            m_selector->setModal(true);
            // The rest once the selector has closed, and only while this dialog is still there.
            connect(m_selector, &QDialog::finished, this, [this] {
                // Cleared by hand because the selector object may still exist at this point, and
                // the check at the top of save() would then block the next "Save". The finished
                // signal comes for a cancelled selector too, so cancelling also ends in
                // finishSaving().
                m_selector = nullptr;
                finishSaving();
            });
            // show() returns at once, so finishing is left to the handler above.
            m_selector->show();
            return;
        }
        m_content.addLine(reason);
        finishSaving();
    } catch (const std::exception &error) {
        // When a callback throws, finishSaving() is skipped: the dialog stays open with the typed
        // reason, ready for another try.
        toast(errorMessage(error));
    }
}

void ReturnReasonDialog::finishSaving()
{
    if (m_closeAfterSaving)
        accept();
    // Still valid after accept(), because WA_DeleteOnClose defers the deletion to the event loop.
    // When the dialog stays open, this empties the field for the next reason.
    m_reason->clear();
}

} // namespace pos
