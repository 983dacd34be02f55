/*
 * Shows two text fields for a cart's reference and notes and writes edits back through the cart's
 * bloc. The constructor lays out empty holders and subscribes to the cart stream; the first cart
 * creates the fields, and later ones only replace the kept pointer. An edit goes the other way:
 * changed() copies the latest cart and passes it on with the new text.
 */
#include "widget/payment/reference_mapper_cart_payment_widget.h"

#include "bloc/cart_bloc.h"
#include "platform/platform_helpers.h"
#include "widget/app_theme.h"
#include "widget/payment/cart_stream.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace pos {

ReferenceMapperCartPaymentWidget::ReferenceMapperCartPaymentWidget(CartType cartType, const ScreenContext &context,
                                                                   QWidget *parent)
    : QWidget(parent)
    , m_cartType(cartType)
    , m_cartBloc(context.cartBloc)
{
    setObjectName(QStringLiteral("referenceMapper"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto label = [this](const QString &text) {
        auto *caption = new QLabel(text, this);
        caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
        return caption;
    };
    // Reserves the place and height of a field that doesn't exist yet, so the row keeps its shape
    // when the first cart arrives. Both holders must be made before the subscription, since
    // makeFields adds to them.
    auto holder = [this] {
        auto *box = new QWidget(this);
        box->setMinimumHeight(40);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        return box;
    };
    row->addWidget(label(QStringLiteral("Reference")));
    m_referenceHolder = holder();
    row->addWidget(m_referenceHolder, 1);
    row->addWidget(label(QStringLiteral("Notes")));
    m_notesHolder = holder();
    row->addWidget(m_notesHolder, 2);
    const ValueStreamView<CartModel> stream = CartStream::getCartStream(m_cartType, context);
    m_cartSubscription = stream.subscribe(this, [this, stream](const CartModel &cart) {
        // Refreshed on every cart, even though the fields are not, so that an edit builds on the
        // latest cart and not on the one the fields were filled from.
        m_cart = stream.valuePointer();
        if (!m_reference)
            makeFields(cart);
    });
}

ReferenceMapperCartPaymentWidget::~ReferenceMapperCartPaymentWidget() = default;

// Runs once, guarded by m_reference in the subscription; an unset reference or note becomes an
// empty field that shows its placeholder.
void ReferenceMapperCartPaymentWidget::makeFields(const CartModel &cart)
{
    const QString style = QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 5px; padding: 6px; }")
                              .arg(appColorScheme().outline.name());
    m_reference = new QLineEdit(cart.reference.value_or(QString()), m_referenceHolder);
    m_reference->setObjectName(QStringLiteral("reference"));
    m_reference->setPlaceholderText(QStringLiteral("Reference No."));
    m_reference->setStyleSheet(style);
    m_referenceHolder->layout()->addWidget(m_reference);
    m_notes = new QLineEdit(cart.notes.value_or(QString()), m_notesHolder);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setPlaceholderText(QStringLiteral("Add your notes here"));
    m_notes->setStyleSheet(style);
    m_notesHolder->layout()->addWidget(m_notes);
    // textEdited reports the user's typing only; text set by code would not be written back to the
    // cart.
    connect(m_reference, &QLineEdit::textEdited, this, [this](const QString &text) { changed(text, false); });
    connect(m_notes, &QLineEdit::textEdited, this, [this](const QString &text) { changed(text, true); });
}

void ReferenceMapperCartPaymentWidget::changed(const QString &text, bool isNotes)
{
    if (!m_cartBloc || !m_cart)
        return;
    // A copy: the change publishes a new cart, which replaces m_cart.
    CartModel cart = *m_cart;
    try {
        m_cartBloc->changeCartReferenceOrNotes(text, cart, m_cartType, isNotes);
    } catch (const std::exception &error) {
        // Exceptions are dealt with here because they must not leave a slot and travel through
        // Qt's event loop.
        handleError(error);
    }
}

} // namespace pos
