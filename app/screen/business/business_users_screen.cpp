/*
 * Shows the users on a business's access list and lets an administrator revoke one or add another.
 * The access ids are split over several live queries; a paged model merges their results by name,
 * and the grid draws a tile from each document it can read. Revoking and adding both pass through
 * a confirmation and end in one coroutine, which sends the request and reports by toast. That
 * coroutine never touches the model: the rows change when a live query gives a new result.
 */
#include "screen/business/business_users_screen.h"

#include "config/administration_settings.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/document_snapshot.h"
#include "platform/document_database.h"
#include "platform/intent.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "util/api/business_api.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/responsive_helper.h"
#include "widget/controls/tap_frame.h"
#include "widget/grid/paged_live_grid.h"
#include "widget/network_image.h"
#include "widget/pickers/user_search.h"
#include "widget/tiles/tile_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "model/json.h"

#include "util/logging.h"
#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcBusinessUsers, "pos.business.users")

namespace pos {

namespace {

const QColor kRed(0xF4, 0x43, 0x36);
const QColor kBlue(0x21, 0x96, 0xF3);

// A missing name and an empty one both read as "No name".
QString displayName(const UserModel &user)
{
    return user.name && !user.name->isEmpty() ? *user.name : QStringLiteral("No name");
}

NetworkImage *avatar(const UserModel &user, int side, QWidget *parent)
{
    auto *picture = new NetworkImage(parent);
    picture->setObjectName(QStringLiteral("userAvatar"));
    picture->setCircular(true);
    picture->setImageSize(QSize(side, side));
    picture->setFit(NetworkImage::Fit::cover);
    // Without an image the widget still has its fixed size, so rows and tiles line up with those
    // that have one.
    if (user.image && !user.image->isEmpty())
        picture->setAddress(*user.image);
    return picture;
}

// A confirmation that a tap outside does not close: "Cancel" and "Yes" (with `icon`, in `color`).
CustomAlertDialog *confirmation(const QString &title, const QIcon &icon, const QColor &color,
                                std::function<void(CustomAlertDialog *)> onYes, QWidget *parent)
{
    // The buttons are made before the dialog they act on, so they share a holder that is filled
    // once the dialog exists. The QPointer in it turns null when the dialog is deleted, and a
    // button pressed after that does nothing.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    CustomAlertDialogButtons buttons;
    buttons.push_back(std::make_shared<CancelAlertDialogButton>([holder] {
        if (*holder)
            (*holder)->closeWithoutValue();
    }));
    buttons.push_back(std::make_shared<AlertDialogCustomButton>(
        QStringLiteral("Yes"),
        [holder, onYes = std::move(onYes)] {
            if (*holder)
                onYes(*holder);
        },
        icon, color));
    auto *dialog = new CustomAlertDialog(std::move(buttons), title, QStringLiteral("Please choose an option !"),
                                         nullptr, color, icon, {}, /*hideCloseButton=*/true, parent);
    // The dialog deletes itself on closing, and open() returns at once instead of waiting. The
    // answer therefore comes through onYes, and callers should use the returned pointer only
    // straight away, as they do to name the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    *holder = dialog;
    dialog->open();
    return dialog;
}

// The models are taken by value because a coroutine outlives the call that started it: a reference
// could dangle after the first co_await. Callers drop the returned task, which is fine for QCoro,
// whose tasks start at once and run on without being awaited.
QCoro::Task<void> changeAccess(bool add, BusinessModel business, UserModel user)
{
    toast(QStringLiteral("Please wait ..."));
    // Nobody awaits the task, so an exception that left it would go unseen; it has to become a
    // toast here. A reply that arrives but is not a success shows its own message instead.
    try {
        // Each await into its own statement: GCC 12 mishandles an await inside a conditional expression.
        ApiResponse reply;
        if (add)
            reply = co_await api::postBusinessUser(business, user);
        else
            reply = co_await api::deleteBusinessUser(business, user);
        if (reply.isSuccess())
            toast(add ? QStringLiteral("User added to business successfully !")
                      : QStringLiteral("User removed from business successfully !"),
                  3, true);
        else
            toast(reply.message);
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
}

} // namespace

// Splits the ids into chunks of at most inLimit and starts one live query for each. A page size
// below 1 is raised to 1, so that fetchMore() always moves the limit forward.
BusinessUsersModel::BusinessUsersModel(QueryListener *listener, const QStringList &ids, QWidget *shownWith, int inLimit,
                                       int pageSize, QObject *parent)
    : PagedDocumentModel(parent)
    , m_pageSize(std::max(1, pageSize))
    , m_limit(m_pageSize)
{
    // With 65 ids and a limit of 30 the chunks start at 0, 30 and 60 and hold 30, 30 and 5 ids;
    // mid() cuts the last one short. inLimit is the step of the loop, so it must be above 0.
    for (qsizetype start = 0; start < ids.size(); start += inLimit) {
        Json chunk = Json::array();
        for (const QString &id : ids.mid(start, inLimit))
            chunk.push_back(id.toStdString());
        DocumentQuery query(QStringLiteral("User"));
        // This order holds only inside one chunk; onResult() sorts again over all of them.
        query.where(QStringLiteral("_id"), FieldOperator::in, chunk).orderedBy(QStringLiteral("name"));
        auto *live = new LiveQuery(listener, std::move(query), shownWith, this);
        connect(live, &LiveQuery::resultChanged, this, &BusinessUsersModel::onResult);
        // A failure brings no rows, so it skips onResult() and only tells listeners to look at the
        // state again, error() included.
        connect(live, &LiveQuery::failed, this, &PagedDocumentModel::stateChanged);
        m_queries.append(live);
    }
}

BusinessUsersModel::~BusinessUsersModel() = default;

// std::all_of is true for an empty list, which is why a business without access ids counts as
// loaded straight away.
bool BusinessUsersModel::firstPageLoaded() const
{
    // Drawn once every chunk has answered, so the order by name holds across them.
    return std::all_of(m_queries.cbegin(), m_queries.cend(), [](const LiveQuery *live) { return live->hasResult(); });
}

bool BusinessUsersModel::atEnd() const
{
    // With 40 merged users and 15 rows there is more to show; at 40 rows the end is reached. Until
    // every query has answered this stays false, so an unfinished load is not mistaken for a
    // complete list.
    return firstPageLoaded() && rowCount() >= m_merged.size();
}

QString BusinessUsersModel::error() const
{
    // Only a query that has no result yet can put the model in error. One that has answered keeps
    // its users on show, whatever its error says. If several have failed, the first in chunk order
    // is reported.
    for (const LiveQuery *live : m_queries) {
        if (!live->hasResult() && !live->error().isEmpty())
            return live->error();
    }
    return {};
}

// The list is flat, so a valid parent has nothing below it to fetch.
bool BusinessUsersModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !atEnd() && firstPageLoaded();
}

void BusinessUsersModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // No query is sent: the next page is cut from the users already merged. With 40 users and
    // pages of 15 the limit goes from 15 to 30 to 45, and mid() clips the last step to 40 rows.
    m_limit += m_pageSize;
    rebuild(m_merged.mid(0, m_limit));
    emit stateChanged();
}

