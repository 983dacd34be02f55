/*
 * Builds a checkable list of a batch's available serial numbers and puts the ticked ones on one
 * cart line. The shared state is m_selection, a list of position and serial pairs: setTicked
 * changes it, showSelection redraws the check marks and the add button from it, and addToCart
 * reads it. A row's index in the list widget equals the number's position in
 * serialNumberAvailable, so rows must not be sorted, filtered or skipped. addToCart is a coroutine
 * that may outlive the dialog, so it checks that the dialog still exists after every wait.
 */
#include "screen/sales/imei_or_sn_number_selector_alert_dialog.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_unique_key_generator.h"
#include "platform/platform_helpers.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/controls/responsive_helper.h"

#include "util/logging.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSerialSelector, "pos.sales.serials")

namespace pos {

ImeiOrSnNumberSelectorAlertDialog::ImeiOrSnNumberSelectorAlertDialog(ProductModel product, ProductBatchModel batch,
                                                                     QStringList preselectedSerials, CartType cartType,
                                                                     CartBloc &cartBloc, LinePreparation preparation,
                                                                     bool applyPreparation, QWidget *parent)
    : QDialog(parent)
    , m_product(std::move(product))
    , m_batch(std::move(batch))
    , m_cartType(cartType)
    , m_cartBloc(cartBloc)
    , m_preparation(std::move(preparation))
    , m_applyPreparation(applyPreparation)
{
    setObjectName(QStringLiteral("imeiOrSnNumberSelectorAlertDialog"));
    setWindowTitle(QStringLiteral("Select IMEI / Serial Number"));
    // Closing or accepting deletes the dialog, so it has to be created with new, and a suspended
    // addToCart can wake up to find it gone.
    setAttribute(Qt::WA_DeleteOnClose);
    // A white card with an outline, so that it stands out from the screen under it also where the window system
    // draws no frame (the kiosk's full-screen window). Keyed to a property: callers may rename the dialog.
    setAttribute(Qt::WA_StyledBackground);
    setProperty("serialChooserCard", true);
    setStyleSheet(QStringLiteral("QDialog[serialChooserCard=\"true\"] { background: white; border: 2px solid #9E9E9E; "
                                 "border-radius: 8px; }"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Select IMEI / Serial Number"));
    title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 16px;"));
    header->addWidget(title, 1);
    m_add = new QPushButton(cartActionIcon(CartActionIcon::add, Qt::white), QStringLiteral("Add to Cart"));
    m_add->setObjectName(QStringLiteral("addToCart"));
    m_add->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 6px 12px;")
                             .arg(getPrimaryColor().name()));
    // The returned task is dropped here: a QCoro task starts at once and runs on without its
    // handle. The click therefore never waits for the cart, and addToCart has to catch its own
    // errors.
    connect(m_add, &QPushButton::clicked, this, [this] { addToCart(); });
    header->addWidget(m_add);
    layout->addLayout(header);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("serialList"));
    // An empty entry still gets a row, with a placeholder text, because leaving it out would shift
    // the following rows away from their positions in the batch's list.
    for (const QString &serial : m_batch.serialNumberAvailable) {
        auto *item = new QListWidgetItem(cartActionIcon(CartActionIcon::qrScanner, QColor(0x42, 0x42, 0x42)),
                                         serial.isEmpty() ? QStringLiteral("Item not in stock !") : serial);
        // ItemIsSelectable is left out, so a row can be ticked but not highlighted as a selection.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_list->addItem(item);
    }
    layout->addWidget(m_list);

    // Ticks the line's numbers that are still available, by value.
    for (const QString &serial : preselectedSerials) {
        // With A, B, C available and C, X, A preselected, the selection becomes (2, C), (0, A): X
        // is only logged, and the order of the preselected list is kept. A repeated number
        // resolves to the same first position, so the check below adds it once.
        const int position = int(m_batch.serialNumberAvailable.indexOf(serial));
        if (position < 0) {
            posDebug(lcSerialSelector) << "index not present !" << serial;
            continue;
        }
        if (std::none_of(m_selection.cbegin(), m_selection.cend(),
                         [position](const auto &entry) { return entry.first == position; }))
            m_selection.append({position, serial});
    }
    connect(m_list, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { setTicked(m_list->row(item), item->checkState() == Qt::Checked); });
    // Brings the rows and the button in line with the preselection; with nothing preselected this
    // is what hides the button at the start.
    showSelection();
    if (parent)
        resize(ResponsiveHelper::batchSelectorForSalesAlertDialogWidth(parent->window()->width()), 420);
}

void ImeiOrSnNumberSelectorAlertDialog::setTicked(int position, bool ticked)
{
    if (position < 0 || position >= m_batch.serialNumberAvailable.size())
        return;
    // Ticking a ticked row or unticking an unticked one changes nothing, so repeated calls cannot
    // create duplicates. A number unticked and ticked again moves to the end of the order.
    const auto it = std::find_if(m_selection.begin(), m_selection.end(),
                                 [position](const auto &entry) { return entry.first == position; });
    if (ticked && it == m_selection.end())
        m_selection.append({position, m_batch.serialNumberAvailable.at(position)});
    else if (!ticked && it != m_selection.end())
        m_selection.erase(it);
    showSelection();
}

void ImeiOrSnNumberSelectorAlertDialog::showSelection()
{
    // Without the blocker each setCheckState that changes a row would emit itemChanged, which
    // calls setTicked and comes back here. Only the widget's own signals are held back; its model
    // still tells the view to repaint.
    const QSignalBlocker blocker(m_list);
    for (int row = 0; row < m_list->count(); ++row) {
        const bool ticked = std::any_of(m_selection.cbegin(), m_selection.cend(),
                                        [row](const auto &entry) { return entry.first == row; });
        m_list->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_add->setVisible(!m_selection.isEmpty());
}

QCoro::Task<void> ImeiOrSnNumberSelectorAlertDialog::addToCart()
{
    // m_adding turns away a second click while the first is suspended, so every path that leaves
    // the dialog open must reset it.
    if (m_adding || m_selection.isEmpty())
        co_return;
    m_adding = true;
    QPointer<ImeiOrSnNumberSelectorAlertDialog> self(this);
    try {
        CartItemModel line = saleLineFor(m_product, m_batch);
        // Both lists are filled in step, so each serial and its position share an index. Ticks (2,
        // C), (0, A) append C, A to sn and 2, 0 to selectedIndexes, and the quantity becomes 2.
        for (const auto &[position, serial] : m_selection) {
            line.sn.append(serial);
            line.selectedIndexes.append(position);
        }
        line.quantity = int(m_selection.size());
        if (m_applyPreparation && m_preparation) {
            // The local copy lives in the coroutine's frame, so the callable survives the wait
            // even if the dialog, and m_preparation with it, is deleted meanwhile.
            const LinePreparation preparation = m_preparation;
            std::optional<CartItemModel> prepared = co_await preparation(line, m_batch);
            if (!self)
                co_return;
            // No line back means the addition is dropped: the dialog stays open with its ticks and
            // can be used again.
            if (!prepared) {
                m_adding = false;
                co_return;
            }
            line = *prepared;
        }
        CartBloc &cartBloc = m_cartBloc;
        const CartType cartType = m_cartType;
        const bool put = co_await putLineInCart(cartBloc, line, cartType, true);
        if (!self)
            co_return;
        // The dialog closes only when the line was put in the cart; otherwise it stays open for
        // another try.
        m_adding = false;
        if (put)
            accept();
    } catch (const std::exception &error) {
        // The message is shown even if the dialog has gone; only the member access needs the
        // check.
        toast(QString::fromStdString(error.what()));
        if (self)
            self->m_adding = false;
    }
}

} // namespace pos
