/*
 * Shows a terminal's login page: a grid of the store's staff, read from the database in pages, or
 * a PIN entry for the one member chosen. A tap on a photo only tells the bloc who was selected;
 * the bloc's stream then switches the stack between grid and PIN entry, so the widgets never
 * switch it themselves. Two more streams drive the PIN circles and the busy indicator. The grid is
 * built once and kept, while the PIN entry is rebuilt for each selection. Paging rests on a cursor
 * and two flags, which allow one read at a time and none after the last page.
 */
#include "screen/terminal/terminal_staff_auth_screen.h"

#include "bloc/terminal/terminal_auth_bloc.h"
#include "model/document_snapshot.h"
#include "platform/document_database.h"
#include "platform/platform_helpers.h"
#include "screen/terminal/password_num_pad.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"

#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "model/json.h"
#include "util/logging.h"

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcStaffLogin, "pos.terminal.login")

constexpr int kColumns = 3;

// Runs `onTap` on a left click.
class TapFilter : public QObject
{
public:
    // The parent given is the watched widget itself, so the filter is deleted along with it and
    // needs no other owner.
    TapFilter(QObject *parent, std::function<void()> onTap)
        : QObject(parent)
        , m_onTap(std::move(onTap))
    {
    }

protected:
    // Acts on the release of the left button and consumes that event; other events go on to the
    // widget as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // Runs a copy, because the action may lead to the watched widget being deleted, and
            // this filter and its m_onTap with it.
            const auto action = m_onTap;
            action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onTap;
};

// The login body's pale blue page, also under its scrolling parts.
void paintPale(QWidget *widget)
{
    // A plain child widget doesn't fill its own background, so without this the Window colour set
    // below would not show.
    widget->setAutoFillBackground(true);
    QPalette pale = widget->palette();
    pale.setColor(QPalette::Window, QColor(0xe3, 0xf2, 0xfd));
    pale.setColor(QPalette::WindowText, QColor(0x21, 0x21, 0x21));
    widget->setPalette(pale);
}

QString photoOf(const StaffModel &staff, const StoreModel &store)
{
    // An image that is set but empty counts as none, and the store's image stands in for it.
    if (staff.image && !staff.image->isEmpty())
        return *staff.image;
    return store.image;
}

} // namespace

