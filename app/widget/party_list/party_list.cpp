/*
 * Builds the shared frame of a party list: a header bar whose search and sort controls write into
 * one query and then call the subclass's rebuild(). Settled typing, a chosen suggestion, both sort
 * boxes and a create screen that saved all end in that call. Deleting a row runs apart from this,
 * as a coroutine that calls a refresh once its request succeeds. Screens and requests are awaited,
 * so an object that may have been destroyed meanwhile is checked through a QPointer before it is
 * used again. The other functions draw icons, format cell texts and set up the grid.
 */
#include "widget/party_list/party_list.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/platform_helpers.h"
#include "route/app_router.h"
#include "route/navigator.h"
#include "util/money.h"
#include "util/toast.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/list_page_bar.h"
#include "widget/controls/suggestion_field.h"
#include "widget/drawn_icon.h"

#include "util/logging.h"
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLocale>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPartyList, "pos.party.list")

namespace pos {

namespace {

// Window widths up to the tablet band's end show the add button as its icon.
constexpr int kTabletMax = 991;
constexpr int kRowHeight = 70;

// Gives the item data of the chosen entry. Index -1 (nothing selected) and an entry with empty
// data both give `fallback`, so the sort choices are not written to the query as empty texts.
QString valueOr(const QComboBox *box, int index, const QString &fallback)
{
    const QString value = index >= 0 ? box->itemData(index).toString() : QString();
    return value.isEmpty() ? fallback : value;
}

// Searches the whole widget tree under `root` for the exact label and returns the first match, or
// null when `root` is null or no label fits. The label is the only key, so after a button is
// renamed it is found by its new text alone.
QPushButton *findButton(QWidget *root, const QString &text)
{
    if (!root)
        return nullptr;
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

QString partyListDateText(qint64 epochMs)
{
    // The fixed locale keeps month names English whatever the system language. With AP in the
    // pattern, hh counts to 12, so 00:05 shows as 12:05 AM.
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    return english.toString(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime),
                            QStringLiteral("dd MMMM yyyy ,hh:mm AP"));
}

QString partyWalletText(const StoreModel &store, double balance)
{
    return store.currencySymbol + QLatin1Char(' ') + moneyText(balance, store.decimal);
}

QIcon partyPersonIcon(const QColor &colour)
{
    return lineIcon(LineIcon::person, colour);
}

QIcon partyPersonAddIcon(const QColor &colour)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawEllipse(QPointF(9, 8), 4, 4);
            // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
            // 180 * 16 is thus the upper half of the ellipse: shoulders rising from y 20 to y 14
            // under the head.
            painter->drawArc(QRectF(2, 14, 14, 12), 0, 180 * 16);
            painter->drawLine(QPointF(19, 7), QPointF(19, 15));
            painter->drawLine(QPointF(15, 11), QPointF(23, 11));
        },
        colour, DesignBoxFit::centredSquare);
}

QIcon partyVanIcon(const QColor &colour)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawRect(QRectF(2, 6, 12, 10));
            // The cab's outline is open on its left: both ends lie at x 14, where the right edge
            // of the load box (2 + 12) closes it.
            painter->drawPolyline(
                QPolygonF({QPointF(14, 9), QPointF(19, 9), QPointF(22, 13), QPointF(22, 16), QPointF(14, 16)}));
            painter->drawEllipse(QPointF(7, 18), 2, 2);
            painter->drawEllipse(QPointF(18, 18), 2, 2);
        },
        colour, DesignBoxFit::centredSquare);
}

// Declared ahead because the caching functions below call them before their definitions.
static QIcon drawnPartyEditIcon(const QColor &colour);
static QIcon drawnPartyDeleteIcon(const QColor &colour);

namespace {

// A row's icons are the same for every row: made once for each colour, so every row's button shares the pictures
// its icon draws.
QIcon sharedIcon(QHash<QRgb, QIcon> &made, const QColor &colour, const std::function<QIcon()> &make)
{
    // The key includes alpha, so colours that differ only in opacity get entries of their own.
    // Nothing locks the hash, so calls must stay on one thread.
    auto found = made.find(colour.rgba());
    if (found == made.end())
        found = made.insert(colour.rgba(), make());
    return *found;
}

} // namespace

QIcon partyEditIcon(const QColor &colour)
{
    // Each icon function needs its own hash: with one in common, a colour would return whichever
    // picture was made first for it. The lambda may hold `colour` by reference because it runs, if
    // at all, before sharedIcon() returns.
    static QHash<QRgb, QIcon> made;
    return sharedIcon(made, colour, [&colour] { return drawnPartyEditIcon(colour); });
}

