/*
 * Shows a store's notifications in two paged lists, unread and read, beside a pane with the detail
 * of the chosen one. A list reads its pages through a cursor, when scrolled to the end or while
 * its rows do not fill the view, and emits the clicked notification. The screen then marks that
 * notification in both lists and replaces the pane, which fetches the detail and can open the
 * invoice. A widget may be destroyed while its coroutine waits, so each coroutine checks a guarded
 * pointer after its co_await before it touches a member.
 */
#include "screen/notification/store_notification_screen.h"

#include "model/store_notification_detail.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/navigator.h"
#include "util/api/business_api.h"
#include "util/api/invoice_api.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/terminal_background.h"
#include "widget/drawn_icon.h"
#include "widget/openers/screen_openers.h"
#include "widget/party_cards/party_cards.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/json.h"
#include "util/logging.h"

Q_LOGGING_CATEGORY(lcNotifications, "pos.notifications")

namespace pos {

namespace {

const QColor kIconColour(0x42, 0x42, 0x42);
const QColor kSelected(0xEE, 0xEE, 0xEE);

QIcon bellIcon()
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawPolyline(QPolygonF({QPointF(5, 17), QPointF(7, 14), QPointF(7, 10)}));
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock:
            // 0 and 180 * 16 give the upper half of the ellipse, while a start of 180 * 16 below
            // gives the lower half.
            painter->drawArc(QRectF(7, 4, 10, 12), 0, 180 * 16);
            painter->drawPolyline(QPolygonF({QPointF(17, 10), QPointF(17, 14), QPointF(19, 17), QPointF(5, 17)}));
            painter->drawArc(QRectF(10, 16, 4, 4), 180 * 16, 180 * 16);
        },
        kIconColour, DesignBoxFit::centredSquare);
}

void drawLock(QPainter *painter)
{
    painter->drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
    // The arc's box is centred at y = 10, so the half circle ends there and the two short lines
    // carry it down to the body at y = 11.
    painter->drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
    painter->drawLine(QPointF(8, 10), QPointF(8, 11));
    painter->drawLine(QPointF(16, 10), QPointF(16, 11));
}

QIcon lockIcon()
{
    return drawnIcon([](QPainter *painter, const QColor &) { drawLock(painter); }, kIconColour,
                     DesignBoxFit::centredSquare);
}

// A lock inside a turning arrow: the pledge ran out.
QIcon lockResetIcon()
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            // Starts at 30 degrees and turns through 300, ending at 330, which leaves a gap of 60
            // degrees on the right; the arrow head sits by the start of the arc.
            painter->drawArc(QRectF(2, 2, 20, 20), 30 * 16, 300 * 16);
            painter->drawPolyline(QPolygonF({QPointF(19, 2), QPointF(20, 6), QPointF(16, 7)}));
            painter->drawRoundedRect(QRectF(9, 11, 6, 5), 1, 1);
            painter->drawArc(QRectF(10, 8, 4, 6), 0, 180 * 16);
        },
        kIconColour, DesignBoxFit::centredSquare);
}

QIcon openEnvelopeIcon()
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawPolygon(
                QPolygonF({QPointF(3, 10), QPointF(12, 3), QPointF(21, 10), QPointF(21, 21), QPointF(3, 21)}));
            painter->drawPolyline(QPolygonF({QPointF(3, 10), QPointF(12, 16), QPointF(21, 10)}));
        },
        kIconColour, DesignBoxFit::centredSquare);
}

// The match is exact and case-sensitive, and any other type gets the bell. addRow repeats these
// comparisons for its iconKind property, so a new type must be added in both places.
QIcon iconFor(const QString &type)
{
    if (type == QLatin1String("Expired BuyBack"))
        return lockResetIcon();
    if (type == QLatin1String("Expiring BuyBack"))
        return lockIcon();
    return bellIcon();
}

