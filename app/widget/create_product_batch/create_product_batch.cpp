/*
 * Builds the page that turns a product and a chosen condition into a batch and files that batch as
 * a cart line. The constructor fills m_prices and build() lays out the widgets; choosing a
 * condition fetches insights, which refill the prices and the history views. Typing in a price
 * field goes to m_prices, and refreshPriceFields writes the linked values back. Add to cart checks
 * the form, asks the cart for a refusal, saves the batch and only then files the line. Coroutines
 * that touch the page after an await test a QPointer first, because the page can close meanwhile.
 */
#include "widget/create_product_batch/create_product_batch.h"
#include "model/whole_number.h"
#include "route/pages/invoice_view_pages.h"
#include "route/pages/product_pages.h"
#include "widget/create_product_batch/expiry_date_picker.h"

#include "bloc/cart_bloc.h"
#include "bloc/cart_bloc_checkout.h"
#include "bloc/cart_unique_key_generator.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/invoice.h"
#include "model/invoice_line.h"
#include "model/json.h"
#include "model/product/category_model.h"
#include "model/product_batch_model.h"
#include "model/sales_model_api.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "route/route_paths.h"
#include "util/api/insight_api.h"
#include "util/api/invoice_api.h"
#include "util/api/product_api.h"
#include "util/clock.h"
#include "util/helper.h"
#include "util/input_formatters.h"
#include "util/money.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/app_theme.h"
#include "widget/busy_spinner.h"
#include "widget/buy_in/buy_in_dialog.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/formatted_line_edit.h"
#include "widget/network_image.h"
#include "widget/openers/screen_openers.h"
#include "widget/product_condition/product_condition_choices.h"
#include "widget/tiles/margin_bar_widget.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pos {

namespace {

const QString kNoConditionsText = QStringLiteral("No product conditions are set up for this store");

// The widest page that still stacks its halves: 991 stacks them, 992 puts them side by side.
constexpr int kTabletMaxWidth = 991;

QString taxLabel(const StoreModel &store)
{
    // Compared in lower case, so INR and inr both give the GST wording. The same text labels the
    // tax field and names it in the message about an unreadable rate.
    return store.currencyCode.toLower().contains(QStringLiteral("inr")) ? QStringLiteral("Goods and Services Tax (GST)")
                                                                        : QStringLiteral("Value Added Tax (VAT)");
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A labelled text field added to `into`.
QLineEdit *labelledField(const QString &label, const QString &objectName, const QString &hint, QVBoxLayout *into,
                         QWidget *parent)
{
    into->addWidget(new QLabel(label, parent));
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setAccessibleName(label);
    into->addWidget(field);
    return field;
}

// Deletes what the layout holds at once (nothing in it is the sender of the event being handled).
void clearNow(QLayout *layout)
{
    // Each item is taken out before it is deleted, so the loop ends with an empty layout. A nested
    // layout is emptied first, because deleting a layout does not delete the widgets it arranges.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        if (QLayout *child = item->layout())
            clearNow(child);
        delete item;
    }
}

// Why a text the page must read as a number cannot be read; none when it can. An empty text reads as `empty`.
std::optional<double> strictNumber(const QString &text, std::optional<double> empty)
{
    // The caller decides what a blank means. The quantity passes 1, so a blank field counts as one
    // unit; the sell price passes no value, so a blank is reported like any unreadable text.
    if (text.trimmed().isEmpty())
        return empty;
    return tryParseDouble(text);
}

QString unreadable(const QString &field)
{
    return QStringLiteral("%1 is not a valid number").arg(field);
}

} // namespace

// The context is kept by address, so it must outlive the page. m_madeBatch and m_sentBatch start
// as allocated but empty optionals, which is why later code dereferences the pointers without a
// test and asks only whether the optional holds a batch.
CreateProductBatch::CreateProductBatch(ProductModel product, CartType cartType, bool isEnquiry, StoreModel store,
                                       std::optional<StaffModel> staff, const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_product(std::move(product))
    , m_cartType(cartType)
    , m_isEnquiry(isEnquiry)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_context(&context)
    , m_madeBatch(std::make_unique<std::optional<ProductBatchModel>>())
    , m_sentBatch(std::make_unique<std::optional<ProductBatchModel>>())
{
    setObjectName(QStringLiteral("createProductBatch"));
    // The first build's fill: later rebuilds keep what the user typed.
    m_categories = m_product.categories;
    m_description = m_product.description;
    // Comes before build(), which ends by writing these prices into the fields and drawing the
    // margin bar from them.
    m_prices.initialFill(m_product, m_store, m_cartType);
    build();
}

CreateProductBatch::~CreateProductBatch() = default;

qint64 CreateProductBatch::now() const
{
    // A clock supplied by the context takes precedence over the system one; the batch's
    // timestamps, the stock ages and the expiry picker's current day all come from here.
    return m_context->nowMs ? m_context->nowMs() : Clock::nowMs();
}

qint64 CreateProductBatch::daysSince(qint64 time, qint64 now)
{
    // Integer division drops the started day: 47 hours give 1, and anything under 24 hours gives
    // 0.
    return (now - time) / (24LL * 60 * 60 * 1000);
}

// Lays out the bar, the form and the busy page, then fills them. The fill calls at the end write
// into widgets that _firstPart and _secondPart create, so they must stay after both.
void CreateProductBatch::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("appBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 12, 6);
    auto *close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, [this] { Navigator::closeScreen(this); });
    barRow->addWidget(close, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = heading(QStringLiteral("Please select condition to view product insights"), bar);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont = scaledFont(titleFont, 1.3);
    title->setFont(titleFont);
    titles->addWidget(title);
    if (!m_isEnquiry) {
        auto *subtitle = new QLabel(QStringLiteral("Please fill out all fields to buy this item"), bar);
        subtitle->setObjectName(QStringLiteral("subtitle"));
        subtitle->setStyleSheet(QStringLiteral("color: grey;"));
        titles->addWidget(subtitle);
    }
    barRow->addLayout(titles, 1);
    if (m_isEnquiry) {
        auto *buy = new QPushButton(QStringLiteral("Buy Now"), bar);
        buy->setObjectName(QStringLiteral("buyNowButton"));
        buy->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        buy->setStyleSheet(QStringLiteral("QPushButton { background: #1565C0; color: white; padding: 6px 12px; }"));
        connect(buy, &QPushButton::clicked, this, [this] { buyNow(); });
        barRow->addWidget(buy);
    }
    auto *dashboard = new QPushButton(QStringLiteral("View Dashboard"), bar);
    dashboard->setObjectName(QStringLiteral("viewDashboardButton"));
    dashboard->setFlat(true);
    connect(dashboard, &QPushButton::clicked, this, [this] { viewDashboard(); });
    barRow->addWidget(dashboard);
    column->addWidget(bar);

    m_stack = new QStackedWidget(this);
    m_scroll = new QScrollArea(m_stack);
    // The body follows the width of the view, so the two halves share the room there is instead of
    // keeping their preferred width and scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(m_scroll);
    m_halves = new QBoxLayout(QBoxLayout::LeftToRight, body);
    m_halves->setContentsMargins(16, 16, 16, 16);
    m_halves->setSpacing(24);
    // Both parts are created without a parent and stay outside any layout until placeHalves puts
    // them into m_halves, which gives them the body as parent.
    m_first = _firstPart();
    m_second = _secondPart();
    m_scroll->setWidget(body);
    m_stack->addWidget(m_scroll);
    auto *busyPage = new QWidget(m_stack);
    busyPage->setObjectName(QStringLiteral("busyPage"));
    auto *busyColumn = new QVBoxLayout(busyPage);
    busyColumn->addWidget(new BusySpinner(40, getPrimaryColor(), busyPage), 0, Qt::AlignCenter);
    // The form is index 0 of the stack and this page index 1; setBusy switches by these numbers,
    // so the order of the two addWidget calls matters.
    m_stack->addWidget(busyPage);
    column->addWidget(m_stack, 1);

    m_conditions = new ProductConditionChoices(m_context->queryListener, this);
    connect(m_conditions, &ProductConditionChoices::changed, this, [this] { rebuildConditions(); });
    // Called once by hand, so the condition row is right before the first changed signal, whether
    // or not conditions are already there.
    rebuildConditions();
    rebuildInsightViews();
    refreshPriceFields();
    placeHalves();
}

// Puts the halves in the order the width asks for. Stacked, the second part with the prices comes
// on top; side by side, it stands on the right.
void CreateProductBatch::placeHalves()
{
    const bool stacked = width() <= kTabletMaxWidth;
    // Both are taken out first because the order changes as well as the direction, and a box
    // layout appends what is added.
    m_halves->removeWidget(m_first);
    m_halves->removeWidget(m_second);
    if (stacked) {
        m_halves->setDirection(QBoxLayout::TopToBottom);
        m_halves->addWidget(m_second);
        m_halves->addWidget(m_first);
    } else {
        m_halves->setDirection(QBoxLayout::LeftToRight);
        m_halves->addWidget(m_first, 1, Qt::AlignTop);
        m_halves->addWidget(m_second, 1, Qt::AlignTop);
    }
    // Stretch belongs to a position in the layout, not to a widget, so it is set again after the
    // halves have been put back.
    m_halves->setStretch(0, 1);
    m_halves->setStretch(1, 1);
    // Remembers the arrangement in use, which resizeEvent compares with the one the new width asks
    // for.
    setProperty("stacked", stacked);
}

void CreateProductBatch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool stacked = width() <= kTabletMaxWidth;
    // Only crossing the limit moves the halves: going from 1000 to 980 does, going from 1000 to
    // 1200 does not. The page's width during construction need not be its final one, so the first
    // resize may already switch.
    if (property("stacked").toBool() != stacked)
        placeHalves();
}