// The order matters towards the end: the grid and its state label must exist before the
// subscriptions and the first fetch, which write to them. The context is kept as a pointer, so it
// must outlive the screen.
TerminalStaffAuthScreen::TerminalStaffAuthScreen(StoreModel store, TerminalModel terminal,
                                                 const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_terminal(std::move(terminal))
    , m_services(&services)
{
    setObjectName(QStringLiteral("terminalStaffAuthScreen"));
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("loginBody"));
    paintPale(body);
    auto *column = new QVBoxLayout(body);
    auto *title = new QLabel(m_terminal.name, body);
    title->setObjectName(QStringLiteral("terminalName"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    m_body = new QStackedWidget(body);
    column->addWidget(m_body, 1);

    // The grid of the store's staff, read once in pages.
    m_gridArea = new QScrollArea(m_body);
    m_gridArea->setObjectName(QStringLiteral("staffGrid"));
    m_gridArea->setWidgetResizable(true);
    m_gridArea->setFrameShape(QFrame::NoFrame);
    m_grid = new QWidget(m_gridArea);
    paintPale(m_grid);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setAlignment(Qt::AlignTop);
    // Equal stretch keeps the three columns the same width, even when the last row holds only one
    // or two members.
    for (int c = 0; c < kColumns; ++c)
        m_gridLayout->setColumnStretch(c, 1);
    m_gridLayout->setContentsMargins(10, 50, 10, 50);
    m_gridLayout->setSpacing(10);
    m_gridState = new QLabel(m_grid);
    m_gridState->setObjectName(QStringLiteral("staffGridState"));
    m_gridState->setAlignment(Qt::AlignCenter);
    // Row 1000 keeps the state label below the cells without moving it as pages arrive. With three
    // columns, the members with index 0 to 2999 fill rows 0 to 999.
    m_gridLayout->addWidget(m_gridState, 1000, 0, 1, kColumns);
    m_gridArea->setWidget(m_grid);
    connect(m_gridArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &TerminalStaffAuthScreen::onScrolled);
    m_body->addWidget(m_gridArea);

    layOutBesidePicture(this, body);

    if (m_services->terminalAuthBloc && !m_services->terminalAuthBloc->isDisposed()) {
        m_services->terminalAuthBloc->selectedStaffToAuthenticate()
            .subscribe(this, [this](const std::optional<StaffModel> &staff) { showSelected(staff); })
            .release();
        m_services->terminalAuthBloc->pinList()
            .subscribe(this,
                       [this](const QList<int> &digits) {
                           // There are no circles until a member has been chosen for the first
                           // time; buildPinEntry reads the count itself when it makes them.
                           if (m_circles)
                               m_circles->setCount(static_cast<int>(digits.size()));
                       })
            .release();
        m_services->terminalAuthBloc->isLoading()
            .subscribe(this, [this](const bool &loading) { showLoading(loading); })
            .release();
    }
    // Started without being awaited: the task runs on by itself after the constructor returns and
    // watches for the screen's end through its own QPointer.
    fetchPage();
}

TerminalStaffAuthScreen::~TerminalStaffAuthScreen() = default;

bool TerminalStaffAuthScreen::showsGrid() const
{
    return m_body->currentWidget() == m_gridArea;
}

// Answers the bloc's selection: no member brings back the grid with the cells and scroll position
// it had, a member gets a PIN entry of their own.
void TerminalStaffAuthScreen::showSelected(const std::optional<StaffModel> &staff)
{
    if (!staff) {
        // The old PIN entry stays hidden in the stack until the next selection replaces it.
        m_body->setCurrentWidget(m_gridArea);
        return;
    }
    buildPinEntry(*staff);
}

// Builds the whole page anew for this member and puts it on top of the stack. m_photo, m_circles
// and m_busy are pointed at the new widgets here, before control returns to the event loop, where
// the old ones are deleted.
void TerminalStaffAuthScreen::buildPinEntry(const StaffModel &staff)
{
    if (m_pinEntry) {
        m_body->removeWidget(m_pinEntry);
        // Deleted later rather than at once, so that an event still being handled by the old page
        // can finish.
        m_pinEntry->deleteLater();
    }
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("pinEntry"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("pinEntryContent"));
    paintPale(content);
    auto *column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignHCenter);
    column->addStretch(1);
    m_photo = makeStaffPhoto(photoOf(staff, m_store), 60, content);
    m_photo->setCursor(Qt::PointingHandCursor);
    // The photo is the way back to the grid: it drops the selection and the digits typed for it,
    // and the stream then calls showSelected with no member.
    m_photo->installEventFilter(new TapFilter(m_photo, [this] {
        TerminalAuthBloc *bloc = m_services->terminalAuthBloc;
        // While a check runs the photo does nothing.
        if (!bloc || bloc->isDisposed() || bloc->isLoading().value())
            return;
        bloc->changeSelectedStaffToAuthenticate(std::nullopt);
        bloc->clearPinList();
    }));
    column->addWidget(m_photo, 0, Qt::AlignHCenter);
    auto *name = new QLabel(staff.name, content);
    name->setObjectName(QStringLiteral("staffName"));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    m_circles = new PinCircles(QColor(0x19, 0x76, 0xd2), content);
    // The indicator takes the place of the circles during a check; showLoading keeps just one of
    // the two visible.
    m_busy = new BusyIndicator(60, Qt::white, content);
    m_busy->setObjectName(QStringLiteral("pinBusy"));
    m_busy->setFixedHeight(60);
    column->addWidget(m_circles);
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    auto *forgot = new QLabel(QStringLiteral("Forgot your passcode ?"), content);
    forgot->setObjectName(QStringLiteral("forgotPasscode"));
    forgot->setAlignment(Qt::AlignCenter);
    forgot->setStyleSheet(QStringLiteral("color: grey;"));
    forgot->setCursor(Qt::PointingHandCursor);
    forgot->installEventFilter(
        new TapFilter(forgot, [] { toast(QStringLiteral("Please contact your admin to reset your password !")); }));
    column->addWidget(forgot);
    column->addSpacing(16);
    column->addWidget(new PasswordNumPad(PasswordNumPadType::staffTillLogin, *m_services, content), 0,
                      Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    m_pinEntry = scroll;
    m_body->addWidget(scroll);
    m_body->setCurrentWidget(scroll);
    if (m_services->terminalAuthBloc) {
        // The new widgets start from what the bloc holds at this moment. Without the showLoading
        // call below, circles and indicator would both be visible until the next change of the
        // loading state.
        m_circles->setCount(static_cast<int>(m_services->terminalAuthBloc->pinList().value().size()));
        showLoading(m_services->terminalAuthBloc->isLoading().value());
    }
}

void TerminalStaffAuthScreen::showLoading(bool loading)
{
    // The loading state can be reported before any PIN entry has been built.
    if (!m_circles || !m_busy)
        return;
    m_circles->setVisible(!loading);
    m_busy->setVisible(loading);
}

void TerminalStaffAuthScreen::onScrolled(int value)
{
    // The next page is asked for only at the very end: with a maximum of 1200, a value of 1199
    // does nothing and 1200 fetches.
    if (value >= m_gridArea->verticalScrollBar()->maximum())
        loadMore();
}

void TerminalStaffAuthScreen::loadMore()
{
    if (!m_fetching && !m_exhausted)
        fetchPage();
}

// Reads one page and appends it to the grid. Everything read goes into locals first, because the
// screen may be destroyed while the query runs; members are touched again only after the check of
// `self`. An exception while reading a document drops the whole page, not just that member.
QCoro::Task<void> TerminalStaffAuthScreen::fetchPage()
{
    if (!m_services->database || m_fetching || m_exhausted)
        co_return;
    // Set before the query is awaited, so that scroll events arriving meanwhile start no second
    // read of the same page.
    m_fetching = true;
    m_gridState->setText(m_staff.isEmpty() ? QStringLiteral("Loading ...") : QStringLiteral("Loading more ..."));
    DocumentQuery query(QStringLiteral("Staff"));
    // Only this store's members who are neither deleted nor blocked. The order by name must stay
    // in step with the cursor below, which continues from a name.
    query.where(QStringLiteral("store"), FieldOperator::equal, Json(m_store.id.toStdString()))
        .where(QStringLiteral("deleted"), FieldOperator::equal, Json(false))
        .where(QStringLiteral("blocked"), FieldOperator::equal, Json(false))
        .orderedBy(QStringLiteral("name"))
        .limitedTo(kPageSize);
    if (m_lastName) {
        QueryCursor cursor;
        // The path goes with the name so that the cursor points at one document, even when several
        // members share a name across the edge of a page.
        cursor.values = {*m_lastName};
        cursor.documentPath = m_lastPath;
        query.startingAfter(cursor);
    }
    QPointer<TerminalStaffAuthScreen> self(this);
    DocumentDatabase *database = m_services->database;
    QList<StaffModel> page;
    QString lastPath;
    std::optional<JsonValue> lastName;
    QString failure;
    try {
        const QList<DocumentSnapshot> documents = co_await database->runQuery(query);
        for (const DocumentSnapshot &document : documents) {
            page.append(StaffModel::fromDocumentSnapshot(document));
            lastPath = document.path();
            // Taken from the raw document, since the cursor has to match the value the query sorts
            // by.
            lastName = JsonValue(document.data().value("name", Json()));
        }
        // A page that isn't full is the last. With 120 members the reads give 50, 50 and 20, and
        // the 20 ends it; with exactly 100, a third read gives 0 and ends it.
        if (documents.size() < kPageSize && self)
            self->m_exhausted = true;
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (!self)
        co_return;
    m_fetching = false;
    if (!failure.isEmpty()) {
        posDebug(lcStaffLogin).noquote() << "The staff could not be read:" << failure;
        m_gridState->setText(QStringLiteral("Something went wrong !"));
        // A failed read ends the paging too, so further scrolling doesn't repeat it.
        m_exhausted = true;
        co_return;
    }
    // An empty page has no last member, so the cursor stays where it was.
    if (!page.isEmpty()) {
        m_lastName = lastName;
        m_lastPath = lastPath;
    }
    addCells(page);
    // Decided after addCells, so m_staff already counts this page: only a store without a single
    // matching member gets the text.
    m_gridState->setText(m_staff.isEmpty() ? QStringLiteral("No staff found") : QString());
    m_gridState->setVisible(!m_gridState->text().isEmpty());
}

// Appends cells after those already shown. The index comes from m_staff, not from the page, so a
// second page carries on in the same row where the first one stopped.
void TerminalStaffAuthScreen::addCells(const QList<StaffModel> &staff)
{
    for (const StaffModel &member : staff) {
        const int index = static_cast<int>(m_staff.size());
        m_staff.append(member);
        auto *cell = new QWidget(m_grid);
        cell->setObjectName(QStringLiteral("staffCell_") + member.id);
        auto *column = new QVBoxLayout(cell);
        QWidget *photo = makeStaffPhoto(photoOf(member, m_store), 60, cell);
        photo->setCursor(Qt::PointingHandCursor);
        // The member is captured by value: the list passed in ends with the fetch, and m_staff may
        // move its items as it grows.
        photo->installEventFilter(new TapFilter(photo, [this, member] {
            if (m_services->terminalAuthBloc && !m_services->terminalAuthBloc->isDisposed())
                m_services->terminalAuthBloc->changeSelectedStaffToAuthenticate(member);
        }));
        column->addWidget(photo, 0, Qt::AlignHCenter);
        auto *name = new QLabel(cell);
        name->setObjectName(QStringLiteral("staffFirstName"));
        name->setAlignment(Qt::AlignCenter);
        // One line, cut with an ellipsis.
        name->setText(name->fontMetrics().elidedText(member.firstName, Qt::ElideRight, 2 * 60 + 20));
        // The full first name stays readable here when the label has cut it to 140 pixels.
        name->setToolTip(member.firstName);
        column->addWidget(name);
        // Fills row by row: index 7 goes to row 2, column 1.
        m_gridLayout->addWidget(cell, index / kColumns, index % kColumns);
    }
}

} // namespace pos