// Runs on a new result from any chunk and merges all of them afresh. Until the last chunk has
// answered it leaves without a signal, so a partial list is never drawn.
void BusinessUsersModel::onResult()
{
    if (!firstPageLoaded())
        return;
    QList<DocumentSnapshot> users;
    for (const LiveQuery *live : std::as_const(m_queries))
        users.append(live->documents());
    // A user whose name is missing or not a string sorts as an empty name, ahead of the named
    // ones, instead of making the merge throw.
    const auto nameOf = [](const DocumentSnapshot &user) {
        const Json &data = user.data();
        return data.is_object() && data.contains("name") && data.at("name").is_string()
                   ? QString::fromStdString(data.at("name").get<std::string>())
                   : QString();
    };
    // The stable sort keeps users of the same name in chunk order, so they do not swap places from
    // one result to the next. QString compares by character code, so "Zoe" comes before "adam".
    std::stable_sort(users.begin(), users.end(),
                     [&nameOf](const DocumentSnapshot &a, const DocumentSnapshot &b) { return nameOf(a) < nameOf(b); });
    // The merged list is replaced before the rows are rebuilt and the signal goes out, because
    // atEnd() and merged() read it. m_limit is left alone, so a live change does not throw the
    // viewer back to the first page.
    m_merged = std::move(users);
    rebuild(m_merged.mid(0, m_limit));
    emit stateChanged();
}

