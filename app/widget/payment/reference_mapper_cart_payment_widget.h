#pragma once

// The payment screens' row for the cart's reference number and notes. Each keystroke sets the cart's field; the
// fields take the cart's values once, when the first cart arrives, so later cart changes never overwrite typing.

#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QWidget>

class QLineEdit;

namespace pos {

class CartBloc;
class CartModel;

class ReferenceMapperCartPaymentWidget : public QWidget
{
    Q_OBJECT
public:
    ReferenceMapperCartPaymentWidget(CartType cartType, CartBloc *cartBloc, QWidget *parent);
    ~ReferenceMapperCartPaymentWidget() override;

    // Null until the flow's cart has a value.
    QLineEdit *referenceField() const { return m_reference; }
    QLineEdit *notesField() const { return m_notes; }

private:
    void makeFields(const CartModel &cart);
    void changed(const QString &text, bool isNotes);

    CartType m_cartType;
    CartBloc *m_cartBloc;
    QWidget *m_referenceHolder = nullptr;
    QWidget *m_notesHolder = nullptr;
    QLineEdit *m_reference = nullptr;
    QLineEdit *m_notes = nullptr;
    StreamSubscription m_cartSubscription;
};

} // namespace pos