QLabel *centred(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Selects one store's notifications that are neither deleted nor blocked, newest first. The cursor
// in loadMore carries a createdOn value because of this ordering, so a change of sort field must
// be made in both.
DocumentQuery StoreNotificationList::listQuery(const QString &storeId, bool read)
{
    DocumentQuery query(QStringLiteral("StoreNotification"));
    query.where(QStringLiteral("storeId"), FieldOperator::equal, Json(storeId.toStdString()))
        .where(QStringLiteral("isRead"), FieldOperator::equal, Json(read))
        .where(QStringLiteral("deleted"), FieldOperator::equal, Json(false))
        .where(QStringLiteral("blocked"), FieldOperator::equal, Json(false))
        .orderedBy(QStringLiteral("createdOn"), SortDirection::descending);
    return query;
}

// Puts the first loader, the empty text, the failure panel and the rows into one column, where
// loadMore later shows one of them at a time, and starts the first read at once.
StoreNotificationList::StoreNotificationList(QString storeId, bool read, DocumentDatabase *database, QWidget *parent)
    : QWidget(parent)
    , m_storeId(std::move(storeId))
    , m_read(read)
    , m_database(database)
{
    setObjectName(read ? QStringLiteral("readNotifications") : QStringLiteral("unreadNotifications"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_firstLoader = new BusySpinner(32, getPrimaryColor(), this);
    m_firstLoader->setObjectName(QStringLiteral("firstPageLoader"));
    column->addWidget(m_firstLoader, 1, Qt::AlignCenter);
    m_empty = centred(emptyText(), QStringLiteral("notificationsEmpty"), this);
    m_empty->hide();
    column->addWidget(m_empty, 1);
    // As every list whose first request fails: the title with the reply's message beneath it.
    m_failure = new QWidget(this);
    m_failure->setObjectName(QStringLiteral("notificationsFailure"));
    auto *failureColumn = new QVBoxLayout(m_failure);
    failureColumn->addStretch(1);
    failureColumn->addWidget(
        centred(QStringLiteral("Something went wrong !"), QStringLiteral("failureTitle"), m_failure));
    m_failureMessage = centred(QString(), QStringLiteral("failureMessage"), m_failure);
    failureColumn->addWidget(m_failureMessage);
    failureColumn->addStretch(1);
    m_failure->hide();
    column->addWidget(m_failure, 1);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("notificationRows"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSpacing(1);
    m_list->hide();
    column->addWidget(m_list, 1);
    m_moreLoader = new BusySpinner(20, getPrimaryColor(), this);
    m_moreLoader->setObjectName(QStringLiteral("nextPageLoader"));
    m_moreLoader->hide();
    column->addWidget(m_moreLoader, 0, Qt::AlignHCenter);
    // A range of zero never passes this test, as its value stays 0; fillView deals with that case.
    // With a maximum of 640, the next page is asked for when the value reaches 640.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > 0 && value >= m_list->verticalScrollBar()->maximum())
            loadMore();
    });
    // A page that does not fill the list leaves nothing to scroll: the next one is asked for then, and again when
    // the list grows or is first shown (the tab that was behind).
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The row number doubles as the index into m_notifications, because loadMore appends to
        // both together. Sorting or removing rows in one alone would emit the wrong notification.
        const int row = m_list->row(item);
        if (row >= 0 && row < m_notifications.size())
            emit selected(m_notifications.at(row));
    });
    loadMore();
}

// The wording follows the flag: an unread list says "No missed notifications !", a read one "No
// opened notifications !".
QString StoreNotificationList::emptyText() const
{
    return QStringLiteral("No ") + (m_read ? QStringLiteral("opened") : QStringLiteral("missed")) +
           QStringLiteral(" notifications !");
}

bool StoreNotificationList::showsEmptyText() const
{
    // Asks whether the text would show if this list were shown, so the answer also holds for a
    // list in the tab behind.
    return m_empty->isVisibleTo(this);
}

