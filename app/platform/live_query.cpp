/*
 * Follows document queries for widgets and joins several of them into one flat list model. A
 * widget's show and hide events open and close a LiveQuery's subscription, whose reports are kept
 * in the object and announced by signals. PagedLiveQueryModel copies each report into the page it
 * belongs to, merge() strings the pages together without repeats, and rebuild() turns the
 * difference from the shown rows into model signals. Pages are chained by cursors: the end of one
 * is the start of the next, so both must be made from the same document.
 */
#include "platform/live_query.h"

#include "platform/document_listener.h"
#include "platform/platform_helpers.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcLiveQuery, "pos.livequery")

namespace pos {

LiveQuery::LiveQuery(QueryListener *listener, DocumentQuery query, QWidget *shownWith, QObject *parent)
    : QObject(parent)
    , m_listener(listener)
    , m_query(std::move(query))
    , m_shownWith(shownWith)
{
    // Without a widget no event filter is installed, so nothing calls stop() and the subscription
    // lasts as long as this object.
    if (!shownWith) {
        start();
        return;
    }
    shownWith->installEventFilter(this);
    // The filter sees only later events; a widget already on screen would otherwise wait for its
    // next Show.
    if (shownWith->isVisible())
        start();
}

LiveQuery::~LiveQuery() = default;

bool LiveQuery::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_shownWith) {
        if (event->type() == QEvent::Show) {
            start();
        } else if (event->type() == QEvent::Hide) {
            // A widget moved to another layout is hidden and shown again in one go: the subscription ends only
            // when the widget is still hidden once that is over.
            QTimer::singleShot(0, this, [this] {
                // A widget destroyed in the meantime leaves the pointer null and counts as hidden.
                if (!m_shownWith || !m_shownWith->isVisible())
                    stop();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void LiveQuery::start()
{
    // A Show that follows a Hide in one go arrives while the subscription is still open, and must
    // leave it alone.
    if (m_subscription || !m_listener)
        return;
    // The callbacks test a guarded pointer, so a report that comes after this object is gone is
    // ignored.
    QPointer<LiveQuery> self(this);
    m_subscription = m_listener->listen(
        m_query,
        [self](const QList<DocumentSnapshot> &documents) {
            if (!self)
                return;
            // The listener reports a result again after a restart; only a change is news.
            if (self->m_hasResult && self->m_error.isEmpty() && documents == self->m_documents)
                return;
            // Unchanged documents get here too after a failure, because the error text is still
            // set: the recovery is announced and the text cleared.
            self->m_documents = documents;
            self->m_hasResult = true;
            self->m_error.clear();
            emit self->resultChanged();
        },
        [self](const std::exception &error) {
            if (!self)
                return;
            // The documents and m_hasResult stay as they were, so the last good result remains
            // readable beside the error.
            self->m_error = errorMessage(error);
            qCDebug(lcLiveQuery).noquote()
                << "The query on" << self->m_query.collection << "could not be read:" << self->m_error;
            emit self->failed(self->m_error);
        });
}

void LiveQuery::stop()
{
    // The last result is kept. When the widget is shown again and the first report equals it, no
    // resultChanged() follows.
    m_subscription.reset();
}

QueryCursor cursorAfter(const DocumentSnapshot &document, const QList<QueryOrder> &orderBy)
{
    QueryCursor cursor;
    for (const QueryOrder &order : orderBy) {
        const Json *value = &document.data();
        // A dotted field is walked one object at a time: "a.b" looks up "a" in the document, then
        // "b" inside it.
        for (const QString &part : order.field.split(QLatin1Char('.'))) {
            const std::string key = part.toStdString();
            if (!value->is_object() || !value->contains(key)) {
                // A missing field gives a JSON null instead of being left out, so the cursor has
                // one value for each order field, in the same order. It is static because the
                // pointer is used after this block.
                static const Json null;
                value = &null;
                break;
            }
            value = &value->at(key);
        }
        cursor.values.append(JsonValue(*value));
    }
    // Documents with equal order values are told apart by their path.
    cursor.documentPath = document.path();
    return cursor;
}

PagedDocumentModel::~PagedDocumentModel() = default;

int PagedDocumentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PagedDocumentModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == IdRole)
        return m_rows.at(index.row()).id();
    return {};
}

QHash<int, QByteArray> PagedDocumentModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "documentId");
    return names;
}

// A page size below 1 is raised to 1. With 0, an empty page would not count as short, atEnd()
// would stay false, and fetchMore() would take the last document of an empty list.
PagedLiveQueryModel::PagedLiveQueryModel(QueryListener *listener, DocumentQuery query, QWidget *shownWith,
                                         QObject *parent, int pageSize)
    : PagedDocumentModel(parent)
    , m_listener(listener)
    , m_query(std::move(query))
    , m_shownWith(shownWith)
    , m_pageSize(std::max(1, pageSize))
{
    // From here on there is at least one page, which the calls of front() and back() rely on.
    m_pages.emplace_back();
    follow(0);
}

PagedLiveQueryModel::~PagedLiveQueryModel() = default;

bool PagedLiveQueryModel::firstPageLoaded() const
{
    return m_pages.front().answered;
}