QWidget *CreateProductBatch::_firstPart()
{
    auto *part = new QWidget;
    part->setObjectName(QStringLiteral("firstPart"));
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_conditionRow = new QWidget(part);
    m_conditionRow->setObjectName(QStringLiteral("conditionRow"));
    auto *conditionRow = new QHBoxLayout(m_conditionRow);
    conditionRow->setContentsMargins(0, 0, 0, 0);
    m_conditionBox = new QComboBox;
    m_conditionBox->setObjectName(QStringLiteral("conditionDropDown"));
    m_conditionBox->setPlaceholderText(QStringLiteral("Select Product Condition"));
    // activated comes only from the user's choice, so the setCurrentIndex calls elsewhere do not
    // start another load. The returned task is dropped; a QCoro task starts at once and runs on
    // without being awaited.
    connect(m_conditionBox, &QComboBox::activated, this, [this](int index) {
        const QString id = m_conditionBox->itemData(index).toString();
        if (!id.isEmpty())
            selectCondition(id);
    });
    conditionRow->addWidget(new DropDownWidget(m_conditionBox, QStringLiteral("Product Condition")), 1);
    // A store without any condition could never buy in: say so rather than leave the form waiting for a choice.
    m_noConditions = new QLabel(kNoConditionsText, m_conditionRow);
    m_noConditions->setObjectName(QStringLiteral("noConditionsText"));
    m_noConditions->setWordWrap(true);
    m_noConditions->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    m_noConditions->hide();
    conditionRow->addWidget(m_noConditions, 1);
    // An empty widget holds the card's place until insights arrive; rebuildInsightViews deletes
    // and replaces it on each call.
    m_stockCard = new QWidget(m_conditionRow);
    conditionRow->addWidget(m_stockCard);
    column->addWidget(m_conditionRow);

    m_name = labelledField(QStringLiteral("Name"), QStringLiteral("nameField"), QString(), column, part);
    m_name->setText(m_product.name);
    // An enquiry has no notes field, so lineFor tests the pointer and sends an empty note in that
    // case.
    if (!m_isEnquiry) {
        m_notes = labelledField(QStringLiteral("Notes"), QStringLiteral("notesField"),
                                QStringLiteral("Additional info about the product for future reference"), column, part);
    }
    for (const QString &name : m_product.customFields) {
        // Keyed by the custom field's name, which becomes the key in the batch's customFields when
        // the batch is saved.
        m_customFields.insert(name, labelledField(name, QStringLiteral("customField:") + name,
                                                  QStringLiteral("Provide data for ") + name, column, part));
    }

    auto *categories = new QWidget(part);
    categories->setObjectName(QStringLiteral("categoryRow"));
    auto *categoryRow = new QHBoxLayout(categories);
    categoryRow->setContentsMargins(0, 0, 0, 0);
    categoryRow->addWidget(heading(QStringLiteral("Category"), categories));
    for (const QString &id : m_categories) {
        auto *chip = new QWidget(categories);
        chip->setObjectName(QStringLiteral("categoryChip:") + id);
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(4, 2, 8, 2);
        chip->hide();
        // The chip takes its place in the row now and is shown when its category arrives, so the
        // chips keep the product's order whichever reply comes first.
        categoryRow->addWidget(chip);
        QPointer<QWidget> guard(chip);
        // One coroutine per category, none waiting for another. The lambda captures nothing and
        // takes its values as parameters, because those are copied into the coroutine's frame
        // while captures would die with the temporary lambda at the first await.
        [](QPointer<QWidget> chip, QString id) -> QCoro::Task<void> {
            std::optional<CategoryModel> category;
            try {
                const ApiResponse reply = co_await api::getCategoryByID(id);
                if (reply.isSuccess())
                    category = CategoryModel::fromJson(reply.data.get());
            } catch (const std::exception &) {
                // A category that cannot be had shows no chip.
            }
            // The page may have been closed during the request, taking the chip with it, so the
            // guard is tested before the chip's layout is touched.
            if (!chip || !category)
                co_return;
            auto *row = static_cast<QHBoxLayout *>(chip->layout());
            auto *picture = new NetworkImage(category->image, QSize(24, 24), chip);
            row->addWidget(picture);
            auto *name = new QLabel(category->name, chip);
            name->setObjectName(QStringLiteral("categoryName"));
            row->addWidget(name);
            chip->show();
        }(guard, id);
    }
    categoryRow->addStretch(1);
    column->addWidget(categories);

    m_insightBlock = new QWidget(part);
    m_insightBlock->setObjectName(QStringLiteral("insightBlock"));
    m_insightLayout = new QVBoxLayout(m_insightBlock);
    m_insightLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_insightBlock);
    column->addStretch(1);
    return part;
}