// Reads one page after the cursor, adds its rows and then decides which part of the column shows.
// Scrolling, resizing and fillView may all call it freely: a call during a read or after the last
// page returns at once.
QCoro::Task<void> StoreNotificationList::loadMore()
{
    if (m_loading || m_atEnd || !m_database)
        co_return;
    m_loading = true;
    // Without a cursor no document has arrived yet and the large loader stands for the wait; the
    // small one below the rows is for later pages.
    const bool first = !m_last.has_value();
    m_moreLoader->setVisible(!first);
    DocumentQuery query = listQuery(m_storeId, m_read);
    query.limitedTo(kPageSize);
    // The cursor pairs the last document's createdOn with its path, so that documents created at
    // the same moment can still be told apart at a page border. A document without createdOn
    // contributes a null value.
    if (m_last) {
        const Json &data = m_last->data();
        const auto created = data.find("createdOn");
        query.startingAfter(QueryCursor{{JsonValue(created != data.end() ? *created : Json())}, m_last->path()});
    }
    QPointer<StoreNotificationList> self(this);
    QList<DocumentSnapshot> documents;
    QString failure;
    try {
        documents = co_await m_database->runQuery(std::move(query));
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // The list was destroyed during the read, so even resetting m_loading would touch freed
    // memory.
    if (!self)
        co_return;
    // Cleared on failure as well as success; otherwise no further page could ever be asked for.
    // After a failure m_last is unchanged, so the next call requests the same page.
    m_loading = false;
    m_moreLoader->hide();
    if (!failure.isEmpty()) {
        // The list stays as it is; scrolling to the end again tries once more.
        posDebug(lcNotifications).noquote() << "A page of notifications could not be read:" << failure;
        toast(failure);
    } else {
        // Only a short page proves the end. If kPageSize were 20, a page of 19 would end the list,
        // while one of exactly 20 leads to another read, which ends it when it returns nothing.
        if (documents.size() < kPageSize)
            m_atEnd = true;
        // The cursor moves to the last document received, whether or not it can be read below, so
        // a page of unreadable documents is not requested again.
        if (!documents.isEmpty())
            m_last = documents.last();
        for (const DocumentSnapshot &document : documents) {
            // Each document has its own try, so one that cannot be read is logged and skipped
            // while the rest of the page still gets rows.
            try {
                StoreNotificationModel notification = StoreNotificationModel::fromDocumentSnapshot(document);
                m_notifications.append(notification);
                addRow(notification);
            } catch (const std::exception &error) {
                posDebug(lcNotifications).noquote()
                    << "Notification" << document.id() << "could not be read:" << errorMessage(error);
            }
        }
    }
    m_firstLoaded = true;
    const bool empty = m_notifications.isEmpty();
    // No row to show and a read that failed: the error, not the empty text.
    const bool failed = empty && !failure.isEmpty();
    // Pages none of whose documents could be read are not the end of the list: the next one is asked for (fillView).
    const bool more = empty && !failed && !m_atEnd;
    // Exactly one of the loader, failure panel, empty text and list is visible after this. With no
    // rows, a failed read shows the failure, remaining pages keep the loader, and the end of the
    // list shows the empty text; with rows, only the list shows, even if a later page failed.
    m_firstLoader->setVisible(more);
    m_failureMessage->setText(failure);
    m_failure->setVisible(failed);
    m_empty->setVisible(empty && !failed && !more);
    m_list->setVisible(!empty);
    emit pageLoaded();
    // Queued so that the check runs from the event loop, after this coroutine has finished its
    // step. A failed read does not queue it, as that would repeat the failing request without
    // pause.
    if (failure.isEmpty())
        QMetaObject::invokeMethod(this, &StoreNotificationList::fillView, Qt::QueuedConnection);
}

bool StoreNotificationList::showsFailure() const
{
    return m_failure->isVisibleTo(this);
}

QString StoreNotificationList::failureText() const
{
    return m_failureMessage->text();
}

// Watches the viewport only to learn that its size or visibility changed. The check is queued
// until the event has been handled, and the event itself is passed on, not swallowed.
bool StoreNotificationList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        QMetaObject::invokeMethod(this, &StoreNotificationList::fillView, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Requests another page while the rows leave the view unfilled. Each successful page queues this
// check again, so loading goes on until a scroll range appears or the end is reached.
void StoreNotificationList::fillView()
{
    if (m_loading || m_atEnd || !m_last)
        return;
    // A cursor without rows means that no document so far could be read. The list is hidden in
    // that state, so this must come before the visibility test below, which would stop the search.
    if (m_notifications.isEmpty()) {
        loadMore();
        return;
    }
    // A list in the tab behind has no meaningful scroll range and would keep loading pages nobody
    // looks at; the viewport's show event brings the check back.
    if (!m_list->isVisible())
        return;
    // The scroll range follows the rows' layout, which the view otherwise makes later.
    m_list->doItemsLayout();
    // A maximum of 0 means that the rows fit without scrolling, so the scroll bar could never
    // trigger the next page.
    if (m_list->verticalScrollBar()->maximum() == 0)
        loadMore();
}

// Appends the row for a notification that loadMore has already put into m_notifications. That
// order matters: restyle stops at the shorter of the two, so a row added first would stay
// unstyled.
void StoreNotificationList::addRow(const StoreNotificationModel &notification)
{
    // Constructing the item with the list appends it there, whereas the row widget has no parent
    // until setItemWidget hands it to the list.
    auto *item = new QListWidgetItem(m_list);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("notificationRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    auto *icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("notificationIcon"));
    icon->setPixmap(iconFor(notification.type).pixmap(24, 24));
    icon->setProperty("iconKind", notification.type == QLatin1String("Expired BuyBack")    ? QStringLiteral("lockReset")
                                  : notification.type == QLatin1String("Expiring BuyBack") ? QStringLiteral("lock")
                                                                                           : QStringLiteral("bell"));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(notification.type, row);
    title->setObjectName(QStringLiteral("notificationType"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto *comment = new QLabel(notification.comment, row);
    comment->setObjectName(QStringLiteral("notificationComment"));
    comment->setWordWrap(true);
    comment->setStyleSheet(QStringLiteral("color: #616161;"));
    texts->addWidget(comment);
    layout->addLayout(texts, 1);
    // The view sizes a row by its item, not by the widget placed on it, so without this hint the
    // texts would be cut off.
    item->setSizeHint(row->sizeHint());
    m_list->setItemWidget(item, row);
    restyle();
}

// Called for both lists whichever one was clicked: the list without this id loses its highlight.
// The id is kept so that a row loaded later is also marked if it matches.
void StoreNotificationList::showSelected(const QString &id)
{
    m_selectedId = id;
    restyle();
}

void StoreNotificationList::restyle()
{
    for (int i = 0; i < m_list->count() && i < m_notifications.size(); ++i) {
        QWidget *row = m_list->itemWidget(m_list->item(i));
        const bool chosen = m_notifications.at(i).id == m_selectedId;
        row->setProperty("chosen", chosen);
        // The selector names the row, so the background applies to it and not to the labels
        // inside, as a bare declaration would.
        row->setStyleSheet(chosen ? QStringLiteral("#notificationRow { background: %1; }").arg(kSelected.name())
                                  : QStringLiteral("#notificationRow { background: transparent; }"));
    }
}

// Shows the waiting text and starts the fetch straight away. The context is held by address and
// must outlive this widget.
StoreNotificationDetailScreen::StoreNotificationDetailScreen(StoreModel store, StoreNotificationModel notification,
                                                             const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_notification(std::move(notification))
    , m_context(&context)
{
    setObjectName(QStringLiteral("StoreNotificationDetailScreen"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(12);
    m_waiting = centred(QStringLiteral("Please wait ..."), QStringLiteral("detailWaiting"), this);
    m_column->addWidget(m_waiting, 1);
    load();
}

// Takes the invoice's type, not the notification's. Both purchase types share a view, and an
// unknown or empty type falls back to the sales view.
StoreNotificationDetailScreen::View StoreNotificationDetailScreen::viewFor(const QString &type)
{
    if (type == QLatin1String("Purchase") || type == QLatin1String("PurchaseCustomer"))
        return View::purchase;
    if (type == QLatin1String("BuyBackPurchase"))
        return View::buyBackPurchase;
    if (type == QLatin1String("BuyBackSales"))
        return View::buyBackSales;
    return View::sales;
}

// Adds the panel to the column without removing anything, so load hides the waiting text first and
// calls this at most once.
void StoreNotificationDetailScreen::showFailure(const QString &message)
{
    auto *failure = new QWidget(this);
    failure->setObjectName(QStringLiteral("detailFailure"));
    auto *column = new QVBoxLayout(failure);
    column->addStretch(1);
    column->addWidget(centred(QStringLiteral("Something went wrong !"), QStringLiteral("failureTitle"), failure));
    column->addWidget(centred(message, QStringLiteral("failureMessage"), failure));
    column->addStretch(1);
    m_column->addWidget(failure, 1);
}

// Fetches the detail and builds the pane from it. An unsuccessful reply and an exception,
// including one thrown while reading the reply, both leave detail empty and end in the failure
// panel; loaded is emitted either way.
QCoro::Task<void> StoreNotificationDetailScreen::load()
{
    QPointer<StoreNotificationDetailScreen> self(this);
    std::optional<StoreNotificationDetailModel> detail;
    QString failure;
    try {
        const ApiResponse response = co_await api::getStoreNotificationDetail(m_notification);
        if (!self)
            co_return;
        if (response.isSuccess())
            detail = StoreNotificationDetailModel::fromJson(response.data.get());
        else
            failure = response.message;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        failure = errorMessage(error);
    }
    m_waiting->hide();
    m_loaded = true;
    if (!detail) {
        showFailure(failure);
        emit loaded();
        co_return;
    }
    // Kept in a member because detail ends with this coroutine, while the button may be clicked
    // much later.
    m_invoice = detail->invoice;

    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("notificationHead"));
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    auto *comment = new QLabel(detail->storeNotification.comment, head);
    comment->setObjectName(QStringLiteral("detailComment"));
    comment->setWordWrap(true);
    QFont bold = comment->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    comment->setFont(bold);
    texts->addWidget(comment);
    auto *type = new QLabel(detail->storeNotification.type, head);
    type->setObjectName(QStringLiteral("detailType"));
    type->setStyleSheet(QStringLiteral("color: #616161;"));
    texts->addWidget(type);
    headRow->addLayout(texts, 1);
    if (m_invoice) {
        auto *view = new QPushButton(QStringLiteral("View Invoice"), head);
        view->setObjectName(QStringLiteral("viewInvoice"));
        view->setCursor(Qt::PointingHandCursor);
        view->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px;"
                                           " padding: 8px 14px; font-weight: bold; }")
                                .arg(getPrimaryColor().name()));
        connect(view, &QPushButton::clicked, this, [this] { viewInvoice(); });
        headRow->addWidget(view, 0, Qt::AlignVCenter);
    }
    m_column->addWidget(head);
    // The cards follow the notification chosen in the list.
    if (m_notification.customerId)
        m_column->addWidget(new CustomerCardComponent(*m_notification.customerId, m_store, this));
    if (m_notification.supplierId)
        m_column->addWidget(new SupplierCardComponent(*m_notification.supplierId, m_store, this));
    if (m_notification.staffId)
        m_column->addWidget(staffCardOpeningDashboard(*m_context, *m_notification.staffId, m_store, this));
    if (m_notification.terminalId)
        m_column->addWidget(new TerminalCardComponent(*m_notification.terminalId, this));
    // Takes up the spare height, so the head and the cards stay together at the top.
    m_column->addStretch(1);
    emit loaded();
}

QWidget *StoreNotificationDetailScreen::openedView(const SalesModelAPI &bundle) const
{
    // The views show with the session's store where there is one (the terminal's), else the list's; the pledge's
    // view also takes the session's terminal (none outside a terminal), which its actions need.
    const std::optional<StoreModel> sessionStore = m_context->session ? m_context->session->store() : std::nullopt;
    const StoreModel store = sessionStore.value_or(m_store);
    const std::optional<TerminalModel> terminal =
        m_context->session ? m_context->session->terminal() : std::optional<TerminalModel>();
    const InvoiceModel &invoice = bundle.invoice;
    // An invoice without a type counts as an empty one and so opens in the sales view.
    const View view = viewFor(invoice.type.value_or(QString()));
    QWidget *page = nullptr;
    // viewFor returns only these four values, so page is set before it is used below; a view added
    // there needs its own case here.
    switch (view) {
    case View::purchase:
        page = purchaseInvoiceViewPage(*m_context, invoice, store);
        break;
    case View::buyBackPurchase:
        page = buyBackPurchaseViewPage(*m_context, invoice, bundle, terminal, store);
        break;
    case View::buyBackSales:
        page = buyBackSalesViewPage(*m_context, invoice, store);
        break;
    case View::sales:
        page = salesInvoiceViewPage(*m_context, invoice, store);
        break;
    }
    page->setProperty("invoiceView", static_cast<int>(view));
    return page;
}

// Fetches the invoice again by its number and opens the reply, using the stored invoice only for
// that number. A failure shows a toast and leaves the pane as it was.
QCoro::Task<void> StoreNotificationDetailScreen::viewInvoice()
{
    // The flag keeps a second click during the request from opening the invoice twice.
    if (!m_invoice || m_opening)
        co_return;
    m_opening = true;
    QPointer<StoreNotificationDetailScreen> self(this);
    try {
        const ApiResponse response = co_await api::getInvoiceByNumber(m_invoice->number, m_store.id);
        if (!self)
            co_return;
        if (!response.isSuccess()) {
            toast(response.message);
        } else {
            const SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
            Navigator::openScreen(this, openedView(bundle));
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        toast(errorMessage(error));
    }
    // Reached after success and after either kind of failure, so the button works again; the early
    // returns above skip it only when the widget is gone.
    m_opening = false;
}

// Lays out the title above a panel whose left part holds the two tabs and whose right part holds
// the detail, sharing the width 3 to 7. Both lists begin reading here, including the one in the
// tab behind.
StoreNotificationScreen::StoreNotificationScreen(StoreModel store, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_context(&context)
{
    setObjectName(QStringLiteral("StoreNotificationScreen"));
    setAttribute(Qt::WA_StyledBackground);
    followTerminalBackground(this, m_context->session);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    auto *title = new QLabel(m_store.name + QStringLiteral(" Notifications"), this);
    title->setObjectName(QStringLiteral("notificationsTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(20);
    title->setFont(font);
    column->addWidget(title);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("notificationsPanel"));
    panel->setStyleSheet(QStringLiteral("#notificationsPanel { border: 1px solid #E0E0E0; border-radius: 6px; }"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_tabs = new QTabWidget(panel);
    m_tabs->setObjectName(QStringLiteral("notificationTabs"));
    m_tabs->setDocumentMode(true);
    m_unread = new StoreNotificationList(m_store.id, false, m_context->database, m_tabs);
    m_read = new StoreNotificationList(m_store.id, true, m_context->database, m_tabs);
    m_tabs->addTab(m_unread, lineIcon(LineIcon::mail, kIconColour), QStringLiteral("Unread"));
    m_tabs->addTab(m_read, openEnvelopeIcon(), QStringLiteral("Read"));
    // Both lists report to the same slot, so there is one selection across the two tabs.
    for (StoreNotificationList *list : {m_unread, m_read})
        connect(list, &StoreNotificationList::selected, this, &StoreNotificationScreen::select);
    row->addWidget(m_tabs, 3);
    auto *divider = new QFrame(panel);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    row->addWidget(divider);
    m_right = new QStackedWidget(panel);
    // The prompt is the stack's first page and therefore shows until select puts a detail on top;
    // it stays in the stack afterwards.
    m_right->addWidget(
        centred(QStringLiteral("Please select a notification !"), QStringLiteral("selectNotification"), m_right));
    row->addWidget(m_right, 7);
    column->addWidget(panel, 1);
}

// Builds a new detail pane for each click, even on the notification already shown, so its detail
// is fetched again.
void StoreNotificationScreen::select(const StoreNotificationModel &notification)
{
    m_selection = notification;
    m_unread->showSelected(notification.id);
    m_read->showSelected(notification.id);
    if (m_detail) {
        // removeWidget only takes the pane out of the stack, so it must also be deleted. If its
        // request is still running, the coroutine later finds its guarded pointer null and stops.
        m_right->removeWidget(m_detail);
        m_detail->deleteLater();
    }
    m_detail = new StoreNotificationDetailScreen(m_store, notification, *m_context, m_right);
    m_right->addWidget(m_detail);
    m_right->setCurrentWidget(m_detail);
}

} // namespace pos
