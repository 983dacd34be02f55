#pragma once

// The body of the paused-cart list: loads the first page for the filters it was made with and shows the busy
// indicator, the failure, the empty text or the grid with its load-more paging.

#include "model/store.h"
#include "screen/resume_cart/cart_pause_list_logs_data_grid_source.h"
#include "screen/resume_cart/resume_cart.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QLabel;
class QProgressBar;
class QStackedLayout;
class QTableView;

namespace pos {

class CartPauseListDatagridScreen : public QWidget
{
public:
    enum class State { loading, failed, empty, grid };

    CartPauseListDatagridScreen(StoreModel store, QString query, QString searchField, QString type,
                                std::function<void()> refresh, bool isCustomer, ResumeCartServices services,
                                QWidget *parent = nullptr);

    State state() const { return m_state; }
    QString query() const { return m_query; }
    QString searchField() const { return m_searchField; }
    QString type() const { return m_type; }
    QTableView *table() const { return m_table; }
    // Null until the first page has arrived.
    CartPauseListLogsDataGridSource *source() const { return m_source; }
    QLabel *messageTitle() const { return m_messageTitle; }
    QLabel *messageText() const { return m_messageText; }
    QProgressBar *loadMoreBar() const { return m_loadMoreBar; }

    // What scrolling to the end of the grid does.
    void loadMoreRows();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> loadFirstPage();
    void showMessage(const QString &title, const QString &text, State state);
    void showGrid(QList<CartModel> carts);
    void addRowButtons(int first, int last);
    void fitColumns();

    StoreModel m_store;
    QString m_query;
    QString m_searchField;
    QString m_type;
    std::function<void()> m_refresh;
    bool m_isCustomer;
    ResumeCartServices m_services;
    State m_state = State::loading;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_message = nullptr;
    QLabel *m_messageTitle = nullptr;
    QLabel *m_messageText = nullptr;
    QWidget *m_gridPage = nullptr;
    QTableView *m_table = nullptr;
    QProgressBar *m_loadMoreBar = nullptr;
    QPointer<CartPauseListLogsDataGridSource> m_source;
    // The scroll position last seen, to tell a move forward from the range moving it back.
    int m_lastScrollValue = 0;
};

} // namespace pos