// Adds a caption, a currency prefix and a line edit to the given column and returns the edit for
// the caller to connect. The accessible name repeats the caption because that is a separate label.
QLineEdit *CreateProductBatch::priceField(const QString &objectName, const QString &label, QVBoxLayout *into,
                                          bool readOnly)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(label, box));
    auto *row = new QHBoxLayout;
    auto *prefix = new QLabel(m_store.currencyCode + QLatin1Char(' '), box);
    prefix->setObjectName(objectName + QStringLiteral("Prefix"));
    row->addWidget(prefix);
    auto *field = new QLineEdit(box);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    field->setReadOnly(readOnly);
    row->addWidget(field, 1);
    column->addLayout(row);
    into->addWidget(box);
    return field;
}

// Builds the parts that follow the choice of a condition. Which price fields exist depends on the
// flow, and refreshPriceFields skips a null one. An enquiry gets the price fields but no tax,
// quantity, expiry, serial numbers or buttons.
QWidget *CreateProductBatch::_secondPart()
{
    auto *part = new QWidget;
    part->setObjectName(QStringLiteral("secondPart"));
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *noCondition = new QLabel(QStringLiteral("Please select product condition !"), part);
    noCondition->setObjectName(QStringLiteral("noConditionText"));
    m_noCondition = noCondition;
    column->addWidget(m_noCondition);

    m_averageBlock = new QWidget(part);
    m_averageBlock->setObjectName(QStringLiteral("averageBlock"));
    m_averageLayout = new QVBoxLayout(m_averageBlock);
    m_averageLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_averageBlock);

    m_priceBlock = new QWidget(part);
    m_priceBlock->setObjectName(QStringLiteral("priceBlock"));
    auto *prices = new QVBoxLayout(m_priceBlock);
    prices->setContentsMargins(0, 0, 0, 0);
    auto *marginHolder = new QWidget(m_priceBlock);
    m_marginLayout = new QVBoxLayout(marginHolder);
    m_marginLayout->setContentsMargins(0, 0, 0, 0);
    prices->addWidget(marginHolder);

    auto *priceRow = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    priceRow->addLayout(left, 1);
    priceRow->addLayout(right, 1);
    prices->addLayout(priceRow);
    if (m_cartType == CartType::buyback) {
        m_buyBack = priceField(QStringLiteral("buyBackField"), QStringLiteral("BuyBack"), left);
        // Lets through an optional plus, digits with an optional decimal part, or a decimal part
        // alone: 12., .5 and +3 pass, while -1 and 1e3 are refused and the field keeps its text.
        installFormatter(m_buyBack, std::make_shared<WholeMatchFormatter>(QRegularExpression(
                                        QStringLiteral("^[+]?([0-9]+(?:[\\.][0-9]*)?|\\.[0-9]+)$"))));
        // The text the field kept, after its input rule.
        connect(m_buyBack, &QLineEdit::textEdited, this, [this] {
            m_prices.buyBackChanged(m_buyBack->text());
            refreshPriceFields();
        });
        m_saleBack = priceField(QStringLiteral("saleBackField"), QStringLiteral("SaleBack"), right, true);
    } else {
        m_purchaseBefore =
            priceField(QStringLiteral("purchaseBeforeTaxField"), QStringLiteral("Purchase (Before Taxes)"), left);
        // textEdited reports the user's typing but not setText, so the values that
        // refreshPriceFields writes into the fields do not come back here as new edits.
        connect(m_purchaseBefore, &QLineEdit::textEdited, this, [this] {
            m_prices.purchaseBeforeTaxChanged(m_purchaseBefore->text());
            refreshPriceFields();
        });
        m_sellAfter = priceField(QStringLiteral("sellAfterTaxField"), QStringLiteral("Sell (After Taxes)"), right);
        connect(m_sellAfter, &QLineEdit::textEdited, this, [this] {
            m_prices.sellAfterTaxChanged(m_sellAfter->text());
            refreshPriceFields();
        });
    }

    if (!m_isEnquiry) {
        auto *taxRow = new QHBoxLayout;
        auto *taxColumn = new QVBoxLayout;
        taxColumn->addWidget(new QLabel(taxLabel(m_store), m_priceBlock));
        auto *taxLine = new QHBoxLayout;
        taxLine->addWidget(new QLabel(QStringLiteral("% "), m_priceBlock));
        m_tax = new QLineEdit(m_priceBlock);
        m_tax->setObjectName(QStringLiteral("taxRateField"));
        m_tax->setAccessibleName(taxLabel(m_store));
        // The buyback flow is filled with a rate of 0, and the disabled field keeps the user from
        // changing it.
        m_tax->setEnabled(m_cartType != CartType::buyback);
        connect(m_tax, &QLineEdit::textEdited, this, [this] {
            m_prices.taxRateChanged(m_tax->text());
            refreshPriceFields();
        });
        taxLine->addWidget(m_tax, 1);
        taxColumn->addLayout(taxLine);
        taxRow->addLayout(taxColumn, 1);
        auto *quantityColumn = new QVBoxLayout;
        quantityColumn->addWidget(new QLabel(QStringLiteral("Quantity"), m_priceBlock));
        m_quantity = new QLineEdit(m_priceBlock);
        m_quantity->setObjectName(QStringLiteral("quantityField"));
        m_quantity->setAccessibleName(QStringLiteral("Quantity"));
        // With serial numbers the quantity runs from 1 to 99, which also bounds how many serial
        // fields are built. Without them any whole number that does not start with 0 is taken.
        installFormatter(m_quantity, std::make_shared<WholeMatchFormatter>(QRegularExpression(
                                         m_product.enableSerialNumber ? QStringLiteral("^[1-9]\\d?$")
                                                                      : QStringLiteral("^[1-9]+[0-9]*$"))));
        // textChanged also reports a text set by code, so the number of serial fields follows the
        // quantity however it was changed.
        if (m_product.enableSerialNumber)
            connect(m_quantity, &QLineEdit::textChanged, this, [this] { rebuildSerialFields(); });
        quantityColumn->addWidget(m_quantity);
        taxRow->addLayout(quantityColumn, 1);
        prices->addLayout(taxRow);

        auto *expiry = new QPushButton(m_priceBlock);
        expiry->setObjectName(QStringLiteral("expiryButton"));
        expiry->setFlat(true);
        auto *expiryRow = new QHBoxLayout(expiry);
        auto *calendarIcon = new QLabel(expiry);
        calendarIcon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(18, 18));
        expiryRow->addWidget(calendarIcon);
        expiryRow->addWidget(new QLabel(QStringLiteral("Date of Expiry"), expiry));
        m_expiryText = new QLabel(expiry);
        m_expiryText->setObjectName(QStringLiteral("expiryText"));
        expiryRow->addWidget(m_expiryText, 1);
        // A child of the expiry button that takes its own clicks, so clearing the date does not
        // open the picker.
        auto *clear = new QToolButton(expiry);
        clear->setObjectName(QStringLiteral("clearExpiryButton"));
        clear->setText(QStringLiteral("✕"));
        clear->setToolTip(QStringLiteral("Clear"));
        connect(clear, &QToolButton::clicked, this, [this] {
            // An empty m_expiry leaves the batch's expireOn unset when it is saved.
            m_expiry.reset();
            m_expiryText->clear();
        });
        expiryRow->addWidget(clear);
        // A push button sizes itself by its own text and icon and not by a layout placed on it, so
        // the height for the row inside is given here.
        expiry->setMinimumHeight(40);
        connect(expiry, &QPushButton::clicked, this, [this] { pickExpiry(); });
        prices->addWidget(expiry);

        auto *serials = new QWidget(m_priceBlock);
        serials->setObjectName(QStringLiteral("serialFields"));
        m_serialLayout = new QVBoxLayout(serials);
        m_serialLayout->setContentsMargins(0, 0, 0, 0);
        prices->addWidget(serials);

        auto *buttons = new QHBoxLayout;
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_priceBlock);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setFixedHeight(50);
        connect(cancel, &QPushButton::clicked, this, [this] { Navigator::closeScreen(this); });
        auto *add = new QPushButton(QStringLiteral("Add to cart"), m_priceBlock);
        add->setObjectName(QStringLiteral("addToCartButton"));
        add->setFixedHeight(50);
        add->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; }").arg(getPrimaryColor().name()));
        connect(add, &QPushButton::clicked, this, [this] { addToCartPressed(); });
        buttons->addWidget(cancel, 1);
        buttons->addWidget(add, 1);
        prices->addLayout(buttons);
    }
    column->addWidget(m_priceBlock);
    column->addStretch(1);
    return part;
}