QIcon partyDeleteIcon(const QColor &colour)
{
    static QHash<QRgb, QIcon> made;
    return sharedIcon(made, colour, [&colour] { return drawnPartyDeleteIcon(colour); });
}

static QIcon drawnPartyEditIcon(const QColor &colour)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawPolygon(
                QPolygonF({QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)}));
            painter->drawLine(QPointF(14, 6), QPointF(18, 10));
        },
        colour, DesignBoxFit::centredSquare);
}

static QIcon drawnPartyDeleteIcon(const QColor &colour)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawLine(QPointF(4, 6), QPointF(20, 6));
            painter->drawPolyline(QPolygonF({QPointF(9, 6), QPointF(10, 3), QPointF(14, 3), QPointF(15, 6)}));
            // The can's sides stop at y 6, where the lid line closes them. The lid overhangs by 2
            // on either side, 4 to 20 against 6 to 18.
            painter->drawPolyline(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
            painter->drawLine(QPointF(10, 10), QPointF(10, 17));
            painter->drawLine(QPointF(14, 10), QPointF(14, 17));
        },
        colour, DesignBoxFit::centredSquare);
}

QIcon partyWalletIcon(const QColor &colour)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
            painter->drawLine(QPointF(5, 6), QPointF(16, 3));
            // The clasp's right edge (15 + 6 = 21) falls on the wallet's own (3 + 18).
            painter->drawRect(QRectF(15, 11, 6, 4));
        },
        colour, DesignBoxFit::centredSquare);
}

QIcon partyRefreshIcon(const QColor &colour)
{
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            // Starts at 60 degrees and sweeps 300 counter-clockwise, which leaves the gap from 0
            // to 60 degrees at the upper right. The arrowhead below sits at the arc's start, near
            // (16, 5).
            painter->drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
            painter->drawPolyline(QPolygonF({QPointF(14, 3), QPointF(17, 6), QPointF(13, 8)}));
        },
        colour, DesignBoxFit::centredSquare);
}

PartyListScreen::PartyListScreen(StoreModel store, std::optional<TerminalModel> terminal,
                                 std::optional<StaffModel> staff, Texts texts, const ScreenContext &services,
                                 QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
    , m_texts(std::move(texts))
{
    m_query.store = std::move(store);
    m_query.terminal = std::move(terminal);
    m_query.staff = std::move(staff);
    setObjectName(m_texts.objectName);
    // A QWidget subclass paints a style sheet background only with this attribute. The id selector
    // must match the object name, and keeps the white from reaching child controls.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(m_texts.objectName));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_debounce = new QTimer(this);
    // Calling start() on a running timer begins the wait again, so a burst of edits gives one
    // search: edits at 0, 200 and 400 ms fire once, at 900 ms.
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        posDebug(lcPartyList).noquote() << "Searching for: " + m_search->text();
        // Read when the wait ends, not when the edit came, so the query gets the field's latest
        // text.
        m_query.query = m_search->text();
        rebuild();
    });

    // Guards the suggestion coroutine: once the screen is destroyed, it answers with the typed
    // text alone and does not call suggest().
    QPointer<PartyListScreen> self(this);
    const ListPageBar made = makeListPageBar(
        QStringLiteral("partyListBar"), m_texts.title, QStringLiteral("partyListTitle"),
        [self](QString text) -> QCoro::Task<QStringList> {
            if (!self)
                co_return QStringList{text};
            co_return co_await self->suggest(text);
        },
        [this] { m_debounce->start(); },
        [this](const QString &text) {
            // A chosen suggestion searches at once.
            posDebug(lcPartyList).noquote() << "selected option is " + text;
            // Without the stop, a wait still running from the typing would rebuild a second time.
            m_debounce->stop();
            m_query.query = text;
            rebuild();
        },
        this);
    made.row->setSpacing(10);
    m_search = made.search;
    m_search->setObjectName(QStringLiteral("partySearch"));
    m_search->addAction(lineIcon(LineIcon::search, QColor(0x75, 0x75, 0x75)), QLineEdit::TrailingPosition);

    m_orderBox = makeChoiceBox(QStringLiteral("orderBox"), m_texts.sortFields, m_query.orderBy);
    // The signal activated comes only from a user's choice, so setting the index in code starts no
    // rebuild. The same holds for the direction box.
    connect(m_orderBox, &QComboBox::activated, this, [this](int index) {
        m_query.orderBy = valueOr(m_orderBox, index, QStringLiteral("name"));
        rebuild();
    });
    made.row->addWidget(new DropDownWidget(m_orderBox, {}, std::nullopt, true, 40, made.bar));
    m_directionBox = makeChoiceBox(
        QStringLiteral("directionBox"),
        {{QStringLiteral("Ascending"), QStringLiteral("asc")}, {QStringLiteral("Descending"), QStringLiteral("desc")}},
        m_query.sortBy);
    connect(m_directionBox, &QComboBox::activated, this, [this](int index) {
        m_query.sortBy = valueOr(m_directionBox, index, QStringLiteral("asc"));
        rebuild();
    });
    made.row->addWidget(new DropDownWidget(m_directionBox, {}, std::nullopt, true, 40, made.bar));

    m_addButton = new QPushButton(made.bar);
    m_addButton->setObjectName(QStringLiteral("addParty"));
    m_addButton->setToolTip(m_texts.addText);
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setFixedHeight(40);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_addButton, &QPushButton::clicked, this, [this] { create(); });
    made.row->addWidget(m_addButton);
    layout->addWidget(made.bar);
}

