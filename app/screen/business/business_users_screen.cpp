#include "screen/business/business_users_screen.h"

#include "config/administration_settings.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/document_snapshot.h"
#include "platform/document_database.h"
#include "platform/intent.h"
#include "platform/live_query.h"
#include "platform/platform_helpers.h"
#include "screen/business/square_tiles.h"
#include "util/api/business_api.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/responsive_helper.h"
#include "widget/network_image.h"
#include "widget/pickers/user_search.h"
#include "widget/tiles/tile_icons.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "model/json.h"

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcBusinessUsers, "pos.business.users")

namespace pos {

namespace {

const QColor kRed(0xF4, 0x43, 0x36);
const QColor kBlue(0x21, 0x96, 0xF3);

QString displayName(const UserModel &user)
{
    return user.name && !user.name->isEmpty() ? *user.name : QStringLiteral("No name");
}

// A row or tile that runs an action when tapped (not on its buttons).
class TapFrame : public QFrame
{
public:
    TapFrame(std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

NetworkImage *avatar(const UserModel &user, int side, QWidget *parent)
{
    auto *picture = new NetworkImage(parent);
    picture->setObjectName(QStringLiteral("userAvatar"));
    picture->setCircular(true);
    picture->setImageSize(QSize(side, side));
    picture->setFit(NetworkImage::Fit::cover);
    if (user.image && !user.image->isEmpty())
        picture->setAddress(*user.image);
    return picture;
}

// A confirmation that a tap outside does not close: "Cancel" and "Yes" (with `icon`, in `color`).
CustomAlertDialog *confirmation(const QString &title, const QIcon &icon, const QColor &color,
                                std::function<void(CustomAlertDialog *)> onYes, QWidget *parent)
{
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
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    *holder = dialog;
    dialog->open();
    return dialog;
}

QCoro::Task<void> changeAccess(bool add, BusinessModel business, UserModel user)
{
    toast(QStringLiteral("Please wait ..."));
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

    m_pages = new QStackedWidget(this);
    auto *busy = new QWidget(m_pages);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addWidget(new BusySpinner(32, getPrimaryColor(), busy), 0, Qt::AlignCenter);
    m_pages->addWidget(busy);
    m_empty = new QLabel(QStringLiteral("No users with any given permission found !"), m_pages);
    m_empty->setObjectName(QStringLiteral("usersEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_empty);
    m_error = new QLabel(m_pages);
    m_error->setObjectName(QStringLiteral("usersError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: grey;"));
    m_pages->addWidget(m_error);
    m_scroll = new QScrollArea(m_pages);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("usersGrid"));
    m_scroll->setWidget(m_canvas);
    m_more = new QWidget(m_canvas);
    m_more->setObjectName(QStringLiteral("usersMoreCell"));
    auto *moreLayout = new QVBoxLayout(m_more);
    moreLayout->addWidget(new BusySpinner(24, getPrimaryColor(), m_more), 0, Qt::AlignCenter);
    m_more->hide();
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &BusinessUsersAndPermissionsScreen::showMoreIfInView);
    m_pages->addWidget(m_scroll);
    column->addWidget(m_pages, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 8);
    m_add = new QPushButton(QStringLiteral("Add User"), this);
    m_add->setObjectName(QStringLiteral("addUserButton"));
    m_add->setIcon(lineIcon(LineIcon::person, Qt::white));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; padding: 10px 18px; "
                                        "font-weight: bold; }")
                             .arg(getPrimaryColor().name()));
    connect(m_add, &QPushButton::clicked, this, [this] {
        auto *dialog = new AddBusinessUserSearchDialog(m_business, window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    footer->addStretch(1);
    footer->addWidget(m_add);
    column->addLayout(footer);

    // No ids: nothing to ask for. Otherwise one query for each chunk the "in" filter takes, merged by name.
    const QStringList ids = m_business.access;
    if (ids.isEmpty()) {
        m_replied = true;
        m_pages->setCurrentWidget(m_empty);
        return;
    }
    for (qsizetype start = 0; start < ids.size(); start += kInLimit) {
        Json chunk = Json::array();
        for (const QString &id : ids.mid(start, kInLimit))
            chunk.push_back(id.toStdString());
        DocumentQuery query(QStringLiteral("User"));
        query.where(QStringLiteral("_id"), FieldOperator::in, chunk).orderedBy(QStringLiteral("name"));
        auto *live = new LiveQuery(m_services.context.queryListener, std::move(query), this, this);
        connect(live, &LiveQuery::resultChanged, this, &BusinessUsersAndPermissionsScreen::onResult);
        connect(live, &LiveQuery::failed, this, [this, live](const QString &message) {
            if (live->hasResult() || m_replied)
                return;
            qCDebug(lcBusinessUsers).noquote() << "The business's users could not be read:" << message;
            m_replied = true;
            m_error->setText(message);
            m_pages->setCurrentWidget(m_error);
        });
        m_queries.append(live);
    }
}

BusinessUsersAndPermissionsScreen::~BusinessUsersAndPermissionsScreen() = default;

bool BusinessUsersAndPermissionsScreen::showsEmptyText() const
{
    return m_pages->currentWidget() == m_empty;
}

QString BusinessUsersAndPermissionsScreen::profileAddress(const QString &username)
{
    return config::userProfileBaseAddress() + QString::fromLatin1(QUrl::toPercentEncoding(username));
}

void BusinessUsersAndPermissionsScreen::onResult()
{
    // Drawn once every chunk has answered, so the order by name holds across them.
    for (const LiveQuery *live : std::as_const(m_queries)) {
        if (!live->hasResult())
            return;
    }
    QList<UserModel> users;
    for (const LiveQuery *live : std::as_const(m_queries)) {
        for (const DocumentSnapshot &document : live->documents()) {
            try {
                users.append(UserModel::fromJson(document.data()));
            } catch (const std::exception &error) {
                qCDebug(lcBusinessUsers).noquote()
                    << "User" << document.id() << "could not be read:" << errorMessage(error);
            }
        }
    }
    std::stable_sort(users.begin(), users.end(), [](const UserModel &a, const UserModel &b) {
        return a.name.value_or(QString()) < b.name.value_or(QString());
    });
    if (m_replied && m_pages->currentWidget() != m_error && users == m_users)
        return;
    m_replied = true;
    m_users = std::move(users);
    showTiles();
}

void BusinessUsersAndPermissionsScreen::showTiles()
{
    for (QWidget *tile : std::as_const(m_tiles)) {
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    if (m_users.isEmpty()) {
        m_pages->setCurrentWidget(m_empty);
        return;
    }
    QPointer<BusinessUsersAndPermissionsScreen> self(this);
    const int count = std::min<int>(m_limit, int(m_users.size()));
    for (int i = 0; i < count; ++i) {
        const UserModel user = m_users[i];
        auto *tile = new QFrame(m_canvas);
        tile->setObjectName(QStringLiteral("userTile"));
        tile->setProperty("userId", user.id);
        tile->setStyleSheet(
            QStringLiteral("#userTile { border: 1px solid black; border-radius: 12px; background: white; }"));
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(8, 8, 8, 4);
        // The avatar inside a black ring.
        auto *ring = new QFrame(tile);
        ring->setObjectName(QStringLiteral("userAvatarRing"));
        ring->setFixedSize(100, 100);
        ring->setStyleSheet(QStringLiteral("#userAvatarRing { border: 2px solid black; border-radius: 50px; "
                                           "background: white; }"));
        auto *ringLayout = new QVBoxLayout(ring);
        ringLayout->setContentsMargins(2, 2, 2, 2);
        ringLayout->addWidget(avatar(user, 96, ring));
        tileColumn->addWidget(ring, 1, Qt::AlignHCenter);
        auto *row = new TapFrame([user] { openUrl(profileAddress(user.username)); }, tile);
        row->setObjectName(QStringLiteral("userTileRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(displayName(user) + QStringLiteral(" (Admin)"), row);
        name->setObjectName(QStringLiteral("userTileName"));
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
        connect(revoke, &QToolButton::clicked, this, [self, user] {
            if (self)
                self->confirmRevoke(user);
        });
        rowLayout->addWidget(revoke);
        tileColumn->addWidget(row);
        m_tiles.append(tile);
    }
    m_pages->setCurrentWidget(m_scroll);
    layoutTiles();
}

void BusinessUsersAndPermissionsScreen::layoutTiles()
{
    if (m_tiles.isEmpty())
        return;
    const bool more = m_tiles.size() < m_users.size();
    if (!more)
        m_more->hide();
    layoutSquareTiles(m_tiles, more ? m_more : nullptr, m_canvas, m_scroll->viewport()->width(),
                      useMobileLayout(this) ? 2 : 6);
    QTimer::singleShot(0, this, &BusinessUsersAndPermissionsScreen::showMoreIfInView);
}

void BusinessUsersAndPermissionsScreen::showMoreIfInView()
{
    if (!m_more->isVisible() || m_pages->currentWidget() != m_scroll || m_tiles.size() >= m_users.size())
        return;
    const QRect visible(QPoint(0, m_scroll->verticalScrollBar()->value()), m_scroll->viewport()->size());
    if (!visible.intersects(m_more->geometry()))
        return;
    m_limit += kPageSize;
    showTiles();
}

void BusinessUsersAndPermissionsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

void BusinessUsersAndPermissionsScreen::confirmRevoke(const UserModel &user)
{
    const BusinessModel business = m_business;
    auto *dialog = confirmation(
        QStringLiteral("Revoke access from ") + displayName(user) + QStringLiteral(" (@") + user.username +
            QStringLiteral(") ?"),
        tileIcon(TileIcon::deleteOutline, Qt::white), kRed,
        [business, user](CustomAlertDialog *shown) {
            shown->closeWithoutValue();
            changeAccess(false, business, user);
        },
        window());
    dialog->setObjectName(QStringLiteral("revokeDialog"));
}

AddBusinessUserSearchDialog::AddBusinessUserSearchDialog(BusinessModel business, QWidget *parent)
    : QDialog(parent)
    , m_business(std::move(business))
{
    setObjectName(QStringLiteral("AddBusinessUserSearchDialog"));
    const QSize area =
        parent && parent->window()
            ? parent->window()->size()
            : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableSize() : QSize(1280, 720));
    resize(area.width() * 8 / 10, area.height() * 8 / 10);
    auto *column = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Search Users"), this);
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(16);
    title->setFont(font);
    header->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeSearchButton"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("userSearchField"));
    m_search->setFixedHeight(40);
    m_search->setPlaceholderText(QStringLiteral("Please enter 3 or more characters"));
    m_search->addAction(lineIcon(LineIcon::search, QColor(0x61, 0x61, 0x61)), QLineEdit::TrailingPosition);
    column->addWidget(m_search);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_list = new QWidget(scroll);
    m_list->setObjectName(QStringLiteral("userList"));
    m_rows = new QVBoxLayout(m_list);
    m_rows->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    m_searcher = new UserSearch(this);
    QPointer<AddBusinessUserSearchDialog> self(this);
    m_searcher->onUsers = [self](const UsersModel &users) {
        if (!self)
            return;
        self->m_initial = false;
        self->m_result = users;
        self->_buildUserList();
    };
    m_searcher->onRefused = [self](const QString &message) {
        if (self)
            self->m_initial = false;
        toast(message);
    };
    m_searcher->onError = [self](const QString &message) {
        // The first search's exception is only logged; later ones are shown.
        if (!self)
            return;
        if (self->m_initial) {
            qCDebug(lcBusinessUsers).noquote() << "The users could not be searched:" << message;
            self->m_initial = false;
            return;
        }
        toast(message);
    };
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_searcher->search(text); });
    fetchUsersInit();
}

AddBusinessUserSearchDialog::~AddBusinessUserSearchDialog() = default;

void AddBusinessUserSearchDialog::fetchUsersInit()
{
    m_searcher->search(QString());
}

void AddBusinessUserSearchDialog::_buildUserList()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (!m_result)
        return;
    if (m_result->users.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No users found"), m_list);
        none->setObjectName(QStringLiteral("noUsersFound"));
        none->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(none);
        return;
    }
    QPointer<AddBusinessUserSearchDialog> self(this);
    for (const UserModel &user : std::as_const(m_result->users)) {
        auto *row = new TapFrame(
            [self, user] {
                if (self)
                    self->confirmAdd(user);
            },
            m_list);
        row->setObjectName(QStringLiteral("userRow"));
        row->setProperty("userId", user.id);
        auto *line = new QHBoxLayout(row);
        line->addWidget(avatar(user, 40, row));
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(displayName(user), row);
        name->setObjectName(QStringLiteral("userRowName"));
        auto *handle = new QLabel(QStringLiteral("@") + user.username, row);
        handle->setObjectName(QStringLiteral("userRowUsername"));
        handle->setStyleSheet(QStringLiteral("color: #616161;"));
        texts->addWidget(name);
        texts->addWidget(handle);
        line->addLayout(texts, 1);
        auto *profile = new QPushButton(QStringLiteral("View Profile"), row);
        profile->setObjectName(QStringLiteral("viewProfileButton"));
        profile->setFlat(true);
        profile->setCursor(Qt::PointingHandCursor);
        const QString username = user.username;
        connect(profile, &QPushButton::clicked, row,
                [username] { openUrl(BusinessUsersAndPermissionsScreen::profileAddress(username)); });
        line->addWidget(profile);
        m_rows->addWidget(row);
    }
}

void AddBusinessUserSearchDialog::confirmAdd(const UserModel &user)
{
    QPointer<AddBusinessUserSearchDialog> self(this);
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
