#pragma once

// The product form's "Category" drop-down: a field showing the chosen categories' names that opens a pop-up (at most
// 350 high) with a "Search category" field over the store's available categories, each with a check box. The list
// is fetched when the pop-up opens and again a second after typing pauses; with nothing matching, a button offers
// to create the typed category. Two categories are the same when their ids are.

#include "model/product/category_model.h"
#include "model/store.h"
#include "route/screen_context.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <QCoroTask>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace pos {

class CategoryMultiSelectDropDown : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kSearchPauseMs = 1000;
    static constexpr int kPopupMaxHeight = 350;

    CategoryMultiSelectDropDown(StoreModel store, const ScreenContext &services, QWidget *parent = nullptr);
    ~CategoryMultiSelectDropDown() override;

    const QList<CategoryModel> &selection() const { return m_selection; }
    // Adds the category when it is not chosen, else takes it away; announces the new selection.
    void toggle(const CategoryModel &category);

    // The pop-up while it is open, else null; its parts for the tests.
    QFrame *popup() const { return m_popup; }
    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *field() const { return m_field; }
    // The categories of the newest list.
    const QList<CategoryModel> &items() const { return m_items; }
    void openPopup();

signals:
    void selectionChanged(const QList<CategoryModel> &selection);
    // A list arrived (or failed) in the pop-up.
    void itemsLoaded();

private:
    QCoro::Task<void> load(QString query, quint64 generation);
    void showItems();
    void showField();

    StoreModel m_store;
    const ScreenContext *m_services = nullptr;
    QList<CategoryModel> m_selection;
    QList<CategoryModel> m_items;
    QPushButton *m_field = nullptr;
    QPointer<QFrame> m_popup;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_loading = nullptr;
    QPushButton *m_create = nullptr;
    QTimer *m_pause = nullptr;
    quint64 m_generation = 0;
};

} // namespace pos
