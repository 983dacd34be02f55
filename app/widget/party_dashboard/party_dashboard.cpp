/*
 * Runs the shared frame of a party's dashboard: the bar, the period choice, the action tiles, the
 * comment box, the timeline and the panels. The constructor sets up only the state and the
 * signals; setUp() then makes the lasting parts once and calls buildBody(), which is run again
 * when the period changes or the width crosses a breakpoint. Each rebuild takes the comment box
 * and timeline out of the old body and puts them into the new one, so their content survives.
 * Session changes take a lighter path through followSession(), which touches only the tiles,
 * "Change User" and the back button. The comment box posts through a function it is given and
 * knows nothing of the party.
 */
#include "widget/party_dashboard/party_dashboard.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "route/app_router.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "route/pages/ledger_pages.h"
#include "route/pages/transaction_history_pages.h"
#include "util/toast.h"
#include "widget/business_user_timeline_card/business_user_timeline_card.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/image_picking.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/period_choice.h"
#include "widget/party_list/party_list.h"
#include "widget/responsive_breakpoints.h"
#include "widget/tiles/elided_label.h"
#include "widget/tiles/flow_layout.h"
#include "widget/tiles/user_action_card.h"

#include <QComboBox>
#include <QDateTime>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// Gives a square thumbnail filled to its edges, cut from the middle of the picture. Bytes that do
// not decode give a null pixmap.
QPixmap cropped(const ImageFile &file, int side)
{
    QImage image = QImage::fromData(file.bytes);
    if (image.isNull())
        return {};
    // Expanding makes the shorter side equal to `side`, so the cut below never reaches outside the
    // picture. A 400 x 200 image with side 70 becomes 140 x 70, and the square is then taken at x
    // = 35, y = 0.
    image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return QPixmap::fromImage(image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side));
}

QIcon closeIcon(const QColor &colour)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The two diagonals run from 6 to 18 on a 24-pixel square, which leaves the same margin all
    // round.
    painter.drawLine(6, 6, 18, 18);
    painter.drawLine(18, 6, 6, 18);
    return QIcon(pixmap);
}

// A camera in `colour`: the body, the viewfinder bump and the lens.
QIcon cameraIcon(const QColor &colour)
{
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(3, 8, 22, 15), 3, 3);
    painter.drawRect(QRectF(10, 5, 8, 4));
    painter.setBrush(Qt::white);
    // The lens is centred on the body: 3 + 22 / 2 = 14 across and 8 + 15 / 2 = 15.5 down. A white
    // disc under a smaller coloured one leaves a white ring 2 pixels wide.
    painter.drawEllipse(QPointF(14, 15.5), 4.5, 4.5);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(14, 15.5), 2.5, 2.5);
    return QIcon(pixmap);
}

// Wraps a page in a frameless scroll area, which takes ownership of the content. The content
// should have its layout before it comes here, as QScrollArea expects.
QScrollArea *scrollPage(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

PartyTimelineCommentBox::PartyTimelineCommentBox(Post post, const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_send(std::move(post))
    , m_services(&services)
{
    setObjectName(QStringLiteral("buildAddJobTimelineComment"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // sheet selects by object name, so the white box style does not spread to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#buildAddJobTimelineComment { background: white; border-radius: 5px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    auto *heading = new QLabel(QStringLiteral("Timeline"), this);
    heading->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: bold;"));
    column->addWidget(heading);
    // An outlined field under its label; the label stays while the field holds text.
    m_commentLabel = new QLabel(QStringLiteral("Add a comment"), this);
    m_commentLabel->setObjectName(QStringLiteral("commentLabel"));
    m_commentLabel->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    column->addWidget(m_commentLabel);
    m_comment = new QLineEdit(this);
    m_comment->setObjectName(QStringLiteral("commentField"));
    m_comment->setAccessibleName(QStringLiteral("Add a comment"));
    m_comment->setMinimumHeight(40);
    m_comment->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #9E9E9E; border-radius: 4px; padding: 0 8px; }"
                       " QLineEdit:focus { border: 2px solid %1; }")
            .arg(getPrimaryColor().name()));
    m_commentLabel->setBuddy(m_comment);
    column->addWidget(m_comment);
    auto *row = new QHBoxLayout;
    m_image = new QToolButton(this);
    m_image->setObjectName(QStringLiteral("commentImageButton"));
    m_image->setIconSize(QSize(28, 28));
    m_image->setAutoRaise(true);
    // The task is dropped on purpose: a QCoro coroutine starts at the call and finishes on its
    // own.
    connect(m_image, &QToolButton::clicked, this, [this] { pressImageButton(); });
    row->addWidget(m_image);
    m_thumbnail = new QLabel(this);
    m_thumbnail->setObjectName(QStringLiteral("commentThumbnail"));
    m_thumbnail->setFixedSize(70, 70);
    row->addWidget(m_thumbnail);
    row->addStretch(1);
    m_post = new QPushButton(QStringLiteral("Post"), this);
    m_post->setObjectName(QStringLiteral("commentPost"));
    m_post->setCursor(Qt::PointingHandCursor);
    m_post->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; "
                                         "padding: 8px 18px; border-radius: 4px; }")
                              .arg(getPrimaryColor().name()));
    // Written with `this->` because inside the constructor the bare name `post` means the
    // parameter, not the method.
    connect(m_post, &QPushButton::clicked, this, [this] { this->post(); });
    row->addWidget(m_post);
    column->addLayout(row);
    // Sets the first icon, tooltip and thumbnail state, so it has to come after both m_image and
    // m_thumbnail exist.
    showImage();
}

