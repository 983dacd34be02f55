#pragma once

// Changing one catalogue product: name, description, barcode, prices, type, categories (one at a time from the
// picker, shown as removable chips), the store's tax rate (GST in an Indian-rupee store, VAT elsewhere), the
// partial-quantity switch and the picture. The update sends the product as it is with the form's values in place,
// and closes the page with true once the backend accepts it.

#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/store.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"

#include <QHash>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace pos {

class FlowLayout;
class NetworkImage;

class EditProductScreen : public QWidget
{
    Q_OBJECT
public:
    EditProductScreen(StoreModel store, ProductModel product, const ScreenContext &services, QWidget *parent = nullptr);

    // Whether the store's tax is GST (its currency code holds "inr", in any case).
    static bool usesGst(const StoreModel &store);

    QLineEdit *field(const QString &key) const;
    // The tax field: "gst" or "vat".
    QLineEdit *taxField() const;
    QLabel *taxLabel() const { return m_taxLabel; }
    QComboBox *typeBox() const { return m_type; }
    QCheckBox *partialSwitch() const { return m_partial; }
    QPushButton *updateButton() const { return m_update; }
    QPushButton *addCategoryButton() const { return m_addCategory; }
    const QStringList &categories() const { return m_categories; }
    // The chips drawn, by category name, in list order.
    QStringList chipNames() const;
    bool isBusy() const { return m_saving; }

    // Appends a chosen category (once) and draws the chips again.
    void addCategory(const CategoryModel &category);
    void removeCategory(const QString &categoryId);

    // The update ("Update Product").
    QCoro::Task<void> _createCategory();

signals:
    // A chip's category arrived (or failed).
    void chipsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *_buildImagePicker();
    QWidget *_typeSelector();
    QWidget *_categorySelector();
    void showChips();
    void drawChips();
    QCoro::Task<void> loadChip(QString categoryId, quint64 generation);
    QCoro::Task<void> pickCategory();
    QCoro::Task<void> pickPicture();
    void showPicture();
    void setSaving(bool saving);
    // The field's number; the stored value when the user left it alone; throws naming the field when unreadable.
    double number(const QString &key, const QString &name, bool emptyIsZero) const;

    StoreModel m_store;
    ProductModel m_product;
    const ScreenContext *m_services = nullptr;
    QStringList m_categories;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QString> m_prefilled;
    QHash<QString, CategoryModel> m_chipCategories;
    quint64 m_chipGeneration = 0;
    QLabel *m_taxLabel = nullptr;
    QComboBox *m_type = nullptr;
    QCheckBox *m_partial = nullptr;
    QPushButton *m_update = nullptr;
    QPushButton *m_addCategory = nullptr;
    QWidget *m_chips = nullptr;
    FlowLayout *m_chipLayout = nullptr;
    QStackedLayout *m_pages = nullptr;
    QBoxLayout *m_bodyLayout = nullptr;
    NetworkImage *m_currentPicture = nullptr;
    QLabel *m_pickedPicture = nullptr;
    QStackedLayout *m_pictureStack = nullptr;
    std::optional<ImageFile> m_picked;
    bool m_saving = false;
};

} // namespace pos
