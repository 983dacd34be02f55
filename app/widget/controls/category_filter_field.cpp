/*
 * Shows either a picker button or the chip of the chosen category, and rebuilds the row whenever
 * that choice changes. m_category holds the state and show() draws it; picking and removing both
 * go through setCategory() and emit their signal afterwards, so listeners find the field up to
 * date. The picker runs as a coroutine that the field may not outlive.
 */
#include "widget/controls/category_filter_field.h"

#include "platform/platform_helpers.h"
#include "util/toast.h"
#include "widget/network_image.h"
#include "widget/pickers/search_alert_dialogs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace pos {

CategoryFilterField::CategoryFilterField(StoreModel store, QString buttonText, QString buttonName, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_buttonText(std::move(buttonText))
    , m_buttonName(std::move(buttonName))
{
    setObjectName(QStringLiteral("categoryFilter"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    show();
}

void CategoryFilterField::setCategory(std::optional<CategoryModel> category)
{
    m_category = std::move(category);
    show();
}

// Hides QWidget::show() inside this class: a call here rebuilds the row and does not make the
// widget visible.
void CategoryFilterField::show()
{
    while (QLayoutItem *item = m_row->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The cross that was clicked may sit in this very chip and still be emitting its
            // signal, so the widgets are deleted later; hiding takes them off the screen now.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Reset before rebuilding, so that the accessors do not return a widget that is about to be
    // deleted.
    m_pick = nullptr;
    m_remove = nullptr;
    if (!m_category) {
        m_pick = new QPushButton(m_buttonText, this);
        m_pick->setObjectName(m_buttonName);
        m_pick->setFlat(true);
        m_pick->setCursor(Qt::PointingHandCursor);
        m_pick->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; font-weight: bold; border: none; padding: 6px; }")
                .arg(getPrimaryColor().name()));
        connect(m_pick, &QPushButton::clicked, this, [this] { pick(); });
        m_row->addWidget(m_pick);
        return;
    }
    auto *chip = new QFrame(this);
    chip->setObjectName(QStringLiteral("categoryChip"));
    chip->setStyleSheet(QStringLiteral("#categoryChip { background: #EEEEEE; border-radius: 14px; }"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(4, 2, 4, 2);
    auto *avatar = new NetworkImage(m_category->image, QSize(24, 24), chip);
    avatar->setCircular(true);
    row->addWidget(avatar);
    auto *name = new QLabel(m_category->name, chip);
    name->setObjectName(QStringLiteral("categoryChipName"));
    row->addWidget(name);
    m_remove = new QToolButton(chip);
    m_remove->setObjectName(QStringLiteral("removeCategory"));
    m_remove->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_remove->setAutoRaise(true);
    connect(m_remove, &QToolButton::clicked, this, [this] {
        setCategory(std::nullopt);
        emit removed();
    });
    row->addWidget(m_remove);
    m_row->addWidget(chip);
}

QCoro::Task<void> CategoryFilterField::pick()
{
    // The field can be destroyed while the dialog is open, so each use of it after the wait checks
    // this pointer first.
    QPointer<CategoryFilterField> self(this);
    // The click handler drops the returned task, so nobody would see an exception; it is reported
    // here instead.
    try {
        const std::optional<CategoryModel> picked = co_await CategorySearchAlertDialog::pick(this, m_store);
        // Leaving the dialog without a choice keeps the field as it was and emits nothing.
        if (!self || !picked)
            co_return;
        setCategory(picked);
        emit chosen(*picked);
    } catch (const std::exception &error) {
        if (self)
            toast(errorMessage(error));
    }
}

} // namespace pos