// The flag and the button's text change together. The button stays enabled; it is the flag, tested
// at the start of post(), that holds back a second press.
void PartyTimelineCommentBox::showPosting(bool posting)
{
    m_posting = posting;
    m_post->setText(posting ? QStringLiteral("Posting...") : QStringLiteral("Post"));
}

// Brings the image button and thumbnail in line with m_chosen. The same button picks or removes,
// so its icon and tooltip have to follow each change of the choice, which is why setChosenImage()
// is the way to make one.
void PartyTimelineCommentBox::showImage()
{
    if (m_chosen) {
        m_image->setIcon(closeIcon(QColor(0xE5, 0x39, 0x35)));
        m_image->setToolTip(QStringLiteral("Remove Image"));
        m_thumbnail->setPixmap(cropped(*m_chosen, 70));
        m_thumbnail->show();
    } else {
        m_image->setIcon(cameraIcon(getPrimaryColor()));
        m_image->setToolTip(QStringLiteral("Select Image"));
        m_thumbnail->clear();
        m_thumbnail->hide();
    }
}

void PartyTimelineCommentBox::setChosenImage(std::optional<ImageFile> image)
{
    m_chosen = std::move(image);
    showImage();
}

QCoro::Task<void> PartyTimelineCommentBox::pressImageButton()
{
    // With a picture chosen, the press removes it and no picker opens. From here on the box starts
    // without a picture, so a cancelled pick needs no clearing.
    if (m_chosen) {
        setChosenImage(std::nullopt);
        co_return;
    }
    QPointer<PartyTimelineCommentBox> self(this);
    const ScreenContext *services = m_services;
    // Two levels of optional: the outer one is empty when the pick had no outcome, the inner one
    // when the user cancelled. Only when both hold a value is there a file to take.
    const std::optional<std::optional<ImageFile>> picked = co_await pickImageOver(services, this);
    // No outcome (no picker) and a failed pick leave the choice as it was; a cancel leaves none.
    if (!self || !picked)
        co_return;
    if (*picked)
        setChosenImage(**picked);
}

