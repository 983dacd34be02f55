#pragma once

// Decides whether a promotion applies to a cart, what it saves and how the saving falls on the cart's lines.
// Refusals are results, never errors: an evaluation that does not apply carries the reason the till shows.

#include "model/ordered_map.h"
#include "model/product/offer.h"
#include "util/enum/enums.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace pos {

class CartItemModel;
class CartModel;
class CustomerModel;

// The result of evaluating one offer against one cart.
class OfferEvaluation
{
public:
    static OfferEvaluation applies(OfferModel offer, double amount);
    static OfferEvaluation refused(OfferModel offer, QString message);

    const OfferModel &offer() const { return m_offer; }
    bool ok() const { return m_ok; }
    double amount() const { return m_amount; }                          // 0 when refused
    const std::optional<QString> &message() const { return m_message; } // none when ok

    bool operator==(const OfferEvaluation &) const = default;

private:
    OfferEvaluation(OfferModel offer, bool ok, double amount, std::optional<QString> message);

    OfferModel m_offer;
    bool m_ok = false;
    double m_amount = 0;
    std::optional<QString> m_message;
};

// A cart as the offer rules read it: per line its price, quantity, condition and product, with the lines indexed by
// product and category. Built once per cart so every offer of a pass reads the same index instead of walking the
// lines again.
class OfferCart
{
public:
    struct Line
    {
        QString id;
        bool hasProduct = false;
        bool hasBatch = false;
        QString productId;
        QStringList categories;           // the product's category ids
        std::optional<QString> condition; // the batch's when it has one, else the product's
        double unitPrice = 0;             // the batch's price when there is a batch, else the product's
        double quantity = 0;
        double value = 0; // unit price times quantity
    };

    struct Customer
    {
        QString id;
        CustomerAccountType accountType = CustomerAccountType::BASIC;
    };

    explicit OfferCart(const CartModel &cart);
    // The same reading of `cart`, made from `previous`, the reading of `previousCart`: the lines `cart` shares with
    // `previousCart` at the same places (its map keeps unchanged lines shared) are taken as they were read, and the
    // index is kept when no line came, went, moved or changed its product. Otherwise the cart is read afresh.
    OfferCart(const CartModel &cart, const CartModel &previousCart, OfferCart previous);

    const std::vector<Line> &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.empty(); }
    // Lines with neither product nor batch are left out of the subtotal.
    double subtotal() const { return m_subtotal; }
    double totalQuantity() const { return m_totalQuantity; }
    const std::optional<Customer> &customer() const { return m_customer; } // the cart's own customer

    // Positions in lines(), in cart order.
    const QList<int> &linesOfProduct(const QString &productId) const;
    const QList<int> &linesOfCategory(const QString &categoryId) const;
    const QList<int> &linesWithBatchOnly() const { return m_batchOnly; }

private:
    static Line readLine(const CartItemModel &item);
    void read(const CartModel &cart);
    void total(const CartModel &cart);

    std::vector<Line> m_lines;
    double m_subtotal = 0;
    double m_totalQuantity = 0;
    std::optional<Customer> m_customer;
    QHash<QString, QList<int>> m_byProduct;
    QHash<QString, QList<int>> m_byCategory;
    QList<int> m_batchOnly;
};

// Amount per line id, in the order the lines first received a share.
using OfferAllocation = OrderedMap<QString, double>;

class OfferEngine
{
public:
    // `activeCustomer` is the customer selected for the session; without one the cart's own customer is the one the
    // offer's customer rules are checked against.
    OfferEvaluation evaluate(const CartModel &cart, const OfferModel &offer,
                             const CustomerModel *activeCustomer = nullptr) const;
    OfferEvaluation evaluate(const OfferCart &cart, const OfferModel &offer,
                             const CustomerModel *activeCustomer = nullptr) const;

    // The saving spread over the lines it falls on; empty when the offer is not spread over lines.
    OfferAllocation allocatePerItem(const CartModel &cart, const OfferModel &offer) const;
    OfferAllocation allocatePerItem(const OfferCart &cart, const OfferModel &offer) const;

    // Limits an offer's saving to the currency value of the reward points redeemed for it; a value of 0 or less
    // removes the limit.
    void setPointsCurrencyCap(const QString &offerId, double value);
    void clearPointsCurrencyCap(const QString &offerId);
    void clearAllPointsCurrencyCaps();
    std::optional<double> pointsCurrencyCap(const QString &offerId) const;

private:
    std::optional<double> capOf(const OfferModel &offer) const;

    QHash<QString, double> _pointsCurrencyCaps;
};

} // namespace pos
