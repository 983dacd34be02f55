#pragma once

// The sheet in which a line of a buying cart is corrected before checkout: the batch's condition, cost and sell
// price and custom fields, the line's serial numbers and notes. Saving updates the batch on the backend and files
// the line again with the updated batch.

#include "model/cart_item_model.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace pos {

class ProductConditionChoices;

class EditProductBatch : public QWidget
{
    Q_OBJECT
public:
    // The store gives the currency and decimals of the prices; the context the cart engine and the live conditions.
    EditProductBatch(CartItemModel cartItem, CartType cartType, StoreModel store, const ScreenContext &context,
                     QWidget *parent = nullptr);
    ~EditProductBatch() override;

    // Shows the sheet for the line over the window of `context` and completes once it has closed, whichever way;
    // `onClose` then runs when given.
    static QCoro::Task<void> show(QWidget *context, CartItemModel cartItem, CartType cartType, StoreModel store,
                                  const ScreenContext *screenContext, std::function<void()> onClose = {});

    const QString &conditionName() const { return m_conditionName; }
    const std::optional<QString> &selectedConditionId() const { return m_selectedConditionId; }
    bool saving() const { return m_saving; }
    int serialFieldCount() const { return int(m_serialFields.size()); }

    void _addSerialNumber();
    void _removeSerialNumber(int index);
    QCoro::Task<void> _saveChanges();

signals:
    // A save went through: the sheet is to close.
    void saved();

private:
    void build();
    QWidget *_buildPriceField(QLineEdit *field, const QString &objectName, const QString &label);
    QWidget *_buildConditionSelector();
    QWidget *_buildSerialNumberField(int index, QLineEdit *field);
    void rebuildSerialRows();
    void conditionsArrived();
    void setSaving(bool saving);

    CartItemModel m_cartItem;
    CartType m_cartType;
    StoreModel m_store;
    const ScreenContext *m_context = nullptr;

    QLineEdit *_costPriceController = nullptr;
    QLineEdit *_priceController = nullptr;
    QPlainTextEdit *_notesController = nullptr;
    QString m_conditionName = QStringLiteral("New");
    std::optional<QString> m_selectedConditionId;
    bool m_matched = false;
    // The batch's `condition` holds a condition's document id (as batches made in the buying carts do), not a name:
    // a save then keeps sending an id there, so the stored value never turns into a display name.
    bool m_conditionHeldId = false;
    bool m_saving = false;
    QMap<QString, QLineEdit *> m_customFields;
    QMap<int, QLineEdit *> m_serialFields;

    ProductConditionChoices *m_conditions = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_conditionHolder = nullptr;
    QComboBox *m_conditionBox = nullptr;
    QLabel *m_conditionCard = nullptr;
    QVBoxLayout *m_serialLayout = nullptr;
};

} // namespace pos
