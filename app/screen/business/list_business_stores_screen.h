#pragma once

// The "Stores" section of a business's page: the business's stores that the signed-in administrator administers,
// followed live, as square tiles; a tile makes its store the working store. The create actions open the store
// set-up wizard.

#include "model/business.h"
#include "model/store.h"
#include "screen/business/business_services.h"
#include "widget/controls/tap_frame.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace pos {

class LiveQuery;
struct DocumentQuery;

class ListBusinessStoresScreen : public QWidget
{
    Q_OBJECT
public:
    ListBusinessStoresScreen(BusinessModel business, std::function<void(StoreModel)> onStoreSelected,
                             std::function<void()> afterStoreSelected, BusinessServices services,
                             QWidget *parent = nullptr);
    ~ListBusinessStoresScreen() override;

    // The latest business (its name shows in the title and the prompt); the query stays that of its id.
    void setBusiness(BusinessModel business);
    // The query of the section: the user's live stores of the business, by name.
    static DocumentQuery storesQuery(const QString &userId, const QString &businessId);

    const QList<StoreModel> &stores() const { return m_stores; }
    bool hasReply() const { return m_replied; }
    int columns() const;
    QPushButton *createButton() const { return m_create; }

    // Opens the store set-up wizard over this page.
    void onBoardScreen();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onResult();
    void showError(const QString &text);
    void layoutTiles();
    void placeCreateButton();
    QString promptText() const;

    BusinessModel m_business;
    std::function<void(StoreModel)> m_onStoreSelected;
    std::function<void()> m_afterStoreSelected;
    BusinessServices m_services;
    QLabel *m_title = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_prompt = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
    QPushButton *m_create = nullptr;
    QList<QWidget *> m_tiles;
    LiveQuery *m_live = nullptr;
    QList<StoreModel> m_stores;
    bool m_replied = false;
};

// One store: its picture over its name; a tap makes it the working store unless the allow-list pairs the user
// with another store.
class StoreCard : public TapFrame
{
    Q_OBJECT
public:
    StoreCard(StoreModel store, std::function<void(StoreModel)> onStoreSelected,
              std::function<void()> afterStoreSelected, BusinessServices services, QWidget *parent = nullptr);

    const StoreModel &store() const { return m_store; }
    // What a tap does.
    void choose();

private:
    StoreModel m_store;
    std::function<void(StoreModel)> m_onStoreSelected;
    std::function<void()> m_afterStoreSelected;
    BusinessServices m_services;
};

} // namespace pos
