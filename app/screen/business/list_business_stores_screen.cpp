/*
 * Follows the stores of one business through a live query and shows them as a grid of square
 * tiles. The constructor builds a stack of pages (blank, error, prompt, grid) and then starts the
 * query. Results go to onResult, which rebuilds the tiles or shows the prompt; a failure before
 * the first result goes to showError. Tiles and the floating button have no Qt layout, so a resize
 * places them again. A tap on a tile ends in the shared chooseStore step, while the prompt and the
 * floating button both lead to the wizard.
 */
#include "screen/business/list_business_stores_screen.h"

#include "config/administration_settings.h"
#include "model/document_snapshot.h"
#include "platform/document_database.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "route/pages/onboard_pages.h"
#include "util/toast.h"
#include "widget/controls/floating_button.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/responsive_helper.h"
#include "widget/controls/store_choice.h"
#include "widget/controls/tap_frame.h"
#include "widget/grid/square_cells.h"
#include "widget/network_image.h"

#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "model/json.h"

// Used by showError and handed to readStores, so trouble with single documents and with the whole
// query lands in one category.
Q_LOGGING_CATEGORY(lcBusinessStores, "pos.business.stores")

namespace pos {

ListBusinessStoresScreen::ListBusinessStoresScreen(BusinessModel business,
                                                   std::function<void(StoreModel)> onStoreSelected,
                                                   std::function<void()> afterStoreSelected, BusinessServices services,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_business(std::move(business))
    , m_onStoreSelected(std::move(onStoreSelected))
    , m_afterStoreSelected(std::move(afterStoreSelected))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("ListBusinessStoresScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("storesTitle"));
    QFont font = m_title->font();
    font.setPixelSize(20);
    m_title->setFont(font);
    m_title->setContentsMargins(16, 12, 16, 12);
    column->addWidget(m_title);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);

    // The order of the pages matters: 0 blank, 1 error, 2 prompt, 3 grid. onResult picks the
    // prompt by its number 2, so a page inserted before it would make an empty result show the
    // wrong page.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(new QWidget(m_pages)); // nothing until the first reply
    m_error = new QLabel(m_pages);
    m_error->setObjectName(QStringLiteral("storesError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: grey;"));
    m_pages->addWidget(m_error);
    auto *promptPage = new QWidget(m_pages);
    auto *promptColumn = new QVBoxLayout(promptPage);
    promptColumn->setAlignment(Qt::AlignCenter);
    m_prompt = new QPushButton(promptPage);
    m_prompt->setObjectName(QStringLiteral("createFirstStoreButton"));
    m_prompt->setFlat(true);
    m_prompt->setCursor(Qt::PointingHandCursor);
    m_prompt->setIcon(lineIcon(LineIcon::storefront, QColor(0xFF, 0x98, 0x00)));
    m_prompt->setIconSize(QSize(24, 24));
    m_prompt->setStyleSheet(
        QStringLiteral("QPushButton { color: grey; border: none; font-weight: bold; padding: 8px; }"));
    connect(m_prompt, &QPushButton::clicked, this, &ListBusinessStoresScreen::onBoardScreen);
    promptColumn->addWidget(m_prompt);
    m_pages->addWidget(promptPage);
    m_scroll = new QScrollArea(m_pages);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it. The
    // scroll area is not set to resize its widget, so the canvas keeps the size it is given
    // instead of being stretched to the viewport.
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("storesGrid"));
    m_scroll->setWidget(m_canvas);
    m_pages->addWidget(m_scroll);
    column->addWidget(m_pages, 1);

    m_create = makeFloatingButton(QStringLiteral("Create Store"), lineIcon(LineIcon::storefront, Qt::white), this);
    m_create->setObjectName(QStringLiteral("createStoreButton"));
    // Stays hidden until a result brings at least one store; with none, the prompt page offers the
    // same action.
    m_create->hide();
    connect(m_create, &QPushButton::clicked, this, &ListBusinessStoresScreen::onBoardScreen);
    // Fills the title and the prompt, so both must exist by now. The argument is passed by value,
    // which makes moving it back into m_business harmless.
    setBusiness(m_business);

    m_live = new LiveQuery(m_services.context->queryListener, storesQuery(m_services.currentUserId(), m_business.id),
                           this, this);
    connect(m_live, &LiveQuery::resultChanged, this, &ListBusinessStoresScreen::onResult);
    connect(m_live, &LiveQuery::failed, this, [this](const QString &message) {
        // Later failures keep what is shown; the query is tried again.
        if (!m_live->hasResult())
            showError(message);
    });
}

ListBusinessStoresScreen::~ListBusinessStoresScreen() = default;

// Conditions are joined, so a store must meet them all: the user's id in its "admin" array, the
// fixed "productionRelease" environment, this business, and neither deleted nor blocked.
DocumentQuery ListBusinessStoresScreen::storesQuery(const QString &userId, const QString &businessId)
{
    DocumentQuery query(QStringLiteral("Store"));
    query.where(QStringLiteral("admin"), FieldOperator::arrayContains, Json(userId.toStdString()))
        .where(QStringLiteral("env"), FieldOperator::equal, Json("productionRelease"))
        .where(QStringLiteral("business"), FieldOperator::equal, Json(businessId.toStdString()))
        .where(QStringLiteral("deleted"), FieldOperator::equal, Json(false))
        .where(QStringLiteral("blocked"), FieldOperator::equal, Json(false))
        .orderedBy(QStringLiteral("name"));
    return query;
}

