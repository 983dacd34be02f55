/*
 * Keeps a column of entry cards in step with a paged live query and opens the invoice or return a
 * card names. The list turns the model's row signals into edits of the layout and of `m_shown`,
 * which have to change together because a widget's layout index is computed from its row. The
 * model's state changes set the spinners, the empty text and the tail line, then schedule a check
 * that may ask for the next page. A card builds its labels once and leaves its author to a staff
 * line that reads the member in a coroutine. Tapping the number starts another coroutine, and both
 * check that their widget still exists once the reply is in.
 */
#include "widget/business_user_timeline_card/business_user_timeline_card.h"

#include "model/invoice.h"
#include "model/json.h"
#include "model/sales_model_api.h"
#include "model/staff.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "util/api/invoice_api.h"
#include "util/date_presets.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/controls/picture_viewer.h"
#include "widget/network_image.h"
#include "widget/openers/screen_openers.h"
#include "widget/tiles/elided_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "util/logging.h"
#include <algorithm>

Q_LOGGING_CATEGORY(lcTimelineCard, "pos.timeline")

namespace pos {

namespace {

// The light blue of a comment entry.
const QColor kCommentBackground(0xE3, 0xF2, 0xFD);

// The holder takes the full width of the column so that the layout inside it can centre the line,
// which is 1 pixel wide and 40 high.
QWidget *connectorLine(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("timelineConnector"));
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *line = new QFrame(holder);
    line->setFixedSize(1, 40);
    // A plain child widget paints no background of its own; with auto fill on, the palette's
    // Window colour set below becomes the visible line.
    line->setAutoFillBackground(true);
    QPalette grey = line->palette();
    grey.setColor(QPalette::Window, QColor(0x9E, 0x9E, 0x9E));
    line->setPalette(grey);
    row->addWidget(line, 0, Qt::AlignHCenter);
    return holder;
}

} // namespace

StaffBusinessUserTimelineComponent::StaffBusinessUserTimelineComponent(QString staffId, DocumentDatabase *database,
                                                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StaffBusinessUserTimelineComponent"));
    // Nothing shows until the member is read.
    setFixedHeight(0);
    // Without an id or a database no read starts: the line counts as answered at once and keeps
    // its zero height.
    if (!staffId.trimmed().isEmpty() && database)
        read(std::move(staffId), database);
    else
        m_answered = true;
}

QString StaffBusinessUserTimelineComponent::nameText() const
{
    return m_name ? m_name->text() : QString();
}

QString StaffBusinessUserTimelineComponent::roleText() const
{
    return m_role ? m_role->text() : QString();
}

