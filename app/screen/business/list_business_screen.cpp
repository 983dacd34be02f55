/*
 * Lists the businesses the signed-in user administers as a live grid of cards, with a floating
 * button for creating another. The screen builds the query from the current user id, and the grid
 * calls back for a card per document or for a prompt when there are none. Tapping a card opens the
 * business's detail page. The two store callbacks are not called here: they travel from the screen
 * through each card to that page.
 */
#include "screen/business/list_business_screen.h"

#include "model/document_snapshot.h"
#include "platform/document_database.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "screen/business/business_detail_screen.h"
#include "screen/business/business_form_screens.h"
#include "widget/controls/floating_button.h"
#include "widget/controls/line_icons.h"
#include "widget/grid/paged_live_grid.h"
#include "widget/network_image.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcBusinessList, "pos.businesses")

namespace pos {

ListBusinessScreen::ListBusinessScreen(std::function<void(StoreModel)> onStoreSelected,
                                       std::function<void()> afterStoreSelected, BusinessServices services,
                                       QWidget *parent)
    : QWidget(parent)
    , m_onStoreSelected(std::move(onStoreSelected))
    , m_afterStoreSelected(std::move(afterStoreSelected))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("ListBusinessScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The user id is read once, while the screen is built, so the query stays tied to whoever was
    // signed in then.
    m_grid = new PagedLiveGrid(
        m_services.context->queryListener, businessQuery(m_services.currentUserId()),
        [this](const DocumentSnapshot &document, QWidget *parent) { return makeTile(document, parent); }, this);
    m_grid->setEmptyView([this](QWidget *parent) { return makeEmptyView(parent); });
    layout->addWidget(m_grid);

    // The button is a child of the screen but not in its layout, so that it can float over the
    // grid. Nothing else positions it, hence the call at the end of the constructor and on each
    // resize.
    m_create = makeFloatingButton(QStringLiteral("Create Business"), lineIcon(LineIcon::bank, Qt::white), this);
    m_create->setObjectName(QStringLiteral("createBusinessButton"));
    connect(m_create, &QPushButton::clicked, this, &ListBusinessScreen::createBussiness);
    placeCreateButton();
}

ListBusinessScreen::~ListBusinessScreen() = default;

DocumentQuery ListBusinessScreen::businessQuery(const QString &userId)
{
    DocumentQuery query(QStringLiteral("Business"));
    // The filters apply together: a business with the user's id in "admin" is still left out when
    // "blocked" or "deleted" is true. The id is matched against the entries of an array, the other
    // fields against a single value.
    query.where(QStringLiteral("admin"), FieldOperator::arrayContains, Json(userId.toStdString()))
        .where(QStringLiteral("env"), FieldOperator::equal, Json("productionRelease"))
        .where(QStringLiteral("deleted"), FieldOperator::equal, Json(false))
        .where(QStringLiteral("blocked"), FieldOperator::equal, Json(false))
        .orderedBy(QStringLiteral("name"));
    return query;
}

QWidget *ListBusinessScreen::makeTile(const DocumentSnapshot &document, QWidget *parent)
{
    try {
        return new BusinessCard(BusinessModel::fromDocumentSnapshot(document), m_onStoreSelected, m_afterStoreSelected,
                                m_services, parent);
    } catch (const std::exception &error) {
        // An unreadable business loses only its own tile; the others show as they are.
        qCDebug(lcBusinessList).noquote() << "Business" << document.id() << "could not be read:" << errorMessage(error);
        return nullptr;
    }
}

QWidget *ListBusinessScreen::makeEmptyView(QWidget *parent)
{
    auto *prompt = new QPushButton(QStringLiteral("TAP HERE TO CREATE YOUR FIRST BUSINESS"), parent);
    prompt->setObjectName(QStringLiteral("createFirstBusinessButton"));
    prompt->setFlat(true);
    prompt->setCursor(Qt::PointingHandCursor);
    prompt->setIcon(lineIcon(LineIcon::storefront, QColor(0xFF, 0x98, 0x00)));
    prompt->setStyleSheet(QStringLiteral("QPushButton { color: grey; border: none; font-weight: bold; "
                                         "padding: 8px; } QPushButton::menu-indicator { width: 0; }"));
    prompt->setIconSize(QSize(24, 24));
    connect(prompt, &QPushButton::clicked, this, &ListBusinessScreen::createBussiness);
    // Keeps the floating button in front of the prompt that has just been made. The button must
    // already exist, so this view cannot be built before the constructor has created it.
    m_create->raise();
    return prompt;
}

// Shared by the floating button and the prompt of the empty grid, so both lead to the same form.
void ListBusinessScreen::createBussiness()
{
    Navigator::openScreen(this, new CreateBusinessScreen(m_services));
}

void ListBusinessScreen::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first; the button is then placed for the new size.
    QWidget::resizeEvent(event);
    placeCreateButton();
}

void ListBusinessScreen::placeCreateButton()
{
    placeFloatingButton(m_create);
}

// Keeps its own business, callbacks and services, since open() needs them long after the
// constructor has returned.
BusinessCard::BusinessCard(BusinessModel business, std::function<void(StoreModel)> onStoreSelected,
                           std::function<void()> afterStoreSelected, BusinessServices services, QWidget *parent)
    : TapFrame(parent)
    , m_business(std::move(business))
    , m_onStoreSelected(std::move(onStoreSelected))
    , m_afterStoreSelected(std::move(afterStoreSelected))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("businessCard"));
    setProperty("businessId", m_business.id);
    setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // selector by object name keeps the border off the labels and logo inside.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#businessCard { background: white; border: 1px solid #E0E0E0; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(2);
    auto *logo = new NetworkImage(this);
    logo->setObjectName(QStringLiteral("businessLogo"));
    logo->setFit(NetworkImage::Fit::contain);
    logo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    logo->setStyleSheet(QStringLiteral("background: white;"));
    if (!m_business.image.isEmpty())
        logo->setAddress(m_business.image);
    // The logo is the only item with a stretch, so it takes the height that the two labels leave
    // over.
    column->addWidget(logo, 1);
    auto *name = new QLabel(m_business.name, this);
    name->setObjectName(QStringLiteral("businessName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setAlignment(Qt::AlignCenter);
    name->setToolTip(m_business.name);
    // A long name is cut at the card's width rather than widening the card; the tooltip still
    // gives it in full.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(name);
    auto *subtitle = new QLabel(QStringLiteral("Tap to Manage"), this);
    subtitle->setObjectName(QStringLiteral("businessSubtitle"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("color: #616161;"));
    column->addWidget(subtitle);
    connect(this, &TapFrame::tapped, this, &BusinessCard::open);
}

void BusinessCard::open()
{
    // The page gets the business as it was when this card was built, without reading it again.
    Navigator::openScreen(this,
                          new BusinessDetailScreen(m_business, m_onStoreSelected, m_afterStoreSelected, m_services));
}

} // namespace pos
