#pragma once

// The page on which a line of a buying cart (purchase, customer_purchase, buyback) is made: the user picks the
// items' condition, sees what the product has cost and sold for before, sets prices, tax, quantity, expiry, serial
// numbers, notes and custom fields, and "Add to cart" creates the batch on the backend and files a line for it. In
// enquiry mode only the condition, the insights and the prices show, and "Buy Now" hands the product to the buying
// flows.

#include "model/cart_item_model.h"
#include "model/product/product_model.h"
#include "model/product_insight.h"
#include "model/staff.h"
#include "model/store.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"
#include "widget/create_product_batch/batch_price_calculator.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace pos {

class ProductConditionChoices;
class MarginBarWidget;
class ProductBatchModel;
class SaleModel;

class CreateProductBatch : public QWidget
{
    Q_OBJECT
public:
    // `store` and `staff` are the opener's (the session's on a terminal; the chosen store and no staff member in
    // the administration home). The context gives the cart engine, the session, the live condition list and the
    // router.
    CreateProductBatch(ProductModel product, CartType cartType, bool isEnquiry, StoreModel store,
                       std::optional<StaffModel> staff, const ScreenContext &context, QWidget *parent = nullptr);
    ~CreateProductBatch() override;

    const ProductModel &product() const { return m_product; }
    CartType cartType() const { return m_cartType; }
    bool isEnquiry() const { return m_isEnquiry; }
    const BatchPriceCalculator &prices() const { return m_prices; }
    const std::optional<ProductQuickInsightModel> &insights() const { return m_insights; }
    std::optional<QString> selectedCondition() const { return m_selectedCondition; }
    std::optional<QDate> expiryDate() const { return m_expiry; }
    bool busy() const { return m_busy; }
    // The batch made by an earlier press whose line the cart refused; the next press files it again.
    const std::optional<ProductBatchModel> &madeBatch() const { return *m_madeBatch; }

    // Selects a condition as the drop-down does, and loads its insights.
    QCoro::Task<void> selectCondition(QString conditionId);
    // "Add to cart".
    QCoro::Task<void> addToCartPressed();
    // Opens an invoice of the purchase history.
    QCoro::Task<void> openInvoiceDetailScreen(qint64 number);
    // Whole days (24-hour periods, toward zero) from `time` to `now`.
    static qint64 daysSince(qint64 time, qint64 now);

signals:
    // The insights of a condition were drawn (or cleared).
    void insightsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> getProductQuickInsights();
    QCoro::Task<void> _createProductBatch();
    bool _addToCart(const ProductBatchModel &batch, const Number &quantity);
    CartItemModel lineFor(const ProductBatchModel &batch, const Number &quantity) const;
    // The batch made earlier with the values the form gives now.
    static ProductBatchModel withFormValues(ProductBatchModel made, const ProductBatchModel &form);
    void buyNow();
    void viewDashboard();
    void pickExpiry();

    void build();
    void rebuildConditions();
    void rebuildSerialFields();
    void rebuildInsightViews();
    void refreshPriceFields();
    void placeHalves();
    void setBusy(bool busy);
    QWidget *_firstPart();
    QWidget *_secondPart();
    QWidget *_buildInStockCard();
    QWidget *_getAverageBuyingAndSellingPrice(const ProductQuickInsightModel &insights);
    QWidget *_getLast100Purchases(const QList<SaleModel> &purchases);
    QWidget *salesHistoryRows(const ProductQuickInsightModel &insights);
    QLineEdit *priceField(const QString &objectName, const QString &label, QVBoxLayout *into, bool readOnly = false);
    qint64 now() const;

    ProductModel m_product;
    CartType m_cartType;
    bool m_isEnquiry;
    StoreModel m_store;
    std::optional<StaffModel> m_staff;
    const ScreenContext *m_context = nullptr;

    std::optional<QString> m_selectedCondition;
    bool m_busy = false;
    std::optional<QDate> m_expiry;
    QStringList m_categories;
    BatchPriceCalculator m_prices;
    std::optional<ProductQuickInsightModel> m_insights;
    std::unique_ptr<std::optional<ProductBatchModel>> m_madeBatch;
    // The form's values that made m_madeBatch (or last updated it).
    std::unique_ptr<std::optional<ProductBatchModel>> m_sentBatch;

    ProductConditionChoices *m_conditions = nullptr;
    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_scroll = nullptr;
    QBoxLayout *m_halves = nullptr;
    QWidget *m_first = nullptr;
    QWidget *m_second = nullptr;
    QWidget *m_conditionRow = nullptr;
    QComboBox *m_conditionBox = nullptr;
    QWidget *m_stockCard = nullptr;
    QWidget *m_insightBlock = nullptr; // sales history, days to sell, purchase table (first half)
    QWidget *m_averageBlock = nullptr; // the two average cards (second half)
    QWidget *m_noCondition = nullptr;  // "Please select product condition !"
    QLabel *m_noConditions = nullptr;  // the store has no condition at all
    QWidget *m_priceBlock = nullptr;   // the rest of the second half
    QVBoxLayout *m_insightLayout = nullptr;
    QVBoxLayout *m_averageLayout = nullptr;
    QVBoxLayout *m_serialLayout = nullptr;
    MarginBarWidget *m_margin = nullptr;
    QVBoxLayout *m_marginLayout = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_notes = nullptr;
    QString m_description;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_tax = nullptr;
    QLineEdit *m_purchaseBefore = nullptr;
    QLineEdit *m_sellAfter = nullptr;
    QLineEdit *m_buyBack = nullptr;
    QLineEdit *m_saleBack = nullptr;
    QLabel *m_expiryText = nullptr;
    QMap<QString, QLineEdit *> m_customFields;
    QMap<int, QLineEdit *> m_serialFields;
    bool m_filling = false;
};

} // namespace pos
