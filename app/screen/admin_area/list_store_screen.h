#pragma once

// Every store the signed-in administrator administers, across businesses, as a grid of tiles that follows the
// database: a tap chooses the store.

#include "model/store.h"
#include "screen/admin_area/admin_services.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace pos {

class LiveQuery;

class ListStoreScreen : public QWidget
{
    Q_OBJECT
public:
    ListStoreScreen(std::function<void(StoreModel)> onStoreSelected, std::function<void()> afterStoreSelected,
                    AdminServices services, QWidget *parent = nullptr);
    ~ListStoreScreen() override;

    // Tiles per row in a list `width` wide: the width less the side margins, over a tile and its gap; at least one.
    static int tilesPerRow(int width);

    // The stores of the latest reply, in its order.
    const QList<StoreModel> &stores() const { return m_stores; }
    bool hasReply() const { return m_replied; }
    int columns() const { return m_columns; }
    // What a tap on the store's tile does.
    void chooseStore(const StoreModel &store);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onResult();
    void showStores(QList<StoreModel> stores);
    void showError(const QString &text);
    void layoutTiles();

    std::function<void(StoreModel)> m_onStoreSelected;
    std::function<void()> m_afterStoreSelected;
    AdminServices m_services;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_message = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<QWidget *> m_tiles;
    // Follows the query while the list is shown.
    LiveQuery *m_live = nullptr;
    QList<StoreModel> m_stores;
    QString m_lastError;
    bool m_replied = false;
    int m_columns = 0;
};

} // namespace pos
