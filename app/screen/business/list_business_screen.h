#pragma once

// "My Businesses": every business the signed-in administrator administers, as a paged live grid of tiles, with the
// way to create one. A tile opens the business's page; the two store callbacks travel down to its store tiles.

#include "model/business.h"
#include "model/store.h"
#include "screen/business/business_services.h"
#include "widget/controls/tap_frame.h"

#include <QFrame>
#include <QWidget>

#include <functional>

class QPushButton;

namespace pos {

class DocumentSnapshot;
class PagedLiveGrid;
struct DocumentQuery;

class ListBusinessScreen : public QWidget
{
    Q_OBJECT
public:
    ListBusinessScreen(std::function<void(StoreModel)> onStoreSelected, std::function<void()> afterStoreSelected,
                       BusinessServices services, QWidget *parent = nullptr);
    ~ListBusinessScreen() override;

    PagedLiveGrid *grid() const { return m_grid; }
    QPushButton *createButton() const { return m_create; }
    // The query of the list: the user's live businesses by name.
    static DocumentQuery businessQuery(const QString &userId);

    // Opens the create page over this one.
    void createBussiness();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeTile(const DocumentSnapshot &document, QWidget *parent);
    QWidget *makeEmptyView(QWidget *parent);
    void placeCreateButton();

    std::function<void(StoreModel)> m_onStoreSelected;
    std::function<void()> m_afterStoreSelected;
    BusinessServices m_services;
    PagedLiveGrid *m_grid = nullptr;
    QPushButton *m_create = nullptr;
};

// One business: its logo over its name and "Tap to Manage"; a tap opens the business's page.
class BusinessCard : public TapFrame
{
    Q_OBJECT
public:
    BusinessCard(BusinessModel business, std::function<void(StoreModel)> onStoreSelected,
                 std::function<void()> afterStoreSelected, BusinessServices services, QWidget *parent = nullptr);

    const BusinessModel &business() const { return m_business; }
    // Opens the business's page over the current one.
    void open();

private:
    BusinessModel m_business;
    std::function<void(StoreModel)> m_onStoreSelected;
    std::function<void()> m_afterStoreSelected;
    BusinessServices m_services;
};

} // namespace pos
