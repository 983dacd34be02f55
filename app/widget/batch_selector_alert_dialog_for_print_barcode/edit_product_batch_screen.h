/*
 * Declares a widget that keeps its loaded records apart from the user's edits. The records are
 * copied in by the constructor; expiry, condition, picture and the tax flag have members of their
 * own, while the other edits stay in the input widgets until the update reads them. The functions
 * that build parts of the page also set the widget pointers that later calls rely on.
 */
#pragma once

// The catalogue's batch edit page, opened by the batch viewer's "Edit Variant": name, description, sale price,
// expiry, condition, VAT or GST, partial quantity and picture. One update; closes with true once it succeeded.

#include "model/product/product_model.h"
#include "model/product_batch_model.h"
#include "model/staff.h"
#include "model/store.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"

#include <QWidget>

#include <QCoroTask>

#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace pos {

class ProductConditionChoices;

class EditProductBatchScreen : public QWidget
{
    Q_OBJECT
public:
    EditProductBatchScreen(const ScreenContext &services, StoreModel store, ProductModel product,
                           ProductBatchModel batch, std::optional<StaffModel> staff, QWidget *parent = nullptr);

    QPushButton *updateButton() const { return m_update; }
    bool isSaving() const { return m_saving; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *buildImagePicker();
    QWidget *pickDateOfExpire();
    QWidget *conditionSelector();
    void rebuildConditions();
    void showExpiry();
    QCoro::Task<void> pickPicture();
    QCoro::Task<void> updateProductBatch();
    void setSaving(bool saving);

    // Points at the caller's context, which must outlive the screen.
    const ScreenContext *m_services = nullptr;
    StoreModel m_store;
    ProductModel m_product;
    ProductBatchModel m_batch;
    std::optional<StaffModel> m_staff;
    // Must stay declared after m_batch, as must m_expireOn: the constructor initialises both from
    // it.
    std::optional<QString> m_condition;
    std::optional<qint64> m_expireOn;
    // The outer level says whether the picker has given an outcome, the inner one whether that
    // outcome holds a picture.
    std::optional<std::optional<ImageFile>> m_picked;
    bool m_saving = false;
    bool m_taxEdited = false;

    // Page 0 is the busy notice, page 1 the form.
    QStackedWidget *m_stack = nullptr;
    QBoxLayout *m_body = nullptr;
    QVBoxLayout *m_pictureBox = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
    QLineEdit *m_costPrice = nullptr;
    QLineEdit *m_salePrice = nullptr;
    QLineEdit *m_tax = nullptr;
    QLabel *m_expiryText = nullptr;
    QToolButton *m_clearExpiry = nullptr;
    QComboBox *m_conditionBox = nullptr;
    QCheckBox *m_partialQuantity = nullptr;
    QLabel *m_picture = nullptr;
    QPushButton *m_update = nullptr;
    ProductConditionChoices *m_conditions = nullptr;
};

} // namespace pos
