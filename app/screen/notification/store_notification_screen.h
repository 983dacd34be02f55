#pragma once

// A store's notifications as its staff read them: the unread and read lists side by side with the chosen
// notification's detail (its comment, the linked invoice and the cards of the linked customer, supplier, staff
// member and terminal). The lists are read once, page by page, not followed.

#include "model/document_snapshot.h"
#include "model/sales_model_api.h"
#include "model/store.h"
#include "model/store_notification.h"
#include "platform/document_database.h"
#include "route/screen_context.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QListWidget;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace pos {

// One tab's list: pages of 15, newest first, the next page asked for when the list is scrolled to its end.
class StoreNotificationList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 15;

    // `read` picks the "Read" list, else the "Unread" one.
    static DocumentQuery listQuery(const QString &storeId, bool read);

    StoreNotificationList(QString storeId, bool read, DocumentDatabase *database, QWidget *parent = nullptr);

    const QList<StoreNotificationModel> &notifications() const { return m_notifications; }
    QListWidget *list() const { return m_list; }
    bool isLoading() const { return m_loading; }
    bool atEnd() const { return m_atEnd; }
    bool showsEmptyText() const;
    QString emptyText() const;
    // Whether a first page has answered (documents, none or a failure).
    bool firstPageLoaded() const { return m_firstLoaded; }
    // Whether the first page failed: "Something went wrong !" and its error show in place of the empty text.
    bool showsFailure() const;
    QString failureText() const;
    QWidget *failurePanel() const { return m_failure; }
    // Asks for the next page unless one is loading or the end was seen.
    QCoro::Task<void> loadMore();
    // The row of `id` shows as chosen.
    void showSelected(const QString &id);

signals:
    void selected(const pos::StoreNotificationModel &notification);
    void pageLoaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addRow(const StoreNotificationModel &notification);
    // Asks for the next page while the rows shown leave nothing to scroll.
    void fillView();
    void restyle();

    QString m_storeId;
    bool m_read;
    DocumentDatabase *m_database;
    QList<StoreNotificationModel> m_notifications;
    std::optional<DocumentSnapshot> m_last;
    QString m_selectedId;
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_failure = nullptr;
    QLabel *m_failureMessage = nullptr;
    QWidget *m_firstLoader = nullptr;
    QWidget *m_moreLoader = nullptr;
    bool m_loading = false;
    bool m_atEnd = false;
    bool m_firstLoaded = false;
};

class StoreNotificationDetailScreen : public QWidget
{
    Q_OBJECT
public:
    StoreNotificationDetailScreen(StoreModel store, StoreNotificationModel notification, const ScreenContext &context,
                                  QWidget *parent = nullptr);

    const StoreNotificationModel &notification() const { return m_notification; }
    bool isLoaded() const { return m_loaded; }
    // The "View Invoice" action: looks the invoice up by number and opens its view.
    QCoro::Task<void> viewInvoice();
    // The view an invoice of `type` opens with: purchase, buyback pledge, buyback sale or sales.
    enum class View { purchase, buyBackPurchase, buyBackSales, sales };
    static View viewFor(const QString &type);

signals:
    void loaded();

private:
    QCoro::Task<void> load();
    void showFailure(const QString &message);
    QWidget *openedView(const SalesModelAPI &bundle) const;

    StoreModel m_store;
    StoreNotificationModel m_notification;
    const ScreenContext *m_context = nullptr;
    std::optional<InvoiceModel> m_invoice;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_waiting = nullptr;
    bool m_loaded = false;
    bool m_opening = false;
};

class StoreNotificationScreen : public QWidget
{
    Q_OBJECT
public:
    StoreNotificationScreen(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);

    StoreNotificationList *unreadList() const { return m_unread; }
    StoreNotificationList *readList() const { return m_read; }
    QTabWidget *tabs() const { return m_tabs; }
    const std::optional<StoreNotificationModel> &selection() const { return m_selection; }
    StoreNotificationDetailScreen *detail() const { return m_detail; }
    void select(const StoreNotificationModel &notification);

private:
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    std::optional<StoreNotificationModel> m_selection;
    QTabWidget *m_tabs = nullptr;
    StoreNotificationList *m_unread = nullptr;
    StoreNotificationList *m_read = nullptr;
    QStackedWidget *m_right = nullptr;
    QPointer<StoreNotificationDetailScreen> m_detail;
};

} // namespace pos