void PartyListScreen::setGrid(QWidget *grid)
{
    // The cast relies on the QVBoxLayout the constructor installed. Stretch 1 gives the grid the
    // height the bar leaves over.
    static_cast<QVBoxLayout *>(layout())->addWidget(grid, 1);
}

void PartyListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Measured on the top-level window, so whatever lies beside the list does not change the
    // layout choice.
    const int width = window()->width();
    // Three tenths of the window but at least 120: a width of 1000 gives 300, while 300 would give
    // 90 and is raised to 120.
    m_search->setFixedWidth(qMax(120, width * 3 / 10));
    // 991 is still narrow, 992 is wide. In the narrow form the tooltip alone carries the button's
    // label.
    const bool narrow = width <= kTabletMax;
    m_addButton->setText(narrow ? QString() : m_texts.addText);
    m_addButton->setIcon(narrow ? m_texts.addIcon : m_texts.addIconOnPrimary);
    m_addButton->setStyleSheet(narrow ? QStringLiteral("QPushButton { border: none; }")
                                      : QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px;"
                                                       " padding: 0 14px; font-weight: bold; }")
                                            .arg(getPrimaryColor().name()));
}

QIcon partyPictureHeaderIcon()
{
    // Drawn on the first call and kept, since the header asks for it again at each repaint.
    static const QIcon picture = drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
            painter->drawEllipse(QPointF(8.5, 9.5), 1.5, 1.5);
            painter->drawPolyline(
                QPolygonF({QPointF(4, 18), QPointF(10, 12), QPointF(14, 16), QPointF(16, 14), QPointF(20, 18)}));
        },
        Qt::white, DesignBoxFit::centredSquare);
    return picture;
}

QCoro::Task<void> openPartyEdit(QWidget *view, QWidget *edit, std::function<void()> refresh)
{
    // `refresh` is held by value in the coroutine's frame, so it is still there when the screen
    // closes. An invalid or false result leaves the list as it is.
    const QVariant saved = co_await Navigator::openScreen(view, edit);
    if (saved.toBool() && refresh)
        refresh();
}

