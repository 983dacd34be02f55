#include "platform/live_query.h"

#include "platform/document_listener.h"
#include "platform/platform_helpers.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QSet>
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
    if (!shownWith) {
        start();
        return;
    }
    shownWith->installEventFilter(this);
    if (shownWith->isVisible())
        start();
}

LiveQuery::~LiveQuery() = default;

bool LiveQuery::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_shownWith) {
        if (event->type() == QEvent::Show)
            start();
        else if (event->type() == QEvent::Hide)
            stop();
    }
    return QObject::eventFilter(watched, event);
}

void LiveQuery::start()
{
    if (m_subscription || !m_listener)
        return;
    QPointer<LiveQuery> self(this);
    m_subscription = m_listener->listen(
        m_query,
        [self](const QList<DocumentSnapshot> &documents) {
            if (!self)
                return;
            // The listener reports a result again after a restart; only a change is news.
            if (self->m_hasResult && self->m_error.isEmpty() && documents == self->m_documents)
                return;
            self->m_documents = documents;
            self->m_hasResult = true;
            self->m_error.clear();
            emit self->resultChanged();
        },
        [self](const std::exception &error) {
            if (!self)
                return;
            self->m_error = errorMessage(error);
            qCDebug(lcLiveQuery).noquote()
                << "The query on" << self->m_query.collection << "could not be read:" << self->m_error;
            emit self->failed(self->m_error);
        });
}

void LiveQuery::stop()
{
    m_subscription.reset();
}

QueryCursor cursorAfter(const DocumentSnapshot &document, const QList<QueryOrder> &orderBy)
{
    QueryCursor cursor;
    for (const QueryOrder &order : orderBy) {
        const Json *value = &document.data();
        for (const QString &part : order.field.split(QLatin1Char('.'))) {
            const std::string key = part.toStdString();
            if (!value->is_object() || !value->contains(key)) {
                static const Json null;
                value = &null;
                break;
            }
            value = &value->at(key);
        }
        cursor.values.append(JsonValue(*value));
    }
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

PagedLiveQueryModel::PagedLiveQueryModel(QueryListener *listener, DocumentQuery query, QWidget *shownWith,
                                         QObject *parent, int pageSize)
    : PagedDocumentModel(parent)
    , m_listener(listener)
    , m_query(std::move(query))
    , m_shownWith(shownWith)
    , m_pageSize(std::max(1, pageSize))
{
    follow(1);
}

PagedLiveQueryModel::~PagedLiveQueryModel() = default;

bool PagedLiveQueryModel::firstPageLoaded() const
{
    return m_answered;
}

bool PagedLiveQueryModel::loading() const
{
    return !m_live->hasResult();
}

bool PagedLiveQueryModel::atEnd() const
{
    return m_live->hasResult() && m_live->documents().size() < qsizetype(m_pages) * m_pageSize;
}

QString PagedLiveQueryModel::error() const
{
    return m_live->hasResult() ? QString() : m_live->error();
}

bool PagedLiveQueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !loading() && !atEnd();
}

DocumentQuery PagedLiveQueryModel::nextPageQuery() const
{
    DocumentQuery next = m_query;
    next.limitedTo(m_pageSize);
    if (!snapshots().isEmpty())
        next.startingAfter(cursorAfter(snapshots().back(), m_query.orderBy));
    return next;
}

void PagedLiveQueryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    follow(m_pages + 1);
    emit stateChanged();
}

void PagedLiveQueryModel::follow(int pages)
{
    // One query over every loaded page: each page after a fixed cursor would lose the document pushed out of an
    // earlier page by one that sorts into it. The rows shown stay until the wider result arrives.
    m_pages = pages;
    // The previous query may be the one whose report is being handled (a view that asks for more as rows come).
    if (m_live) {
        m_live->disconnect(this);
        m_live.release()->deleteLater();
    }
    DocumentQuery query = m_query;
    query.limitedTo(m_pageSize * pages);
    m_live = std::make_unique<LiveQuery>(m_listener, std::move(query), m_shownWith.data(), this);
    connect(m_live.get(), &LiveQuery::resultChanged, this, [this] {
        m_answered = true;
        rebuild(m_live->documents());
        emit stateChanged();
    });
    connect(m_live.get(), &LiveQuery::failed, this, [this] { emit stateChanged(); });
}

void PagedDocumentModel::rebuild(const QList<DocumentSnapshot> &rows)
{
    QSet<QString> next;
    for (const DocumentSnapshot &document : rows)
        next.insert(document.path());
    // Rows that left, each on its own, so the tiles of the others stay.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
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
        beginInsertRows(QModelIndex(), int(i), int(i));
        m_rows.insert(i, rows[i]);
        endInsertRows();
    }
}

} // namespace pos
