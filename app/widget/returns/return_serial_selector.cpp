/*
 * Lets the cashier tick the serial numbers of one line that come back and writes the result to the
 * cart. A click in the list reaches toggle(), which changes m_selection; showSelection() then sets
 * the check boxes and the button from it, so the widgets only mirror that list. addToCart() reads
 * the ticked entries through collected(), has the flow's builder make a cart line from them and
 * hands it to the cart. The subclasses at the end differ only in cart type and object name.
 */
#include "widget/returns/return_serial_selector.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/cart_action_buttons/cart_action_icons.h"
#include "widget/returns/purchase_return_lines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcReturnSerialSelector, "pos.returns.serialSelector")

namespace pos {

ReturnSerialSelectorDialog::ReturnSerialSelectorDialog(QString lineId, QStringList serials, QList<int> selectedIndexes,
                                                       CartType cartType, BuildLine build, CartBloc &cartBloc,
                                                       QWidget *parent)
    : QDialog(parent)
    , m_lineId(std::move(lineId))
    , m_serials(std::move(serials))
    , m_cartType(cartType)
    , m_build(std::move(build))
    , m_cartBloc(cartBloc)
{
    setObjectName(QStringLiteral("returnSerialSelector"));
    setWindowTitle(QStringLiteral("Select IMEI / Serial Number"));
    // Add to Cart and Cancel both end in the dialog deleting itself, so a caller that keeps a
    // pointer to it needs one that notices this, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // A white card with an outline, so that it stands out from the screen under it also where the window system
    // draws no frame. Keyed to a property: the flows rename the dialog.
    setAttribute(Qt::WA_StyledBackground);
    setProperty("serialChooserCard", true);
    setStyleSheet(serialChooserCardStyle(8));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Select IMEI / Serial Number"), this);
    title->setObjectName(QStringLiteral("selectorTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 16px;"));
    titles->addWidget(title);
    auto *subtitle =
        new QLabel(m_lineId + QStringLiteral(" [") + m_serials.join(QStringLiteral(", ")) + QLatin1Char(']'), this);
    m_subtitle = subtitle;
    subtitle->setObjectName(QStringLiteral("selectorSubtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_add = new QPushButton(cartActionIcon(CartActionIcon::add, Qt::white), QStringLiteral("Add to Cart"), this);
    m_add->setObjectName(QStringLiteral("addToCart"));
    m_add->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 0px; padding: 6px 12px;")
                             .arg(getPrimaryColor().name()));
    connect(m_add, &QPushButton::clicked, this, [this] { addToCart(); });
    // Leaving changes nothing in the cart.
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setStyleSheet(QStringLiteral("padding: 6px 12px;"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(cancel, 0, Qt::AlignTop);
    header->addWidget(m_add, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("serialList"));
    // Row n of the list is position n of m_serials, and the rest of the class relies on it:
    // sorting the list or inserting a row would tick the wrong numbers.
    for (const QString &serial : m_serials) {
        auto *item = new QListWidgetItem(cartActionIcon(CartActionIcon::qrScanner, QColor(0x42, 0x42, 0x42)), serial);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_list->addItem(item);
    }
    layout->addWidget(m_list, 1);

    // The line's selection, filled once: positions that are no longer in the list are left out.
    for (const int position : selectedIndexes) {
        if (position < 0 || position >= m_serials.size()) {
            qCDebug(lcReturnSerialSelector) << "index" << position << "not in the list of" << m_serials.size();
            continue;
        }
        // A position given twice is taken once, as toggle() finds only the first entry for it.
        // With three serials, selectedIndexes {2, 0, 2, 9} leaves the entries 2 and 0, in that
        // order.
        if (std::none_of(m_selection.cbegin(), m_selection.cend(),
                         [position](const auto &entry) { return entry.first == position; }))
            m_selection.append({position, m_serials.at(position)});
    }
    // itemChanged reports any change to an item, its text or icon as well as its tick, so code
    // that alters an item must block the list's signals or it will toggle the row.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { toggle(m_list->row(item)); });
    showSelection();
    if (QWidget *window = parent ? parent->window() : nullptr)
        resize(window->width() / 2, window->height() * 4 / 5);
}

QString ReturnSerialSelectorDialog::serialChooserCardStyle(int radius)
{
    return QStringLiteral("QDialog[serialChooserCard=\"true\"] { background: white; border: 2px solid #9E9E9E; "
                          "border-radius: %1px; }")
        .arg(radius);
}

void ReturnSerialSelectorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    // Placed by hand: where the window system does not centre a dialog (or the dialog was sized before its window
    // was), it would open at a corner, over the till's title bar.
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    // For a window of 1000 by 800 at (0, 0), a dialog of 500 by 640 keeps its size;
    // QRect::center() gives (499, 399), so it opens at (249, 79).
    const QSize size(std::min(width(), area.width()), std::min(height(), area.height() * 4 / 5));
    setGeometry(QRect(QPoint(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2), size));
}

void ReturnSerialSelectorDialog::setItemName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return;
    m_subtitle->setText(name.trimmed() + QStringLiteral(" [") + m_serials.join(QStringLiteral(", ")) +
                        QLatin1Char(']'));
}

QList<QPair<int, QString>> ReturnSerialSelectorDialog::collected() const
{
    QList<QPair<int, QString>> ticked;
    for (const auto &[position, serial] : m_selection) {
        // Entries that were unticked hold no number and are passed over, so the result may be
        // empty while m_selection is not.
        if (serial)
            ticked.append({position, *serial});
    }
    return ticked;
}

// Decides from m_selection and not from the check box, which a click has already changed by now.
// Ticking 1, then 0, then unticking and ticking 1 again leaves the order 1, 0, because the entry
// for 1 is emptied and refilled in place.
void ReturnSerialSelectorDialog::toggle(int position)
{
    // Qt does not support exceptions that leave a slot, so they end here as a toast.
    try {
        if (position < 0 || position >= m_serials.size())
            return;
        const auto it = std::find_if(m_selection.begin(), m_selection.end(),
                                     [position](const auto &entry) { return entry.first == position; });
        if (it == m_selection.end())
            m_selection.append({position, m_serials.at(position)});
        else if (!it->second)
            it->second = m_serials.at(position);
        else
            it->second.reset();
        showSelection();
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

void ReturnSerialSelectorDialog::showSelection()
{
    // setCheckState() would otherwise emit itemChanged and so call toggle() again for each row it
    // alters. Only the list widget is silenced; its model still tells the view to repaint.
    const QSignalBlocker blocker(m_list);
    for (int row = 0; row < m_list->count(); ++row) {
        const bool ticked = std::any_of(m_selection.cbegin(), m_selection.cend(),
                                        [row](const auto &entry) { return entry.first == row && entry.second; });
        m_list->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // An entry that was unticked still counts, so the cashier can untick the last number and press
    // the button to take the line out of the cart.
    m_add->setVisible(!m_selection.isEmpty() && m_cartBloc.cartStream(m_cartType).hasValue());
}

void ReturnSerialSelectorDialog::addToCart()
{
    try {
        QStringList sn;
        QList<int> positions;
        // Both lists stay parallel: the entries 2 "C", 0 unticked and 1 "B" give sn {C, B} and
        // positions {2, 1}.
        for (const auto &[position, serial] : collected()) {
            sn.append(serial);
            positions.append(position);
        }
        // Built also when nothing is ticked, as removeFromCart() takes a line too. If the builder
        // or the cart throws, accept() is skipped and the dialog stays open with its ticks.
        CartItemModel line = m_build(sn, positions);
        if (sn.isEmpty()) {
            // Nothing ticked: the line goes, rather than staying in the cart with no unit.
            const ValueStreamView<CartModel> stream = m_cartBloc.cartStream(m_cartType);
            if (stream.hasValue() && stream.value().items.contains(m_lineId)) {
                line.quantity = Number(0);
                m_cartBloc.removeFromCart(line, m_cartType, true);
            }
        } else {
            m_cartBloc.addToCart(line, m_cartType, true);
        }
        accept();
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

namespace {

ReturnSerialSelectorDialog::BuildLine purchaseLineBuilder(const PurchaseModel &purchase, const QString &returnNote)
{
    // Captures copies, because the dialog calls the builder after the constructor's arguments are
    // gone. The time is read at each call, so the line carries the moment of the press and not of
    // the opening.
    return [purchase, returnNote](const QStringList &sn, const QList<int> &positions) {
        return purchaseReturnSerialLine(purchase, sn, positions, returnNote, Clock::nowMs());
    };
}

} // namespace

// The purchase is copied into the builder and not moved, since the other base arguments read it
// too and their order of evaluation is not fixed.
ImeiOrSnNumberSelectorAlertDialogForPurchaseReturn::ImeiOrSnNumberSelectorAlertDialogForPurchaseReturn(
    PurchaseModel purchase, QList<int> selectedIndexes, QString returnNote, CartBloc &cartBloc, QWidget *parent)
    : ReturnSerialSelectorDialog(purchase.id.value_or(QString()), purchase.serialNumberRemaining,
                                 std::move(selectedIndexes), CartType::purchase_return,
                                 purchaseLineBuilder(purchase, returnNote), cartBloc, parent)
{
    setObjectName(QStringLiteral("imeiOrSnNumberSelectorAlertDialogForPurchaseReturn"));
}

ImeiOrSnNumberSelectorAlertDialogForCustomerPurchaseReturn::ImeiOrSnNumberSelectorAlertDialogForCustomerPurchaseReturn(
    PurchaseModel purchase, QList<int> selectedIndexes, QString returnNote, CartBloc &cartBloc, QWidget *parent)
    : ReturnSerialSelectorDialog(purchase.id.value_or(QString()), purchase.serialNumberRemaining,
                                 std::move(selectedIndexes), CartType::customer_purchase_return,
                                 purchaseLineBuilder(purchase, returnNote), cartBloc, parent)
{
    setObjectName(QStringLiteral("imeiOrSnNumberSelectorAlertDialogForCustomerPurchaseReturn"));
}

// Every type other than customer_purchase_return gets the supplier return's dialog. The caller has
// to show the result; cartBloc is kept by reference and must outlive it.
ReturnSerialSelectorDialog *purchaseReturnSerialSelector(CartType cartType, PurchaseModel purchase,
                                                         QList<int> selectedIndexes, QString returnNote,
                                                         CartBloc &cartBloc, QWidget *parent)
{
    if (cartType == CartType::customer_purchase_return)
        return new ImeiOrSnNumberSelectorAlertDialogForCustomerPurchaseReturn(
            std::move(purchase), std::move(selectedIndexes), std::move(returnNote), cartBloc, parent);
    return new ImeiOrSnNumberSelectorAlertDialogForPurchaseReturn(std::move(purchase), std::move(selectedIndexes),
                                                                  std::move(returnNote), cartBloc, parent);
}

} // namespace pos
