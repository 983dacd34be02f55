/*
 * Runs the kiosk's spoken assistant: a recognised sentence becomes a question, the reply becomes a
 * bubble, and the records it refers to become tiles to tap. _onText hands final text to _ask,
 * which awaits the reply and lets _parseAssistantData fill m_results before the answer is
 * appended. redraw rebuilds the whole list from m_messages, m_results, m_busy and
 * m_loadingResults, so a change to them shows only after a redraw. The coroutines can outlive the
 * panel; after a wait they check a QPointer before they touch a member.
 */
#include "screen/self_checkout/ai_assistant/self_checkout_ai_panel.h"

#include "bloc/cart_bloc.h"
#include "model/cart_item_model.h"
#include "model/json.h"
#include "model/whole_number.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/pages/sales_pages.h"
#include "screen/self_checkout/ai_assistant/assistant_icons.h"
#include "screen/self_checkout/ai_assistant/conversation_view.h"
#include "util/api/assistant_api.h"
#include "util/api/product_api.h"
#include "util/clock.h"
#include "util/time_zone.h"
#include "util/toast.h"
#include "widget/buttons/speech_to_text_button/speech_to_text_button.h"
#include "widget/clear_layout.h"
#include "widget/controls/fixed_size_network_image.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace pos {

namespace {

// Applies to products, batches and categories separately, so a row holds at most 150 tiles.
constexpr int kTilesOfEachKind = 50;
constexpr int kTileWidth = 260;
const QString kOutOfStock = QStringLiteral("Product is out of stock");

const QColor kTileGrey(0xe0, 0xe0, 0xe0);
const QColor kSignGrey(0x75, 0x75, 0x75);

// A tile paints its own white card: no style sheet, which would be matched against every widget of every tile.
class TileCard : public QFrame
{
public:
    TileCard(std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    // A tap as a button takes it: the left button let go over the card; sliding off first cancels it.
    void mousePressEvent(QMouseEvent *event) override { event->setAccepted(event->button() == Qt::LeftButton); }
    // Accepting the press makes this card receive the release even when the pointer has left it,
    // hence the rect test. The action comes last because it may start a redraw that discards this
    // card.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->setAccepted(event->button() == Qt::LeftButton);
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The drawn parts of the tiles, made once: the fallback sign on its grey square, and the corner button's icon on its
// dark translucent circle.
QPixmap tilePixmap(AssistantIcon icon, bool corner)
{
    // One entry per icon and shape: an icon with value 3 uses key 6 for the square and 7 for the
    // corner. An entry drawn for another device pixel ratio is drawn again and replaced, so the
    // signs stay sharp when the ratio changes.
    static QHash<int, QPixmap> made;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const int key = int(icon) * 2 + (corner ? 1 : 0);
    auto it = made.find(key);
    if (it != made.end() && qFuzzyCompare(it->devicePixelRatio(), ratio))
        return *it;
    const int side = corner ? 24 : 56;
    // Real pixels are the logical size times the ratio: a corner of 24 at ratio 1.5 gets 36 by 36.
    // With the ratio set on the pixmap, the painter still works in logical units, so the
    // coordinates below need no scaling.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (corner) {
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawEllipse(QRectF(0, 0, side, side));
        assistantIcon(icon, Qt::white).paint(&painter, QRect(4, 4, 16, 16));
    } else {
        painter.setBrush(kTileGrey);
        painter.drawRoundedRect(QRectF(0, 0, side, side), 8, 8);
        assistantIcon(icon, kSignGrey).paint(&painter, QRect(14, 14, 28, 28));
    }
    // Painting ends before the pixmap is copied into the cache and returned; copying it under an
    // active painter would force a deep copy.
    painter.end();
    made.insert(key, pixmap);
    return pixmap;
}

// The button lies on top of the box and takes its own clicks, so a tap on it does not reach the
// card as well and onTap runs once. An empty address, or pictures switched off, shows the fallback
// sign and makes no network image.
QWidget *squareImageWithOverlay(const QString &image, AssistantIcon fallback, AssistantIcon corner, bool pictures,
                                const std::function<void()> &onTap, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setFixedSize(56, 56);
    if (pictures && !image.isEmpty()) {
        auto *picture = new FixedSizeNetworkImage(image, box);
        picture->setGeometry(0, 0, 56, 56);
    } else {
        auto *sign = new QLabel(box);
        sign->setGeometry(0, 0, 56, 56);
        sign->setObjectName(QStringLiteral("tileSign"));
        sign->setPixmap(tilePixmap(fallback, false));
    }
    auto *button = new QToolButton(box);
    button->setObjectName(QStringLiteral("tileAction"));
    button->setAutoRaise(true);
    button->setIcon(tilePixmap(corner, true));
    button->setIconSize(QSize(24, 24));
    button->setGeometry(56 - 2 - 24, 56 - 2 - 24, 24, 24);
    QObject::connect(button, &QToolButton::clicked, button, onTap);
    return box;
}

// The fonts and colours of a tile's lines, made once per row.
struct TileLook
{
    QFont name;
    QFont small;
    QPalette sku;
    QPalette available;
    QPalette unavailable;
};

// Call it once the strip is inside the row, because font and palette are read as the strip has
// them at that moment. Labels draw their text in WindowText, so that is the one colour the three
// palettes change.
TileLook tileLook(const QWidget *strip)
{
    TileLook look;
    look.name = strip->font();
    look.name.setBold(true);
    look.small = strip->font();
    look.small.setPixelSize(11);
    const auto coloured = [strip](const QColor &colour) {
        QPalette palette = strip->palette();
        palette.setColor(QPalette::WindowText, colour);
        return palette;
    };
    look.sku = coloured(QColor(0x61, 0x61, 0x61));
    look.available = coloured(QColor(0x2e, 0x7d, 0x32));
    look.unavailable = coloured(QColor(0xc6, 0x28, 0x28));
    return look;
}

// Lays out one result: the picture on the left, the text lines beside it. SKU and status are left
// out when absent. Card and corner button get the same action, so it does not matter which of them
// is tapped.
QWidget *tile(const TileLook &look, const QString &name, const QString &objectName, const QString &image,
              AssistantIcon fallback, AssistantIcon corner, int nameLines, const QString &sku,
              const std::optional<std::pair<QString, bool>> &status, bool pictures, std::function<void()> onTap,
              QWidget *parent)
{
    auto *card = new TileCard(onTap, parent);
    card->setObjectName(objectName);
    card->setFixedWidth(kTileWidth);
    card->setProperty("assistantTile", true);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(8, 8, 8, 8);
    row->addWidget(squareImageWithOverlay(image, fallback, corner, pictures, onTap, card));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *title = new QLabel(name, card);
    title->setObjectName(QStringLiteral("tileName"));
    // A batch the assistant names without a name shows its SKU and status only.
    title->setVisible(!name.isEmpty());
    title->setTextFormat(Qt::PlainText);
    title->setFont(look.name);
    title->setWordWrap(nameLines > 1);
    // Cuts the name off after its allowed lines: with a line spacing of 16, two lines get 16 * 2 +
    // 2 = 34.
    title->setMaximumHeight(QFontMetrics(look.name).lineSpacing() * nameLines + 2);
    lines->addWidget(title);
    if (!sku.isEmpty()) {
        auto *skuLabel = new QLabel(QStringLiteral("SKU: ") + sku, card);
        skuLabel->setTextFormat(Qt::PlainText);
        skuLabel->setObjectName(QStringLiteral("tileSku"));
        skuLabel->setFont(look.small);
        skuLabel->setPalette(look.sku);
        lines->addWidget(skuLabel);
    }
    if (status) {
        // The dot and the text in one colour: green when available, red when not.
        auto *statusLabel = new QLabel(QStringLiteral("● ") + status->first, card);
        statusLabel->setObjectName(QStringLiteral("tileStatus"));
        statusLabel->setTextFormat(Qt::PlainText);
        statusLabel->setFont(look.small);
        statusLabel->setPalette(status->second ? look.available : look.unavailable);
        lines->addWidget(statusLabel);
    }
    lines->addStretch();
    row->addLayout(lines, 1);
    return card;
}

} // namespace

// A product that does not track stock is available whatever its count says. Otherwise a remaining
// stock of 12 reads "12 items left", and zero or less reads as out of stock. The flag picks the
// colour of the status line.
std::pair<QString, bool> productTileStatus(const ProductModel &product)
{
    if (!product.enableStock)
        return {QStringLiteral("Available"), true};
    if (product.remainingStock > 0)
        return {QString::number(wholeOf(product.remainingStock)) + QStringLiteral(" items left"), true};
    return {QStringLiteral("Out of stock"), false};
}

std::pair<QString, bool> batchTileStatus(const ProductBatchModel &batch)
{
    const Number available = batch.getAvailableToSale();
    if (available.toDouble() > 0)
        return {QStringLiteral("In stock ") + available.toString(), true};
    return {QStringLiteral("Out of stock"), false};
}

// Expects batches that are already in stock, as the stock is not tested here. For creation times
// 300, 100, none, 100 the choice moves from the first to the second, stays there at the undated
// one, and ends at the fourth, since the comparison is `<=`. An empty list gives no result.
std::optional<ProductBatchModel> oldestInStockBatch(const QList<ProductBatchModel> &batches)
{
    if (batches.isEmpty())
        return std::nullopt;
    qsizetype best = -1;
    for (qsizetype i = 0; i < batches.size(); ++i) {
        const std::optional<qint64> time = batches.at(i).createdOn;
        if (best < 0) {
            best = i;
            continue;
        }
        const std::optional<qint64> bestTime = batches.at(best).createdOn;
        // Undated batches rank after every dated one; among equals the later one wins.
        const qint64 candidate = time.value_or(std::numeric_limits<qint64>::max());
        const qint64 current = bestTime.value_or(std::numeric_limits<qint64>::max());
        if (candidate <= current)
            best = i;
    }
    return batches.at(best);
}

// Builds the tiles in a fixed order: products, batches, categories. Each tile holds copies of its
// record and action, because the results may be cleared or replaced while the tile is still on
// screen. Products are not tested for stock here; that happens when they are added to the results.
QWidget *buildAssistantResultRow(const AssistantResults &results, const AssistantTileActions &actions, bool pictures,
                                 QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("aiResultRow"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The picture and the card's margins take 8 + 56 + 8 = 72 of this, which leaves 24 for the
    // horizontal scroll bar.
    scroll->setFixedHeight(96);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("aiResultStrip"));
    // The strip goes into the row before its tiles: a strip placed afterwards would carry them all into the row's
    // style and fonts again.
    scroll->setWidget(strip);
    // The bubble shows through between and beside the tiles.
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which turns the strip's background fill on.
    strip->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const TileLook look = tileLook(strip);
    int count = 0;
    for (const ProductModel &product : results.products) {
        if (count++ >= kTilesOfEachKind)
            break;
        row->addWidget(tile(
            look, product.name, QStringLiteral("productTile_") + product.id, product.image, AssistantIcon::picture,
            AssistantIcon::addToCart, 2, QString(), productTileStatus(product), pictures,
            [onProduct = actions.onProduct, product] {
                if (onProduct)
                    onProduct(product);
            },
            strip));
    }
    count = 0;
    for (const ProductBatchModel &batch : results.batches) {
        // Sold-out batches are passed over before they are counted, so they use up no places: 10
        // empty ones among 60 still leave 50 tiles.
        if (batch.getAvailableToSale().toDouble() <= 0)
            continue;
        if (count++ >= kTilesOfEachKind)
            break;
        row->addWidget(tile(
            look, batch.name, QStringLiteral("batchTile_") + batch.id, batch.image.value_or(QString()),
            AssistantIcon::picture, AssistantIcon::addToCart, 1, batch.barcode, batchTileStatus(batch), pictures,
            [onBatch = actions.onBatch, batch] {
                if (onBatch)
                    onBatch(batch);
            },
            strip));
    }
    count = 0;
    for (const CategoryModel &category : results.categories) {
        if (count++ >= kTilesOfEachKind)
            break;
        row->addWidget(tile(
            look, category.name, QStringLiteral("categoryTile_") + category.id, category.image, AssistantIcon::category,
            AssistantIcon::forward, 1, QString(), std::nullopt, pictures,
            [onCategory = actions.onCategory, category] {
                if (onCategory)
                    onCategory(category);
            },
            strip));
    }
    row->addStretch();
    return scroll;
}

// Keeps a pointer to `context`, which must therefore outlive the panel. The speech callbacks that
// need the panel hold a QPointer instead of `this`, so a late recognition result finds no panel
// rather than a deleted one.
SelfCheckoutAiPanel::SelfCheckoutAiPanel(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(&context)
{
    setObjectName(QStringLiteral("selfCheckoutAiPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    auto *robot = new QLabel(header);
    robot->setPixmap(assistantIcon(AssistantIcon::robot, getPrimaryColor()).pixmap(24, 24));
    headerRow->addWidget(robot);
    auto *title = new QLabel(QStringLiteral("Assistant (Preview)"), header);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    headerRow->addWidget(title);
    headerRow->addStretch();
    column->addWidget(header);

    const ConversationList conversation = makeConversationList(QStringLiteral("aiConversation"), 10, 8, this);
    m_scroll = conversation.scroll;
    m_list = conversation.rows;
    column->addWidget(m_scroll, 1);

    auto *bottom = new QWidget(this);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(12, 10, 12, 12);
    SpeechToTextButton::Settings settings;
    QPointer<SelfCheckoutAiPanel> self(this);
    // Refuses to listen while a question is running; _ask would drop the new text anyway.
    settings.canStart = [self]() -> QCoro::Task<bool> { co_return self && !self->m_busy; };
    settings.onText = [self](const QString &text, bool isFinal) {
        if (self)
            self->_onText(text, isFinal);
    };
    settings.onError = [](const QString &message) { toast(message); };
    settings.listenFor = std::chrono::seconds(30);
    settings.pauseFor = std::chrono::seconds(4);
    settings.listenMode = QStringLiteral("confirmation");
    settings.partialResults = true;
    settings.idleLabel = QStringLiteral("Hold to speak");
    settings.listeningLabel = QStringLiteral("Release to stop");
    m_speech = new SpeechToTextButton(std::move(settings), bottom);
    m_speech->setMinimumWidth(220);
    bottomRow->addStretch();
    bottomRow->addWidget(m_speech);
    bottomRow->addStretch();
    column->addWidget(bottom);

    m_thinkingTimer = new QTimer(this);
    m_thinkingTimer->setInterval(1000);
    // Each tick counts a second and rebuilds the list so that the waiting line shows it. A tick
    // that finds no question open stops the timer.
    connect(m_thinkingTimer, &QTimer::timeout, this, [this] {
        if (m_busy) {
            ++m_thinkingSeconds;
            redraw();
        } else {
            m_thinkingTimer->stop();
        }
    });

    // Needs m_list and m_speech, so it comes after both are made. With no messages yet it shows
    // the hint.
    redraw();
    checkJWTstatus();
}

SelfCheckoutAiPanel::~SelfCheckoutAiPanel() = default;

void SelfCheckoutAiPanel::checkJWTstatus()
{
    // The shell's rule: a shift of more than 20 whole hours ends; a terminal without a shift start is kept.
    AuthenticationProvider::checkJWTstatus(m_context->session);
}

// Throws instead of returning an empty id. The callers keep the call inside a try block, so a
// missing store ends as an answer text, a log line or a toast.
QString SelfCheckoutAiPanel::storeId() const
{
    if (!m_context->session || !m_context->session->store())
        throw std::runtime_error("The session has no store");
    return m_context->session->store()->id;
}

void SelfCheckoutAiPanel::clearAllMessages()
{
    m_messages.clear();
    m_results.clear();
    m_thinkingSeconds = 0;
    redraw();
}

// Interim text just updates m_question; the final text goes to _ask. The task is not awaited here:
// a QCoro task starts running at once, and _ask turns exceptions into an answer itself.
void SelfCheckoutAiPanel::_onText(const QString &text, bool isFinal)
{
    if (text.isEmpty())
        return;
    m_question = text;
    if (isFinal)
        _ask(text);
}

void SelfCheckoutAiPanel::startThinking()
{
    m_thinkingTimer->stop();
    m_thinkingSeconds = 0;
    m_thinkingTimer->start();
}

void SelfCheckoutAiPanel::stopThinking()
{
    m_thinkingTimer->stop();
    m_thinkingSeconds = 0;
}

// Handles one question from text to drawn answer. It runs up to its first wait without a break, so
// m_busy is set before another final text can come in, and a second question is dropped while one
// is open. Whitespace alone is no question. `question` is taken by value, since a reference could
// dangle after a wait.
QCoro::Task<void> SelfCheckoutAiPanel::_ask(QString question)
{
    if (m_busy)
        co_return;
    question = question.trimmed();
    if (question.isEmpty())
        co_return;
    QPointer<SelfCheckoutAiPanel> self(this);
    m_busy = true;
    m_messages.append({QStringLiteral("user"), question});
    m_question.clear();
    startThinking();
    redraw();
    _scrollToEndSoon();
    QString answer;
    try {
        QList<api::AssistantTurn> conversation;
        // m_messages already ends with the new question here, which is also passed by itself to
        // assistantHistory. Earlier error answers are among the turns too.
        for (const Msg &message : std::as_const(m_messages))
            conversation.append({message.role, message.text});
        const QList<api::AssistantTurn> history = api::assistantHistory(conversation, question);
        const ApiResponse response = co_await api::askAIAssistant(history, question, storeId(),
                                                                  timeZoneNameForBackend(), QStringLiteral("kiosk"));
        // The panel may have been destroyed during the wait, so no member may be touched before
        // this check. The same holds for the wait further down.
        if (!self)
            co_return;
        // Every answer brings its own tiles: one without results shows none.
        m_results.clear();
        if (response.isSuccess()) {
            const Json &reply = response.data.get();
            answer = assistantAnswerText(reply, response.message);
            if (reply.is_object() && reply.contains("stepOutputs")) {
                if (const Json *output = selectStepOutput(reply)) {
                    const std::optional<QString> url = extractUrl(*output);
                    // Copied out of the reply, because the coroutine below takes its payload over.
                    Json payload = extractDataPayload(*output);
                    co_await _parseAssistantData(std::move(payload), url);
                    if (!self)
                        co_return;
                }
            }
        } else {
            answer = response.message;
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // A failed request, an unreadable reply and a missing store all end here when they throw,
        // so the question still gets its bubble and m_busy is still reset below.
        answer = QStringLiteral("Error: ") + errorMessage(error);
        // An error is an answer too: the previous answer's tiles do not move under it.
        m_results.clear();
        // _parseAssistantData may have been interrupted after it set this flag; left on, it would
        // put the loading label in place of the tiles.
        m_loadingResults = false;
    }
    // Appended after the lookups, so the text and its tiles appear in one redraw. m_busy goes off
    // before that redraw, which enables the microphone and drops the waiting line according to it.
    m_messages.append({QStringLiteral("assistant"), answer});
    m_busy = false;
    stopThinking();
    redraw();
    _scrollToEndSoon();
}

// Fills m_results from two sources: first the lookup the address selects, then the records in the
// payload itself. Both add to the same lists, which are cleared at the start. A null payload ends
// it before the address is looked at, so such an output brings no tiles.
QCoro::Task<void> SelfCheckoutAiPanel::_parseAssistantData(Json payload, std::optional<QString> url)
{
    if (payload.is_null())
        co_return;
    QPointer<SelfCheckoutAiPanel> self(this);
    m_loadingResults = true;
    m_results.clear();
    redraw();
    if (url) {
        try {
            const AssistantLookup lookup = assistantLookupFor(*url);
            const QString store = storeId();
            switch (lookup.kind) {
            case AssistantLookup::Kind::products: {
                api::ProductFilter filter;
                filter.orderBy = lookup.orderBy;
                filter.sortBy = lookup.sortBy;
                const ApiResponse reply = co_await api::getProduct(lookup.page, lookup.query, store, filter);
                if (!self)
                    co_return;
                if (reply.isSuccess())
                    addProductsPage(reply.data.get(), m_results.products);
                break;
            }
            case AssistantLookup::Kind::batches: {
                const ApiResponse reply = co_await api::getProductBatch(lookup.page, lookup.query, store);
                if (!self)
                    co_return;
                if (reply.isSuccess())
                    addBatchesReply(reply.data.get(), m_results.batches);
                break;
            }
            case AssistantLookup::Kind::categories: {
                api::CategoryFilter filter;
                filter.orderBy = lookup.orderBy;
                filter.sortBy = lookup.sortBy;
                filter.filterAvailability = lookup.filterAvailability;
                const ApiResponse reply = co_await api::getCategory(lookup.page, lookup.query, store, filter);
                if (!self)
                    co_return;
                if (reply.isSuccess())
                    addCategoriesPage(reply.data.get(), m_results.categories);
                break;
            }
            case AssistantLookup::Kind::none:
                break;
            }
        } catch (const std::exception &error) {
            // A failed lookup costs just its own records: the payload below is still read, and the
            // answer text is still shown.
            qDebug().noquote() << "Assistant result lookup failed:" << error.what();
        }
        if (!self)
            co_return;
    }
    readAssistantPayload(payload, m_results);
    // Categories alone hold nothing to put into the cart, so the products of the first one are
    // loaded too, the most sold first. The categories stay in the results beside them.
    if (m_results.products.isEmpty() && !m_results.categories.isEmpty()) {
        co_await _loadCategoryProducts(m_results.categories.constFirst());
        if (!self)
            co_return;
    }
    m_loadingResults = false;
    redraw();
}

// Runs both after a reply that gave categories but no products and on a tap on a category tile. It
// reports its own errors with a toast, so the caller does not see them, and the results then stay
// as they were.
QCoro::Task<void> SelfCheckoutAiPanel::_loadCategoryProducts(CategoryModel category)
{
    QPointer<SelfCheckoutAiPanel> self(this);
    m_loadingResults = true;
    redraw();
    try {
        api::ProductFilter filter;
        filter.category = category;
        filter.orderBy = QStringLiteral("itemsSold");
        filter.sortBy = QStringLiteral("desc");
        const ApiResponse reply = co_await api::getProduct(0, QString(), storeId(), filter);
        if (!self)
            co_return;
        if (reply.isSuccess()) {
            const ProductsModel page = ProductsModel::fromValue(reply.data);
            QList<ProductModel> products;
            for (const ProductModel &product : page.products)
                if (product.remainingStock > 0)
                    products.append(product);
            // Replaces the products alone: batches and categories keep their tiles, so another
            // category can be tapped next.
            m_results.products = products;
        } else {
            toast(reply.message);
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    if (!self)
        co_return;
    m_loadingResults = false;
    redraw();
}

// Adds one piece of the product to the guest cart. Without stock tracking the line is ready at
// once; with it, the batches in stock are fetched at the tap, since the tile's figures date from
// an earlier reply. `product` is a copy, because a redraw may discard the tile during the wait.
QCoro::Task<void> SelfCheckoutAiPanel::_onProductTap(ProductModel product)
{
    QPointer<SelfCheckoutAiPanel> self(this);
    try {
        if (!m_context->cartBloc)
            throw std::runtime_error("The cart is not available");
        if (!product.enableStock) {
            CartItemModel line;
            line.id = product.id;
            line.quantity = 1;
            line.productUnitType = product.productUnitType;
            line.createdOn = Clock::nowMs();
            line.product = product;
            line.notes = QString();
            line.lineType = CartItemType::sale;
            m_context->cartBloc->addToCart(line, CartType::guest_sales);
            co_return;
        }
        // Answers from the tile's own record, which saves the request when that already shows
        // nothing to sell.
        if (product.remainingStock <= 0 || product.remainingBatches.isEmpty()) {
            toast(kOutOfStock);
            co_return;
        }
        const ApiResponse reply = co_await api::getProductBatchesInStock(product.id);
        if (!self)
            co_return;
        if (!reply.isSuccess()) {
            toast(reply.message);
            co_return;
        }
        QList<ProductBatchModel> batches;
        const Json &list = reply.data.get();
        // The throw lands in the catch below as a toast, before anything is added to the cart.
        if (!list.is_array())
            throw std::runtime_error("The in-stock batches are not a list");
        for (const Json &record : list)
            batches.append(ProductBatchModel::fromJson(record));
        co_await _handleSingleBatchProduct(product, batches);
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

// Picks the batch on the customer's behalf, the oldest one. It relies on _onProductTap for the
// check of cartBloc and for catching what is thrown here.
QCoro::Task<void> SelfCheckoutAiPanel::_handleSingleBatchProduct(ProductModel product, QList<ProductBatchModel> batches)
{
    const std::optional<ProductBatchModel> batch = oldestInStockBatch(batches);
    if (!batch) {
        toast(kOutOfStock);
        co_return;
    }
    CartItemModel line;
    // Product "p7" and batch "b3" give the line id "p7#b3", so two batches of one product get
    // different ids. A line without a batch uses the product id alone.
    line.id = product.id + QLatin1Char('#') + batch->id;
    line.quantity = 1;
    line.productUnitType = product.productUnitType;
    line.createdOn = Clock::nowMs();
    line.productBatch = *batch;
    line.product = product;
    line.notes = QString();
    line.lineType = CartItemType::sale;
    // A product with serial numbers is sold as one particular number: the first available one,
    // recorded with its index 0. A batch with no number available is treated as out of stock,
    // whatever quantity it reports.
    if (product.enableSerialNumber) {
        if (batch->serialNumberAvailable.isEmpty()) {
            toast(kOutOfStock);
            co_return;
        }
        line.sn = {batch->serialNumberAvailable.constFirst()};
        line.selectedIndexes = {0};
        m_context->cartBloc->addToCart(line, CartType::guest_sales, true);
        co_return;
    }
    m_context->cartBloc->addToCart(line, CartType::guest_sales);
}

// Hands the batch's barcode to the scanBarcode handler of the kiosk sales page instead of building
// a cart line here. The page, its handler and the store are checked first; if one is lacking, the
// customer sees a toast.
QCoro::Task<void> SelfCheckoutAiPanel::_onBatchTap(ProductBatchModel batch)
{
    try {
        if (!findPage(*m_context, pages::kioskSales) || !findPage(*m_context, pages::kioskSales)->scanBarcode)
            throw std::runtime_error("Scanning is not available here");
        if (!m_context->session || !m_context->session->store())
            throw std::runtime_error("The session has no store");
        co_await findPage(*m_context, pages::kioskSales)
            ->scanBarcode(batch.barcode, *m_context->session->store(), this);
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

void SelfCheckoutAiPanel::_scrollToEndSoon()
{
    scrollToEndSoon(this, m_scroll);
}

// Rebuilds the whole list from the members rather than changing single rows. A tap on a category
// tile gets here while that tile's own click handler is still running, so the old rows must not be
// deleted on the spot.
void SelfCheckoutAiPanel::redraw()
{
    clearLayoutLater(m_list);
    m_speech->setEnabled(!m_busy);
    if (m_messages.isEmpty()) {
        auto *hint = new QLabel(QStringLiteral("Hold the mic to speak your question."));
        hint->setObjectName(QStringLiteral("aiHint"));
        hint->setStyleSheet(QStringLiteral("color: #757575;"));
        hint->setAlignment(Qt::AlignCenter);
        m_list->addWidget(hint);
    }
    QPointer<SelfCheckoutAiPanel> self(this);
    for (qsizetype i = 0; i < m_messages.size(); ++i) {
        const Msg &message = m_messages.at(i);
        const bool user = message.role == QLatin1String("user");
        const ConversationBubble made =
            conversationBubble(user, user ? QStringLiteral("userBubble") : QStringLiteral("assistantBubble"), 420);
        QFrame *bubble = made.frame;
        QVBoxLayout *inside = made.inside;
        inside->setSpacing(8);
        auto *text = new QLabel(message.text);
        text->setObjectName(QStringLiteral("bubbleText"));
        // Without this, QLabel would render an answer that looks like HTML as markup; now its
        // characters show as written.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(user ? QStringLiteral("color: white;") : QStringLiteral("color: #212121;"));
        inside->addWidget(text);
        // Tiles belong to the newest answer only. While a question runs, the last message is the
        // question itself, so neither loading label nor tiles are drawn; the label shows when a
        // tapped category loads its products.
        if (!user && i == m_messages.size() - 1) {
            if (m_loadingResults) {
                auto *loading = new QLabel(QStringLiteral("Loading…"));
                loading->setObjectName(QStringLiteral("aiResultsLoading"));
                inside->addWidget(loading);
            } else if (!m_results.isEmpty()) {
                AssistantTileActions actions;
                actions.onProduct = [self](const ProductModel &product) {
                    if (self)
                        self->_onProductTap(product);
                };
                actions.onBatch = [self](const ProductBatchModel &batch) {
                    if (self)
                        self->_onBatchTap(batch);
                };
                actions.onCategory = [self](const CategoryModel &category) {
                    if (self)
                        self->_loadCategoryProducts(category);
                };
                // Lifts the limit of 420, so the row of tiles can use the width of the list.
                bubble->setMaximumWidth(QWIDGETSIZE_MAX);
                inside->addWidget(buildAssistantResultRow(m_results, actions, true, bubble));
            }
        }
        auto *row = new QHBoxLayout;
        if (user)
            row->addStretch();
        // The stretch is 1 just for the last message, when it is an answer and there are results:
        // with three messages, that is index 2. The others get 0 and are held to their side by the
        // empty stretch next to them.
        row->addWidget(bubble, user || m_results.isEmpty() || i != m_messages.size() - 1 ? 0 : 1);
        if (!user)
            row->addStretch();
        auto *holder = new QWidget;
        holder->setLayout(row);
        row->setContentsMargins(0, 0, 0, 0);
        m_list->addWidget(holder);
    }
    if (m_busy) {
        // Before the first tick the line reads "Asking AI..."; after three ticks it reads "AI is
        // thinking for 3s".
        auto *thinking =
            new QLabel(m_thinkingSeconds < 1 ? QStringLiteral("Asking AI...")
                                             : QStringLiteral("AI is thinking for %1s").arg(m_thinkingSeconds));
        thinking->setObjectName(QStringLiteral("aiThinking"));
        thinking->setStyleSheet(QStringLiteral("background: #eeeeee; border-radius: 12px; padding: 8px 12px;"));
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(thinking);
        row->addStretch();
        auto *holder = new QWidget;
        holder->setLayout(row);
        m_list->addWidget(holder);
    }
    // Takes up the spare height, so a short conversation stays at the top of the list.
    m_list->addStretch();
}

} // namespace pos
