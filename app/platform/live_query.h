#pragma once

// The result of a document-database query, followed while a widget shows it.
//
// LiveQuery subscribes to its query through the application's QueryListener when the widget it was given is shown,
// and cancels when the widget is hidden (and still hidden once the current event has been handled, so a widget moved
// between layouts keeps its subscription) or destroyed, so a list on a page that is not on screen reads nothing.
// PagedDocumentModel is what a paged grid shows: documents that come a page at a time and stay live, the rows telling
// only about the documents that changed, came or left. PagedLiveQueryModel is one over a query: the first page at
// once, each further page on fetchMore() after a cursor, each loaded page followed by a LiveQuery of its own, the
// pages merged by document id, so a change to any loaded document shows.

#include "model/document_snapshot.h"
#include "platform/document_database.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace pos {

class DocumentSubscription;
class QueryListener;

class LiveQuery : public QObject
{
    Q_OBJECT
public:
    // Follows `query` while `shownWith` is shown; with no widget, from now on. The listener must outlive this.
    LiveQuery(QueryListener *listener, DocumentQuery query, QWidget *shownWith, QObject *parent = nullptr);
    ~LiveQuery() override;

    const DocumentQuery &query() const { return m_query; }
    // Whether a result has arrived.
    bool hasResult() const { return m_hasResult; }
    // The latest result, in the query's order.
    const QList<DocumentSnapshot> &documents() const { return m_documents; }
    // The text of the latest failed read; empty once a result arrives after it.
    const QString &error() const { return m_error; }
    bool isListening() const { return m_subscription != nullptr; }

signals:
    // A new result (the first, or a changed one).
    void resultChanged();
    // A read failed; the query is tried again.
    void failed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    void stop();

    QueryListener *m_listener = nullptr;
    DocumentQuery m_query;
    QPointer<QWidget> m_shownWith;
    std::unique_ptr<DocumentSubscription> m_subscription;
    QList<DocumentSnapshot> m_documents;
    QString m_error;
    bool m_hasResult = false;
};

class PagedDocumentModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;
    ~PagedDocumentModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display and IdRole: the document id.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const DocumentSnapshot &snapshot(int row) const { return m_rows.at(row); }
    const QList<DocumentSnapshot> &snapshots() const { return m_rows; }
    // Whether the first page has answered (with documents or none).
    virtual bool firstPageLoaded() const = 0;
    // Whether the end of the result has been seen.
    virtual bool atEnd() const = 0;
    // The failure of the latest page that has no result; empty when every page answered.
    virtual QString error() const = 0;

signals:
    // Loading, end or error changed.
    void stateChanged();

protected:
    // Shows `rows`: each row that left, came or changed is reported on its own, so a view keeps the others.
    void rebuild(const QList<DocumentSnapshot> &rows);

private:
    QList<DocumentSnapshot> m_rows;
};

class PagedLiveQueryModel : public PagedDocumentModel
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;

    // `query` must be ordered (orderedBy) and carry no limit or cursor: the pages add them. Pages are followed while
    // `shownWith` is shown, each by its own subscription of `listener` (the polling listener reads each loaded page
    // at its interval; a streaming listener can take its place).
    PagedLiveQueryModel(QueryListener *listener, DocumentQuery query, QWidget *shownWith, QObject *parent = nullptr,
                        int pageSize = kPageSize);
    ~PagedLiveQueryModel() override;

    // A further page may exist while the last loaded one came back full.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    int pageCount() const { return int(m_pages.size()); }
    int pageSize() const { return m_pageSize; }
    bool firstPageLoaded() const override;
    // A page asked for that has not answered yet.
    bool loading() const;
    bool atEnd() const override;
    QString error() const override;
    // The query of the page after the last loaded one: the page size and a cursor after its last document.
    DocumentQuery nextPageQuery() const;
    // The query each loaded page follows, in page order.
    QList<DocumentQuery> pageQueries() const;

private:
    // A loaded page: the documents after the previous page's end. Every page but the last also ends at a fixed
    // row, so a document that sorts into it makes it longer instead of pushing its last row out of every page;
    // the last one holds up to a page of documents.
    struct Page
    {
        std::optional<QueryCursor> start;
        std::optional<QueryCursor> end;
        std::unique_ptr<LiveQuery> live;
        QList<DocumentSnapshot> documents;
        bool answered = false;
    };

    // (Re)subscribes page `index` with its current bounds.
    void follow(int index);
    DocumentQuery queryOf(const Page &page) const;
    // Shows the pages' documents in page order, each document once.
    void merge();

    QueryListener *m_listener = nullptr;
    DocumentQuery m_query;
    QPointer<QWidget> m_shownWith;
    int m_pageSize = kPageSize;
    std::vector<Page> m_pages;
};

// The cursor after `document` for a query ordered by `orderBy`: its values of those fields and its path.
QueryCursor cursorAfter(const DocumentSnapshot &document, const QList<QueryOrder> &orderBy);

} // namespace pos
