/*
 * Lets the user tick several of a store's categories in a pop-up list and shows the chosen names
 * on a field. m_selection is the source for both the field's text and the check marks, and a tick
 * goes back into it through toggle. Opening the pop-up, or a pause in typing, starts load, which
 * fills m_items and has showItems rebuild the rows. The plain pointers to the pop-up's parts are
 * null while there is no pop-up, and m_generation tells the newest request from older ones.
 */
#include "screen/product/category_multi_select.h"

#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "route/pages/category_pages.h"
#include "util/api/product_api.h"
#include "util/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "model/json.h"

#include <algorithm>

namespace pos {

// Keeps the address of the context, not a copy, so services must outlive this widget.
CategoryMultiSelectDropDown::CategoryMultiSelectDropDown(StoreModel store, const ScreenContext &services,
                                                         QWidget *parent)
    : QFrame(parent)
    , m_store(std::move(store))
    , m_services(&services)
{
    setObjectName(QStringLiteral("categoryDropDown"));
    setStyleSheet(QStringLiteral("#categoryDropDown { border: 1px solid #BDBDBD; border-radius: 5px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    m_field = new QPushButton(this);
    m_field->setObjectName(QStringLiteral("categoryField"));
    m_field->setFlat(true);
    m_field->setCursor(Qt::PointingHandCursor);
    m_field->setMinimumHeight(36);
    m_field->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; }"));
    connect(m_field, &QPushButton::clicked, this, &CategoryMultiSelectDropDown::openPopup);
    row->addWidget(m_field, 1);
    // Typing restarts this single-shot timer, so a search waits for a full pause: with edits at 0
    // ms and 400 ms, one search runs at 1400 ms.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(kSearchPauseMs);
    connect(m_pause, &QTimer::timeout, this, [this] {
        if (m_search)
            load(m_search->text(), ++m_generation);
    });
    showField();
}

// Deletes the pop-up while this object is still whole. Its destroyed handler writes members and
// stops m_pause, which must not happen later, when the base class deletes the children.
CategoryMultiSelectDropDown::~CategoryMultiSelectDropDown()
{
    if (m_popup)
        delete m_popup.data();
}

void CategoryMultiSelectDropDown::showField()
{
    QStringList names;
    for (const CategoryModel &category : m_selection)
        names.append(category.name);
    m_field->setText(names.isEmpty() ? QStringLiteral("Category") : names.join(QStringLiteral(", ")));
    m_field->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; color: %1; }")
                               .arg(names.isEmpty() ? QStringLiteral("grey") : QStringLiteral("black")));
}

// Compares by id, so a renamed copy of a chosen category still counts as chosen. New choices go to
// the end, which is also the order of the names on the field.
void CategoryMultiSelectDropDown::toggle(const CategoryModel &category)
{
    const auto same = [&](const CategoryModel &other) { return other.id == category.id; };
    const auto found = std::find_if(m_selection.begin(), m_selection.end(), same);
    if (found == m_selection.end())
        m_selection.append(category);
    else
        m_selection.erase(found);
    showField();
    emit selectionChanged(m_selection);
}

