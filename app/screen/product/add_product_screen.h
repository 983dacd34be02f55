#pragma once

// Creating one catalogue product: the details (name, description, barcode, picture), the properties (type, the
// categories, stock tracking, serial numbers, partial quantities) and, for a product that tracks no stock, its
// prices and tax. The form may start from a product (a global-inventory hit) or a scanned barcode. "Create Product"
// checks every section, uploads the picture and posts the product, then closes with true.

#include "model/product/category_model.h"
#include "model/product/product_model.h"
#include "model/store.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"

#include <QHash>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

class CategoryMultiSelectDropDown;

class AddProductScreen : public QWidget
{
    Q_OBJECT
public:
    AddProductScreen(StoreModel store, std::optional<QString> barcode, std::optional<ProductModel> product,
                     const ScreenContext &services, QWidget *parent = nullptr);

    // The shown fields: "name", "description", "barcode", "costPrice", "price", "vat".
    QLineEdit *field(const QString &key) const;
    // The message under a field or a selector ("type", "categories"), empty when it passed or was not checked.
    QString errorText(const QString &key) const;
    // The values the form carries without showing them: "eanOrUpc", "imeiOrSn", "gst", "igst", "utgst".
    QString hiddenValue(const QString &key) const { return m_hidden.value(key); }
    const QString &condition() const { return m_condition; }
    QComboBox *typeBox() const { return m_type; }
    QCheckBox *trackQuantity() const { return m_trackQuantity; }
    QCheckBox *serialNumbers() const { return m_serialNumbers; }
    QCheckBox *partialQuantity() const { return m_partialQuantity; }
    CategoryMultiSelectDropDown *categories() const { return m_categories; }
    const QStringList &categoryIds() const { return m_categoryIds; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *pictureButton() const { return m_pictureButton; }
    QWidget *pricingCard() const { return m_pricing; }
    QWidget *imagePlaceholder() const { return m_placeholder; }
    bool imageMissing() const { return m_imageMissing; }
    bool isCreating() const { return m_creating; }
    bool hasPicture() const { return m_picked.has_value(); }

    // "Create Product": checks every section, then creates when all passed.
    QCoro::Task<void> _validateAndCreateProduct();

signals:
    void creatingChanged(bool creating);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Checked
    {
        QLineEdit *field = nullptr;
        QLabel *error = nullptr;
        std::function<std::optional<QString>(const QString &)> rule;
    };
    QWidget *section(const QString &heading, const QString &caption, QWidget *card);
    QWidget *detailsCard();
    QWidget *propertiesCard();
    QWidget *pricingCardWidget();
    QWidget *imageCard(QWidget *parent);
    QLineEdit *addField(QBoxLayout *layout, QWidget *parent, const QString &key, const QString &label,
                        std::function<std::optional<QString>(const QString &)> rule, bool number);
    void prefill(const std::optional<QString> &barcode, const std::optional<ProductModel> &product);
    // Shows each field's message; true when every one of `keys` passed.
    bool validate(const QStringList &keys);
    bool _validatePropertyInfo();
    bool _validateImage();
    QCoro::Task<void> _createProduct();
    QCoro::Task<void> pickPicture();
    void showPicture();
    void setCreating(bool creating);
    void setImageMissing(bool missing);
    void layoutSections();

    StoreModel m_store;
    const ScreenContext *m_services = nullptr;
    QHash<QString, Checked> m_checked;
    QHash<QString, QString> m_hidden;
    QString m_condition = QStringLiteral("New");
    QStringList m_categoryIds;
    bool m_categoryTouched = false;
    QComboBox *m_type = nullptr;
    QLabel *m_typeError = nullptr;
    QLabel *m_categoryError = nullptr;
    CategoryMultiSelectDropDown *m_categories = nullptr;
    QCheckBox *m_trackQuantity = nullptr;
    QCheckBox *m_serialNumbers = nullptr;
    QCheckBox *m_partialQuantity = nullptr;
    QWidget *m_pricing = nullptr;
    QWidget *m_pricingSection = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_pictureButton = nullptr;
    QWidget *m_placeholder = nullptr;
    QLabel *m_preview = nullptr;
    QWidget *m_form = nullptr;
    QList<QWidget *> m_sections;
    std::optional<ImageFile> m_picked;
    bool m_imageMissing = false;
    bool m_creating = false;
    bool m_prefilled = false;
};

} // namespace pos