// Sends the comment, uploading the picture first if there is one. The text and the picture are
// cleared only after a successful answer, so any failure leaves them for another try.
QCoro::Task<void> PartyTimelineCommentBox::post()
{
    // One post at a time: a second press while one runs would send the comment twice.
    if (m_posting)
        co_return;
    const QString comment = m_comment->text();
    // The text is not trimmed, so a comment made of spaces counts as one; only a truly empty field
    // is turned away.
    if (comment.isEmpty()) {
        toast(QStringLiteral("Please add a comment."));
        co_return;
    }
    QPointer<PartyTimelineCommentBox> self(this);
    const ScreenContext *services = m_services;
    // The function, the context pointer and the picture are copied into the coroutine's frame. The
    // box may be deleted during an await, and the choice may change while the upload runs; neither
    // then affects what is being sent.
    const Post send = m_send;
    const std::optional<ImageFile> chosen = m_chosen;
    showPosting(true);
    try {
        std::optional<QString> address;
        if (chosen) {
            // The upload must finish first, because its address is an argument of the post. If it
            // throws, control goes to the catch block and the comment is not sent.
            const QString uploaded = co_await uploadPickedPicture(services, *chosen);
            address = uploaded;
        }
        // A box closed during the upload ends here, before the comment is sent.
        if (!self)
            co_return;
        const ApiResponse response = co_await send(comment, address);
        if (!self)
            co_return;
        // The posting state is lifted on each way out that still has a box, here and in the catch
        // block; otherwise the button would refuse every later press.
        showPosting(false);
        if (response.isSuccess()) {
            toast(QStringLiteral("Comment Posted Successfully"), 3, true);
            m_comment->clear();
            setChosenImage(std::nullopt);
        } else {
            toast(response.message);
        }
    } catch (const std::exception &error) {
        // A failed upload or request: nothing more is sent; the text and the picture stay for another try.
        if (!self)
            co_return;
        showPosting(false);
        toast(errorMessage(error));
    }
}