void CreateProductBatch::rebuildConditions()
{
    const QList<ProductConditionModel> &conditions = m_conditions->conditions();
    // Nothing in its place until conditions arrive; a result without any is said.
    m_conditionBox->parentWidget()->setVisible(!conditions.isEmpty());
    m_noConditions->setVisible(m_conditions->hasResult() && conditions.isEmpty());
    // Clearing and refilling moves the current index several times; with the signals blocked, none
    // of that reaches what listens to the box.
    m_conditionBox->blockSignals(true);
    m_conditionBox->clear();
    for (const ProductConditionModel &condition : conditions)
        m_conditionBox->addItem(condition.name, condition.id);
    // The selection is found again by id, since its position may differ in the new list. Without a
    // selection, or when its id is not listed, the index is -1 and the placeholder shows.
    m_conditionBox->setCurrentIndex(m_selectedCondition ? m_conditionBox->findData(*m_selectedCondition) : -1);
    m_conditionBox->blockSignals(false);
}

void CreateProductBatch::rebuildSerialFields()
{
    if (!m_serialLayout || !m_product.enableSerialNumber)
        return;
    // Every change of the quantity starts the serial numbers afresh.
    clearNow(m_serialLayout);
    // The fields were deleted just above, so the map of pointers to them is emptied before
    // anything can read it.
    m_serialFields.clear();
    const QString quantity = m_quantity->text();
    // A cleared quantity counts as one unit, as it does when the batch is made. Otherwise the
    // field's input rule keeps the number between 1 and 99.
    const int count = quantity.isEmpty() ? 1 : quantity.toInt();
    auto *holder = m_serialLayout->parentWidget();
    for (int index = 0; index < count; ++index) {
        auto *label = new QLabel(QStringLiteral("IMEI / Serial Number - %1").arg(index + 1), holder);
        m_serialLayout->addWidget(label);
        auto *field = new QLineEdit(holder);
        field->setObjectName(QStringLiteral("serialField:%1").arg(index));
        field->setMaxLength(99);
        field->setAccessibleName(label->text());
        m_serialLayout->addWidget(field);
        if (index > 0) {
            // Enter in one serial field moves the focus to the next. The new field is the
            // connection's context, so the connection ends when either field is deleted.
            QLineEdit *previous = m_serialFields.value(index - 1);
            connect(previous, &QLineEdit::returnPressed, field, [field] { field->setFocus(); });
        }
        m_serialFields.insert(index, field);
    }
}

// Writes the linked values into the fields this flow has and redraws the margin bar. It runs after
// each change of m_prices, both from typing and from a fill.
void CreateProductBatch::refreshPriceFields()
{
    const auto show = [](QLineEdit *field, const QString &text) {
        // setText moves the caret to the end, so a field that already shows its value is left
        // alone; above all the one being typed in, whose text m_prices holds as typed.
        if (field && field->text() != text)
            field->setText(text);
    };
    show(m_purchaseBefore, m_prices.purchaseBeforeTax);
    show(m_sellAfter, m_prices.sellAfterTax);
    show(m_buyBack, m_prices.buyBackPrice);
    show(m_saleBack, m_prices.saleBackPrice);
    show(m_tax, m_prices.taxRate);
    // The margin bar is replaced rather than updated. It reads the rounded texts, so it agrees
    // with the figures in the fields.
    clearNow(m_marginLayout);
    m_margin = new MarginBarWidget(convertToDouble(m_prices.marginCost), convertToDouble(m_prices.marginSell),
                                   m_marginLayout->parentWidget());
    m_margin->setObjectName(QStringLiteral("marginBar"));
    m_marginLayout->addWidget(m_margin);
}

// The busy page covers the form, so its fields cannot be edited while a request is out; the flag
// itself makes addToCartPressed ignore a press.
void CreateProductBatch::setBusy(bool busy)
{
    m_busy = busy;
    m_stack->setCurrentIndex(busy ? 1 : 0);
}

void CreateProductBatch::pickExpiry()
{
    // Cancelling keeps the date chosen before; the clear button beside it takes it away.
    openExpiryDatePicker(this, QDateTime::fromMSecsSinceEpoch(now()).date(), m_expiry, [this](QDate day) {
        m_expiry = day;
        m_expiryText->setText(m_expiry->toString(Qt::ISODate).left(10));
    });
}

// Takes the id by value because a coroutine can outlive the caller's string. The box is brought in
// line for a choice that did not come from it; an id the box does not list leaves its index as it
// was.
QCoro::Task<void> CreateProductBatch::selectCondition(QString conditionId)
{
    m_selectedCondition = conditionId;
    const int index = m_conditionBox->findData(conditionId);
    if (index >= 0)
        m_conditionBox->setCurrentIndex(index);
    // Runs before the request so that the price block is already in place when the busy page goes
    // away.
    rebuildInsightViews();
    co_await getProductQuickInsights();
}