QToolButton *partyIconButton(const QString &objectName, const QIcon &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QCoro::Task<QStringList> PartyListScreen::suggestNames(QString text, Autocomplete autocomplete)
{
    // An empty field sends no request and offers nothing. `text` is taken by value because a
    // reference could dangle while the reply is awaited.
    if (text.isEmpty())
        co_return QStringList();
    try {
        const ApiResponse reply = co_await autocomplete(text, query().store);
        co_return nameSuggestions(text, reply);
    } catch (const std::exception &error) {
        posDebug(lcPartyList).noquote() << errorMessage(error);
    }
    // Reached only after an exception, which is logged and not shown to the user.
    co_return QStringList{text};
}

QCoro::Task<bool> PartyListScreen::openCreatePage(QWidget *page)
{
    const QVariant created = co_await Navigator::openScreen(this, page);
    co_return created.toBool();
}

QCoro::Task<void> PartyListScreen::create()
{
    QPointer<PartyListScreen> self(this);
    const bool saved = co_await openCreate();
    // The list screen may be gone by the time the create screen closes, so the pointer is tested
    // before rebuild().
    if (self && saved)
        rebuild();
}

QString currentRoutePath(const QWidget *shownOn, const ScreenContext &services)
{
    const QString routed = Navigator::routedLocationOf(shownOn);
    if (!routed.isEmpty())
        return routed;
    return services.router ? services.router->location() : QString();
}

void PartyGridTable::buildGrid(const PartyListQuery &query, const ScreenContext &services, const QString &emptyText,
                               const QString &createRoute, FetchFirstPage fetch, MakeSource makeSource)
{
    // The button's callback outlives this call, so it keeps copies of the router pointer, the
    // route and the search text, not the reference parameters.
    AppRouter *router = services.router;
    const QString search = query.query;
    setEmptyButton(QStringLiteral("partyEmpty"), emptyText, [router, createRoute, search](QWidget *) {
        if (router)
            router->openScreen(createRoute, search);
    });
    QPointer<PartyGridTable> self(this);
    // The rows of the new grid: 70 high, parted by lines only.
    disconnect(this, &PagedGridHolder::settled, this, nullptr);
    connect(this, &PagedGridHolder::settled, this, [self] {
        // Settling does not imply a grid: after a failure or an empty result there may be no table
        // to style.
        if (self && self->grid())
            setPartyGridRows(self->grid()->table());
    });
    // Comes last so that the handler is already connected whenever the load settles.
    load(std::move(fetch), std::move(makeSource));
}

void setPartyGridRows(PagedGridTable *table)
{
    table->setRowLinesOnly(true);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The default height alone would still let a row be made smaller; the minimum holds it at 70.
    table->verticalHeader()->setMinimumSectionSize(kRowHeight);
}

// The row is the parent, so a list rebuild that deletes the row deletes this action too, even
// while its request runs. remove() is written with that in mind.
PartyDeleteAction::PartyDeleteAction(QWidget *row, QString name, QString question, QString deletedText, Remove remove,
                                     std::function<void()> refresh)
    : QObject(row)
    , m_row(row)
    , m_name(std::move(name))
    , m_question(std::move(question))
    , m_deletedText(std::move(deletedText))
    , m_remove(std::move(remove))
    , m_refresh(std::move(refresh))
{
}

CustomAlertDialog *PartyDeleteAction::dialog() const
{
    return m_dialog;
}

void PartyDeleteAction::open()
{
    if (!m_row)
        return;
    const QColor red(0xF4, 0x43, 0x36);
    QPointer<PartyDeleteAction> self(this);
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>([self] {
            // Cancel does nothing while a delete is running, whatever state its button is in.
            if (self && self->m_dialog && !self->m_deleting)
                self->m_dialog->closeWithoutValue();
        }),
        std::make_shared<AlertDialogCustomButton>(
            QStringLiteral("Delete"),
            [self] {
                if (self)
                    self->remove();
            },
            partyDeleteIcon(Qt::white), red),
    };
    m_dialog = new CustomAlertDialog(buttons, QStringLiteral("Delete ") + m_name, m_question, nullptr, red,
                                     partyDeleteIcon(red), {}, false, m_row);
    m_dialog->setObjectName(QStringLiteral("partyDeleteDialog"));
    // A closed dialog deletes itself and the QPointer m_dialog turns null, which showBusy() and
    // the Cancel handler test for.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->open();
}

void PartyDeleteAction::showBusy(bool busy)
{
    if (!m_dialog)
        return;
    // The confirm button is found by the label it carries before the change: "Delete" when turning
    // busy, "Deleting..." when turning back. Its text in open() must therefore stay the same as
    // here.
    if (QPushButton *confirm = findButton(m_dialog, busy ? QStringLiteral("Delete") : QStringLiteral("Deleting...")))
        confirm->setText(busy ? QStringLiteral("Deleting...") : QStringLiteral("Delete"));
    if (QPushButton *cancel = findButton(m_dialog, QStringLiteral("Cancel")))
        cancel->setEnabled(!busy);
}

QCoro::Task<void> PartyDeleteAction::remove()
{
    // A second press while the request runs sends nothing.
    if (m_deleting)
        co_return;
    // Set before the first co_await, so a press that arrives during the request already sees it.
    m_deleting = true;
    showBusy(true);
    QPointer<PartyDeleteAction> self(this);
    // These copies live in the coroutine's frame, so the outcome can be handled even when the
    // action has been deleted during the request.
    QPointer<CustomAlertDialog> dialog = m_dialog;
    const std::function<void()> refresh = m_refresh;
    const QString deletedText = m_deletedText;
    QString failure;
    bool removed = false;
    try {
        const ApiResponse reply = co_await m_remove();
        // A refused request gives the reply's message and a thrown one the exception's; both leave
        // `removed` false and share the path at the end.
        removed = reply.isSuccess();
        if (!removed)
            failure = reply.message;
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // Members are touched only while the action lives. The flag is cleared and the labels restored
    // whatever the outcome.
    if (self) {
        m_deleting = false;
        showBusy(false);
    }
    if (removed) {
        toast(deletedText, 3, true);
        // The refresh may rebuild the list and take the row, this action and the dialog with it,
        // so only locals are used from here and `dialog` is tested afterwards.
        if (refresh)
            refresh();
        if (dialog)
            dialog->closeWithoutValue();
        co_return;
    }
    // The row has gone (the list was rebuilt meanwhile): nothing is left to tell.
    if (!self)
        co_return;
    if (dialog)
        dialog->closeWithoutValue();
    toast(failure);
}

} // namespace pos