// The presets in the order given to the period choice. The list is static, so the returned
// reference stays valid; 9 stands first and is also the one the constructor starts with.
const QList<int> &PartyDashboardScreen::periodPresets()
{
    static const QList<int> presets{9, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    return presets;
}

PartyDashboardScreen::PartyDashboardScreen(QString screenName, QString timelineParty, QString partyId, StoreModel store,
                                           std::optional<StaffModel> staff, std::optional<TerminalModel> terminal,
                                           std::function<void()> onChange, bool viewOnly, const ScreenContext &services,
                                           QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_staff(std::move(staff))
    , m_terminal(std::move(terminal))
    , m_onChange(std::move(onChange))
    , m_viewOnly(viewOnly)
    , m_services(&services)
    , m_screenName(std::move(screenName))
    , m_timelineParty(std::move(timelineParty))
    , m_partyId(std::move(partyId))
{
    setObjectName(m_screenName);
    // "All Time", from 1 January 2020 to the moment the dashboard is made; "This Year (so far)" runs to the moment
    // of choosing, as the other "so far" periods.
    m_period = new PeriodChoice(
        periodPresets(), 9, [this] { return nowMs(); }, this, YearSoFarEnd::now);
    // A new period builds the whole body again. Before setUp() has run, buildBody() returns at
    // once, so an early change does no harm.
    connect(m_period, &PeriodChoice::changed, this, [this] { buildBody(); });
    // The tiles and "Change User" are the session party's: they come and go with it.
    if (m_services->session)
        connect(m_services->session, &AuthenticationProvider::changed, this, &PartyDashboardScreen::followSession);
}

PartyDashboardScreen::~PartyDashboardScreen() = default;

CustomAlertDialog *PartyDashboardScreen::changeUserDialog() const
{
    return m_dialog;
}

// Uses the context's clock when it has one and the system clock otherwise, both in milliseconds
// since the epoch.
qint64 PartyDashboardScreen::nowMs() const
{
    return m_services->nowMs ? m_services->nowMs() : QDateTime::currentMSecsSinceEpoch();
}

int PartyDashboardScreen::periodValue() const
{
    return m_period->preset();
}

const DateRange &PartyDashboardScreen::period() const
{
    return m_period->range();
}

// Nothing is rebuilt here directly; the body follows through the period choice's changed signal.
void PartyDashboardScreen::choosePeriod(int preset)
{
    m_period->choose(preset);
}

void PartyDashboardScreen::chooseCustomRange(QDate first, QDate last)
{
    m_period->chooseCustomRange(first, last);
}

// Makes the parts that last as long as the screen, then the first body. It must be called once,
// after construction, because it installs the screen's layout and creates the bar, comment box and
// timeline that buildBody() relies on.
void PartyDashboardScreen::setUp()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = buildBar();
    layout->addWidget(m_bar);
    // The box gets a function instead of the party, so it stays free of how and where a comment is
    // stored.
    m_commentBox = new PartyTimelineCommentBox(
        [this](QString comment, std::optional<QString> image) {
            return postComment(std::move(comment), std::move(image));
        },
        *m_services, this);
    m_timeline = new BusinessUserTimelineList(BusinessUserTimelineList::timelineQuery(m_timelineParty, m_partyId),
                                              m_store, m_terminal, *m_services, this);
    m_timeline->setEmptyText(timelineEmptyText());
    m_tabbed = ResponsiveBreakpoints::of(this).smallerOrEqualTo(LAPTOP_LARGE);
    // Set just before the first build, since buildBody() does nothing without it. By now
    // everything the rebuild, resize and session handlers touch exists.
    m_built = true;
    buildBody();
}

// Creates the bar's controls without deciding which are shown or what they say; buildBody() and
// updateBack() settle the texts and visibility for the current width, record and session.
QWidget *PartyDashboardScreen::buildBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("_appbar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#_appbar { background: white; border-bottom: 1px solid #E0E0E0; }"));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(8, 6, 8, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_back->setAutoRaise(true);
    m_back->setToolTip(QStringLiteral("Back"));
    connect(m_back, &QToolButton::clicked, this, [this] { Navigator::closeScreen(this); });
    row->addWidget(m_back);
    m_changeUser = new QPushButton(partyRefreshIcon(Qt::white), QStringLiteral("Change User"), bar);
    m_changeUser->setObjectName(QStringLiteral("changeUser"));
    m_changeUser->setToolTip(QStringLiteral("Change User"));
    m_changeUser->setStyleSheet(
        QStringLiteral("QPushButton { background: #0D47A1; color: white; padding: 6px 12px; border-radius: 4px; }"));
    connect(m_changeUser, &QPushButton::clicked, this, &PartyDashboardScreen::changeUser);
    row->addWidget(m_changeUser);
    m_title = new ElidedLabel(QString(), 1, bar);
    m_title->setObjectName(QStringLiteral("dashboardTitle"));
    // The ignored width hint keeps a long name from widening the window: the title takes what the
    // other controls leave and is cut with an ellipsis.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(21);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    row->addSpacing(8);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    m_ledger = new QPushButton(partyWalletIcon(getPrimaryColor()), QStringLiteral("View Ledger"), bar);
    m_ledger->setObjectName(QStringLiteral("viewLedger"));
    m_ledger->setToolTip(QStringLiteral("View Ledger"));
    m_ledger->setFlat(true);
    connect(m_ledger, &QPushButton::clicked, this, [this] { openLedger(); });
    row->addWidget(m_ledger);
    m_edit = new QPushButton(partyEditIcon(getPrimaryColor()), QStringLiteral("Edit Profile"), bar);
    m_edit->setObjectName(QStringLiteral("editProfile"));
    m_edit->setToolTip(QStringLiteral("Edit Profile"));
    m_edit->setFlat(true);
    connect(m_edit, &QPushButton::clicked, this, [this] { editProfile(); });
    row->addWidget(m_edit);
    m_periodBox = m_period->box();
    m_periodBox->setObjectName(QStringLiteral("periodBox"));
    row->addWidget(new DropDownWidget(m_periodBox, {}, std::nullopt, false, 40, bar));
    row->addSpacing(8);
    column->addLayout(row);
    m_tabs = new QTabBar(bar);
    m_tabs->setObjectName(QStringLiteral("dashboardTabs"));
    // The order of the tabs is a contract with buildBody(): index 0 is the actions page and index
    // 1 the overview page in m_pages.
    m_tabs->addTab(QStringLiteral("Actions"));
    m_tabs->addTab(QStringLiteral("Overview"));
    m_tabs->setExpanding(true);
    // m_pages is null in the wide layout and while a body is being replaced, so the index is
    // passed on only when there are pages to turn.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_pages)
            m_pages->setCurrentIndex(index);
    });
    column->addWidget(m_tabs);
    return bar;
}

// Shows the back button only when there is a page to return to and "Change User" is not showing.
// It reads the state of m_changeUser, so callers set that first.
void PartyDashboardScreen::updateBack()
{
    if (!m_back)
        return;
    // The usual way back, unless "Change User" takes the bar's start.
    bool canGoBack = false;
    if (Navigator *navigator = Navigator::nearest(this)) {
        QWidget *page = this;
        // The navigator knows only its direct children, so the walk climbs from this screen to the
        // ancestor that is one. A page at index 0 has nothing beneath it and gets no back button;
        // one at index 1 does.
        while (page && page->parentWidget() != navigator)
            page = page->parentWidget();
        canGoBack = page && navigator->indexOf(page) > 0;
    }
    // isHidden() reports an explicit hide, whereas isVisible() is also false while the window has
    // not been shown yet. With the latter, both buttons could be turned on before the first show.
    m_back->setVisible(canGoBack && m_changeUser->isHidden());
}