// Loads the figures of the chosen condition and refills the prices from them, replacing what the
// user typed. A refused reply and an exception both end in the failure text, so one path after the
// try handles them.
QCoro::Task<void> CreateProductBatch::getProductQuickInsights()
{
    if (!m_selectedCondition)
        co_return;
    const QString condition = *m_selectedCondition;
    QPointer<CreateProductBatch> self(this);
    // The busy page also hides the condition box, so the user cannot choose another condition
    // while this request runs.
    setBusy(true);
    std::optional<QString> failure;
    try {
        const ApiResponse reply = co_await api::getProductQuickInsightsForPurchase(m_cartType, condition, m_product.id);
        if (!self)
            co_return;
        if (reply.isSuccess()) {
            ProductQuickInsightModel insights = ProductQuickInsightModel::fromJson(reply.data.get());
            m_insights = insights;
            // Replaces the price and margin texts but leaves the tax rate, whose present value is
            // used to work out the before-tax price.
            m_prices.fillFromInsights(insights.averageBuyingPrice.toDouble(), insights.averageSellingPrice.toDouble());
        } else {
            failure = reply.message;
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        // The figures of another condition would mislead: they go, and the prices start again from the product.
        m_insights.reset();
        // Unlike the fill from insights, this also puts the tax rate back to its opening value.
        m_prices.initialFill(m_product, m_store, m_cartType);
        toast(*failure);
    }
    setBusy(false);
    refreshPriceFields();
    rebuildInsightViews();
    emit insightsChanged();
}

// Shows what belongs to the present choice: a hint without a condition, the prices with one, and
// the history once insights are there. It deletes the old views at once, so it must not be called
// from a signal of a widget inside them.
void CreateProductBatch::rebuildInsightViews()
{
    const bool chosen = m_selectedCondition.has_value();
    m_noCondition->setVisible(!chosen);
    m_priceBlock->setVisible(chosen);

    clearNow(m_insightLayout);
    clearNow(m_averageLayout);
    auto *stockRow = static_cast<QHBoxLayout *>(m_conditionRow->layout());
    // The old card leaves the layout and is deleted before its successor is made; the empty widget
    // used without insights keeps m_stockCard pointing at something the next call can delete.
    stockRow->removeWidget(m_stockCard);
    delete m_stockCard;
    m_stockCard = m_insights ? _buildInStockCard() : new QWidget(m_conditionRow);
    stockRow->addWidget(m_stockCard);
    m_averageBlock->setVisible(m_insights.has_value());
    m_insightBlock->setVisible(m_insights.has_value());
    if (!m_insights)
        return;
    m_averageLayout->addWidget(_getAverageBuyingAndSellingPrice(*m_insights));
    m_insightLayout->addWidget(salesHistoryRows(*m_insights));
    auto *title = heading(QStringLiteral("Purchase History"), m_insightBlock);
    title->setObjectName(QStringLiteral("purchaseHistoryTitle"));
    title->setStyleSheet(QStringLiteral("color: #C62828;"));
    m_insightLayout->addWidget(title);
    m_insightLayout->addWidget(_getLast100Purchases(m_insights->last100Purchases));
}

QWidget *CreateProductBatch::_buildInStockCard()
{
    double quantity = 0;
    // Each level is tested because the stock details may be absent or not an object; the quantity
    // then stays 0 and the card says out of stock.
    if (m_insights && m_insights->productStockInfo && m_insights->productStockInfo->get().is_object()) {
        const Json &info = m_insights->productStockInfo->get();
        const auto found = info.find("availableStock");
        if (found != info.end()) {
            // The stock may come as text or as a number. A text is taken without its quotes, which
            // dump() would keep, and a number is turned into text, so "5" and 5 both read as 5.
            const QString text = found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                    : QString::fromStdString(found->dump());
            quantity = convertToDouble(text);
        }
    }
    auto *card = new QLabel(m_conditionRow);
    card->setObjectName(QStringLiteral("stockCard"));
    const bool inStock = quantity != 0;
    card->setText(inStock ? QStringLiteral("✔ %1 IN STOCK").arg(wholeOf(quantity)) : QStringLiteral("⚠ OUT OF STOCK"));
    card->setProperty("inStock", inStock);
    card->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; padding: 6px 10px; border-radius: 6px; }")
            .arg(inStock ? QStringLiteral("#2E7D32") : QStringLiteral("#C62828")));
    return card;
}

QWidget *CreateProductBatch::salesHistoryRows(const ProductQuickInsightModel &insights)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading(QStringLiteral("Sales History"), block));
    auto *chips = new QHBoxLayout;
    const QList<QPair<QString, Number>> periods = {
        {QStringLiteral("Last 7 Days"), insights.productBatchSalesAndPurchaseInfoFromLastSevenDays.quantitySold},
        {QStringLiteral("Last 30 Days"), insights.productBatchSalesAndPurchaseInfoFromThirtyDays.quantitySold},
        {QStringLiteral("Last 60 Days"), insights.productBatchSalesAndPurchaseInfoFromSixtyDays.quantitySold},
        {QStringLiteral("Last 90 Days"), insights.productBatchSalesAndPurchaseInfoFromNinetyDays.quantitySold},
    };
    for (const auto &[label, sold] : periods) {
        // The chip is rich text, so the label is escaped before it goes between the tags.
        auto *chip = new QLabel(QStringLiteral("<span style='color:grey'>%1</span> <b>%2</b>")
                                    .arg(label.toHtmlEscaped(), toCleanString(sold.toDouble())),
                                block);
        chip->setObjectName(QStringLiteral("salesChip"));
        chip->setStyleSheet(
            QStringLiteral("QLabel { border: 1px solid #ccc; border-radius: 12px; padding: 4px 8px; }"));
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    column->addWidget(heading(QStringLiteral("Average Days to Sell"), block));
    // A missing average means there were no sales to measure; an average of 0 is still shown as 0
    // Days.
    const auto &days = insights.averageNoOfDaysNeedForSalesForLast100Sales;
    auto *daysChip = new QLabel(
        days ? QStringLiteral("%1 Days").arg(roundedOf(days->toDouble())) : QStringLiteral("No Sales So Far"), block);
    daysChip->setObjectName(QStringLiteral("averageDaysChip"));
    daysChip->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid #ccc; border-radius: 12px; padding: 4px 8px; }"));
    column->addWidget(daysChip, 0, Qt::AlignLeft);
    return block;
}