BusinessUsersAndPermissionsScreen::BusinessUsersAndPermissionsScreen(BusinessModel business, BusinessServices services,
                                                                     QWidget *parent)
    : QWidget(parent)
    , m_business(std::move(business))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("BusinessUsersAndPermissionsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Users & Permissions"), this);
    title->setObjectName(QStringLiteral("usersTitle"));
    QFont font = title->font();
    font.setPixelSize(20);
    title->setFont(font);
    title->setContentsMargins(16, 12, 16, 12);
    column->addWidget(title);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(divider);

    // The access list of now, for as long as the section is shown.
    m_model = new BusinessUsersModel(m_services.context->queryListener, m_business.access, this, kInLimit, kPageSize);
    m_grid = new PagedLiveGrid(
        m_model, [this](const DocumentSnapshot &document, QWidget *parent) { return makeTile(document, parent); },
        this);
    m_grid->setEmptyView([](QWidget *parent) {
        auto *empty = new QLabel(QStringLiteral("No users with any given permission found !"), parent);
        empty->setObjectName(QStringLiteral("usersEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        return empty;
    });
    column->addWidget(m_grid, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 8);
    m_add = new QPushButton(QStringLiteral("Add User"), this);
    m_add->setObjectName(QStringLiteral("addUserButton"));
    m_add->setIcon(lineIcon(LineIcon::person, Qt::white));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; padding: 10px 18px; "
                                        "font-weight: bold; }")
                             .arg(getPrimaryColor().name()));
    // Each click builds a new search dialog with its own copy of the business, hence the delete on
    // close.
    connect(m_add, &QPushButton::clicked, this, [this] {
        auto *dialog = new AddBusinessUserSearchDialog(m_business, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    footer->addStretch(1);
    footer->addWidget(m_add);
    column->addLayout(footer);
}

BusinessUsersAndPermissionsScreen::~BusinessUsersAndPermissionsScreen() = default;

// Reads from the whole merged list, not just the drawn rows: with 40 merged users and one page
// shown it can return 40. A document that throws is skipped, as makeTile() gives it no tile
// either.
QList<UserModel> BusinessUsersAndPermissionsScreen::users() const
{
    QList<UserModel> users;
    for (const DocumentSnapshot &document : m_model->merged()) {
        try {
            users.append(UserModel::fromJson(document.data()));
        } catch (const std::exception &) {
        }
    }
    return users;
}

int BusinessUsersAndPermissionsScreen::shownCount() const
{
    return int(m_grid->tiles().size());
}

bool BusinessUsersAndPermissionsScreen::showsEmptyText() const
{
    return m_grid->view() == PagedLiveGrid::View::empty;
}

// Every view other than the busy one counts as a reply, the empty text included.
bool BusinessUsersAndPermissionsScreen::hasReply() const
{
    return m_grid->view() != PagedLiveGrid::View::busy;
}

QString BusinessUsersAndPermissionsScreen::profileAddress(const QString &username)
{
    // Percent-encoding also covers the slash, so "a/b c" becomes "a%2Fb%20c" and cannot add a path
    // segment. The encoded text is plain ASCII, so reading it as Latin-1 loses nothing. The base
    // address is joined as it is, with no separator put in between.
    return config::userProfileBaseAddress() + QString::fromLatin1(QUrl::toPercentEncoding(username));
}

QWidget *BusinessUsersAndPermissionsScreen::makeTile(const DocumentSnapshot &document, QWidget *parent)
{
    UserModel user;
    try {
        user = UserModel::fromJson(document.data());
    } catch (const std::exception &error) {
        // A user that cannot be read has no tile; the others still show.
        posDebug(lcBusinessUsers).noquote() << "User" << document.id() << "could not be read:" << errorMessage(error);
        return nullptr;
    }
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("userTile"));
    // Carries the user's id on the widget, so a tile can be matched to its user without reading
    // the labels.
    tile->setProperty("userId", user.id);
    tile->setStyleSheet(
        QStringLiteral("#userTile { border: 1px solid black; border-radius: 12px; background: white; }"));
    auto *tileColumn = new QVBoxLayout(tile);
    tileColumn->setContentsMargins(8, 8, 8, 4);
    // The avatar inside a black ring.
    auto *ring = new QFrame(tile);
    ring->setObjectName(QStringLiteral("userAvatarRing"));
    // The 100 pixel ring less a margin of 2 on each side leaves exactly the 96 pixels of the
    // avatar. The corner radius of 50 is half the side, which makes the frame a circle; change
    // these numbers together.
    ring->setFixedSize(100, 100);
    ring->setStyleSheet(QStringLiteral("#userAvatarRing { border: 2px solid black; border-radius: 50px; "
                                       "background: white; }"));
    auto *ringLayout = new QVBoxLayout(ring);
    ringLayout->setContentsMargins(2, 2, 2, 2);
    ringLayout->addWidget(avatar(user, 96, ring));
    tileColumn->addWidget(ring, 1, Qt::AlignHCenter);
    auto *row = new TapFrame([username = user.username] { openUrl(profileAddress(username)); }, tile);
    row->setObjectName(QStringLiteral("userTileRow"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    auto *name = new QLabel(displayName(user) + QStringLiteral(" (Admin)"), row);
    name->setObjectName(QStringLiteral("userTileName"));
    // An ignored width keeps a long name from widening the tile; the label takes what the row
    // leaves it. The username below is treated the same way.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *handle = new QLabel(QStringLiteral("@") + user.username, row);
    handle->setObjectName(QStringLiteral("userTileUsername"));
    handle->setStyleSheet(QStringLiteral("color: #616161;"));
    handle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    texts->addWidget(handle);
    rowLayout->addLayout(texts, 1);
    auto *revoke = new QToolButton(row);
    revoke->setObjectName(QStringLiteral("revokeButton"));
    revoke->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
    revoke->setAutoRaise(true);
    revoke->setToolTip(QStringLiteral("Revoke"));
    // The lambda holds its own copy of the user, since the local one ends with this call while the
    // button stays.
    QPointer<BusinessUsersAndPermissionsScreen> self(this);
    connect(revoke, &QToolButton::clicked, this, [self, user] {
        if (self)
            self->confirmRevoke(user);
    });
    rowLayout->addWidget(revoke);
    tileColumn->addWidget(row);
    return tile;
}

void BusinessUsersAndPermissionsScreen::confirmRevoke(const UserModel &user)
{
    // The copy goes into the callback, so the request does not depend on this screen still being
    // there when "Yes" is pressed.
    const BusinessModel business = m_business;
    auto *dialog = confirmation(
        QStringLiteral("Revoke access from ") + displayName(user) + QStringLiteral(" (@") + user.username +
            QStringLiteral(") ?"),
        tileIcon(TileIcon::deleteOutline, Qt::white), kRed,
        [business, user](CustomAlertDialog *shown) {
            // Closing first means the question is gone while the request runs; its outcome shows
            // only as a toast.
            shown->closeWithoutValue();
            changeAccess(false, business, user);
        },
        window());
    dialog->setObjectName(QStringLiteral("revokeDialog"));
}

AddBusinessUserSearchDialog::AddBusinessUserSearchDialog(BusinessModel business, QWidget *parent)
    : SearchPanelDialog(QStringLiteral("Search Users"), parent)
    , m_business(std::move(business))
{
    setObjectName(QStringLiteral("AddBusinessUserSearchDialog"));
    QFont font = titleLabel()->font();
    font.setBold(true);
    font.setPixelSize(16);
    titleLabel()->setFont(font);
    searchField()->setPlaceholderText(QStringLiteral("Please enter 3 or more characters"));

    m_searcher = new UserSearch(this);
    // The searcher's callbacks are plain functions, not Qt connections, so Qt does not cut them
    // off when the dialog is deleted. The guarded pointer does that for a reply that comes late.
    QPointer<AddBusinessUserSearchDialog> self(this);
    m_searcher->onUsers = [self](const UsersModel &users) {
        if (!self)
            return;
        self->m_initial = false;
        self->m_result = users;
        self->_buildUserList();
    };
    m_searcher->onRefused = [self](const QString &message) {
        // Only the flag belongs to the dialog; the message is shown even if the dialog has gone.
        if (self)
            self->m_initial = false;
        toast(message);
    };
    m_searcher->onError = [self](const QString &message) {
        // The first search's exception is only logged; later ones are shown.
        if (!self)
            return;
        // Any first answer clears the flag, a result or a refusal too, so an error stays out of
        // sight only when it is the very first thing to come back.
        if (self->m_initial) {
            posDebug(lcBusinessUsers).noquote() << "The users could not be searched:" << message;
            self->m_initial = false;
            return;
        }
        toast(message);
    };
    // Every edit is passed on without a length check here; a text the searcher turns down comes
    // back through onRefused.
    connect(searchField(), &QLineEdit::textChanged, this, [this](const QString &text) { m_searcher->search(text); });
    // Must stay after the callbacks are set, or the first reply could find none to call.
    fetchUsersInit();
}

AddBusinessUserSearchDialog::~AddBusinessUserSearchDialog() = default;

QSize AddBusinessUserSearchDialog::panelSize() const
{
    const QSize window = contextWindowSize();
    // Multiplying before dividing matters in whole numbers: 1280 by 800 gives 1024 by 640, whereas
    // 8 / 10 on its own would be 0.
    return {window.width() * 8 / 10, window.height() * 8 / 10};
}

void AddBusinessUserSearchDialog::fetchUsersInit()
{
    // An empty text starts the first search, which answers through the same callbacks as typed
    // ones.
    m_searcher->search(QString());
}

// Rebuilds all rows from the latest result, clearing the old ones first so that they do not pile
// up. No result yet leaves the area blank, while a result without users shows the text.
void AddBusinessUserSearchDialog::_buildUserList()
{
    clearRows();
    if (!m_result)
        return;
    if (m_result->users.isEmpty()) {
        showEmptyText(QStringLiteral("No users found"));
        return;
    }
    QPointer<AddBusinessUserSearchDialog> self(this);
    for (const UserModel &user : std::as_const(m_result->users)) {
        // The cast below relies on PickerRow having a horizontal box layout; with another kind of
        // layout it would be undefined behaviour.
        PickerRow *row = recordRow(rowsArea(), std::nullopt, displayName(user), {QStringLiteral("@") + user.username});
        // The round picture first; without one its place stays empty.
        static_cast<QHBoxLayout *>(row->layout())->insertWidget(0, avatar(user, 40, row), 0, Qt::AlignTop);
        row->setObjectName(QStringLiteral("userRow"));
        row->setProperty("userId", user.id);
        // The row keeps its own copy of the user, because the next result replaces m_result.
        connect(row, &PickerRow::tapped, this, [self, user] {
            if (self)
                self->confirmAdd(user);
        });
        auto *profile = new QPushButton(QStringLiteral("View Profile"), row);
        profile->setObjectName(QStringLiteral("viewProfileButton"));
        profile->setFlat(true);
        profile->setCursor(Qt::PointingHandCursor);
        const QString username = user.username;
        connect(profile, &QPushButton::clicked, row,
                [username] { openUrl(BusinessUsersAndPermissionsScreen::profileAddress(username)); });
        row->layout()->addWidget(profile);
        addRow(row);
    }
}

void AddBusinessUserSearchDialog::confirmAdd(const UserModel &user)
{
    QPointer<AddBusinessUserSearchDialog> self(this);
    // Copied for the request, which is sent after this dialog has been told to close and so should
    // not read its members.
    const BusinessModel business = m_business;
    auto *dialog = confirmation(
        QStringLiteral("Do you wanna add ") + displayName(user) + QStringLiteral(" as admin ?"),
        lineIcon(LineIcon::person, Qt::white), kBlue,
        [self, business, user](CustomAlertDialog *shown) {
            // Both dialogs close before the request goes.
            shown->closeWithoutValue();
            if (self)
                self->accept();
            changeAccess(true, business, user);
        },
        this);
    dialog->setObjectName(QStringLiteral("addUserDialog"));
}

} // namespace pos