void PartyDashboardScreen::rebuild()
{
    buildBody();
}

// Handles a session change without a full rebuild, so the panels and the open tab stay as they
// are.
void PartyDashboardScreen::followSession()
{
    if (!m_built)
        return;
    const bool holds = sessionHoldsParty();
    m_changeUser->setVisible(holds && !m_viewOnly);
    updateBack();
    // The tiles are made again only when their presence has to change, from none to some or the
    // reverse. A change that leaves the party in the session keeps the existing ones.
    if (holds != m_tilesShown)
        fillTiles();
}

// Replaces what is in the tile slot, and needs the slot's layout to be in place already. Only
// direct child widgets are removed; the layout is not a widget and stays.
void PartyDashboardScreen::fillTiles()
{
    if (!m_tileSlot)
        return;
    for (QWidget *old : m_tileSlot->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Out of the slot at once; deleted once the change being handled is over.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    QWidget *tiles = buildTiles(m_tileSlot);
    m_tilesShown = tiles != nullptr;
    if (tiles)
        m_tileSlot->layout()->addWidget(tiles);
    // An empty slot is hidden, so the surrounding column leaves no gap for it.
    m_tileSlot->setVisible(m_tilesShown);
}

QList<UserActionCard *> PartyDashboardScreen::actionCards() const
{
    // The search is recursive because the cards sit deeper than the slot: inside the holder, and
    // in the row form inside a scroll area as well.
    return m_tileSlot ? m_tileSlot->findChildren<UserActionCard *>() : QList<UserActionCard *>();
}

// Returns the widget to put in the slot, or null when the session does not hold the party. The
// result is the holder itself when the tiles wrap, and a scroll area around it when they stay in
// one row.
QWidget *PartyDashboardScreen::buildTiles(QWidget *parent)
{
    if (!sessionHoldsParty())
        return nullptr;
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("actionTiles"));
    const bool enabled = tilesEnabled();
    // The cards' actions keep a guarded pointer, so a tap after the router is gone does nothing.
    QPointer<AppRouter> router(m_services->router);
    const auto addTiles = [&](QLayout *layout) {
        for (const ActionTile &tile : actionTiles()) {
            // Copied for the action, since the tile belongs to a list that ends with the loop.
            const QString route = tile.route;
            auto *card = new UserActionCard(
                tile.title,
                [router, route] {
                    // The flow replaces the dashboard's location.
                    if (router)
                        router->go(route);
                },
                enabled, holder);
            layout->addWidget(card);
        }
    };
    if (tilesWrap()) {
        auto *flow = new FlowLayout(holder, 10, 10);
        addTiles(flow);
        return holder;
    }
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    addTiles(row);
    row->addStretch(1);
    QScrollArea *scroll = scrollPage(holder, parent);
    scroll->setObjectName(QStringLiteral("actionTileRow"));
    // The row keeps its natural width here and scrolls when it is wider than the screen; a
    // resizable area would try to fit it to the viewport. The area then no longer sizes the
    // holder, hence the adjustSize() below.
    scroll->setWidgetResizable(false);
    holder->adjustSize();
    // The height is fixed from the content plus 18 pixels for the horizontal bar: a holder 60 high
    // gives 78. The cards must be in the holder before this, or the hint would be too small.
    scroll->setFixedHeight(holder->sizeHint().height() + 18);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Frames the transactions grid for a customer or a supplier. The range is read when the card is
// made, so a different period takes a new card.
QWidget *PartyDashboardScreen::transactionsCard(QWidget *parent, const CustomerModel *customer,
                                                const SupplierModel *supplier) const
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("transactionsCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#transactionsCard { background: white; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    const PartyTransactionLogsFactory *logs = findPage(*m_services, pages::partyTransactionLogs);
    // Without a factory, or when it returns null, the card stays an empty white frame; the minimum
    // height below keeps its place in the layout.
    if (QWidget *grid =
            logs && *logs ? (*logs)(m_store, period().from, period().to, customer, supplier, card) : nullptr)
        column->addWidget(grid);
    card->setMinimumHeight(240);
    return card;
}

// Builds everything under the bar from the current record, session, period and width. It can run
// from a signal sent by a widget inside the old body, so that body is hidden at once but deleted
// later.
void PartyDashboardScreen::buildBody()
{
    if (!m_built)
        return;
    // The title and the controls that depend on the record and the session.
    const bool blacklisted = partyBlacklisted();
    m_title->setText(blacklisted ? partyName() + QStringLiteral(" (Black listed)") : partyName());
    m_title->setTextColor(blacklisted ? QColor(0xD3, 0x2F, 0x2F) : QColor(0x21, 0x21, 0x21));
    m_changeUser->setVisible(sessionHoldsParty() && !m_viewOnly);
    // Two separate limits apply: up to TABLET the bar's buttons lose their texts, and up to
    // LAPTOP_LARGE the body is split into tabs. The tooltips keep naming the buttons that show
    // just an icon.
    const ResponsiveBreakpoints width = ResponsiveBreakpoints::of(this);
    const bool compact = width.smallerOrEqualTo(TABLET);
    m_changeUser->setText(compact ? QString() : QStringLiteral("Change User"));
    m_changeUser->setMinimumWidth(compact ? 0 : 180);
    m_ledger->setText(compact ? QString() : QStringLiteral("View Ledger"));
    m_edit->setText(compact ? QString() : QStringLiteral("Edit Profile"));
    m_tabbed = width.smallerOrEqualTo(LAPTOP_LARGE);
    m_tabs->setVisible(m_tabbed);
    // Comes after the visibility of "Change User" is set, because the back button gives way to it.
    updateBack();

    // The comment box and the timeline stay (text, picture, loaded pages); the panels are made again.
    m_commentBox->hide();
    // The comment box and timeline are children of the old body by now. Without moving them back
    // to the screen, they would be deleted along with it.
    m_commentBox->setParent(this);
    m_timeline->hide();
    m_timeline->setParent(this);
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    // Both pointers lead into the old body. Clearing them keeps the tab signal and fillTiles()
    // from reaching widgets that are about to go.
    m_pages = nullptr;
    m_tileSlot = nullptr;
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("dashboardBody"));
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);

    if (m_tabbed) {
        m_pages = new QStackedWidget(m_body);
        // Made without a parent; scrollPage() below hands the filled page to its scroll area,
        // which becomes the owner.
        auto *actions = new QWidget;
        actions->setObjectName(QStringLiteral("actionsTab"));
        auto *actionColumn = new QVBoxLayout(actions);
        actionColumn->setContentsMargins(10, 10, 10, 10);
        actionColumn->setSpacing(10);
        m_tileSlot = new QWidget(actions);
        actionColumn->addWidget(m_tileSlot);
        actionColumn->addWidget(m_commentBox);
        actionColumn->addWidget(m_timeline);
        actionColumn->addStretch(1);
        m_pages->addWidget(scrollPage(actions, m_pages));
        auto *overview = new QWidget;
        overview->setObjectName(QStringLiteral("overviewTab"));
        auto *overviewColumn = new QVBoxLayout(overview);
        overviewColumn->setContentsMargins(10, 10, 10, 10);
        overviewColumn->setSpacing(10);
        overviewColumn->addWidget(infoPanel(overview));
        overviewColumn->addWidget(countsPanel(overview));
        for (QWidget *panel : figurePanels(overview))
            overviewColumn->addWidget(panel);
        overviewColumn->addStretch(1);
        m_pages->addWidget(scrollPage(overview, m_pages));
        // The tab bar outlives the body, so its index brings the user back to the same tab: with
        // "Overview" open, index 1 is chosen again after a change of period.
        m_pages->setCurrentIndex(m_tabs->currentIndex());
        bodyLayout->addWidget(m_pages);
    } else {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("widePage"));
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(10);
        m_tileSlot = new QWidget(page);
        column->addWidget(m_tileSlot);
        column->addWidget(countsPanel(page));
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *left = new QVBoxLayout;
        left->addWidget(infoPanel(page));
        left->addStretch(1);
        auto *middle = new QVBoxLayout;
        middle->setSpacing(10);
        for (QWidget *panel : figurePanels(page))
            middle->addWidget(panel);
        middle->addStretch(1);
        auto *right = new QVBoxLayout;
        right->setSpacing(10);
        right->addWidget(m_commentBox);
        right->addWidget(m_timeline);
        right->addStretch(1);
        // The three columns share the width 20 : 70 : 30, as far as their minimum sizes allow. Of
        // 1200 free pixels, the left gets 200, the middle 700 and the right 300.
        row->addLayout(left, 20);
        row->addLayout(middle, 70);
        row->addLayout(right, 30);
        column->addLayout(row);
        auto *scroll = scrollPage(page, m_body);
        scroll->setObjectName(QStringLiteral("wideScroll"));
        bodyLayout->addWidget(scroll);
    }
    m_tileSlot->setObjectName(QStringLiteral("tileSlot"));
    // The slot needs its layout before fillTiles(), which adds the tiles through it. Both layouts
    // above only create the bare slot, so this part is shared.
    auto *slotLayout = new QVBoxLayout(m_tileSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    fillTiles();
    // Both were hidden explicitly for the move, and a new parent does not undo that, so they have
    // to be shown by name.
    m_commentBox->show();
    m_timeline->show();
    // The cast relies on setUp() having installed a QVBoxLayout. The stretch gives the body all
    // the height the bar leaves; a hidden old body still in the layout takes none.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_body, 1);
    // Shown now, not on the next turn: the timeline is back on screen before its subscriptions would end.
    m_body->show();
}

