#pragma once

// The payment screens' row for the cart's reference number and notes. Each keystroke sets the cart's field; the
// fields take the cart's values once, when the first cart arrives, so later cart changes never overwrite typing.

#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QWidget>

#include <memory>

class QLineEdit;

namespace pos {

class CartBloc;
class CartModel;

class ReferenceMapperCartPaymentWidget : public QWidget
{
    Q_OBJECT
public:
    // Follows the flow's cart through CartStream above `parent`; changes it through the context's CartBloc.
    ReferenceMapperCartPaymentWidget(CartType cartType, const ScreenContext &context, QWidget *parent);
    ~ReferenceMapperCartPaymentWidget() override;

    // Null until the flow's cart has a value.
    QLineEdit *referenceField() const { return m_reference; }
    QLineEdit *notesField() const { return m_notes; }

private:
    void makeFields(const CartModel &cart);
    void changed(const QString &text, bool isNotes);

    CartType m_cartType;
    CartBloc *m_cartBloc;
    std::shared_ptr<const CartModel> m_cart;
    QWidget *m_referenceHolder = nullptr;
    QWidget *m_notesHolder = nullptr;
    QLineEdit *m_reference = nullptr;
    QLineEdit *m_notes = nullptr;
    StreamSubscription m_cartSubscription;
};

} // namespace pos
