#pragma once

// The two pages of one category: CreateCategoryScreen makes a new category of a store, EditCategoryScreen changes
// one. Both show the name with its rule, "Enable Stock" and "Enable Serial Number" beside the picture card, upload a
// newly picked picture, send the record and close with true once the backend accepts it. The save button ignores
// presses while a save runs.

#include "model/product/category_model.h"
#include "model/store.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"
#include "util/api/api_response.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace pos {

class NetworkImage;

class CategoryFormScreen : public QWidget
{
    Q_OBJECT
public:
    QLineEdit *nameField() const { return m_name; }
    QLabel *nameMessage() const { return m_message; }
    QCheckBox *stockSwitch() const { return m_stock; }
    QCheckBox *serialSwitch() const { return m_serial; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *pickButton() const { return m_pick; }
    bool isBusy() const { return m_busy; }
    const std::optional<ImageFile> &pickedPicture() const { return m_picked; }

    // Validates the name and, when it holds, saves.
    QCoro::Task<void> validateCategoryAndCreate();

    // What the form holds when saved.
    struct FormValues
    {
        QString name;
        bool mandatoryStock = false;
        bool mandatorySerialNumber = false;
        QString image;
        qint64 now = 0;
    };

signals:
    void busyChanged(bool busy);

protected:
    CategoryFormScreen(StoreModel store, bool editing, const ScreenContext &services, QWidget *parent);
    // The picture the card shows without a picked one; empty for none.
    virtual QString currentPicture() const = 0;
    // The record to send.
    virtual CategoryModel record(const FormValues &values) const = 0;
    virtual QCoro::Task<ApiResponse> send(CategoryModel record) = 0;
    virtual QString successText() const = 0;

    // Lays the page out; `name`, `stock` and `serial` fill the form first.
    void build(const QString &name, bool stock, bool serial);
    void resizeEvent(QResizeEvent *event) override;

    StoreModel m_store;
    const ScreenContext *m_services = nullptr;

private:
    QWidget *_info();
    QWidget *_buildImageCard();
    QCoro::Task<void> pickPicture();
    void showPicture();
    QCoro::Task<void> _createCategory();
    void setBusy(bool busy);
    bool validate();

    bool m_editing;
    QWidget *m_content = nullptr;
    QBoxLayout *m_contentLayout = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_message = nullptr;
    QCheckBox *m_stock = nullptr;
    QCheckBox *m_serial = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_spinner = nullptr;
    QPushButton *m_pick = nullptr;
    QStackedLayout *m_pictureStack = nullptr;
    NetworkImage *m_currentPicture = nullptr;
    QLabel *m_pickedPicture = nullptr;
    QWidget *m_uploadCircle = nullptr;
    std::optional<ImageFile> m_picked;
    bool m_busy = false;
};

class CreateCategoryScreen : public CategoryFormScreen
{
    Q_OBJECT
public:
    CreateCategoryScreen(StoreModel store, std::optional<QString> firstName, const ScreenContext &services,
                         QWidget *parent = nullptr);

protected:
    QString currentPicture() const override { return {}; }
    CategoryModel record(const FormValues &values) const override;
    QCoro::Task<ApiResponse> send(CategoryModel record) override;
    QString successText() const override { return QStringLiteral("Category Created Successfully"); }
};

class EditCategoryScreen : public CategoryFormScreen
{
    Q_OBJECT
public:
    EditCategoryScreen(StoreModel store, CategoryModel category, const ScreenContext &services,
                       QWidget *parent = nullptr);

    const CategoryModel &category() const { return m_category; }

protected:
    QString currentPicture() const override { return m_category.image; }
    CategoryModel record(const FormValues &values) const override;
    QCoro::Task<ApiResponse> send(CategoryModel record) override;
    QString successText() const override { return QStringLiteral("Category Updated Successfully"); }

private:
    CategoryModel m_category;
};

} // namespace pos
