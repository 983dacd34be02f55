#pragma once

// "Available Offers": the store's active offers evaluated against the flow's cart as it changes, with Apply per
// offer (automatic offers at once, points offers against the customer's reward points), a coupon field, and the
// removal of every offer saving. The offer engine prices, the cart owner changes the cart; this dialog decides which
// of their operations run and what the cashier is told.

#include "model/cart.h"
#include "model/product/offer.h"
#include "model/store.h"
#include "util/enum/enums.h"
#include "util/value_stream.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pos {

class AuthenticationProvider;
class CartBloc;
class OfferEvaluation;

class ApplyOffersDialog : public QDialog
{
    Q_OBJECT
public:
    ApplyOffersDialog(CartType cartType, CartBloc &cartBloc, AuthenticationProvider *session, StoreModel store,
                      QList<OfferModel> offers, QWidget *parent = nullptr);

    const QList<OfferModel> &offers() const { return m_offers; }
    QLineEdit *couponField() const { return m_coupon; }
    // The status pill of each offer row, in order ("Saves 5.00", the refusal, "Not applicable").
    QStringList pills() const;
    // Whether the banner of applied offers shows, and its text.
    QString bannerText() const;

    // The row's Apply, the coupon row's Apply, the banner's Remove and "Remove Offer Discounts".
    void applyOffer(const OfferModel &offer);
    void applyCoupon();
    void removeFromBanner();
    void removeOfferDiscounts();
    // The information sheet of the offer.
    QDialog *showOfferInfo(const OfferModel &offer);

    // The row's subtitle: "FIXED AMOUNT Offer on product".
    static QString subtitleOf(const OfferModel &offer);
    // The points message when the cart cannot pay the offer with points, or none when it can.
    static QString pointsShortMessage(double needed, double usable);

private:
    void showCart(const CartModel &cart);
    void applyStep(const OfferModel &offer);
    void applyWithPoints(const OfferModel &offer);
    const CustomerModel *activeCustomer() const;

    CartType m_cartType;
    CartBloc &m_cartBloc;
    QPointer<AuthenticationProvider> m_session;
    StoreModel m_store;
    QList<OfferModel> m_offers;
    std::optional<CartModel> m_cart;
    QLineEdit *m_coupon = nullptr;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_banner = nullptr;
    QWidget *m_list = nullptr;
    QStringList m_pills;
    StreamSubscription m_subscription;
};

// Shows the dialog for the flow over `context`, or only the toast "No active offers configured for this store."
// when the store has none loaded. The dialog deletes itself when closed.
ApplyOffersDialog *showApplyOffersDialog(CartType cartType, CartBloc &cartBloc, AuthenticationProvider *session,
                                         const StoreModel &store, QWidget *context);

} // namespace pos