void CategoryMultiSelectDropDown::openPopup()
{
    if (m_popup) {
        m_popup->raise();
        return;
    }
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("categoryPopup"));
    // Closing destroys the pop-up, which also clears the QPointer m_popup, so the next opening
    // builds a fresh one with an empty search.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setStyleSheet(QStringLiteral("#categoryPopup { background: white; border: 1px solid #BDBDBD; }"));
    m_popup = popup;
    auto *column = new QVBoxLayout(popup);
    m_search = new QLineEdit(popup);
    m_search->setObjectName(QStringLiteral("categorySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search category"));
    // textEdited fires for the user's typing, not for setText, and starting a running timer begins
    // its interval anew.
    connect(m_search, &QLineEdit::textEdited, m_pause, qOverload<>(&QTimer::start));
    column->addWidget(m_search);
    m_loading = new QLabel(QStringLiteral("Loading..."), popup);
    m_loading->setObjectName(QStringLiteral("categoryLoading"));
    m_loading->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loading);
    m_list = new QListWidget(popup);
    m_list->setObjectName(QStringLiteral("categoryList"));
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int index = item->data(Qt::UserRole).toInt();
        if (index < 0 || index >= m_items.size())
            return;
        // itemChanged reports other changes of a row besides its check mark, so the selection is
        // touched only when mark and selection disagree. A ticked row whose id is not chosen is
        // added; a ticked row already chosen is left alone.
        const bool chosen = std::any_of(m_selection.begin(), m_selection.end(),
                                        [&](const CategoryModel &c) { return c.id == m_items.at(index).id; });
        if (chosen != (item->checkState() == Qt::Checked))
            toggle(m_items.at(index));
    });
    column->addWidget(m_list, 1);
    m_create = new QPushButton(popup);
    m_create->setObjectName(QStringLiteral("createCategoryFromSearch"));
    m_create->setFlat(true);
    m_create->setCursor(Qt::PointingHandCursor);
    m_create->hide();
    connect(m_create, &QPushButton::clicked, this, [this] {
        // The category module's create page, with the typed name.
        const QString name = m_search ? m_search->text() : QString();
        if (m_popup)
            m_popup->close();
        if (findPage(*m_services, pages::createNamedCategoryScreen) &&
            *findPage(*m_services, pages::createNamedCategoryScreen)) {
            if (QWidget *page = (*findPage(*m_services, pages::createNamedCategoryScreen))(m_store, name, nullptr))
                Navigator::openScreen(this, page);
        }
    });
    column->addWidget(m_create);
    // The parts die with the pop-up, so their pointers are cleared for load, showItems and the
    // timer to test. Stopping the timer drops a search still waiting for its pause.
    connect(popup, &QObject::destroyed, this, [this] {
        m_search = nullptr;
        m_list = nullptr;
        m_loading = nullptr;
        m_create = nullptr;
        m_pause->stop();
    });
    popup->setFixedWidth(qMax(width(), 240));
    // Within the window: under the field when the list has room there, else over it, never past the window's edge.
    const QRect shell(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    const QPoint fieldTop = mapToGlobal(QPoint(0, 0));
    const int below = shell.bottom() - (fieldTop.y() + height());
    const int above = fieldTop.y() - shell.top();
    // With the window from 0 to 799 and a field 40 high at 600, below is 159 and above is 600, so
    // the list goes over the field, 350 high, with its top at 250.
    const bool under = below >= kPopupMaxHeight || below >= above;
    const int popupHeight = std::clamp(under ? below : above, std::min(kPopupMaxHeight, 160), kPopupMaxHeight);
    popup->setMaximumHeight(popupHeight);
    popup->resize(popup->width(), popupHeight);
    // The inner max keeps the upper bound from falling under the lower one when the pop-up is
    // wider than the window, as std::clamp requires.
    const int left = std::clamp(fieldTop.x(), shell.left(), std::max(shell.left(), shell.right() - popup->width()));
    popup->move(left, under ? fieldTop.y() + height() : fieldTop.y() - popupHeight);
    popup->show();
    m_search->setFocus();
    load(QString(), ++m_generation);
}

// The parameters are taken by value because the coroutine still needs them after it has been
// suspended.
QCoro::Task<void> CategoryMultiSelectDropDown::load(QString query, quint64 generation)
{
    QPointer<CategoryMultiSelectDropDown> self(this);
    if (m_loading)
        m_loading->show();
    QList<CategoryModel> items;
    try {
        api::CategoryFilter filter;
        filter.filterAvailability = true;
        const ApiResponse reply = co_await api::getCategory(0, query, m_store.id, filter);
        // self is tested first, as m_generation may be read only while the widget lives. If
        // searches 4 and 5 are both under way, a late reply to 4 is dropped because m_generation
        // is already 5.
        if (!self || generation != m_generation)
            co_return;
        if (reply.isSuccess())
            items = CategoriesModel::fromJson(reply.data.get()).categories;
        else
            toast(reply.message);
    } catch (const std::exception &error) {
        if (!self || generation != m_generation)
            co_return;
        toast(errorMessage(error));
    }
    // Rows hold indexes into m_items, so the rows are rebuilt straight after the list is replaced.
    // A failed request arrives here with an empty list.
    m_items = items;
    showItems();
    emit itemsLoaded();
}

void CategoryMultiSelectDropDown::showItems()
{
    // The pop-up may have closed during the request. Its parts are set and cleared together, so
    // testing one covers the others.
    if (!m_list)
        return;
    m_loading->hide();
    // Without this, filling a row would fire itemChanged before its check mark is set, and the
    // handler would take a chosen but still unticked category out of the selection.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto *item = new QListWidgetItem(m_items.at(i).name, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, i);
        const bool chosen = std::any_of(m_selection.begin(), m_selection.end(),
                                        [&](const CategoryModel &c) { return c.id == m_items.at(i).id; });
        item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
    const bool none = m_items.isEmpty();
    m_list->setVisible(!none);
    m_create->setVisible(none);
    m_create->setText(QStringLiteral("Create category \"%1\"").arg(m_search->text()));
}

} // namespace pos
