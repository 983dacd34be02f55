#pragma once

// The category filter of the list pages (products, product batches): a flat button that opens the category picker,
// or, once a category is chosen, its chip (round picture, name and a cross that takes it away).

#include "model/product/category_model.h"
#include "model/store.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace pos {

class CategoryFilterField : public QWidget
{
    Q_OBJECT
public:
    // `buttonText` and `buttonName` name the picker button of the page.
    CategoryFilterField(StoreModel store, QString buttonText, QString buttonName, QWidget *parent = nullptr);

    const std::optional<CategoryModel> &category() const { return m_category; }
    // Shows `category` (none: the button) without a signal.
    void setCategory(std::optional<CategoryModel> category);
    // The picker button while no category is chosen, else null.
    QPushButton *pickButton() const { return m_pick; }
    // The chip's cross while a category is chosen, else null.
    QToolButton *removeButton() const { return m_remove; }

signals:
    // A category was picked; the field shows it.
    void chosen(const CategoryModel &category);
    // The cross was pressed; the field shows the button again.
    void removed();

private:
    void show();
    QCoro::Task<void> pick();

    StoreModel m_store;
    QString m_buttonText;
    QString m_buttonName;
    std::optional<CategoryModel> m_category;
    QHBoxLayout *m_row = nullptr;
    QPushButton *m_pick = nullptr;
    QToolButton *m_remove = nullptr;
};

} // namespace pos