// Builds again only when a breakpoint has been crossed, since a drag of the window edge sends many
// resize events and each build makes all the panels anew.
void PartyDashboardScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_built)
        return;
    const ResponsiveBreakpoints width = ResponsiveBreakpoints::of(this);
    const bool compact = width.smallerOrEqualTo(TABLET);
    // The last layout is read back from m_tabbed and from the ledger button, whose text is empty
    // exactly when the bar was built compact. A resize that changes neither leaves the body alone.
    if (width.smallerOrEqualTo(LAPTOP_LARGE) != m_tabbed || compact != m_ledger->text().isEmpty())
        buildBody();
}

void PartyDashboardScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The screen may have been built before it was placed in a navigator, so the back button is
    // settled again once it is shown.
    updateBack();
}

// Asks before the session's users are cleared. The method returns as soon as the dialog is open,
// and the work is done in the button callbacks.
void PartyDashboardScreen::changeUser()
{
    QPointer<AuthenticationProvider> session(m_services->session);
    const QColor blue(0x19, 0x76, 0xD2);
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>([this] {
            if (m_dialog)
                m_dialog->closeWithoutValue();
        }),
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Change"),
            [this, session] {
                // The session is held by a guarded pointer because it may end while the question
                // is open. The dialog is tested after the users are cleared, as that change may
                // already have closed it.
                if (session)
                    session->clearUsers();
                if (m_dialog)
                    m_dialog->closeWithoutValue();
            },
            partyRefreshIcon(Qt::white), getPrimaryColor()),
    };
    m_dialog = new CustomAlertDialog(buttons, QStringLiteral("Change User"),
                                     QStringLiteral("Are you sure you want to change this user ?"), nullptr, blue,
                                     partyRefreshIcon(blue), {}, false, this);
    m_dialog->setObjectName(QStringLiteral("changeUserDialog"));
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Answered either way, it goes.
    connect(m_dialog, &QDialog::finished, m_dialog, &QObject::deleteLater);
    m_dialog->closeWith(this);
    // open() makes the dialog modal to its window and does not block, so everything it needs,
    // including its clean-up, is connected before this.
    m_dialog->open();
}

QCoro::Task<void> PartyDashboardScreen::openLedger()
{
    const PartyLedgerFactory *factory = ledgerFactory();
    // Without a usable factory, a press does nothing: no page opens and no message is shown.
    if (!factory || !*factory)
        co_return;
    QWidget *ledger = (*factory)(m_partyId, m_store, m_terminal, m_staff);
    // Nothing of the screen is used after this await, so no guard is needed for a screen closed
    // while the ledger is open.
    co_await Navigator::openScreen(this, ledger);
}

QCoro::Task<void> PartyDashboardScreen::editProfile()
{
    co_await runEdit();
}

} // namespace pos
