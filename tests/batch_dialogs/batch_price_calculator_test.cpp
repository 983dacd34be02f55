// The linked prices of the create-batch page, with a store of two decimals: what each reaction rewrites.

#include "widget/create_product_batch/batch_price_calculator.h"

#include "model/product/product_model.h"
#include "model/store.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace pos::test {
namespace {

// The values a calculator is opened with. A case may name only the leading ones:
// {CartType::buyback} keeps cost 120, price 150, vat 20 and commission 10, while {} keeps all the
// defaults.
struct Opening
{
    CartType cartType = CartType::purchase;
    double cost = 120;
    double price = 150;
    double vat = 20;
    double commission = 10;
};

BatchPriceCalculator opened(const Opening &opening)
{
    // Only these three product fields and two store fields are set; the rest keep their models'
    // defaults. initialFill has already run when the calculator is returned, so a case's steps act
    // on a filled page.
    ProductModel product;
    product.costPrice = opening.cost;
    product.price = opening.price;
    product.vat = opening.vat;
    StoreModel store;
    store.decimal = 2;
    store.buyBackCommissionRate = opening.commission;
    BatchPriceCalculator calculator;
    calculator.initialFill(product, store, opening.cartType);
    return calculator;
}

QString valueOf(const BatchPriceCalculator &c, const std::string &name)
{
    // Short names for the calculator's public strings, so that a case can list its expectations as
    // a map. A misspelt name makes at() throw and fails the test instead of passing unnoticed.
    const std::map<std::string, const QString *> values = {
        {"before", &c.purchaseBeforeTax}, {"after", &c.purchaseAfterTax},
        {"sell", &c.sellAfterTax},        {"rate", &c.taxRate},
        {"buyBack", &c.buyBackPrice},     {"saleBack", &c.saleBackPrice},
        {"marginCost", &c.marginCost},    {"marginSell", &c.marginSell},
    };
    return *values.at(name);
}

// Each case opens a calculator, runs its steps and compares the named strings. A field the user
// types into keeps the typed text, such as "100", while the calculated ones are written with the
// store's decimals, such as "120.00".
TEST(BatchPriceCalculatorTest, EachReactionRewritesTheLinkedValues)
{
    struct Case
    {
        const char *name;
        Opening opening;
        std::function<void(BatchPriceCalculator &)> steps;
        std::map<std::string, QString> expected;
    };
    // The opening case works back from the cost with tax: 120 / 1.20 = 100.00. The average buying
    // price is treated alike: 100 / 1.15 = 86.956..., shown as 86.96.
    const Case cases[] = {
        {"a product with vat 20, cost 120 and price 150 opens with its before-tax cost",
         {},
         [](auto &) {},
         {{"before", "100.00"},
          {"after", "120.00"},
          {"sell", "150.00"},
          {"rate", "20.00"},
          {"marginCost", "120.00"},
          {"marginSell", "150.00"}}},
        {"rate 20 and 100 before tax give 120.00 after; the sell typed moves the margin",
         {CartType::purchase, 0, 0, 0},
         [](auto &c) {
             // The rate comes first, so the typed price is taxed at once: 100 * 1.20 = 120.00. The
             // sell price does not change the cost side.
             c.taxRateChanged("20");
             c.purchaseBeforeTaxChanged("100");
             c.sellAfterTaxChanged("150");
         },
         {{"before", "100"}, {"after", "120.00"}, {"marginCost", "120.00"}, {"sell", "150"}, {"marginSell", "150.00"}}},
        {"a new rate keeps the before-tax price and the sell price",
         {CartType::purchase, 0, 0, 0},
         [](auto &c) {
             c.taxRateChanged("20");
             c.purchaseBeforeTaxChanged("100");
             c.sellAfterTaxChanged("150");
             // The after-tax price is worked out again from the untaxed one, 100 * 1.05 = 105.00.
             // The before-tax field is rewritten as "100.00", but the sell price stays as typed.
             c.taxRateChanged("5");
         },
         {{"before", "100.00"}, {"after", "105.00"}, {"sell", "150"}, {"marginSell", "150.00"}}},
        {"an average buying price of 100 at rate 15 shows 86.96 before tax",
         {CartType::customer_purchase, 0, 0, 15},
         [](auto &c) { c.fillFromInsights(100, 130); },
         {{"before", "86.96"}, {"after", "100.00"}, {"sell", "130.00"}, {"marginSell", "130.00"}}},
        {"an empty or unreadable rate leaves the after-tax price equal to the before-tax one",
         {},
         [](auto &c) {
             // The product opened at vat 20, so 80.00 after tax shows that the unreadable text
             // replaced that rate and did not leave it in force.
             c.taxRateChanged("abc");
             c.purchaseBeforeTaxChanged("80");
         },
         {{"after", "80.00"}, {"marginCost", "80.00"}}},
        {"unreadable prices count as 0",
         {},
         [](auto &c) { c.purchaseBeforeTaxChanged("1,5"); },
         {{"after", "0.00"}, {"marginCost", "0.00"}}},
        {"buyback: 200 with a commission of 10 gives a saleback of 220.00, the cost 200 and the price 220",
         {CartType::buyback},
         [](auto &c) { c.buyBackChanged("200"); },
         {{"buyBack", "200"},
          {"saleBack", "220.00"},
          {"after", "200.00"},
          {"sell", "220.00"},
          {"rate", "0.00"},
          {"marginCost", "200.00"},
          {"marginSell", "220.00"}}},
        {"buyback opens at rate 0 with the saleback of the product's cost as its sell price",
         {CartType::buyback},
         [](auto &) {},
         {{"buyBack", "120.00"},
          {"saleBack", "132.00"},
          {"sell", "132.00"},
          {"rate", "0.00"},
          {"marginSell", "132.00"}}},
        {"buyback insights: the sell price is the average buying price plus the commission",
         {CartType::buyback},
         [](auto &c) { c.fillFromInsights(50, 999); },
         {{"buyBack", "50.00"}, {"saleBack", "55.00"}, {"sell", "55.00"}, {"before", "50.00"}}},
        {"a change of condition replaces typed prices with the new averages",
         {},
         [](auto &c) {
             // Both typed prices must disappear: the new average of 60 at rate 20 gives 60 / 1.20
             // = 50.00 before tax, and 90 becomes the sell price.
             c.purchaseBeforeTaxChanged("10");
             c.sellAfterTaxChanged("11");
             c.fillFromInsights(60, 90);
         },
         {{"before", "50.00"},
          {"after", "60.00"},
          {"sell", "90.00"},
          {"marginCost", "60.00"},
          {"marginSell", "90.00"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BatchPriceCalculator calculator = opened(c.opening);
        c.steps(calculator);
        // Only the names a case lists are compared, so a linked value left out of its map is not
        // checked by it.
        for (const auto &[name, value] : c.expected)
            EXPECT_EQ(valueOf(calculator, name).toStdString(), value.toStdString()) << name;
    }
}

TEST(BatchPriceCalculatorTest, ValuesFollowTheStoresDecimals)
{
    ProductModel product;
    product.costPrice = 99.5;
    product.price = 120;
    StoreModel store;
    store.decimal = 0;
    BatchPriceCalculator calculator;
    calculator.initialFill(product, store, CartType::purchase);
    // With no decimals 99.5 is rounded up to 100. The product has no vat set, so before and after
    // tax are the same amount in this test.
    EXPECT_EQ(calculator.purchaseAfterTax, "100");
    EXPECT_EQ(calculator.taxRate, "0");
    store.decimal = 3;
    calculator.initialFill(product, store, CartType::purchase);
    EXPECT_EQ(calculator.purchaseAfterTax, "99.500");
    // A rounding to minus nothing shows as nothing.
    calculator.purchaseBeforeTaxChanged("-0.0001");
    EXPECT_EQ(calculator.purchaseAfterTax, "0.000");
    // A corrupt decimal count is held to the twenty places money is ever written with.
    product.costPrice = 99.5;
    store.decimal = 100000;
    calculator.initialFill(product, store, CartType::purchase);
    // Twenty decimals in all: the 5 takes the first place and nineteen zeros fill the others.
    EXPECT_EQ(calculator.purchaseAfterTax.toStdString(), "99.5" + std::string(19, '0'));
}

} // namespace
} // namespace pos::test
