#pragma once

// "Store Settings": one store's contact details and the settings every till of the store reads (inactivity dialog
// delay, buyback terms, receipt switches and texts, type, picture). The save puts the store back in one request,
// built on the store as stored at that moment so that what the form does not show goes back unchanged, and hands
// the saved record to the session when it is the session's own store.

#include "model/store.h"
#include "platform/storage_upload.h"
#include "route/screen_context.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace pos {

class LiveQuery;
class NetworkImage;

class EditStoreScreen : public QWidget
{
    Q_OBJECT
public:
    EditStoreScreen(StoreModel store, const ScreenContext &context, QWidget *parent = nullptr);
    ~EditStoreScreen() override;

    const StoreModel &store() const { return m_store; }
    bool saving() const { return m_saving; }
    // The chosen store-type id; starts as the store's.
    const QString &selectedType() const { return m_type; }
    std::optional<ImageFile> pickedImage() const { return m_pickedImage; }
    // The one-line field of a store key ("name", "buyBackDuration", ...); null for another key.
    QLineEdit *field(const QString &key) const { return m_fields.value(key); }
    // The multi-line field of a terms-and-conditions key.
    QPlainTextEdit *termsField(const QString &key) const { return m_terms.value(key); }
    QComboBox *typeSelector() const { return m_typeSelector; }
    // Whether the image stands at the top of the form (narrow window) rather than in its own column.
    bool imageInForm() const { return m_imageInForm; }

    // A number as the form shows it: a whole number with ".0", others in their shortest form.
    static QString numberText(double value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildForm();
    QLineEdit *addField(QVBoxLayout *form, const QString &key, const QString &label, int maxLength);
    QCheckBox *addSwitch(QVBoxLayout *form, const QString &name, const QString &label);
    void addHeading(QVBoxLayout *form, const QString &text);
    void fillFromStore();
    void placeImage();
    void showTypes();
    void showImage();
    QCoro::Task<void> pickImage();
    QCoro::Task<void> _updateStore();
    void setSaving(bool saving);

    StoreModel m_store;
    const ScreenContext *m_context = nullptr;
    QString m_type;
    std::optional<ImageFile> m_pickedImage;
    // Where the picked picture went when a save uploaded it but stopped before the store was saved.
    std::optional<QString> m_uploadedImage;
    bool m_saving = false;
    bool m_imageInForm = false;
    bool m_imagePlaced = false;

    QStackedWidget *m_pages = nullptr;
    QHBoxLayout *m_row = nullptr;
    QVBoxLayout *m_formLayout = nullptr;
    QWidget *m_formColumn = nullptr;
    QWidget *m_imageColumn = nullptr;
    QPushButton *m_imageArea = nullptr;
    NetworkImage *m_storeImage = nullptr;
    QLabel *m_pickedPreview = nullptr;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, QPlainTextEdit *> m_terms;
    QCheckBox *m_disableCustomDiscount = nullptr;
    QCheckBox *m_enableVatReceipt = nullptr;
    QCheckBox *m_forceOriginalPayment = nullptr;
    QComboBox *m_typeSelector = nullptr;
    QLabel *m_country = nullptr;
    QPushButton *m_updateButton = nullptr;
    LiveQuery *m_types = nullptr;
};

} // namespace pos
