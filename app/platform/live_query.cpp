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

PagedLiveQueryModel::PagedLiveQueryModel(QueryListener *listener, DocumentQuery query, QWidget *shownWith,
                                         QObject *parent, int pageSize)
    : QAbstractListModel(parent)
    , m_listener(listener)
    , m_query(std::move(query))
    , m_shownWith(shownWith)
    , m_pageSize(std::max(1, pageSize))
{
    DocumentQuery first = m_query;
    first.limitedTo(m_pageSize);
    addPage(std::move(first));
}

PagedLiveQueryModel::~PagedLiveQueryModel() = default;

int PagedLiveQueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PagedLiveQueryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == IdRole)
        return m_rows.at(index.row()).id();
    return {};
}

QHash<int, QByteArray> PagedLiveQueryModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "documentId");
    return names;
}

bool PagedLiveQueryModel::firstPageLoaded() const
{
    return m_pages.front()->hasResult();
}

bool PagedLiveQueryModel::loading() const
{
    return !m_pages.back()->hasResult();
}

bool PagedLiveQueryModel::atEnd() const
{
    const LiveQuery &last = *m_pages.back();
    return last.hasResult() && last.documents().size() < m_pageSize;
}

QString PagedLiveQueryModel::error() const
{
    for (const auto &page : m_pages) {
        if (!page->hasResult() && !page->error().isEmpty())
            return page->error();
    }
    return {};
}

bool PagedLiveQueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !loading() && !atEnd();
}

DocumentQuery PagedLiveQueryModel::nextPageQuery() const
{
    DocumentQuery next = m_query;
    next.limitedTo(m_pageSize);
    const QList<DocumentSnapshot> &last = m_pages.back()->documents();
    if (!last.isEmpty())
        next.startingAfter(cursorAfter(last.back(), m_query.orderBy));
    return next;
}

void PagedLiveQueryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    addPage(nextPageQuery());
    emit stateChanged();
}

void PagedLiveQueryModel::addPage(DocumentQuery query)
{
    auto page = std::make_unique<LiveQuery>(m_listener, std::move(query), m_shownWith.data(), this);
    connect(page.get(), &LiveQuery::resultChanged, this, [this] {
        rebuild();
        emit stateChanged();
    });
    connect(page.get(), &LiveQuery::failed, this, [this] { emit stateChanged(); });
    m_pages.push_back(std::move(page));
}

void PagedLiveQueryModel::rebuild()
{
    // The pages in order; a document that moved into an earlier page while a later one still holds it shows once.
    QList<DocumentSnapshot> rows;
    QSet<QString> seen;
    for (const auto &page : m_pages) {
        for (const DocumentSnapshot &document : page->documents()) {
            if (!seen.contains(document.path())) {
                seen.insert(document.path());
                rows.append(document);
            }
        }
    }
    const qsizetype common = std::min(rows.size(), m_rows.size());
    bool sameOrder = true;
    for (qsizetype i = 0; i < common && sameOrder; ++i)
        sameOrder = rows[i].path() == m_rows[i].path();
    if (!sameOrder) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // Same documents in the same places: tell only about the changed ones and the rows added or dropped at the end.
    for (qsizetype i = 0; i < common; ++i) {
        if (!(rows[i] == m_rows[i])) {
            m_rows[i] = rows[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    if (rows.size() > m_rows.size()) {
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(rows.size() - 1));
        m_rows = std::move(rows);
        endInsertRows();
    } else if (rows.size() < m_rows.size()) {
        beginRemoveRows(QModelIndex(), int(rows.size()), int(m_rows.size() - 1));
        m_rows = std::move(rows);
        endRemoveRows();
    }
}

} // namespace pos