bool PagedLiveQueryModel::loading() const
{
    // A page that failed before its first answer still counts as loading, so canFetchMore()
    // refuses until it answers.
    return !m_pages.back().answered;
}

bool PagedLiveQueryModel::atEnd() const
{
    const Page &last = m_pages.back();
    // With a page size of 15, 15 documents leave the end open even if no more exist; the next page
    // then answers with 0, and 0 < 15 ends the list.
    return last.answered && last.documents.size() < m_pageSize;
}

QString PagedLiveQueryModel::error() const
{
    const Page &last = m_pages.back();
    return last.answered ? QString() : last.live->error();
}

bool PagedLiveQueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !loading() && !atEnd();
}

DocumentQuery PagedLiveQueryModel::queryOf(const Page &page) const
{
    DocumentQuery query = m_query;
    if (page.start)
        query.startingAfter(*page.start);
    if (page.end)
        query.endingAt(*page.end);
    else
        query.limitedTo(m_pageSize);
    return query;
}

QList<DocumentQuery> PagedLiveQueryModel::pageQueries() const
{
    QList<DocumentQuery> queries;
    for (const Page &page : m_pages)
        queries.append(queryOf(page));
    return queries;
}

DocumentQuery PagedLiveQueryModel::nextPageQuery() const
{
    Page next;
    if (!snapshots().isEmpty())
        next.start = cursorAfter(snapshots().back(), m_query.orderBy);
    return queryOf(next);
}

void PagedLiveQueryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // The last page ends where it stands now, and the next starts after it.
    const int last = int(m_pages.size()) - 1;
    // canFetchMore() has made sure that the last page is answered and full, so it has a last
    // document.
    const QueryCursor boundary = cursorAfter(m_pages.back().documents.back(), m_query.orderBy);
    m_pages.back().end = boundary;
    follow(last);
    Page next;
    next.start = boundary;
    m_pages.push_back(std::move(next));
    follow(last + 1);
    emit stateChanged();
}

void PagedLiveQueryModel::follow(int index)
{
    Page &page = m_pages[size_t(index)];
    // The previous subscription may be the one whose report is being handled (a view that asks for more as rows
    // come). Its documents stay shown until the new one answers.
    if (page.live) {
        // Cut off first: until its deferred deletion the old query could still report, and would
        // overwrite the page with a result for the old bounds.
        page.live->disconnect(this);
        page.live.release()->deleteLater();
    }
    page.live = std::make_unique<LiveQuery>(m_listener, queryOf(page), m_shownWith.data(), this);
    LiveQuery *live = page.live.get();
    connect(live, &LiveQuery::resultChanged, this, [this, index, live] {
        // Looked up by index at each report, since adding a page can move the vector's elements
        // and leave a kept reference dangling.
        Page &answered = m_pages[size_t(index)];
        answered.documents = live->documents();
        answered.answered = true;
        merge();
        emit stateChanged();
    });
    connect(live, &LiveQuery::failed, this, [this] { emit stateChanged(); });
}

void PagedLiveQueryModel::merge()
{
    QList<DocumentSnapshot> rows;
    QSet<QString> seen;
    for (const Page &page : m_pages) {
        for (const DocumentSnapshot &document : page.documents) {
            // A document that moved between pages can be in two results for one poll.
            if (seen.contains(document.path()))
                continue;
            // The earlier page wins, so the row stands where its first occurrence puts it.
            seen.insert(document.path());
            rows.append(document);
        }
    }
    rebuild(rows);
}

// Works in three passes: remove, check the order, then insert and update. From A, B, C to A, D, C,
// row 1 (B) is removed, A and C are found in order, and D is inserted at row 1.
void PagedDocumentModel::rebuild(const QList<DocumentSnapshot> &rows)
{
    QSet<QString> next;
    for (const DocumentSnapshot &document : rows)
        next.insert(document.path());
    // Rows that left, each on its own, so the tiles of the others stay.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        // Going from the last row down keeps the indexes still to be visited valid after a
        // removal.
        if (!next.contains(m_rows[i].path())) {
            beginRemoveRows(QModelIndex(), int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // The remaining rows must keep their order among the new ones; a document that moved (renamed across
    // others) makes a reset.
    QSet<QString> kept;
    for (const DocumentSnapshot &document : std::as_const(m_rows))
        kept.insert(document.path());
    qsizetype at = 0;
    for (const DocumentSnapshot &document : rows) {
        if (!kept.contains(document.path()))
            continue;
        // Only documents also found in the new rows are left in m_rows, so the index stays in
        // range as long as no path occurs twice. From A, B to B, A, the first comparison is A with
        // B and resets the model.
        if (m_rows[at].path() != document.path()) {
            beginResetModel();
            m_rows = rows;
            endResetModel();
            return;
        }
        ++at;
    }
    // New rows where they belong, changed ones in place.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i < m_rows.size() && m_rows[i].path() == rows[i].path()) {
            if (!(m_rows[i] == rows[i])) {
                m_rows[i] = rows[i];
                emit dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        // The order check has passed, so a mismatch here can only be a new document, never a moved
        // one.
        beginInsertRows(QModelIndex(), int(i), int(i));
        m_rows.insert(i, rows[i]);
        endInsertRows();
    }
}

} // namespace pos
