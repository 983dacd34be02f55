#pragma once

// The long-lived objects a screen may need, as non-owning pointers. The root owns them and fills one context once;
// each module's routes hand it (or the parts a screen takes) to the screens they build. A part the root does not
// have is null.

#include <QtContainerFwd>
#include <QtGlobal>

#include <functional>
#include <optional>

class QString;
class QWidget;

namespace QCoro {
template<typename T>
class Task;
} // namespace QCoro

namespace pos {

class AppRouter;
class AuthenticationProvider;
class CartBloc;
class CartItemModel;
class CloudAuth;
class DocumentDatabase;
class DocumentListener;
class InvoiceModel;
class InvoiceReturnModel;
class MessagingTokenSource;
class ProductBatchModel;
class ProductModel;
class QueryListener;
class SalesModelAPI;
class StaffModel;
class StaffUnlockTerminalBloc;
class StoreModel;
class TerminalAuthBloc;
class TerminalModel;
class UserActivityProvider;
enum class CartType;
enum class InvoiceType;
enum class ReserveType;
struct ImageFile;
struct ImageUploadServices;

// Opens the picture picker over `context`: the chosen file, or nothing when cancelled.
using ImagePicker = std::function<QCoro::Task<std::optional<ImageFile>>(QWidget *context)>;
// A page about one store made by another module (the administration home shows the store's settings with it).
using StorePageFactory = std::function<QWidget *(const StoreModel &store, QWidget *parent)>;
// A page about one store that starts from a text (a create page's first name), made by another module.
using NamedStorePageFactory = std::function<QWidget *(const StoreModel &store, const QString &text, QWidget *parent)>;
// The store's terminals, for the administration home.
using TerminalListFactory = StorePageFactory;
// The payment screen of a cart flow, made by the payment module for the billing sections that open it.
using CartPaymentScreenFactory = std::function<QWidget *(CartType cartType)>;
// A page about one product of a store made by another module (the create-batch page opens the product's dashboard).
using ProductPageFactory = std::function<QWidget *(const ProductModel &product, const StoreModel &store)>;
// A posted document's detail page made by another module (the reserve reports open a sales invoice with it).
using InvoiceViewFactory = std::function<QWidget *(const InvoiceModel &invoice, const StoreModel &store)>;
// The wallet ledger of one customer or supplier (by id) in a store, made by the ledger module; the terminal and
// staff member are none in the administration home.
using PartyLedgerFactory = std::function<QWidget *(const QString &partyId, const StoreModel &store,
                                                   const std::optional<TerminalModel> &terminal,
                                                   const std::optional<StaffModel> &staff)>;
// The administrator's businesses, made by the business module: a store chosen on one of them goes to
// `onStoreSelected`, then `afterStoreSelected` runs.
using BusinessListFactory = std::function<QWidget *(std::function<void(StoreModel)> onStoreSelected,
                                                    std::function<void()> afterStoreSelected, QWidget *parent)>;
// The wizard that sets up a new store, made by the onboarding module, opened as a page of its own.
using OnboardScreenFactory = std::function<QWidget *()>;
// Rewrites a picked line before it enters the cart, or vetoes it with none.
using PickedLinePreparation = std::function<QCoro::Task<std::optional<CartItemModel>>(
    CartItemModel line, std::optional<ProductBatchModel> batch)>;
// The catalogue's create page of a product for a store, pre-filled with a scanned code (empty: none) and a product
// (null: none), made by the product module for the buying screens.
using AddProductScreenFactory =
    std::function<QWidget *(const StoreModel &store, const QString &barcode, const ProductModel *product)>;
// A grid of a store's open purchase reserves with a tick box per row, all rows at once, made by the reserves module:
// the view, and the invoices ticked on it in the order the grid lists its selection.
struct TickedReserveGrid
{
    QWidget *view = nullptr;
    std::function<QList<InvoiceModel>()> ticked;
};
using PurchaseReserveGridFactory =
    std::function<TickedReserveGrid(const StoreModel &store, qint64 from, qint64 to, const QString &query,
                                    const QString &searchField, QWidget *parent)>;
// The page that settles several reserved invoices of one kind together, made by the reserves module.
using BulkSettleScreenFactory = std::function<QWidget *(ReserveType reserveType, const QList<InvoiceModel> &invoices)>;
// The sales module's product listing picking into another flow's cart (the sales return's Exchange tab): every
// picked line passes `prepare`; scanned codes reach it only while `scanEnabled` says so.
// The main dashboard of a store for the administration home, whose count cards switch the home to the entry they
// name with `switchPage`.
using DashboardPageFactory =
    std::function<QWidget *(const StoreModel &store, std::function<void(int)> switchPage, QWidget *parent)>;
using SalesProductListingFactory =
    std::function<QWidget *(const StoreModel &store, CartType cartType, std::function<bool()> scanEnabled,
                            PickedLinePreparation prepare, QWidget *parent)>;

// The sales module's pieces that the self-checkout kiosk shows on the guest-sales flow: the cart lines, the product
// listing in kiosk mode (a read-only field typed into by the on-screen keyboard, no scanner, its own search text,
// empty when made) and the scan handling of one code, as if it had been scanned with the kiosk shown.
struct KioskSalesParts
{
    std::function<QWidget *(const StoreModel &store, const StaffModel &staff, const TerminalModel &terminal,
                            QWidget *parent)>
        cartLines;
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> productListing;
    std::function<QCoro::Task<void>(QString barcode, StoreModel store, QWidget *context)> scanBarcode;
};
// A page of the linked terminal made by another module, opened over the caller (the kiosk's printer settings).
using TerminalPageFactory = std::function<QWidget *()>;

// The read-only page of a return document made by another module.
using ReturnViewFactory = std::function<QWidget *(const InvoiceReturnModel &invoiceReturn, const StoreModel &store)>;
// The page of a buyback pledge: the invoice, its whole bundle and the terminal (none outside a terminal session).
using BuyBackPurchaseViewFactory =
    std::function<QWidget *(const InvoiceModel &invoice, const SalesModelAPI &bundle,
                            const std::optional<TerminalModel> &terminal, const StoreModel &store)>;
// The dialog that cancels pledged items, shown over `parent`'s window; it reports its failures itself.
using BuyBackPurchaseCancelDialogFactory =
    std::function<QWidget *(const StoreModel &store, const TerminalModel &terminal, const InvoiceModel &invoice,
                            const StaffModel &staff, QWidget *parent)>;
// A page about one staff member of a store (the staff dashboard).
using StaffPageFactory = std::function<QWidget *(const StaffModel &staff, const StoreModel &store)>;
// The views, dialogs and screens of the purchasing, return and buyback modules and the staff dashboard, as report
// grids, notifications and cards open them (widget/openers/ looks them up). The sales and purchase invoice pages are
// the context's own `salesInvoiceView` and `purchaseInvoiceView`. An entry left empty opens the busy page.
struct ScreenOpeners
{
    ReturnViewFactory purchaseReturnView;
    ReturnViewFactory salesReturnView;
    BuyBackPurchaseViewFactory buyBackPurchaseView;
    std::function<QWidget *(const InvoiceModel &invoice, const StoreModel &store)> buyBackSalesView;
    BuyBackPurchaseCancelDialogFactory buyBackPurchaseCancelDialog;
    std::function<QWidget *(const StoreModel &store, QWidget *parent)> buyBackExtendHistory;
    StaffPageFactory staffDashboard;
    std::function<QWidget *(QWidget *parent)> assistantButton; // the title bar's "AI Assistant" (the kiosk module's)
};
// The report of one invoice type: the session's staff member and terminal (none in the administration home), the
// back control and the return action.
using InvoiceReportFactory = std::function<QWidget *(
    InvoiceType type, const StoreModel &store, const std::optional<StaffModel> &staff,
    const std::optional<TerminalModel> &terminal, bool showBackButton, bool allowReturns, QWidget *parent)>;
// The sales (false) or purchase (true) reserve report of a store, made by the reserves module.
using ReserveReportFactory = std::function<QWidget *(bool purchase, const StoreModel &store, QWidget *parent)>;

struct ScreenContext
{
    AuthenticationProvider *session = nullptr;
    UserActivityProvider *activity = nullptr;
    CartBloc *cartBloc = nullptr;
    TerminalAuthBloc *terminalAuthBloc = nullptr;
    StaffUnlockTerminalBloc *staffUnlockTerminalBloc = nullptr;
    AppRouter *router = nullptr;
    // The cloud sign-in.
    CloudAuth *cloudAuth = nullptr;
    // The document database read with the signed-in user's ID token, and what follows its documents.
    DocumentDatabase *database = nullptr;
    DocumentListener *listener = nullptr;
    // Follows the results of queries of `database` (the live lists).
    QueryListener *queryListener = nullptr;
    // The picture upload and the picture picker.
    const ImageUploadServices *upload = nullptr;
    const ImagePicker *pickImage = nullptr;
    // The messaging token sent at sign-in; null: the installed source.
    MessagingTokenSource *messaging = nullptr;
    // The current time in epoch milliseconds, as records and rules read it.
    qint64 (*nowMs)() = nullptr;
    // The terminals of a store, for the administration home's "Point of Sales" page; null: none.
    const TerminalListFactory *terminalScreen = nullptr;
    // The settings of a store, for the administration home; null: none.
    const StorePageFactory *storeSettingsScreen = nullptr;
    // The administration home's till reports of a store; null: none.
    const StorePageFactory *terminalHistoryScreen = nullptr;
    const StorePageFactory *terminalDiscrepancyScreen = nullptr;
    // The payment screen of a cart flow; null: none (the busy page stands in).
    const CartPaymentScreenFactory *cartPaymentScreen = nullptr;
    // The administration home's category list of a store, and the create page of a category for a store (the
    // product forms open it); null: none.
    const StorePageFactory *categoryListScreen = nullptr;
    const StorePageFactory *createCategoryScreen = nullptr;
    // The create page of a category for a store with a first name (the product form's category search offers it).
    const NamedStorePageFactory *createNamedCategoryScreen = nullptr;
    // The create page of a customer for a store with a first name (the customer pickers offer it); null: none.
    const NamedStorePageFactory *createCustomerScreen = nullptr;
    // The administration home's product list of a store; null: none.
    const StorePageFactory *productListScreen = nullptr;
    // The administration home's customer and supplier lists of a store; null: none.
    const StorePageFactory *customerListScreen = nullptr;
    const StorePageFactory *supplierListScreen = nullptr;
    // The wallet ledgers the party lists open; null: none (the busy page stands in).
    const PartyLedgerFactory *customerLedgerScreen = nullptr;
    const PartyLedgerFactory *supplierLedgerScreen = nullptr;
    // The detail page of a sales invoice; null: none.
    const InvoiceViewFactory *salesInvoiceView = nullptr;
    // The detail page of a purchase invoice (the purchasing screens make it); null: none.
    const InvoiceViewFactory *purchaseInvoiceView = nullptr;
    // The dashboard of a product without its own buy-in action; null: none (the busy page stands in).
    const ProductPageFactory *productDashboardScreen = nullptr;
    // The administration home's "My Businesses" page and the store set-up wizard; null: none.
    const BusinessListFactory *businessListScreen = nullptr;
    const OnboardScreenFactory *onboardScreen = nullptr;
    // The sales product listing for the sales return's Exchange tab; null: none (the busy page stands in).
    const SalesProductListingFactory *salesProductListing = nullptr;
    // The catalogue's create page of a product (the buying screens' "Add to Catalogue" and scans of unknown codes);
    // null: none (the busy page stands in).
    const AddProductScreenFactory *addProductScreen = nullptr;
    // The open purchase reserves with ticks, and the bulk settle page (the supplier's unpaid invoices); null: none.
    const PurchaseReserveGridFactory *purchaseReserveGrid = nullptr;
    const BulkSettleScreenFactory *bulkSettleScreen = nullptr;
    // The administration home's stock-takes and stock-take task report of a store; null: none.
    const StorePageFactory *reconciliationScreen = nullptr;
    const StorePageFactory *reconciliationReportsScreen = nullptr;
    // The administration home's staff list and item-level transaction logs of a store; null: none.
    const StorePageFactory *staffListScreen = nullptr;
    const StorePageFactory *transactionLogsScreen = nullptr;
    // The sales pieces of the self-checkout kiosk, and the printer settings it opens; null: none (the busy page
    // stands in).
    const KioskSalesParts *kioskSales = nullptr;
    const TerminalPageFactory *printerConfigScreen = nullptr;
    // The administration home's dashboard, store insights and product trends of a store; null: none.
    const DashboardPageFactory *dashboardScreen = nullptr;
    const StorePageFactory *insightsScreen = nullptr;
    const StorePageFactory *productTrendsScreen = nullptr;
    // The administration home's lost stock of a store (the batch viewer opens it too); null: none.
    const StorePageFactory *lostStockScreen = nullptr;
    // The table of openers of other modules' views, dialogs and screens; null: every one opens the busy page.
    const ScreenOpeners *openers = nullptr;
    // The report of an invoice type and the reserve reports (the reports hub shows them); null: the busy page.
    const InvoiceReportFactory *invoiceReportScreen = nullptr;
    const ReserveReportFactory *reserveReportScreen = nullptr;
    // The administration home's reports hub and transaction history of a store; null: none.
    const StorePageFactory *reportHomeScreen = nullptr;
    const StorePageFactory *transactionHistoryScreen = nullptr;
    // The administration home's buyback reports of a store; null: none.
    const StorePageFactory *buybackReportsScreen = nullptr;
};

} // namespace pos