// Changes the two texts that carry the name and nothing else; tiles and the running query are left
// as they are.
void ListBusinessStoresScreen::setBusiness(BusinessModel business)
{
    m_business = std::move(business);
    m_title->setText(QStringLiteral("Stores under ") + m_business.name);
    m_prompt->setText(promptText());
}

QString ListBusinessStoresScreen::promptText() const
{
    return QStringLiteral("Tap here to create your first store under ") + m_business.name + QStringLiteral(" Business");
}

// Worked out afresh at each layout, so a window that crosses the mobile limit changes between 2
// and 6 columns on its next resize.
int ListBusinessStoresScreen::columns() const
{
    return useMobileLayout(this) ? 2 : 6;
}

void ListBusinessStoresScreen::onResult()
{
    // A store document that cannot be read loses only its own tile.
    QList<StoreModel> stores = readStores(m_live->documents(), lcBusinessStores());
    // An unchanged result keeps the tiles, which avoids flicker and needless picture loading. Two
    // cases must still go through: the first reply, because an empty list equals the initial
    // m_stores and the prompt would never show, and a reply after an error, because the error page
    // has to give way even to the same stores.
    if (m_replied && m_error->text().isEmpty() && stores == m_stores)
        return;
    m_replied = true;
    m_error->clear();
    m_stores = std::move(stores);
    // Old tiles vanish at once but are destroyed later from the event loop, so a tile whose own
    // tap is still being handled is not deleted under its handler.
    for (QWidget *tile : std::as_const(m_tiles)) {
        tile->hide();
        tile->deleteLater();
    }
    // Emptied before the new tiles are added; otherwise the layout would place tiles that are
    // about to be deleted.
    m_tiles.clear();
    if (m_stores.isEmpty()) {
        m_create->hide();
        m_pages->setCurrentIndex(2);
        return;
    }
    // The canvas owns the tiles, and each gets its own copy of the callbacks and services.
    for (const StoreModel &store : std::as_const(m_stores))
        m_tiles.append(new StoreCard(store, m_onStoreSelected, m_afterStoreSelected, m_services, m_canvas));
    // The grid page is made current before the layout, which reads the width of that page's
    // viewport.
    m_pages->setCurrentWidget(m_scroll);
    layoutTiles();
    m_create->show();
    placeCreateButton();
}

// A failure counts as a reply, so hasReply() turns true here as well. The text left in m_error is
// what makes onResult redraw when a later result arrives.
void ListBusinessStoresScreen::showError(const QString &text)
{
    qCDebug(lcBusinessStores).noquote() << "The business's stores could not be read:" << text;
    m_replied = true;
    m_error->setText(text);
    m_create->hide();
    m_pages->setCurrentWidget(m_error);
}

// Does nothing before the first stores arrive, since a resize can come earlier than the first
// result.
void ListBusinessStoresScreen::layoutTiles()
{
    if (!m_tiles.isEmpty())
        layoutSquareCells(m_tiles, m_canvas, m_scroll->viewport()->width(), columns());
}

void ListBusinessStoresScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
    placeCreateButton();
}

void ListBusinessStoresScreen::placeCreateButton()
{
    placeFloatingButton(m_create);
}

// Does nothing when no page is registered, when the registered factory is empty, or when it
// returns no widget.
void ListBusinessStoresScreen::onBoardScreen()
{
    const OnboardScreenFactory *factory = findPage(*m_services.context, pages::onboardScreen);
    if (!factory || !*factory)
        return;
    if (QWidget *wizard = (*factory)())
        Navigator::openScreen(this, wizard);
}

StoreCard::StoreCard(StoreModel store, std::function<void(StoreModel)> onStoreSelected,
                     std::function<void()> afterStoreSelected, BusinessServices services, QWidget *parent)
    : TapFrame(parent)
    , m_store(std::move(store))
    , m_onStoreSelected(std::move(onStoreSelected))
    , m_afterStoreSelected(std::move(afterStoreSelected))
    , m_services(std::move(services))
{
    // The style sheet below selects by this name, so renaming one without the other loses the
    // background and border.
    setObjectName(QStringLiteral("storeCard"));
    setProperty("storeId", m_store.id);
    setCursor(Qt::PointingHandCursor);
    // Lets the style sheet paint the background, which Qt does not do by default for plain QWidget
    // subclasses.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#storeCard { background: white; border: 1px solid #E0E0E0; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    auto *picture = new NetworkImage(this);
    picture->setObjectName(QStringLiteral("storeCardImage"));
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    picture->setFit(NetworkImage::Fit::contain);
    // Without an image the picture is given no address but still takes its space, so the name
    // stays at the bottom of the tile.
    if (!m_store.image.isEmpty())
        picture->setAddress(m_store.image);
    column->addWidget(picture, 1);
    auto *name = new QLabel(m_store.name, this);
    name->setObjectName(QStringLiteral("storeCardName"));
    name->setAlignment(Qt::AlignCenter);
    name->setToolTip(m_store.name);
    // An ignored width keeps a long name from demanding more room than the cell has; the tooltip
    // carries the full name.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(name);
    connect(this, &TapFrame::tapped, this, &StoreCard::choose);
}

// The user's id is asked for at the moment of the tap, not when the tile is built.
void StoreCard::choose()
{
    // The callbacks may close the page this tile is on: the shared step holds them while they run.
    pos::chooseStore(m_store, m_services.storeAccessAllowList, m_services.currentUserId(), m_onStoreSelected,
                     m_afterStoreSelected);
}

} // namespace pos
