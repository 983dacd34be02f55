/*
 * Supplies the common frame for dialogs that a staff member confirms with a PIN, along with a
 * yes-or-no question and a whole-number check. The constructor builds a content page and a busy
 * page, then starts loadStaff, which fills the drop-down once the reply arrives. A subclass places
 * its rows in the top and body layouts, adds buttons with _buildCalcButton, and can call
 * checkStaffAndPin before it reads selectedStaffId and pin. setBusy swaps the two pages around a
 * request. Every way of finishing the dialog passes through done, which clears the PIN.
 */
#include "screen/reconciliation/alert/staff_confirmation_dialog.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/staff.h"
#include "platform/dialog_wait.h"
#include "platform/platform_helpers.h"
#include "screen/reconciliation/reconciliation_texts.h"
#include "util/api/business_api.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"
#include "widget/network_image.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroSignal>

#include "model/json.h"

namespace pos {

namespace {

QIcon roundAvatar(const QImage &image)
{
    const int side = 28;
    QPixmap round(side, side);
    // A new pixmap has undefined content; filling it keeps the corners outside the circle
    // transparent.
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addEllipse(0, 0, side, side);
    painter.setClipPath(path);
    painter.drawImage(QRect(0, 0, side, side),
                      image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return QIcon(round);
}

} // namespace

StaffConfirmationDialog::StaffConfirmationDialog(StoreModel store, const QString &subtitle, std::function<void()> done,
                                                 QWidget *parent)
    : QDialog(parent)
    , m_store(std::move(store))
    , m_done(std::move(done))
{
    setModal(true);
    // A parent window of 1000 x 700 gives 800 x 560; without a parent the size is 1024 x 640.
    // Multiplying before dividing matters in whole numbers, as 8 / 10 alone would be 0.
    const QSize area = parent ? parent->window()->size() : QSize(1280, 800);
    resize(area.width() * 8 / 10, area.height() * 8 / 10);

    auto *outer = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Notes : "), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    header->addWidget(title);
    auto *sub = new QLabel(subtitle, this);
    sub->setObjectName(QStringLiteral("dialogSubtitle"));
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: #F44336;"));
    header->addWidget(sub, 1);
    m_closeIcon = new QToolButton(this);
    m_closeIcon->setObjectName(QStringLiteral("closeIcon"));
    m_closeIcon->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeIcon->setAutoRaise(true);
    // The done operation may destroy the dialog, so reject() runs only if it still exists.
    // reject() leads to done(), which wipes the PIN.
    connect(m_closeIcon, &QToolButton::clicked, this, [this] {
        QPointer<StaffConfirmationDialog> self(this);
        runDone();
        if (self)
            reject();
    });
    header->addWidget(m_closeIcon);

    m_pages = new QStackedWidget(this);
    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->addLayout(header);

    // This layout and m_body below start out empty and hold the places above and below the staff
    // row, so rows added later by a subclass land there without moving anything else.
    m_top = new QVBoxLayout;
    column->addLayout(m_top);
    auto *staffRow = new QHBoxLayout;
    m_staff = new QComboBox(content);
    m_staff->setObjectName(QStringLiteral("staffBox"));
    m_staff->setPlaceholderText(QStringLiteral("Select Staff"));
    // This entry carries no staff id, so selectedStaffId stays empty and checkStaffAndPin refuses
    // until the real list is in.
    m_staff->addItem(QStringLiteral("Please Wait ..."));
    m_staff->setEnabled(false);
    m_staff->setMinimumHeight(40);
    staffRow->addWidget(m_staff, 1);
    m_pin = new QLineEdit(content);
    m_pin->setObjectName(QStringLiteral("pinField"));
    m_pin->setPlaceholderText(QStringLiteral("Password"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setMinimumHeight(40);
    staffRow->addWidget(m_pin, 1);
    column->addLayout(staffRow);

    m_body = new QVBoxLayout;
    column->addLayout(m_body);
    // Takes up the spare height, so the buttons stay at the foot when the content is short.
    column->addStretch(1);
    m_buttons = new QWidget(content);
    auto *buttonRow = new QHBoxLayout(m_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_buttons);
    scroll->setWidget(content);
    // setBusy relies on this order: the content is page 0, the busy page added below is page 1.
    m_pages->addWidget(scroll);

    auto *busyPage = new QWidget(m_pages);
    busyPage->setObjectName(QStringLiteral("busyPage"));
    auto *busyColumn = new QVBoxLayout(busyPage);
    busyColumn->addStretch(1);
    busyColumn->addWidget(new BusyIndicator(40, getPrimaryColor(), busyPage), 0, Qt::AlignCenter);
    busyColumn->addStretch(1);
    m_pages->addWidget(busyPage);
    outer->addWidget(m_pages);

    // Comes last because loadStaff works on the drop-down built above. The task is not kept; it
    // goes on by itself after its first wait.
    loadStaff();
}

StaffConfirmationDialog::~StaffConfirmationDialog()
{
    // Covers a dialog that is destroyed without having passed through done().
    m_pin->clear();
}

// QDialog's accept() and reject() both end here, and Escape goes through reject(), so one override
// covers them all.
void StaffConfirmationDialog::done(int result)
{
    // Nothing typed for a staff member outlives the dialog.
    m_pin->clear();
    QDialog::done(result);
}

QCoro::Task<void> StaffConfirmationDialog::loadStaff()
{
    QPointer<StaffConfirmationDialog> self(this);
    // Stays unset when the request is refused or throws; both are handled alike, without a
    // message. A store without staff is a different case: the list is set but empty, and the
    // drop-down stays visible with no entries.
    std::optional<StaffsModel> staffs;
    try {
        const ApiResponse response = co_await api::getStaff(0, m_store.id);
        if (!self)
            co_return;
        if (response.isSuccess())
            staffs = StaffsModel::fromJson(response.data.get());
    } catch (const std::exception &) {
        if (!self)
            co_return;
    }
    m_staff->clear();
    if (!staffs) {
        // On a failure the drop-down's place stays empty.
        m_staff->setVisible(false);
        // m_staffLoaded remains false and the cleared box has no selection, so checkStaffAndPin
        // keeps refusing.
        co_return;
    }
    for (const StaffModel &staff : staffs->staffs) {
        // The name "Ann" with the role "cashier" reads "Ann    CASHIER". The id is stored as the
        // entry's data, which is what selectedStaffId returns.
        m_staff->addItem(staff.name + QStringLiteral("    ") + staff.role.toUpper(), staff.id);
        const int index = m_staff->count() - 1;
        if (staff.image && !staff.image->isEmpty()) {
            QPointer<QComboBox> box(m_staff);
            const QString id = staff.id;
            // The picture may arrive after the box is gone or its entries have changed. So the
            // callback holds a guarded pointer and its own copy of the id, and looks the entry up
            // by that id instead of relying on a position.
            NetworkImageCache::instance().load(*staff.image, m_staff, [box, id](const std::optional<QImage> &image) {
                if (!box || !image)
                    return;
                const int at = box->findData(id);
                if (at >= 0)
                    box->setItemIcon(at, roundAvatar(*image));
            });
        }
        Q_UNUSED(index)
    }
    // Nobody is preselected: the placeholder shows and the user has to choose a name.
    m_staff->setCurrentIndex(-1);
    m_staff->setEnabled(true);
    m_staffLoaded = true;
}

QString StaffConfirmationDialog::selectedStaffId() const
{
    return m_staff->currentIndex() >= 0 ? m_staff->currentData().toString() : QString();
}

QString StaffConfirmationDialog::pin() const
{
    return m_pin->text();
}

// Buttons appear in the order of the calls and share the row's width, as each one expands. They
// belong to m_buttons and are deleted with it.
QPushButton *StaffConfirmationDialog::_buildCalcButton(const QString &label, std::function<void()> onPress,
                                                       bool primary)
{
    auto *button = new QPushButton(label, m_buttons);
    button->setMinimumHeight(50);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(primary ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; "
                                                   "border-radius: 4px; }")
                                        .arg(getPrimaryColor().name())
                                  : QStringLiteral("QPushButton { background: #EEEEEE; color: black; "
                                                   "font-weight: bold; border-radius: 4px; }"));
    // With the dialog as context, the connection ends when the dialog is destroyed, so onPress
    // cannot run after that.
    connect(button, &QPushButton::clicked, this, std::move(onPress));
    m_buttons->layout()->addWidget(button);
    return button;
}

void StaffConfirmationDialog::setBusy(bool busy)
{
    m_busy = busy;
    // The fields, the buttons and the close icon all sit on page 0, so none of them can be clicked
    // while busy; what was typed is still there when the page returns.
    m_pages->setCurrentIndex(busy ? 1 : 0);
}

// Only tests that both are present and shows one message at a time; whether the PIN is right is
// not decided here.
bool StaffConfirmationDialog::checkStaffAndPin() const
{
    if (selectedStaffId().isEmpty()) {
        toast(QStringLiteral("Please select a staff !"));
        return false;
    }
    if (pin().isEmpty()) {
        toast(QStringLiteral("Please provide staff password !"));
        return false;
    }
    return true;
}

void StaffConfirmationDialog::runDone() const
{
    if (m_done)
        m_done();
}

QCoro::Task<bool> askReconciliationQuestion(QWidget *parent, const QString &title, const QString &message,
                                            const QString &objectName)
{
    // The buttons must be able to close the dialog, yet they are passed to its constructor and so
    // exist before it. They share this holder, which is filled once the dialog is made; its
    // QPointer turns null if the dialog is destroyed.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    const QIcon icon = parent ? parent->style()->standardIcon(QStyle::SP_ArrowDown) : QIcon();
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>([holder] {
            if (*holder)
                (*holder)->closeWithoutValue();
        }),
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Yes"),
            [holder] {
                if (*holder)
                    (*holder)->closeWithValue(true);
            },
            icon, reconciliation::kBlue),
    };
    auto *question = new CustomAlertDialog(std::move(buttons), title, message, nullptr, reconciliation::kBlue, icon, {},
                                           false, parent);
    question->setObjectName(objectName);
    *holder = question;
    QPointer<CustomAlertDialog> guarded(question);
    co_await openDialogAndWait(question);
    // Only "Yes" stores a true value. "Cancel" closes without one, and a dialog destroyed during
    // the wait leaves `guarded` null; both count as no.
    const bool yes = guarded && guarded->value() && guarded->value()->toBool();
    if (guarded)
        guarded->deleteLater();
    co_return yes;
}

// "3" sets 3 and returns an empty message. "2.5", an empty text and "99999999999", which does not
// fit an int, get the first message with `quantity` at 0; "0" and "-4" parse and get the second.
// As `quantity` is written in each case, check the message first.
QString quantityRefusal(const QString &text, int &quantity)
{
    bool ok = false;
    quantity = text.toInt(&ok);
    if (!ok)
        return QStringLiteral("Invalid quantity : \"") + text + QStringLiteral("\" is not a whole number !");
    if (quantity < 1)
        return QStringLiteral("Please provide a quantity of at least 1 !");
    return {};
}

} // namespace pos