// The id is taken by value because the coroutine outlives the constructor call that starts it. The
// labels are built only after a successful read.
QCoro::Task<void> StaffBusinessUserTimelineComponent::read(QString staffId, DocumentDatabase *database)
{
    // The card can be deleted while the read is pending; this pointer then turns null, and no
    // member may be touched after the await until it has been checked.
    QPointer<StaffBusinessUserTimelineComponent> self(this);
    std::optional<StaffModel> staff;
    try {
        const DocumentSnapshot snapshot = co_await database->getDocument(QStringLiteral("Staff/") + staffId);
        if (snapshot.exists())
            staff = StaffModel::fromDocumentSnapshot(snapshot);
    } catch (const std::exception &error) {
        // An entry's author is a courtesy: a failed read leaves the line out.
        posDebug(lcTimelineCard).noquote()
            << "The staff member of a timeline entry could not be read:" << errorMessage(error);
    }
    if (!self)
        co_return;
    // Set before the check for a member, so that found, not found and failed all count as
    // answered, while `m_filled` stays false for the last two.
    m_answered = true;
    if (!staff)
        co_return;
    // The widget has no layout until this point, and since the constructor alone starts the read,
    // it is given one at most once.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    auto *avatar = new NetworkImage(this);
    avatar->setObjectName(QStringLiteral("staffAvatar"));
    avatar->setImageSize(QSize(36, 36));
    avatar->setCircular(true);
    const QPixmap placeholder(QStringLiteral(":/asset/placeholder.jpg"));
    avatar->setPlaceholder(placeholder);
    avatar->setErrorPixmap(placeholder);
    if (staff->image && !staff->image->isEmpty()) {
        m_imageAddress = *staff->image;
        avatar->setAddress(m_imageAddress);
    }
    row->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    // One line, cut with an ellipsis when the name is longer than the card is wide.
    m_name = new ElidedLabel(staff->name, 1, this);
    m_name->setObjectName(QStringLiteral("staffName"));
    m_name->setMinimumWidth(0);
    // With an ignored width hint a long name cannot widen the card; the label takes the width it
    // is given and elides the text.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_role = new QLabel(staff->role.toUpper(), this);
    m_role->setObjectName(QStringLiteral("staffRole"));
    QFont small = m_role->font();
    small.setPixelSize(11);
    m_role->setFont(small);
    QPalette grey = m_role->palette();
    grey.setColor(QPalette::WindowText, QColor(0x61, 0x61, 0x61));
    m_role->setPalette(grey);
    texts->addWidget(m_name);
    texts->addWidget(m_role);
    row->addLayout(texts, 1);
    // The fixed height of 0 from the constructor set both the minimum and the maximum, so both
    // have to be lifted before the row can take any height.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    m_filled = true;
    // Emitted last, so a receiver already finds the labels in place and `isFilled()` true.
    emit filled();
}

// The invoice number is the gate: invoice 120 with return 7 gives {true, 7}, invoice 120 alone
// gives {false, 120}, and a return number without an invoice number gives no link.
std::optional<BusinessUserTimelineCard::Link> BusinessUserTimelineCard::linkOf(const BusinessUserTimeline &entry)
{
    if (!entry.invoiceNumber)
        return std::nullopt;
    if (entry.invoiceReturnNumber)
        return Link{true, *entry.invoiceReturnNumber};
    return Link{false, *entry.invoiceNumber};
}

QString BusinessUserTimelineCard::dateText(qint64 epochMs)
{
    return longDateText(epochMs) + QLatin1Char(' ') + shortTimeText(epochMs);
}