QWidget *CreateProductBatch::_getAverageBuyingAndSellingPrice(const ProductQuickInsightModel &insights)
{
    auto *row = new QWidget;
    auto *cards = new QHBoxLayout(row);
    cards->setContentsMargins(0, 0, 0, 0);
    const auto card = [&](const QString &title, double amount, const QString &colour, const QString &name) {
        auto *frame = new QFrame(row);
        frame->setObjectName(name);
        // The selector names this one frame. QLabel is itself a QFrame, so a plain QFrame rule
        // would also give the two labels inside their own background and corners.
        frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }").arg(name, colour));
        auto *column = new QVBoxLayout(frame);
        auto *heading = new QLabel(title, frame);
        heading->setStyleSheet(QStringLiteral("color: #0D1B4C; font-weight: bold;"));
        column->addWidget(heading);
        auto *value = new QLabel(CartBloc::getPriceWithCurrencySymbolAndFloatDigit(amount, m_store), frame);
        value->setObjectName(name + QStringLiteral("Amount"));
        column->addWidget(value);
        cards->addWidget(frame, 1);
    };
    card(QStringLiteral("Buying Price"), insights.averageBuyingPrice.toDouble(), QStringLiteral("#FFCDD2"),
         QStringLiteral("buyingPriceCard"));
    card(QStringLiteral("Selling Price"), insights.averageSellingPrice.toDouble(), QStringLiteral("#CFD8DC"),
         QStringLiteral("sellingPriceCard"));
    return row;
}

// Builds one table row per earlier purchase. The clock is read once before the loop, so the ages
// in all rows are counted from the same moment.
QWidget *CreateProductBatch::_getLast100Purchases(const QList<SaleModel> &purchases)
{
    const QStringList columns = {QStringLiteral("Date"),          QStringLiteral("Buying Price"),
                                 QStringLiteral("Selling Price"), QStringLiteral("Margin"),
                                 QStringLiteral("In Stock"),      QStringLiteral("Stock Age"),
                                 QStringLiteral("Invoice No."),   QStringLiteral("Bought From")};
    auto *table = new QTableWidget(int(purchases.size()), int(columns.size()));
    table->setObjectName(QStringLiteral("purchaseTable"));
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QString symbol = m_store.currencySymbol + QLatin1Char(' ');
    const int decimals = std::max(0, m_store.decimal);
    const qint64 nowMs = now();
    for (int row = 0; row < purchases.size(); ++row) {
        const SaleModel &entry = purchases.at(row);
        const auto set = [&](int column, const QString &text) {
            table->setItem(row, column, new QTableWidgetItem(text));
        };
        // An entry without a date shows no date and no age.
        set(0, entry.createdOn ? QDateTime::fromMSecsSinceEpoch(*entry.createdOn).toString(QStringLiteral("dd MM yyyy"))
                               : QString());
        set(1, symbol + moneyText(entry.costPrice, decimals));
        const double batchPrice = entry.productBatchData ? entry.productBatchData->price : 0.0;
        set(2, symbol + moneyText(batchPrice, decimals));
        // The margin is the gain over the cost: bought at 80 and sold at 100 gives 25.00%. A cost
        // of 0 shows 0.00% instead of dividing by zero.
        const double margin = entry.costPrice != 0 ? (entry.price - entry.costPrice) / entry.costPrice * 100 : 0.0;
        set(3, QString::number(margin, 'f', 2) + QLatin1Char('%'));
        QString inStock;
        if (entry.productBatchData) {
            // The table lists purchases of the product in general, so a batch of another condition
            // shows 0 for the chosen one. An entry without batch data leaves the cell blank.
            inStock = entry.productBatchData->condition == m_selectedCondition
                          ? entry.productBatchData->availableStock.toString()
                          : QStringLiteral("0");
        }
        set(4, inStock);
        if (entry.createdOn) {
            // Whole days only: the cell reads 0 Day, 1 Day, then 2 Days.
            const qint64 days = daysSince(*entry.createdOn, nowMs);
            set(5, QStringLiteral("%1 %2").arg(days).arg(days < 2 ? QStringLiteral("Day") : QStringLiteral("Days")));
        } else {
            set(5, QString());
        }
        if (entry.invoiceData) {
            // Copied out so that the click handler holds the number itself and not a reference
            // into the list, which is gone by the time of a click.
            const qint64 number = entry.invoiceData->number;
            auto *link = new QPushButton(QString::number(number), table);
            link->setObjectName(QStringLiteral("invoiceLink:%1").arg(number));
            link->setFlat(true);
            link->setStyleSheet(
                QStringLiteral("QPushButton { color: %1; font-weight: bold; }").arg(getPrimaryColor().name()));
            connect(link, &QPushButton::clicked, this, [this, number] { openInvoiceDetailScreen(number); });
            table->setCellWidget(row, 6, link);
        } else {
            set(6, QString());
        }
        QString from = QStringLiteral("-");
        // The customer's name comes first and the supplier's second; an entry with neither keeps
        // the dash.
        if (entry.customerData && !entry.customerData->name.isEmpty())
            from = entry.customerData->name;
        else if (entry.supplierData && !entry.supplierData->name.isEmpty())
            from = entry.supplierData->name;
        set(7, from);
    }
    // Comes before the height is added up. That sum includes the horizontal scroll bar even when
    // it is hidden, so the bar does not cover the last row when it appears.
    table->resizeColumnsToContents();
    // As tall as its rows, up to a screenful; the page scrolls, the table only sideways.
    int height = table->horizontalHeader()->sizeHint().height() + table->horizontalScrollBar()->sizeHint().height() + 4;
    for (int row = 0; row < table->rowCount(); ++row)
        height += table->rowHeight(row);
    table->setFixedHeight(std::min(height, 600));
    return table;
}

// Fetches the invoice behind a link in the purchase table and opens the page that suits its type.
// A refused reply is shown as a message and nothing opens.
QCoro::Task<void> CreateProductBatch::openInvoiceDetailScreen(qint64 number)
{
    QPointer<CreateProductBatch> self(this);
    try {
        const ApiResponse reply = co_await api::getInvoiceByNumber(number, m_store.id);
        if (!self)
            co_return;
        if (!reply.isSuccess()) {
            toast(reply.message);
            co_return;
        }
        const SalesModelAPI document = SalesModelAPI::fromValue(reply.data);
        const InvoiceModel &invoice = document.invoice;
        // An invoice without a type reads as an empty text, which matches none of the purchase
        // types and so takes the other branch.
        const QString type = invoice.type.value_or(QString());
        // transfer may stand anywhere in the type and in any case, while the two purchase types
        // must match exactly.
        const bool purchase = type.contains(QStringLiteral("transfer"), Qt::CaseInsensitive) ||
                              type == QStringLiteral("Purchase") || type == QStringLiteral("PurchaseCustomer");
        std::optional<TerminalModel> terminal;
        if (m_context->session)
            terminal = m_context->session->terminal();
        // Either page may come back null; the sales invoice page is then opened instead.
        QWidget *screen = purchase ? purchaseInvoiceViewPage(*m_context, invoice, m_store)
                                   : buyBackViewPageOf(*m_context, document, terminal, m_store);
        if (!screen)
            screen = salesInvoiceViewPage(*m_context, invoice, m_store);
        screen->setProperty("invoiceNumber", number);
        Navigator::openScreen(this, screen);
    } catch (const std::exception &error) {
        if (self)
            toast(QString::fromUtf8(error.what()));
    }
}

