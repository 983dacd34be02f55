/*
 * Shows the stores the signed-in user administers as a grid of tiles, fed by a live query. Results
 * run through onResult() to showStores(), and failures before the first result to showError().
 * Both switch a stack of blank page, message and grid, and both compare with m_replied,
 * m_lastError and m_stores, which record what is on screen, so a repeated answer draws nothing. A
 * tap on a tile ends in chooseStore(), which hands the store and the owner's two callbacks to a
 * shared step.
 */
#include "screen/admin_area/list_store_screen.h"

#include "config/administration_settings.h"
#include "model/document_snapshot.h"
#include "platform/document_database.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/controls/store_choice.h"
#include "widget/controls/tap_frame.h"
#include "widget/network_image.h"

#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcStoreList, "pos.stores")

namespace pos {

namespace {

constexpr int kTileWidth = 280;
constexpr int kTileHeight = 224;
constexpr int kGap = 10;

// One store: its picture filling the tile and its name on a light band along the bottom.
class StoreTile : public TapFrame
{
public:
    // Children are placed by geometry without a layout, which works because the tile's size is
    // fixed before they are made.
    StoreTile(const StoreModel &store, std::function<void()> onTap, QWidget *parent)
        : TapFrame(std::move(onTap), parent)
    {
        setObjectName(QStringLiteral("storeTile"));
        setProperty("storeId", store.id);
        setFixedSize(kTileWidth, kTileHeight);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#storeTile { background: #EEEEEE; border-radius: 10px; }"));

        auto *picture = new NetworkImage(this);
        picture->setObjectName(QStringLiteral("storeTileImage"));
        picture->setImageSize(size());
        picture->setFit(NetworkImage::Fit::cover);
        picture->setGeometry(rect());
        if (!store.image.isEmpty())
            picture->setAddress(store.image);

        // Created after the picture, so it is stacked above it.
        auto *band = new QLabel(this);
        band->setObjectName(QStringLiteral("storeTileName"));
        QFont font = band->font();
        font.setBold(true);
        font.setPixelSize(16);
        band->setFont(font);
        band->setStyleSheet(QStringLiteral("background: #E0E0E0; border-bottom-left-radius: 9px; "
                                           "border-bottom-right-radius: 9px; padding: 10px;"));
        const QString name = capitalizeFirstChar(store.name);
        band->setToolTip(name);
        // The 20 is the style's 10 pixels of padding above and below. A font height of 19 gives a
        // band of 39, placed at y = 224 - 39 = 185.
        const int bandHeight = band->fontMetrics().height() + 20;
        band->setGeometry(0, kTileHeight - bandHeight, kTileWidth, bandHeight);
        // Cut to 260 pixels, the tile's 280 less the padding on both sides; the tooltip keeps the
        // full name.
        band->setText(band->fontMetrics().elidedText(name, Qt::ElideRight, kTileWidth - 20));
    }
};

} // namespace

// Builds the three stacked pages, then starts the query. The user id is read once here, so the
// list belongs to whoever is signed in at that moment.
ListStoreScreen::ListStoreScreen(std::function<void(StoreModel)> onStoreSelected,
                                 std::function<void()> afterStoreSelected, AdminServices services, QWidget *parent)
    : QWidget(parent)
    , m_onStoreSelected(std::move(onStoreSelected))
    , m_afterStoreSelected(std::move(afterStoreSelected))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("ListStoreScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    // Added first and therefore current, so nothing is claimed about the stores before the first
    // answer.
    auto *blank = new QWidget(m_pages);
    m_message = new QLabel(m_pages);
    m_message->setObjectName(QStringLiteral("storeListMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_scroll = new QScrollArea(m_pages);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget(m_scroll);
    m_grid->setObjectName(QStringLiteral("storeGrid"));
    m_grid->setAttribute(Qt::WA_StyledBackground);
    m_grid->setStyleSheet(QStringLiteral("#storeGrid { background: white; }"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(5, 10, 5, 10);
    m_gridLayout->setSpacing(kGap);
    m_gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setWidget(m_grid);
    m_pages->addWidget(blank);
    m_pages->addWidget(m_message);
    m_pages->addWidget(m_scroll);

    const QString uid = m_services.currentUserId();
    DocumentQuery query(QStringLiteral("Store"));
    // The conditions apply together: a store shows only if its "admin" array holds the user's id,
    // its "env" matches and it is neither deleted nor blocked.
    query.where(QStringLiteral("admin"), FieldOperator::arrayContains, Json(uid.toStdString()))
        .where(QStringLiteral("env"), FieldOperator::equal, Json("productionRelease"))
        .where(QStringLiteral("deleted"), FieldOperator::equal, Json(false))
        .where(QStringLiteral("blocked"), FieldOperator::equal, Json(false))
        .orderedBy(QStringLiteral("name"));
    m_live = new LiveQuery(m_services.queryListener.get(), std::move(query), this, this);
    connect(m_live, &LiveQuery::resultChanged, this, &ListStoreScreen::onResult);
    connect(m_live, &LiveQuery::failed, this, [this](const QString &message) {
        // A failure replaces the list only before any result; later ones keep what is shown and try again.
        if (!m_live->hasResult())
            showError(message);
    });
}

ListStoreScreen::~ListStoreScreen() = default;

// The 10 is the grid's two side margins. Each tile is counted with a gap, the last one too: a
// width of 880 gives 870 / 290 = 3 columns, 879 gives 2. The result is at least 1, which
// layoutTiles() needs because it divides by it.
int ListStoreScreen::tilesPerRow(int width)
{
    return std::max(1, (width - 10) / (kTileWidth + kGap));
}

void ListStoreScreen::onResult()
{
    // A store document that cannot be read loses only its own tile; the readable ones still show.
    showStores(readStores(m_live->documents(), lcStoreList()));
}

void ListStoreScreen::showError(const QString &text)
{
    // m_replied matters for a first failure with empty text, which would otherwise equal the
    // initial m_lastError and be skipped.
    if (m_replied && text == m_lastError)
        return;
    qCDebug(lcStoreList).noquote() << "The store list could not be read:" << text;
    m_replied = true;
    m_lastError = text;
    // Together with the non-empty m_lastError this makes the next result redraw, even if it brings
    // the same stores as before.
    m_stores.clear();
    m_message->setStyleSheet(QStringLiteral("color: grey;"));
    m_message->setText(text);
    m_pages->setCurrentWidget(m_message);
}

// Replaces all tiles when the list differs from the one shown. A first, empty answer is not taken
// for unchanged, because m_replied is still false.
void ListStoreScreen::showStores(QList<StoreModel> stores)
{
    // Redraw only what changed: the poll answers the same list most of the time.
    if (m_replied && m_lastError.isEmpty() && stores == m_stores)
        return;
    m_replied = true;
    m_lastError.clear();
    m_stores = std::move(stores);
    if (m_stores.isEmpty()) {
        // Removes the grey that showError() may have set on the shared label.
        m_message->setStyleSheet(QString());
        m_message->setText(QStringLiteral("No store found"));
        m_pages->setCurrentWidget(m_message);
        return;
    }
    for (QWidget *tile : std::as_const(m_tiles)) {
        tile->hide();
        // Deferred, so a tile whose tap is still being handled is not destroyed under its own
        // callback. It is hidden at once because it lives on until the event loop runs.
        tile->deleteLater();
    }
    m_tiles.clear();
    QPointer<ListStoreScreen> self(this);
    for (const StoreModel &store : std::as_const(m_stores)) {
        // The callback holds its own copy of the store, since m_stores may be replaced while the
        // tile still exists.
        auto *tile = new StoreTile(
            store,
            [self, store] {
                if (self)
                    self->chooseStore(store);
            },
            m_grid);
        m_tiles.append(tile);
    }
    // Forces a new layout. When 4 stores replace 4 others at the same width, the column count and
    // item count would both match, and layoutTiles() would leave the old tiles in the grid.
    m_columns = 0;
    layoutTiles();
    m_pages->setCurrentWidget(m_scroll);
}

// Places the tiles row by row, and does nothing while neither the columns nor the number of tiles
// changed.
void ListStoreScreen::layoutTiles()
{
    const int columns = tilesPerRow(width());
    if (columns == m_columns && m_gridLayout->count() == m_tiles.size())
        return;
    m_columns = columns;
    // takeAt() passes ownership of the layout item to the caller. Deleting the item leaves the
    // tile itself alive, ready to be added again.
    while (m_gridLayout->count() > 0)
        delete m_gridLayout->takeAt(0);
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        // With 3 columns the tile at index 4 goes to row 1, column 1.
        m_gridLayout->addWidget(m_tiles[i], int(i / columns), int(i % columns));
        m_tiles[i]->show();
    }
}

// Runs for each size change, but tiles move only when the width crosses a column step, such as
// 880.
void ListStoreScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_tiles.isEmpty())
        layoutTiles();
}

// The shared function is called as pos::chooseStore because the plain name would find this method.
void ListStoreScreen::chooseStore(const StoreModel &store)
{
    // The callbacks may replace this list (the home rebuilds its pages): the shared step holds them while they run.
    pos::chooseStore(store, m_services.storeAccessAllowList, m_services.currentUserId(), m_onStoreSelected,
                     m_afterStoreSelected);
}

} // namespace pos