// Only the address of `services` is kept, so the context has to outlive the card; the entry, store
// and terminal are the card's own values.
BusinessUserTimelineCard::BusinessUserTimelineCard(BusinessUserTimeline entry, StoreModel store,
                                                   std::optional<TerminalModel> terminal, const ScreenContext &services,
                                                   QWidget *parent)
    : QFrame(parent)
    , m_entry(std::move(entry))
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_services(&services)
{
    setObjectName(QStringLiteral("BusinessUserTimelineCard"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 4);
    body->setSpacing(4);
    auto *kind = new QLabel(m_entry.type.toUpper(), this);
    kind->setObjectName(QStringLiteral("timelineType"));
    QFont bold = kind->font();
    bold.setBold(true);
    kind->setFont(bold);
    kind->setWordWrap(true);
    body->addWidget(kind);
    if (const std::optional<Link> link = linkOf(m_entry)) {
        const QString primary = getPrimaryColor().name();
        // The first `arg` fills the colour and the second the number, so 120 shows as "#120" in
        // the primary colour with only the digits underlined.
        m_link = new QLabel(QStringLiteral("<span style=\"color:%1\">#<u>%2</u></span>").arg(primary).arg(link->number),
                            this);
        m_link->setObjectName(QStringLiteral("timelineLink"));
        m_link->setTextFormat(Qt::RichText);
        m_link->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_link->setCursor(Qt::PointingHandCursor);
        // QLabel has no click signal, so the card watches the label's mouse events; the picture
        // below is handled the same way.
        m_link->installEventFilter(this);
        body->addWidget(m_link);
    }
    auto *when = new QLabel(dateText(m_entry.createdOn), this);
    when->setObjectName(QStringLiteral("timelineDate"));
    QFont small = when->font();
    small.setPixelSize(11);
    when->setFont(small);
    QPalette grey = when->palette();
    grey.setColor(QPalette::WindowText, QColor(0x75, 0x75, 0x75));
    when->setPalette(grey);
    body->addWidget(when);
    auto *comment = new QLabel(m_entry.comment, this);
    comment->setObjectName(QStringLiteral("timelineComment"));
    comment->setWordWrap(true);
    // Markup typed into a comment is shown as written; the default format would let Qt detect it
    // and render it as rich text.
    comment->setTextFormat(Qt::PlainText);
    body->addWidget(comment);
    column->addLayout(body);
    // `m_picture` stays null without an address, which is why `eventFilter` may dereference the
    // entry's image once the watched object is the picture.
    if (m_entry.image && !m_entry.image->isEmpty()) {
        auto *picture = new NetworkImage(*m_entry.image, QSize(320, 180), this);
        picture->setObjectName(QStringLiteral("timelinePicture"));
        picture->setFit(NetworkImage::Fit::cover);
        picture->setCursor(Qt::PointingHandCursor);
        picture->installEventFilter(this);
        m_picture = picture;
        column->addWidget(picture, 0, Qt::AlignHCenter);
    }
    // A staff value that is not a JSON string becomes an empty id, which leaves the staff line
    // collapsed instead of throwing.
    m_staff = new StaffBusinessUserTimelineComponent(
        m_entry.staff.get().is_string() ? QString::fromStdString(m_entry.staff.get().get<std::string>()) : QString(),
        m_services->database, this);
    column->addWidget(m_staff);
}

void BusinessUserTimelineCard::paintEvent(QPaintEvent *)
{
    // Drawn here rather than by a style sheet or a blurred shadow: a long timeline has many cards.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixels put the one-pixel outline on pixel centres, and the extra pixel at the
    // bottom leaves room for the shadow. A 300 by 100 card gets a box from y 0.5 to 98.5 and a
    // shadow from 1.5 to 99.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    painter.setPen(QColor(0xCF, 0xCF, 0xCF));
    painter.setBrush(QColor(0xCF, 0xCF, 0xCF));
    // The shadow has to be painted first: the box then covers all of it but a thin edge along the
    // bottom.
    painter.drawRoundedRect(box.translated(0, 1), 5, 5);
    painter.setPen(QColor(0xE4, 0xE4, 0xE4));
    painter.setBrush(background());
    painter.drawRoundedRect(box, 5, 5);
}

QColor BusinessUserTimelineCard::background() const
{
    return m_entry.isComment() ? kCommentBackground : QColor(Qt::white);
}

// Acts on the release of the left button and still passes the event on, so the label can finish
// its own selection handling. The task `openLink` returns is dropped here; the coroutine carries
// on by itself.
bool BusinessUserTimelineCard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A drag that selected part of the number is a selection, not a tap.
            if (watched == m_link && !m_link->hasSelectedText())
                openLink();
            else if (watched == m_picture)
                PictureViewer::open(*m_entry.image, this);
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Fetches the document by number within the card's store, then chooses the page from the kind of
// link and the invoice's type. Failures end in a toast, as long as the card still exists.
QCoro::Task<void> BusinessUserTimelineCard::openLink()
{
    const std::optional<Link> link = linkOf(m_entry);
    if (!link || m_opening)
        co_return;
    // A second tap before the reply would open the page twice.
    m_opening = true;
    qDebug().noquote() << "redirect to " << link->number;
    QPointer<BusinessUserTimelineCard> self(this);
    // These copies live in the coroutine's frame, so the request's arguments stay valid even when
    // the card is destroyed before the reply.
    const StoreModel store = m_store;
    const std::optional<TerminalModel> terminal = m_terminal;
    const ScreenContext *services = m_services;
    try {
        ApiResponse response;
        if (link->isReturn)
            response = co_await api::getReturnInvoiceByNumber(link->number, store.id);
        else
            response = co_await api::getInvoiceByNumber(link->number, store.id);
        if (!self)
            co_return;
        // Cleared before the reply is examined, so each early return below leaves the number
        // tappable again; the catch block does the same for a request that throws.
        m_opening = false;
        if (!response.isSuccess()) {
            toast(response.message);
            co_return;
        }
        const SalesModelAPI bundle = SalesModelAPI::fromValue(response.data);
        // An invoice without a type yields an empty string, which matches neither purchase type
        // and so takes the sales or buyback route.
        const QString type = bundle.invoice.type.value_or(QString());
        const bool purchase = type == QLatin1String("Purchase") || type == QLatin1String("PurchaseCustomer");
        QWidget *screen = nullptr;
        if (link->isReturn) {
            // A reply can succeed and still carry no return; without this check the dereference
            // below would be undefined.
            if (!bundle.invoiceReturn) {
                toast(QStringLiteral("Return #%1 could not be read").arg(link->number));
                co_return;
            }
            screen = purchase ? purchaseReturnViewPage(*services, *bundle.invoiceReturn, store)
                              : salesReturnViewPage(*services, *bundle.invoiceReturn, store);
        } else if (purchase) {
            screen = purchaseInvoiceViewPage(*services, bundle.invoice, store);
        } else if (QWidget *buyback = buyBackViewPageOf(*services, bundle, terminal, store)) {
            // The pledge's page is handed the document just fetched and the card's terminal.
            screen = buyback;
        } else {
            screen = salesInvoiceViewPage(*services, bundle.invoice, store);
        }
        Navigator::openScreen(self, screen);
    } catch (const std::exception &error) {
        // The exception may arrive after the card is gone, in which case there is no flag to reset
        // and no toast is shown.
        if (self) {
            m_opening = false;
            toast(errorMessage(error));
        }
    }
}

// `party` is used as the name of the field to match, so "supplier" with id "s1" selects the
// entries whose `supplier` equals "s1". Entries marked deleted or blocked are left out.
DocumentQuery BusinessUserTimelineList::timelineQuery(const QString &party, const QString &partyId)
{
    DocumentQuery query(QStringLiteral("BusinessUserTimeline"));
    query.where(party, FieldOperator::equal, Json(partyId.toStdString()))
        .where(QStringLiteral("deleted"), FieldOperator::equal, Json(false))
        .where(QStringLiteral("blocked"), FieldOperator::equal, Json(false))
        .orderedBy(QStringLiteral("createdOn"), SortDirection::descending);
    return query;
}

BusinessUserTimelineList::BusinessUserTimelineList(DocumentQuery query, StoreModel store,
                                                   std::optional<TerminalModel> terminal, const ScreenContext &services,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_services(&services)
{
    setObjectName(QStringLiteral("timelinePaginate"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_firstLoader = new BusySpinner(32, getPrimaryColor(), this);
    m_firstLoader->setObjectName(QStringLiteral("timelineLoader"));
    m_moreLoader = new BusySpinner(18, getPrimaryColor(), this);
    m_moreLoader->setObjectName(QStringLiteral("timelineMoreLoader"));
    m_moreLoader->hide();
    m_empty = new QLabel(QStringLiteral("No documents found"), this);
    m_empty->setObjectName(QStringLiteral("timelineEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();
    // This order fixes the layout indexes: the spinner is item 0 and the empty text item 1, hidden
    // or not, so cards start at `kFirstCard`. The small spinner stays last.
    m_column->addWidget(m_firstLoader, 0, Qt::AlignHCenter);
    m_column->addWidget(m_empty);
    m_column->addWidget(m_moreLoader, 0, Qt::AlignHCenter);
    m_model = new PagedLiveQueryModel(services.queryListener, std::move(query), this, this);
    // Only the rows a poll changed are touched: the cards of the others (their staff lines read once) stay.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { insertCards(first, last); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { removeCards(first, last); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { replaceCards(from.row(), to.row()); });
    // A reset names no rows, so the whole column is rebuilt and the staff lines are read again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &BusinessUserTimelineList::sync);
    connect(m_model, &PagedLiveQueryModel::stateChanged, this, &BusinessUserTimelineList::updateState);
}

BusinessUserTimelineList::~BusinessUserTimelineList() = default;

// Entries that could not be read are plain labels and fail the cast, so the result can be shorter
// than the model's row count.
QList<BusinessUserTimelineCard *> BusinessUserTimelineList::cards() const
{
    QList<BusinessUserTimelineCard *> found;
    for (int i = 0; i < m_column->count(); ++i) {
        if (auto *card = qobject_cast<BusinessUserTimelineCard *>(m_column->itemAt(i)->widget()))
            found.append(card);
    }
    return found;
}

QStringList BusinessUserTimelineList::shownComments() const
{
    QStringList comments;
    for (int i = 0; i < m_column->count(); ++i) {
        QWidget *widget = m_column->itemAt(i)->widget();
        // The cast to QLabel in the second branch rests on the object name, which `makeCard` gives
        // only to the label of an unreadable entry.
        if (auto *card = qobject_cast<BusinessUserTimelineCard *>(widget))
            comments.append(card->entry().comment);
        else if (widget && widget->objectName() == QLatin1String("timelineUnreadable"))
            comments.append(static_cast<QLabel *>(widget)->text());
    }
    return comments;
}

bool BusinessUserTimelineList::showsEmptyText() const
{
    // `isHidden` reports the label's own flag, so the answer holds even while the page around the
    // list is not on screen; `isVisible` would be false then.
    return !m_empty->isHidden();
}

// An empty text hides the label at once. A new text does not show it: `updateState` decides that.
void BusinessUserTimelineList::setEmptyText(const QString &text)
{
    m_empty->setText(text);
    if (text.isEmpty())
        m_empty->hide();
}

bool BusinessUserTimelineList::showsFirstLoader() const
{
    return !m_firstLoader->isHidden();
}

// Returns a widget in either case, so each row keeps exactly one item after its connector and the
// index arithmetic holds.
QWidget *BusinessUserTimelineList::makeCard(const DocumentSnapshot &document)
{
    try {
        return new BusinessUserTimelineCard(BusinessUserTimeline::fromDocumentSnapshot(document), m_store, m_terminal,
                                            *m_services, this);
    } catch (const std::exception &error) {
        // A bad entry is shown as such; the others stay.
        auto *unreadable = new QLabel(QStringLiteral("This entry could not be read: ") + errorMessage(error), this);
        unreadable->setObjectName(QStringLiteral("timelineUnreadable"));
        unreadable->setWordWrap(true);
        unreadable->setStyleSheet(QStringLiteral("color: #C62828; background: white; padding: 8px;"));
        return unreadable;
    }
}

namespace {
// The column: the first-page spinner and the empty text, then a connector and a card a row, the tail line and the
// further-page spinner.
constexpr int kFirstCard = 2;
} // namespace

// Runs from the last row to the first so that taking one out does not shift those still to go: for
// 3 to 5 it takes 5, 4, then 3.
void BusinessUserTimelineList::removeCards(int first, int last)
{
    for (int row = last; row >= first && row < m_shown.size(); --row) {
        const Shown gone = m_shown.takeAt(row);
        for (QWidget *widget : {gone.card.data(), gone.connector.data()}) {
            if (!widget)
                continue;
            // Leaves the layout right away, since the next insertion counts layout items, while
            // the deletion waits for the event loop in case the widget's own code is still
            // running.
            m_column->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
    }
}

// Each row owns two layout items, so row 3 puts its connector at 2 + 2 * 3 = 8 and its card at 9.
// Rows are added in ascending order, and the items before a row must already be in place.
void BusinessUserTimelineList::insertCards(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        Shown shown{connectorLine(this), makeCard(m_model->snapshot(row))};
        m_column->insertWidget(kFirstCard + 2 * row, shown.connector);
        m_column->insertWidget(kFirstCard + 2 * row + 1, shown.card);
        // A hidden widget adds nothing to the layout's size hint, which `loadMoreIfAtEnd` relies
        // on, so both are shown straight away.
        shown.connector->show();
        shown.card->show();
        m_shown.insert(row, shown);
    }
}

void BusinessUserTimelineList::replaceCards(int first, int last)
{
    // A changed entry gets a new card in the old one's place.
    for (int row = first; row <= last && row < m_shown.size(); ++row) {
        QWidget *fresh = makeCard(m_model->snapshot(row));
        if (QWidget *old = m_shown[row].card) {
            // `replaceWidget` hands back the old layout item, which the caller owns. Deleting it
            // does not delete the widget, so that is disposed of separately; the row's connector
            // stays.
            delete m_column->replaceWidget(old, fresh);
            old->hide();
            old->deleteLater();
        }
        m_shown[row].card = fresh;
        fresh->show();
    }
}

void BusinessUserTimelineList::sync()
{
    // With nothing shown the last row is -1 and the loop does not run.
    removeCards(0, int(m_shown.size()) - 1);
    if (m_model->rowCount() > 0)
        insertCards(0, m_model->rowCount() - 1);
}

// Runs on each `stateChanged` of the model and derives the visibility of the tail, spinners and
// empty text afresh, so no earlier state has to be remembered.
void BusinessUserTimelineList::updateState()
{
    // The line below the last entry.
    if (!m_tail) {
        // Made once and placed just before the small spinner. Cards are inserted at indexes
        // counted from the top, so they push the tail down and it stays below the last one.
        m_tail = connectorLine(this);
        m_tail->setObjectName(QStringLiteral("timelineTail"));
        m_column->insertWidget(m_column->indexOf(m_moreLoader), m_tail);
    }
    m_tail->setVisible(!m_shown.isEmpty());
    const bool first = m_model->firstPageLoaded();
    m_firstLoader->setVisible(!first);
    // No rows is not enough: the first page must be in and the model at its end, or the text would
    // flash up while entries may still come.
    m_empty->setVisible(!m_empty->text().isEmpty() && first && m_model->rowCount() == 0 && m_model->atEnd());
    m_moreLoader->setVisible(first && m_model->loading());
    // A short first page may leave the end in view at once.
    QTimer::singleShot(0, this, &BusinessUserTimelineList::loadMoreIfAtEnd);
}

// Asks for at most one page a call. It runs again after state changes, scrolling, showing and
// resizing, so short pages follow one another until the viewport is filled or the model has no
// more.
void BusinessUserTimelineList::loadMoreIfAtEnd()
{
    if (!m_model->canFetchMore({}) || !isVisible())
        return;
    // The page that scrolls this list: the end is in view when the list's bottom is inside its viewport.
    QScrollArea *scroll = nullptr;
    // Takes the nearest enclosing scroll area. Without one there is no viewport to measure, and
    // the next page is requested outright.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if ((scroll = qobject_cast<QScrollArea *>(up)))
            break;
    }
    if (scroll) {
        // The area is looked up on each call because the list may not have been inside one
        // earlier; remembering the bar keeps the connection from being made again each time.
        if (m_scrollWatched != scroll->verticalScrollBar()) {
            m_scrollWatched = scroll->verticalScrollBar();
            connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &BusinessUserTimelineList::loadMoreIfAtEnd, Qt::UniqueConnection);
        }
        // The height the entries ask for: cards just added may not have been laid out yet.
        const int tall = std::max(height(), sizeHint().height());
        // The list's last pixel row in viewport coordinates. A list 2000 tall in a viewport of 600
        // gives 699 when scrolled by 1300, so nothing is fetched; scrolled by 1400 it gives 599
        // and the page is requested.
        const QPoint bottom = mapTo(scroll->viewport(), QPoint(0, tall - 1));
        if (bottom.y() > scroll->viewport()->height())
            return;
    }
    m_model->fetchMore({});
}

bool BusinessUserTimelineList::event(QEvent *event)
{
    // The base class handles the event first, and the check waits for the next turn of the event
    // loop so that it measures a settled geometry. Showing matters because checks made while the
    // list was hidden returned early.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &BusinessUserTimelineList::loadMoreIfAtEnd);
    return handled;
}

} // namespace pos