// Checks the conditions on the form that need no number parsing, then hands over to
// _createProductBatch. Each refusal shows one message and leaves the form as it was.
QCoro::Task<void> CreateProductBatch::addToCartPressed()
{
    if (m_busy)
        co_return;
    if (!m_selectedCondition) {
        toast(QStringLiteral("Please select product condition"));
        co_return;
    }
    if (m_product.enableSerialNumber) {
        // A set holds each text once, so two fields with the same serial number give a size of 1
        // against 2 fields. Blank texts take part in this comparison, so a lone blank field among
        // filled ones is left to the test after it.
        QSet<QString> distinct;
        bool anyEmpty = false;
        for (QLineEdit *field : std::as_const(m_serialFields)) {
            distinct.insert(field->text());
            anyEmpty = anyEmpty || field->text().isEmpty();
        }
        // The serial fields are built when the quantity changes, so with an untouched quantity
        // there are none and the press stops here.
        if (m_serialFields.isEmpty()) {
            toast(QStringLiteral("Please enter the IMEI number"));
            co_return;
        }
        if (distinct.size() < m_serialFields.size()) {
            toast(QStringLiteral("IMEI number must be unique!"));
            co_return;
        }
        if (anyEmpty) {
            toast(QStringLiteral("Please enter all the IMEI numbers"));
            co_return;
        }
    }
    co_await _createProductBatch();
}

// Reads and checks the form, lets the cart refuse the line, saves the batch and files it. A batch
// that was saved but refused by the cart stays in m_madeBatch, together with the values sent for
// it in m_sentBatch, so the next press can go on from there.
QCoro::Task<void> CreateProductBatch::_createProductBatch()
{
    QPointer<CreateProductBatch> self(this);
    // The busy flag is set only once a request goes out: every check before it runs without an await, so the form
    // cannot change under them, and a refusal leaves the form shown as it was.
    if (m_name->text().isEmpty()) {
        toast(QStringLiteral("Please provide your product name !"));
        co_return;
    }
    // Every number is read before anything is sent; the first that cannot be read is named.
    const bool buyback = m_cartType == CartType::buyback;
    double cost = 0;
    if (buyback) {
        cost = convertToDouble(m_prices.buyBackPrice);
    } else {
        // The after-tax text is computed from what was typed, so it can be a well-formed number
        // even where the typed text is not; checking the typed one as well catches that. A blank
        // before-tax price counts as 0.
        const std::optional<double> before = strictNumber(m_prices.purchaseBeforeTax, 0.0);
        const std::optional<double> after = strictNumber(m_prices.purchaseAfterTax, std::nullopt);
        if (!before || !after) {
            toast(unreadable(QStringLiteral("Purchase (Before Taxes)")));
            co_return;
        }
        cost = *after;
    }
    const std::optional<double> price = strictNumber(m_prices.sellAfterTax, std::nullopt);
    if (!price) {
        toast(unreadable(QStringLiteral("Sell (After Taxes)")));
        co_return;
    }
    const std::optional<double> rate = strictNumber(m_prices.taxRate, 0.0);
    if (!rate) {
        toast(unreadable(taxLabel(m_store)));
        co_return;
    }
    // An enquiry has no quantity field, so it is read as blank and gives one unit.
    const std::optional<double> quantity = strictNumber(m_quantity ? m_quantity->text() : QString(), 1.0);
    if (!quantity) {
        toast(unreadable(QStringLiteral("Quantity")));
        co_return;
    }
    // Written as a negation so that a value that is not a number is refused too, as it fails each
    // comparison.
    if (!(*price > 0)) {
        toast(QStringLiteral("Product price needs to be greater than zero"));
        co_return;
    }
    // A whole quantity is kept as an integer, so 2.0 becomes 2 while 1.5 stays a double. The bound
    // lies below 2^53, up to which a double holds whole numbers exactly.
    const Number lineQuantity = std::trunc(*quantity) == *quantity && std::abs(*quantity) < 9e15
                                    ? Number(qint64(*quantity))
                                    : Number(*quantity);

    // The cart's own refusals come before the batch is made, so no batch is left without a line.
    {
        // The cart is asked about a line with an unsaved batch under the id new, since the batch's
        // own id comes only with the server's reply. This line is used for the question and is not
        // the one filed.
        ProductBatchModel probe;
        probe.id = QStringLiteral("new");
        CartItemModel line;
        line.id = CartUniqueKeyGenerator::generate(m_product, probe);
        line.quantity = lineQuantity;
        line.productUnitType = m_product.productUnitType;
        line.product = m_product;
        line.productBatch = probe;
        // The serial numbers are part of the question, so the cart can take them into account
        // before anything is saved.
        for (QLineEdit *field : std::as_const(m_serialFields))
            line.sn.append(field->text());
        if (!m_product.enableSerialNumber)
            line.sn.clear();
        if (m_context->cartBloc) {
            const std::optional<QString> refusal = m_context->cartBloc->addToCartRefusal(line, m_cartType);
            if (refusal) {
                // An empty refusal stops the press as well, only without a message.
                if (!refusal->isEmpty())
                    toast(*refusal);
                co_return;
            }
        }
    }

    ProductBatchModel batch;
    batch.categories = m_categories;
    batch.remainingStock = 0;
    // Becomes an object of field name to typed text; blank fields are sent too, as empty texts.
    Json customFields = Json::object();
    for (auto it = m_customFields.cbegin(); it != m_customFields.cend(); ++it)
        customFields[it.key().toStdString()] = it.value()->text().toStdString();
    batch.customFields = customFields;
    batch.enablePartialQuantity = false;
    batch.deleted = false;
    batch.blocked = false;
    batch.synced = false;
    batch.product = m_product.id;
    batch.name = m_name->text();
    batch.description = m_description;
    batch.eanOrUpc = m_product.eanOrUpc;
    batch.imeiOrSn = m_product.imeiOrSn;
    batch.image = m_product.image;
    batch.type = m_product.type;
    batch.barcode = m_product.barcode;
    // Dereferenced without a test because addToCartPressed returns early when no condition is
    // chosen, and nothing is awaited in between.
    batch.condition = *m_selectedCondition;
    batch.staff = m_staff ? m_staff->id : QString();
    batch.store = m_store.id;
    batch.costPrice = cost;
    batch.price = *price;
    batch.vat = *rate;
    batch.gst = *rate;
    // The two parts each carry half of the rate: 18 gives 9 and 9.
    batch.cgst = *rate / 2;
    batch.sgst = *rate / 2;
    batch.igst = 0;
    batch.utgst = 0;
    // Read once, so both timestamps of the batch hold the same moment.
    const qint64 createdOn = now();
    batch.serverTimestamp = createdOn;
    batch.createdOn = createdOn;
    batch.createdBy = QString();
    batch.batchId = 0;
    if (m_expiry)
        batch.expireOn = QDateTime(*m_expiry, QTime(0, 0)).toMSecsSinceEpoch();
    batch.serialNumberAvailable = {};
    batch.availableStock = Number(0);

    // A batch made by an earlier press whose line the cart refused is filed again, not made twice; what the user
    // changed since goes to that batch first.
    const std::optional<ProductBatchModel> earlier = *m_madeBatch;
    // Lays both records over an empty batch, so only the fields withFormValues copies are
    // compared. The timestamps differ at each press and would otherwise make every comparison
    // fail.
    const std::function<Json(const ProductBatchModel &)> formValues = [](const ProductBatchModel &record) {
        return withFormValues(ProductBatchModel(), record).toJson();
    };
    // Nothing the form decides has changed since the earlier batch was sent, so no request is made
    // and only the line is filed. If the cart refuses again, the batch stays remembered for the
    // next press.
    if (earlier && *m_sentBatch && formValues(batch) == formValues(**m_sentBatch)) {
        if (_addToCart(*earlier, lineQuantity)) {
            m_madeBatch->reset();
            m_sentBatch->reset();
            toast(QStringLiteral("Batch created and added to cart."), 3, true);
            Navigator::closeScreen(this);
        }
        co_return;
    }

    setBusy(true);
    // The line is filed even when the page is closed while the batch is made: a batch without its line would be
    // stock bought that no cart holds. The cart's owner may go meanwhile too (log-out): then nothing is filed.
    const CartItemModel pending = lineFor(ProductBatchModel(), lineQuantity);
    // What is needed after the await is copied into the coroutine first, because the page and its
    // members may be gone by then.
    CartBloc *cartBloc = m_context->cartBloc;
    // A raw pointer cannot tell whether the cart still exists; this weak pointer expires with it
    // and is asked before the pointer is used again.
    const std::weak_ptr<const void> cartBlocAlive = cartBlocLifetime(cartBloc);
    const CartType cartType = m_cartType;
    const ProductModel product = m_product;
    try {
        // One await per branch, not two in a conditional expression: the compiler mishandles that.
        ApiResponse reply;
        // An earlier batch with changed values is updated: the made record keeps its identity and
        // takes the form's values. Without one, a new batch is posted.
        if (earlier)
            reply = co_await api::putProductBatch(withFormValues(*earlier, batch), m_selectedCondition, QStringList());
        else
            reply = co_await api::postProductBatch(batch);
        if (!reply.isSuccess()) {
            // The remembered batch is left as it is, so after a failed update the next press still
            // knows which batch to update.
            toast(reply.message);
            if (self)
                setBusy(false);
            co_return;
        }
        // A reply without the batch's id cannot key a cart line: said, never filed under a broken key.
        const Json &data = reply.data.get();
        const auto id = data.is_object() ? data.find("_id") : data.end();
        if (!data.is_object() || id == data.end() || !id->is_string() || id->get<std::string>().empty()) {
            toast(QStringLiteral("The batch was saved without an id, so it was not added to the cart"));
            if (self)
                setBusy(false);
            co_return;
        }
        const ProductBatchModel made = ProductBatchModel::fromJson(data);
        CartBloc *bloc = cartBlocAlive.expired() ? nullptr : cartBloc;
        CartItemModel line = pending;
        line.productBatch = made;
        // The key made with the line before the request belongs to an empty batch, so it is
        // generated again from the saved one.
        line.id = CartUniqueKeyGenerator::generate(product, made);
        if (bloc && bloc->addToCart(line, cartType)) {
            toast(QStringLiteral("Batch created and added to cart."), 3, true);
            // The line has been filed by now either way; the remembered batch and the page are
            // touched only while the page exists.
            if (self) {
                m_madeBatch->reset();
                m_sentBatch->reset();
                setBusy(false);
                // Closing comes last, after the page's state has been cleared, and nothing touches
                // the page afterwards.
                Navigator::closeScreen(this);
            }
            co_return;
        }
        // The cart refused after all: the page stays, and the next press files this batch.
        if (self) {
            *m_madeBatch = made;
            *m_sentBatch = batch;
        }
    } catch (const std::exception &error) {
        // With the page gone the error is still announced, but without a call to a member of the
        // page.
        if (!self) {
            toast(errorMessage(error));
            co_return;
        }
        handleError(error);
    }
    // Reached when the cart refused the saved batch and after an error; the form comes back with
    // what the user had typed.
    if (self)
        setBusy(false);
}

