#pragma once

// The body of the paused-cart list: the shared paged grid place, which loads the first page for the filters the
// body was made with and shows the busy indicator, the failure, the empty text or the grid with its load-more
// paging. Only horizontal lines part the rows; each row carries its Resume and Cancel buttons.

#include "model/store.h"
#include "screen/resume_cart/cart_pause_list_logs_data_grid_source.h"
#include "screen/resume_cart/resume_cart.h"
#include "widget/grid/paged_grid_view.h"

#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace pos {

class CartPauseListDatagridScreen : public PagedGridHolder
{
    Q_OBJECT
public:
    enum class State { loading, failed, empty, grid };

    CartPauseListDatagridScreen(StoreModel store, QString query, QString searchField, QString type,
                                std::function<void()> refresh, bool isCustomer, ResumeCartServices services,
                                QWidget *parent = nullptr);

    State state() const { return m_state; }
    QString query() const { return m_query; }
    QString searchField() const { return m_searchField; }
    QString type() const { return m_type; }
    // The grid's table and source; null unless the grid is shown.
    PagedGridTable *table() const;
    CartPauseListLogsDataGridSource *source() const;
    // The failure's title, or the empty text; null while neither is shown.
    QLabel *messageTitle() const;
    // The failure's message under its title; null unless a failure is shown.
    QLabel *messageText() const;
    // The bar shown while a further page loads; null unless the grid is shown.
    QWidget *loadMoreBar() const;

    // What scrolling to the end of the grid does.
    void loadMoreRows();

private:
    void onSettled();

    StoreModel m_store;
    QString m_query;
    QString m_searchField;
    QString m_type;
    bool m_isCustomer;
    State m_state = State::loading;
};

} // namespace pos