// Copies onto a batch the fields this form decides and keeps the rest of it, such as its stock and
// timestamps. It serves both the comparison with the values last sent and the update. A field
// added to the form has to be added here too, or a change to it would neither be noticed nor sent
// to an existing batch.
ProductBatchModel CreateProductBatch::withFormValues(ProductBatchModel made, const ProductBatchModel &form)
{
    made.name = form.name;
    made.condition = form.condition;
    made.staff = form.staff;
    made.costPrice = form.costPrice;
    made.price = form.price;
    made.vat = form.vat;
    made.gst = form.gst;
    made.cgst = form.cgst;
    made.sgst = form.sgst;
    made.igst = form.igst;
    made.utgst = form.utgst;
    made.customFields = form.customFields;
    made.expireOn = form.expireOn;
    return made;
}

bool CreateProductBatch::_addToCart(const ProductBatchModel &batch, const Number &quantity)
{
    // Without a cart the answer is false, as for a refusal, so the caller keeps the batch
    // remembered and the page open.
    if (!m_context->cartBloc)
        return false;
    return m_context->cartBloc->addToCart(lineFor(batch, quantity), m_cartType);
}

// Builds the cart line from the form's notes and serial numbers and the given batch. The save
// calls it before its request, while the fields still exist, and fills in the batch and the key
// afterwards.
CartItemModel CreateProductBatch::lineFor(const ProductBatchModel &batch, const Number &quantity) const
{
    CartItemModel line;
    line.id = CartUniqueKeyGenerator::generate(m_product, batch);
    line.quantity = quantity;
    line.productUnitType = m_product.productUnitType;
    line.createdOn = now();
    line.productBatch = batch;
    line.product = m_product;
    line.notes = m_notes ? m_notes->text() : QString();
    line.lineType = CartItemType::sale;
    // Only products with serial numbers carry them on the line; for others the list stays empty.
    if (m_product.enableSerialNumber) {
        for (QLineEdit *field : std::as_const(m_serialFields))
            line.sn.append(field->text());
    }
    return line;
}

void CreateProductBatch::buyNow()
{
    // The buy-in step the products grid and the dashboard take too; it closes this page before it navigates.
    QPointer<CreateProductBatch> self(this);
    // The callback holds the guarded pointer instead of the page itself, so it does nothing if the
    // page is already gone when the dialog calls it.
    CustomAlertDialog *dialog = openBuyInPartyDialog(this, *m_context, m_product, [self] {
        if (self)
            Navigator::closeScreen(self);
    });
    dialog->setObjectName(QStringLiteral("buyInDialog"));
}

void CreateProductBatch::viewDashboard()
{
    const ProductPageFactory *dashboard = findPage(*m_context, pages::productDashboardScreen);
    // A page that is not registered, an empty factory and a factory that returns no screen all end
    // the same way: the press opens nothing.
    if (QWidget *screen = dashboard && *dashboard ? (*dashboard)(m_product, m_store) : nullptr)
        Navigator::openScreen(this, screen);
}

} // namespace pos
