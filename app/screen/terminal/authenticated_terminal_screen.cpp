/*
 * Keeps the terminal's logged-in frame: a menu, a title bar with till and staff actions, and a
 * stack that shows a waiting page, the time-out page or the branch pages. The session provider is
 * the shared state: a location change rebuilds the bar and chooses the page again, while a session
 * change only rewrites the cash figure and the selected party. A one-second timer counts the
 * remaining time down, input fills it up again, and a dialog appears when idling passes a
 * threshold. Logout, cart and back-office steps are coroutines that hold the shell through a
 * guarded pointer, as it can be deleted while they wait.
 */
#include "screen/terminal/authenticated_terminal_screen.h"

#include "bloc/cart_bloc.h"
#include "bloc/terminal/terminal_auth_bloc.h"
#include "config/build_config.h"
#include "custom_alert_dialog/custom_alert_dialog.h"
#include "model/staff_sales_status_model.h"
#include "platform/intent.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "provider/user_activity.h"
#include "route/app_router.h"
#include "route/shell_route.h"
#include "screen/terminal/password_num_pad.h"
#include "screen/terminal/terminal_icons.h"
#include "screen/terminal/terminal_timeout_screen.h"
#include "screen/terminal/till_config_alert_dialog.h"
#include "util/api/terminal_api.h"
#include "util/money.h"
#include "util/string_extensions.h"
#include "util/toast.h"
#include "widget/busy_indicator.h"
#include "widget/drawer/fan_side_drawer.h"
#include "widget/network_image.h"
#include "widget/openers/screen_openers.h"
#include "widget/responsive_breakpoints.h"
#include "widget/root_navigator.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "model/json.h"
#include "util/person_name.h"

#include "util/logging.h"
#include <algorithm>
#include <limits>
#include <stdexcept>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcShellScreen, "pos.terminal.shell")

constexpr int kDesktopFirstWidth = 1440;

// The menu stands on the left from the DESKTOP band of the window's width; narrower, it lives in a drawer.
bool wideWindow(const QWidget *shell)
{
    // The window's width decides, not the shell's own, so a side column or a neighbour that
    // narrows the shell does not change the form. 1440 counts as wide, 1439 does not.
    const QWidget *window = shell->window();
    return (window ? window->width() : shell->width()) >= kDesktopFirstWidth;
}

// "09:05 AM": a 12-hour clock, 12 for noon and midnight, in local time.
QString formatTime(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs).toString(QStringLiteral("hh:mm AP"));
}

// Adds a slash only where the base does not end in one, so "base" and "base/" both give
// "base/blog" for the path "blog". The path itself is not examined and must come without a leading
// slash. An empty base gives an empty address, which the menu's news entry takes as "nothing to
// open".
QString joinAddress(const QString &base, const QString &path)
{
    if (base.isEmpty())
        return QString();
    return base.endsWith(QLatin1Char('/')) ? base + path : base + QLatin1Char('/') + path;
}

// Starts from the label's own font and changes the weight alone, so family and size stay those of
// the application.
QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The icon is painted white into the pixmap, so these labels are meant for the shell's dark
// background and do not follow a later palette or style change.
QLabel *iconLabel(TerminalIcon icon, int size, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setPixmap(terminalIcon(icon, Qt::white).pixmap(size, size));
    return label;
}

QLabel *whiteLabel(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

// "Full Access" (premium) or "Limited Access", then the reward points when there are any.
QWidget *accessLine(const CustomerModel &customer, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("partyAccess"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const bool premium = customer.accountType == CustomerAccountType::PREMIUM;
    row->addWidget(iconLabel(premium ? TerminalIcon::premium : TerminalIcon::tick, 14,
                             premium ? QStringLiteral("partyPremiumIcon") : QStringLiteral("partyTickIcon"), line));
    row->addWidget(whiteLabel(premium ? QStringLiteral("Full Access") : QStringLiteral("Limited Access"),
                              QStringLiteral("partyAccessText"), line));
    // Zero and negative points leave the line at the access text alone; dot, wallet and figure
    // appear together or not at all.
    if (customer.rewardPoints.toDouble() > 0) {
        auto *dot = new QLabel(line);
        dot->setObjectName(QStringLiteral("partyPointsDot"));
        QPixmap disc(6, 6);
        disc.fill(Qt::transparent);
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(0, 0, 6, 6));
        // The painter has to let go of the pixmap before the label takes it; a pixmap must not be
        // copied or shown while a painter is still active on it.
        painter.end();
        dot->setPixmap(disc);
        row->addWidget(dot);
        row->addWidget(iconLabel(TerminalIcon::wallet, 14, QStringLiteral("partyWalletIcon"), line));
        row->addWidget(whiteLabel(toCleanString(customer.rewardPoints.toDouble()) + QStringLiteral(" Points"),
                                  QStringLiteral("partyPoints"), line));
    }
    row->addStretch();
    return line;
}

// The staff member's photo on `button`: the empty photo until the picture has loaded, and when there is none.
void showStaffPhoto(QToolButton *button, const std::optional<QString> &image, int diameter)
{
    button->setIcon(QIcon(emptyPhotoPixmap(diameter)));
    button->setIconSize(QSize(diameter, diameter));
    // The property tells the placeholder from the real picture, since the icon alone does not show
    // which one is set. It turns true only in the load callback below.
    button->setProperty("photoLoaded", false);
    if (!image || !NetworkImageCache::isLoadableAddress(*image))
        return;
    // The picture can arrive after the title bar was rebuilt and this button deleted. The guarded
    // pointer is then null and the picture is dropped; a failed load ends the same way and leaves
    // the empty photo in place.
    QPointer<QToolButton> target(button);
    NetworkImageCache::instance().load(*image, button, [target, diameter](const std::optional<QImage> &picture) {
        if (!target || !picture)
            return;
        target->setIcon(QIcon(circularPhotoPixmap(*picture, diameter)));
        target->setProperty("photoLoaded", true);
    });
}

} // namespace

NotificationPrefixIconTerminalScreen::NotificationPrefixIconTerminalScreen(const QColor &color, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationPrefixIcon"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 0, 0);
    m_bell = new QLabel(this);
    m_bell->setObjectName(QStringLiteral("notificationBell"));
    row->addWidget(m_bell);
    setColor(color);
}

// The bell is a drawn pixmap, so a new colour means drawing it again. The constructor and the
// shell's onLocationChanged both come through here, which keeps the stored colour, the picture and
// the property in step.
void NotificationPrefixIconTerminalScreen::setColor(const QColor &color)
{
    m_color = color;
    m_bell->setPixmap(terminalIcon(TerminalIcon::bell, color).pixmap(24, 24));
    m_bell->setProperty("iconColor", color);
}

SelectedUserUiInTerminal::SelectedUserUiInTerminal(const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_services(&services)
{
    setObjectName(QStringLiteral("selectedUserUi"));
    // Tight around the panel, so that a party leaves the title bar as high as it is without one.
    (new QHBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    rebuild();
    if (m_services->session)
        connect(m_services->session, &AuthenticationProvider::changed, this, &SelectedUserUiInTerminal::rebuild);
}

// Throws the old panel away and builds a new one from the session, both at construction and on
// each change the session reports. With neither a customer nor a supplier the widget hides and
// stays empty. When both are set, the customer is the one shown.
void SelectedUserUiInTerminal::rebuild()
{
    QLayout *row = layout();
    while (QLayoutItem *item = row->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so the widget is released separately.
        // It goes through deleteLater, so it lives on until control is back in the event loop.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AuthenticationProvider *session = m_services->session;
    if (!session || (!session->customer() && !session->supplier())) {
        setVisible(false);
        return;
    }
    setVisible(true);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("partyPanel"));
    panel->setStyleSheet(QStringLiteral("#partyPanel { border: 1px solid grey; border-radius: 10px; }"));
    auto *panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(8, 2, 8, 2);
    // A party without an image gets no photo at all, not an empty one, and its name moves to the
    // left edge of the panel.
    const auto photo = [panel, panelRow](const std::optional<QString> &image) {
        if (image && !image->isEmpty())
            panelRow->addWidget(makeStaffPhoto(*image, 18, panel));
    };
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    if (const auto &customer = session->customer()) {
        photo(customer->image);
        auto *name = boldLabel(personName(customer->name, customer->firstName, customer->lastName), panel);
        name->setObjectName(QStringLiteral("partyName"));
        name->setStyleSheet(QStringLiteral("color: white;"));
        column->addWidget(name);
        column->addWidget(accessLine(*customer, panel));
    } else {
        // Dereferencing is fine here: the check at the top returned when both parties were
        // missing, and the customer has just been ruled out.
        const SupplierModel &supplier = *session->supplier();
        photo(supplier.image);
        auto *name = boldLabel(supplier.name, panel);
        name->setObjectName(QStringLiteral("partyName"));
        name->setStyleSheet(QStringLiteral("color: white;"));
        column->addWidget(name);
    }
    panelRow->addLayout(column);
    row->addWidget(panel);
}

// Builds the fixed skeleton once; rebuildTitleBar and refreshContent fill it and change it later.
// The order at the end matters: the menu must exist before the title bar is built, because that
// step moves it into place, and both stack pages must exist before refreshContent picks one.
AuthenticatedTerminalScreen::AuthenticatedTerminalScreen(ShellBranches *branches, const ScreenContext &services,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_branches(branches)
    , m_services(&services)
{
    setObjectName(QStringLiteral("authenticatedTerminalScreen"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x0d, 0x47, 0xa1));
    setPalette(dark);

    m_sideColumn = new QWidget(this);
    m_sideColumn->setObjectName(QStringLiteral("sideMenuColumn"));
    // The layout installs itself on the column. rebuildTitleBar later fetches it with layout() and
    // casts it to QVBoxLayout, so the type must stay the same; the title bar's QHBoxLayout and the
    // drawer's layout are used in the same way.
    new QVBoxLayout(m_sideColumn);
    row->addWidget(m_sideColumn);

    auto *right = new QWidget(this);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    m_titleBar = new QWidget(right);
    m_titleBar->setObjectName(QStringLiteral("shellTitleBar"));
    new QHBoxLayout(m_titleBar);
    rightColumn->addWidget(m_titleBar);
    m_content = new QStackedWidget(right);
    m_content->setObjectName(QStringLiteral("shellContent"));
    rightColumn->addWidget(m_content, 1);
    row->addWidget(right, 1);

    // The drawer of narrow windows, over the page.
    m_drawerPanel = new QWidget(this);
    m_drawerPanel->setObjectName(QStringLiteral("menuDrawer"));
    m_drawerPanel->setAutoFillBackground(true);
    m_drawerPanel->setPalette(dark);
    new QVBoxLayout(m_drawerPanel);
    m_drawerPanel->hide();

    m_waiting = new QWidget(m_content);
    auto *waitingColumn = new QVBoxLayout(m_waiting);
    waitingColumn->addWidget(new BusyIndicator(40, Qt::white, m_waiting), 0, Qt::AlignCenter);
    m_waiting->setObjectName(QStringLiteral("shellWaiting"));
    m_content->addWidget(m_waiting);
    m_shellPage = new QWidget(m_content);
    m_shellPage->setObjectName(QStringLiteral("shellPage"));
    auto *pageColumn = new QVBoxLayout(m_shellPage);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    if (m_branches) {
        // The branches widget is made by the caller and handed over here; from now on the shell
        // page is its parent and deletes it. Without branches the page stays empty and
        // getSelectedIndex answers 0.
        m_branches->setParent(m_shellPage);
        m_branches->setAutoFillBackground(true);
        pageColumn->addWidget(m_branches);
        connect(m_branches, &ShellBranches::locationChanged, this, &AuthenticatedTerminalScreen::onLocationChanged);
    }
    m_content->addWidget(m_shellPage);

    buildMenu();
    // rebuildTitleBar reads m_wide to decide where the menu goes, so it is set first, here as in
    // resizeEvent.
    m_wide = wideWindow(this);
    rebuildTitleBar();
    if (m_services->session)
        connect(m_services->session, &AuthenticationProvider::changed, this, &AuthenticatedTerminalScreen::refreshCash);

    // Created stopped: the countdown begins with the first showEvent, not with construction. The
    // timer has to exist before the event filter goes in, since the filter leads to logUserInput,
    // which stops and starts it.
    m_inactivityTimer = new QTimer(this);
    m_inactivityTimer->setInterval(1000);
    connect(m_inactivityTimer, &QTimer::timeout, this, &AuthenticatedTerminalScreen::timerLogic);
    qApp->installEventFilter(this);
    refreshContent();
}

AuthenticatedTerminalScreen::~AuthenticatedTerminalScreen()
{
    // The filter sits on the application object, which may already be gone when the shell is
    // destroyed at exit.
    if (qApp)
        qApp->removeEventFilter(this);
    m_inactivityTimer->stop();
    // The dialog's parent is the root navigator or the window, not the shell, so it would
    // otherwise outlive the shell, with buttons that lead nowhere.
    if (m_inactivityDialog) {
        // Gone with the shell at once; deleted later, since the shell may go from inside one of its handlers.
        m_inactivityDialog->disconnect(this);
        m_inactivityDialog->hide();
        m_inactivityDialog->deleteLater();
    }
}

CustomAlertDialog *AuthenticatedTerminalScreen::inactivityDialog() const
{
    return m_inactivityDialog.data();
}

// Turns a location into a menu index from its second path segment. "/terminal/reports?day=1" loses
// its query, splits into "terminal" and "reports", finds "reports" at 4 and returns 5. Deeper
// segments are ignored, so a page inside a section keeps that section's entry selected. A path
// with fewer than two segments, or with an unknown second one, gives 0, the dashboard.
int AuthenticatedTerminalScreen::getSelectedIndex(const QString &location)
{
    const QString path =
        location.left(location.indexOf(QLatin1Char('?')) < 0 ? location.size() : location.indexOf(QLatin1Char('?')));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return 0;
    // The order is tied to the labels and icons in buildMenu, where each section stands one place
    // later because the dashboard comes first. Matching is by whole segment, so "repair-reports"
    // is never taken for "reports".
    static const QStringList sections = {QStringLiteral("customer"),      QStringLiteral("supplier"),
                                         QStringLiteral("inventory"),     QStringLiteral("users"),
                                         QStringLiteral("reports"),       QStringLiteral("repair-reports"),
                                         QStringLiteral("notifications"), QStringLiteral("settings")};
    const qsizetype at = sections.indexOf(parts.at(1));
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

int AuthenticatedTerminalScreen::getSelectedIndex() const
{
    return getSelectedIndex(m_branches ? m_branches->location() : QString());
}

// Creates the one menu the shell ever has. rebuildTitleBar only moves it between side column and
// drawer, and onLocationChanged only updates its selection, so the entries are not made again.
void AuthenticatedTerminalScreen::buildMenu()
{
    // Makes the tap handler for one branch. The second argument to goBranch is true when the
    // tapped entry is the branch already open. The drawer is hidden afterwards, which changes
    // nothing in the wide form, where it is hidden anyway.
    const auto branchEntry = [this](int index) {
        return [this, index] {
            if (m_branches)
                m_branches->goBranch(index, index == m_branches->currentBranch());
            m_drawerPanel->hide();
        };
    };
    const QStringList labels = {
        QStringLiteral("Dashboard"),      QStringLiteral("Customer"),      QStringLiteral("Supplier"),
        QStringLiteral("Inventory"),      QStringLiteral("Users"),         QStringLiteral("Reports"),
        QStringLiteral("Repair Reports"), QStringLiteral("Notifications"), QStringLiteral("Settings")};
    // Drawn, so they tint with the entry and need no icon font.
    const QList<TerminalIcon> icons = {TerminalIcon::dashboard,    TerminalIcon::person, TerminalIcon::truck,
                                       TerminalIcon::inventory,    TerminalIcon::group,  TerminalIcon::barChart,
                                       TerminalIcon::construction, TerminalIcon::bell,   TerminalIcon::settings};
    QList<DrawerMenuItem> items;
    const int selected = getSelectedIndex();
    // The position serves three purposes: it picks the label and the icon, it is the branch number
    // passed to goBranch, and it is the number getSelectedIndex returns. An entry added or moved
    // here must be added or moved in all of them.
    for (int i = 0; i < labels.size(); ++i) {
        DrawerMenuItem item;
        item.label = labels.at(i);
        item.icon = terminalIcon(icons.at(i), Qt::white);
        item.iconSize = 24;
        item.onTap = branchEntry(i);
        // Entry 7, Notifications, supplies its own widget so that the bell can be recoloured. The
        // captured selection only fixes the first colour; onLocationChanged looks the widget up
        // and sets it from then on.
        if (i == 7) {
            item.iconWidget = [selected](QWidget *parent) {
                return new NotificationPrefixIconTerminalScreen(selected == 7 ? QColor(Qt::black) : QColor(Qt::white),
                                                                parent);
            };
        }
        items.append(item);
    }
    // This entry and the two after it open something outside the shell and have no branch. They
    // take positions 9 to 11, and since getSelectedIndex gives at most 8, the shell never passes
    // one of them as the selected entry.
    DrawerMenuItem admin;
    admin.label = QStringLiteral("Admin");
    admin.icon = terminalIcon(TerminalIcon::adminPanel, Qt::white);
    admin.onTap = [this] { openAdmin(); };
    items.append(admin);
    DrawerMenuItem news;
    news.label = QStringLiteral("What's New ?");
    news.icon = terminalIcon(TerminalIcon::update, Qt::white);
    news.onTap = [] {
        const QString address = joinAddress(config::makerSiteUrl(), QStringLiteral("blog"));
        if (!address.isEmpty())
            openUrl(address);
    };
    items.append(news);
    DrawerMenuItem help;
    help.label = QStringLiteral("Help & Support");
    help.icon = terminalIcon(TerminalIcon::help, Qt::white);
    help.onTap = [] {
        const QString address = config::supportSiteUrl();
        if (!address.isEmpty())
            openUrl(address);
    };
    items.append(help);
    // The side column is only the first parent; rebuildTitleBar moves the menu to the drawer when
    // the window is narrow.
    m_menu = new FanSideDrawer(selected, items, FanSideDrawerStyle(), m_sideColumn);
    m_menu->setObjectName(QStringLiteral("terminalMenu"));
}

// Runs whenever the branches report a new location. The bell is coloured by hand because it is a
// finished pixmap: black on the selected entry, white otherwise. The page is chosen again as well,
// so a terminal that the session now marks as timed out shows its time-out page at the next change
// of section.
void AuthenticatedTerminalScreen::onLocationChanged()
{
    if (m_menu) {
        const int selected = getSelectedIndex();
        m_menu->setSelectedIndex(selected);
        if (auto *bell = m_menu->findChild<NotificationPrefixIconTerminalScreen *>())
            bell->setColor(selected == 7 ? QColor(Qt::black) : QColor(Qt::white));
    }
    // Another section shows the till's cash as the session holds it now.
    rebuildTitleBar();
    refreshContent();
}

// Gives 0 up to TABLET, 1 from there to a window width of 1439, and 2 from 1440 on. Form 0 packs
// the staff details and till actions into one menu; forms 1 and 2 share the full row of buttons
// and differ in where the side menu stands.
int AuthenticatedTerminalScreen::titleBarForm() const
{
    if (ResponsiveBreakpoints::of(this).smallerOrEqualTo(TABLET))
        return 0;
    return wideWindow(this) ? 2 : 1;
}

// Empties the bar, the side column and the drawer and fills them again from the session as it is
// now. Callers must have set m_wide before. Widgets made here live only until the next call, so a
// callback that can fire later has to hold them through guarded pointers.
void AuthenticatedTerminalScreen::rebuildTitleBar()
{
    // Remembered so that resizeEvent can tell whether a new width needs another form.
    m_titleBarForm = titleBarForm();
    QLayout *row = m_titleBar->layout();
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AuthenticationProvider *session = m_services->session;
    const std::optional<TerminalModel> terminal = session ? session->terminal() : std::nullopt;
    const std::optional<StaffModel> staff = session ? session->staff() : std::nullopt;
    const std::optional<StoreModel> store = session ? session->store() : std::nullopt;
    const QString terminalName = terminal ? terminal->name : QString();
    auto *bar = static_cast<QHBoxLayout *>(row);

    // The menu: on the left from DESKTOP, else in the drawer.
    QLayout *sideLayout = m_sideColumn->layout();
    QLayout *drawerLayout = m_drawerPanel->layout();
    // Both possible homes of the menu are cleared, whichever was in use before. The menu itself is
    // spared because it is the one widget carried over; titles, divider and version line are made
    // anew each time.
    for (QLayout *layout : {sideLayout, drawerLayout}) {
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QWidget *widget = item->widget(); widget && widget != m_menu)
                widget->deleteLater();
            delete item;
        }
    }
    const auto version = [this](QWidget *parent) {
        auto *line = new QLabel(
            QStringLiteral("v.") + config::appVersion() + QLatin1Char('.') + config::appBuildNumber(), parent);
        line->setObjectName(QStringLiteral("versionLine"));
        line->setStyleSheet(QStringLiteral("color: white;"));
        return line;
    };
    if (m_wide) {
        m_drawerPanel->hide();
        m_sideColumn->show();
        m_menu->setParent(m_sideColumn);
        // The menu takes the column's free height, so every entry shows without scrolling where it fits.
        static_cast<QVBoxLayout *>(sideLayout)->addWidget(m_menu, 1);
        sideLayout->addWidget(version(m_sideColumn));
        auto *left = new QWidget(m_titleBar);
        left->setFixedWidth(205);
        auto *leftRow = new QHBoxLayout(left);
        auto *till = new QLabel(left);
        till->setPixmap(terminalIcon(TerminalIcon::till, Qt::white).pixmap(24, 24));
        leftRow->addWidget(till);
        auto *name = boldLabel(terminalName, left);
        name->setObjectName(QStringLiteral("terminalName"));
        name->setStyleSheet(QStringLiteral("color: white;"));
        leftRow->addWidget(name, 1);
        bar->addWidget(left);
    } else {
        // The terminal's name moves from the bar to the head of the drawer here, as the bar holds
        // just the button that opens it.
        m_sideColumn->hide();
        auto *title = new QLabel(terminalName, m_drawerPanel);
        title->setObjectName(QStringLiteral("drawerTerminalName"));
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("color: white;"));
        drawerLayout->addWidget(title);
        auto *divider = new QFrame(m_drawerPanel);
        divider->setFrameShape(QFrame::HLine);
        drawerLayout->addWidget(divider);
        m_menu->setParent(m_drawerPanel);
        static_cast<QVBoxLayout *>(drawerLayout)->addWidget(m_menu, 1);
        drawerLayout->addWidget(version(m_drawerPanel));
        auto *open = new QToolButton(m_titleBar);
        open->setObjectName(QStringLiteral("openMenuDrawer"));
        open->setIcon(terminalIcon(TerminalIcon::menu, Qt::white));
        open->setIconSize(QSize(24, 24));
        // The white lines straight on the dark bar, no light button face behind them.
        open->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; padding: 4px; }"
                                           " QToolButton:hover { background: rgba(255,255,255,40); }"));
        open->setToolTip(QStringLiteral("Menu"));
        // The same button opens and closes the drawer. Its size is set at each press because no
        // layout does it: the menu's preferred width plus 20, and the shell's present height.
        // Raising it puts it above the page, which is its sibling in the shell.
        connect(open, &QToolButton::clicked, this, [this] {
            m_drawerPanel->setGeometry(0, 0, m_menu->sizeHint().width() + 20, height());
            m_drawerPanel->setVisible(!m_drawerPanel->isVisible());
            m_drawerPanel->raise();
        });
        bar->addWidget(open);
    }
    // Qt hides a widget when it gets a new parent, so after a move between column and drawer the
    // menu would stay invisible without this. Inside the drawer it still appears only when the
    // drawer does.
    m_menu->show();

    // One stretch on each side keeps the selected party in the middle of the space left between
    // the name or menu button and the actions.
    bar->addStretch();
    bar->addWidget(new SelectedUserUiInTerminal(*m_services, m_titleBar));
    bar->addStretch();

    const QString cash = cashText();
    const bool narrow = ResponsiveBreakpoints::of(this).smallerOrEqualTo(TABLET);
    if (narrow) {
        auto *photo = new QToolButton(m_titleBar);
        photo->setObjectName(QStringLiteral("staffMenuButton"));
        showStaffPhoto(photo, staff ? staff->image : std::nullopt, 36);
        photo->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"
                                            " QToolButton::menu-indicator { image: none; }"));
        // A plain click opens the menu at once, as the button has no action of its own.
        photo->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(photo);
        menu->setObjectName(QStringLiteral("staffMenu"));
        // Disabled entries serve as lines of text: they show name, role, login time and figures
        // but cannot be chosen.
        menu->addAction(staff ? staff->name : QString())->setEnabled(false);
        menu->addAction(staff ? staff->role.toUpper() : QString())->setEnabled(false);
        const QString login = terminal && terminal->shiftStartTime ? formatTime(*terminal->shiftStartTime) : QString();
        menu->addAction(QStringLiteral("Login ") + login)->setEnabled(false);
        // The figures arrive after a request, and by then a rebuild may have deleted the button
        // together with its menu. The guarded pointers let the late answer be dropped.
        QPointer<QAction> orders = menu->addAction(QStringLiteral("Orders ..."));
        orders->setObjectName(QStringLiteral("ordersAction"));
        orders->setEnabled(false);
        QPointer<QAction> total = menu->addAction(QStringLiteral("Total Sales ..."));
        total->setObjectName(QStringLiteral("totalSalesAction"));
        total->setEnabled(false);
        // One request for both figures, each time the menu opens.
        connect(menu, &QMenu::aboutToShow, this, [this, orders, total] {
            // Back to the dots first, so the figures of an earlier opening are not taken for
            // current ones while the new request is out.
            orders->setText(QStringLiteral("Orders ..."));
            total->setText(QStringLiteral("Total Sales ..."));
            fillStaffSales([orders, total](const QString &count, const QString &amount) {
                if (orders)
                    orders->setText(QStringLiteral("Orders ") + count);
                if (total)
                    total->setText(QStringLiteral("Total Sales ") + amount);
            });
        });
        menu->addSeparator();
        // Kept as a member so that refreshCash can rewrite the amount in place. The text after the
        // amount is written in both places and has to stay the same.
        m_moveCashAction = menu->addAction(cash + QStringLiteral("  Move Cash"));
        m_moveCashAction->setObjectName(QStringLiteral("moveCashAction"));
        connect(m_moveCashAction, &QAction::triggered, this,
                [this] { openTill(static_cast<int>(TerminalStatus::moveCash)); });
        connect(menu->addAction(QStringLiteral("Close Till")), &QAction::triggered, this,
                [this] { openTill(static_cast<int>(TerminalStatus::close)); });
        photo->setMenu(menu);
        bar->addWidget(photo);
        auto *logOut = new QToolButton(m_titleBar);
        logOut->setObjectName(QStringLiteral("logOutButton"));
        logOut->setToolTip(QStringLiteral("Log Out"));
        logOut->setIcon(terminalIcon(TerminalIcon::logout, Qt::white));
        connect(logOut, &QToolButton::clicked, this, &AuthenticatedTerminalScreen::_logOutAlert);
        bar->addWidget(logOut);
        // The narrow form ends here; the code below adds the separate buttons of forms 1 and 2.
        return;
    }
    // Wide windows only: the assistant's chat comes first among the actions.
    if (QWidget *assistant = assistantButton(*m_services, m_titleBar))
        bar->addWidget(assistant);
    auto *moveCash = new QPushButton(cash + QStringLiteral("\nMove Cash"), m_titleBar);
    moveCash->setObjectName(QStringLiteral("moveCashButton"));
    // The counterpart of m_moveCashAction for the wider forms: refreshCash updates whichever of
    // the two exists, with the same two-line text.
    m_moveCashButton = moveCash;
    moveCash->setFlat(true);
    moveCash->setStyleSheet(
        QStringLiteral("QPushButton { color: white; text-align: right; border: none; padding: 4px 8px; }"));
    connect(moveCash, &QPushButton::clicked, this, [this] { openTill(static_cast<int>(TerminalStatus::moveCash)); });
    bar->addWidget(moveCash);
    auto *closeTill =
        new QPushButton(terminalIcon(TerminalIcon::till, Qt::white), QStringLiteral("Close Till"), m_titleBar);
    closeTill->setObjectName(QStringLiteral("closeTillButton"));
    closeTill->setIconSize(QSize(20, 20));
    closeTill->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: 1px solid "
                                            "rgba(255,255,255,120); border-radius: 4px; padding: 6px 10px; }"
                                            " QPushButton:hover { background: rgba(255,255,255,40); }"));
    connect(closeTill, &QPushButton::clicked, this, [this] { openTill(static_cast<int>(TerminalStatus::close)); });
    bar->addWidget(closeTill);

    auto *staffPanel = new QToolButton(m_titleBar);
    staffPanel->setObjectName(QStringLiteral("staffPanel"));
    staffPanel->setText(staff ? staff->name + QLatin1Char('\n') + staff->role.toUpper() : QString());
    showStaffPhoto(staffPanel, staff ? staff->image : std::nullopt, 36);
    staffPanel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // On the shell's dark title bar: no button face behind the white text.
    staffPanel->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none;"
                                             " padding: 2px 8px; text-align: left; }"
                                             " QToolButton:hover { background: rgba(255,255,255,40); }"
                                             " QToolButton::menu-indicator { image: none; }"));
    staffPanel->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(staffPanel);
    menu->setObjectName(QStringLiteral("staffMenu"));
    // A normal menu entry cannot set a value against the right edge, so each row is a small widget
    // wrapped in an action. The action owns that widget and the menu owns the action. The value
    // label is returned so that the caller can fill it in later.
    const auto addRow = [menu](const QString &label, const QString &value, const QString &objectName) {
        auto *action = new QWidgetAction(menu);
        auto *rowWidget = new QWidget(menu);
        auto *rowLayout = new QHBoxLayout(rowWidget);
        rowLayout->addWidget(new QLabel(label, rowWidget));
        rowLayout->addStretch();
        auto *valueLabel = new QLabel(value, rowWidget);
        valueLabel->setObjectName(objectName);
        rowLayout->addWidget(valueLabel);
        action->setDefaultWidget(rowWidget);
        menu->addAction(action);
        return valueLabel;
    };
    addRow(QStringLiteral("Login time"),
           terminal && terminal->shiftStartTime ? formatTime(*terminal->shiftStartTime) : QString(),
           QStringLiteral("loginTime"));
    QLabel *ordersValue = addRow(QStringLiteral("Orders "), QStringLiteral("..."), QStringLiteral("ordersCount"));
    QLabel *totalValue = addRow(QStringLiteral("Total Sales "), QStringLiteral("..."), QStringLiteral("totalSales"));
    connect(menu, &QMenu::aboutToShow, this,
            [this, ordersValue = QPointer<QLabel>(ordersValue), totalValue = QPointer<QLabel>(totalValue)] {
                // No null check is needed at this point, because the labels live in the menu that
                // is just opening; the answer further down comes later and does check.
                ordersValue->setText(QStringLiteral("..."));
                totalValue->setText(QStringLiteral("..."));
                fillStaffSales([ordersValue, totalValue](const QString &count, const QString &amount) {
                    if (ordersValue)
                        ordersValue->setText(count);
                    if (totalValue)
                        totalValue->setText(amount);
                });
            });
    staffPanel->setMenu(menu);
    bar->addWidget(staffPanel);

    auto *logOut =
        new QPushButton(terminalIcon(TerminalIcon::logout, Qt::white), QStringLiteral("Log Out"), m_titleBar);
    logOut->setObjectName(QStringLiteral("logOutButton"));
    logOut->setToolTip(QStringLiteral("Log Out"));
    logOut->setStyleSheet(
        QStringLiteral("QPushButton { background: #d32f2f; color: white; border: none; padding: 12px 16px; }"));
    connect(logOut, &QPushButton::clicked, this, &AuthenticatedTerminalScreen::_logOutAlert);
    bar->addWidget(logOut);
}

// Fetches order count and sales total with one request and passes both to `show` as finished text.
// After the wait it uses only its own copies and the callback, not the shell, so it may finish
// after the shell is gone. Without a logged-in staff member it returns without calling `show`, and
// the dots stay.
QCoro::Task<void>
AuthenticatedTerminalScreen::fillStaffSales(std::function<void(const QString &count, const QString &amount)> show)
{
    const AuthenticationProvider *session = m_services->session;
    if (!session || !session->staff())
        co_return;
    // Taken before the request, because the session may replace its records while the answer is
    // out.
    const QString staffId = session->staff()->id;
    const std::optional<StoreModel> store = session->store();
    // The dashes stand unless a successful reply replaces them, so a refused request and one that
    // throws look the same to the reader.
    QString ordersText = QStringLiteral("-");
    QString totalText = QStringLiteral("-");
    try {
        const ApiResponse reply = co_await api::getSaleStatusStaff(staffId);
        if (reply.isSuccess()) {
            const StaffSalesStatusModel status = StaffSalesStatusModel::fromJson(reply.data.get());
            ordersText = QString::number(status.count);
            // With a store the total carries its currency symbol and its number of decimals;
            // without one it is a bare amount with 2 decimals.
            totalText = store ? store->currencySymbol + QLatin1Char(' ') + moneyText(status.totalPrice, store->decimal)
                              : moneyText(status.totalPrice, 2);
        }
    } catch (const std::exception &error) {
        // A failed request shows "-", never a made-up 0.
        posDebug(lcShellScreen).noquote() << "The staff member's sales could not be read:" << error.what();
    }
    show(ordersText, totalText);
}

// A tap does nothing while the session lacks a store or a terminal, since the dialog takes both by
// value of their records. The staff member may be missing and is passed on as is.
void AuthenticatedTerminalScreen::openTill(int status)
{
    const AuthenticationProvider *session = m_services->session;
    if (!session || !session->store() || !session->terminal())
        return;
    showTillConfigAlertDialog(this, *session->store(), *session->terminal(), static_cast<TerminalStatus>(status),
                              session->staff(), *m_services);
}

// Gives the currency symbol, a blank and the till's cash in the store's decimals, or an empty text
// when store or terminal is missing. Buttons then show only their "Move Cash" part.
QString AuthenticatedTerminalScreen::cashText() const
{
    const AuthenticationProvider *session = m_services->session;
    const std::optional<TerminalModel> terminal = session ? session->terminal() : std::nullopt;
    const std::optional<StoreModel> store = session ? session->store() : std::nullopt;
    return store && terminal
               ? store->currencySymbol + QLatin1Char(' ') + moneyText(terminal->cashInTill, store->decimal)
               : QString();
}

void AuthenticatedTerminalScreen::refreshCash()
{
    // A sale or a cash move changes the terminal's document, not the location: the figure follows the session
    // without making the bar anew (an open staff menu stays open).
    const QString cash = cashText();
    if (m_moveCashButton)
        m_moveCashButton->setText(cash + QStringLiteral("\nMove Cash"));
    if (m_moveCashAction)
        m_moveCashAction->setText(cash + QStringLiteral("  Move Cash"));
}

// Picks the page by the first rule that applies: no staff member shows the waiting page, a
// timed-out terminal shows its time-out page, unchecked carts show the waiting page while the
// check runs, and only then come the branches. The time-out rule stands before the cart check, so
// a timed-out terminal does not start it.
void AuthenticatedTerminalScreen::refreshContent()
{
    const AuthenticationProvider *session = m_services->session;
    if (!session || !session->staff()) {
        m_content->setCurrentWidget(m_waiting);
        return;
    }
    if (session->terminal() && session->terminal()->timeout) {
        // Made when first needed and then reused, so a later time-out finds the same page again.
        if (!m_timeoutPage) {
            m_timeoutPage = new TerminalTimeoutScreen(*m_services, m_content);
            m_content->addWidget(m_timeoutPage);
        }
        m_content->setCurrentWidget(m_timeoutPage);
        return;
    }
    if (!m_cartsChecked) {
        m_content->setCurrentWidget(m_waiting);
        QPointer<AuthenticatedTerminalScreen> self(this);
        // The pointer is a parameter and not a capture: a coroutine copies its parameters into its
        // own frame, while the captures of this temporary lambda would be gone after the first
        // suspension.
        [](QPointer<AuthenticatedTerminalScreen> self) -> QCoro::Task<void> {
            co_await self->checkCartInit();
            if (!self)
                co_return;
            // Set before the call below, so the second pass gets beyond the cart check and reaches
            // the shell page instead of starting the check again.
            self->m_cartsChecked = true;
            self->refreshContent();
        }(self);
        return;
    }
    m_content->setCurrentWidget(m_shellPage);
}

// Prepares the session's carts unless that has been done or there is no cart bloc. Both exits give
// true and a failure is only logged, so the shell page opens in either case. After a failure the
// session's flag stays unset, which lets a shell created later try again.
QCoro::Task<bool> AuthenticatedTerminalScreen::checkCartInit()
{
    AuthenticationProvider *session = m_services->session;
    // The session can end while the carts are being made; the flag is then not written to a
    // deleted object.
    QPointer<AuthenticationProvider> sessionAlive(session);
    if (!session || session->cartsInitialised() || !m_services->cartBloc)
        co_return true;
    posDebug(lcShellScreen) << "checkCartInit !";
    try {
        // An incomplete session takes the same way out as a failed request: it lands in the catch
        // below and is logged.
        if (!session->staff() || !session->store() || !session->terminal())
            throw std::runtime_error("the session is not complete");
        // Copies: the session replaces its records while the carts are made.
        const QString staffId = session->staff()->id;
        const QString storeId = session->store()->id;
        const QString terminalId = session->terminal()->id;
        CartBloc *carts = m_services->cartBloc;
        co_await carts->initAllCarts(staffId, storeId, terminalId);
        if (sessionAlive)
            sessionAlive->setCartsInitialised(true);
    } catch (const std::exception &error) {
        posDebug(lcShellScreen).noquote() << "The carts could not be initialised:" << error.what();
    }
    co_return true;
}

// Seconds a staff member may stay idle, 300 when there is no store. The result lies between 0 and
// the largest int: -5 becomes 0, and 5,000,000,000 becomes 2,147,483,647 instead of wrapping round
// to another number.
int AuthenticatedTerminalScreen::timeoutSeconds() const
{
    const AuthenticationProvider *session = m_services->session;
    const qint64 seconds = session && session->store() ? session->store()->terminalSessionTimeoutSeconds() : 300;
    // The count is held in whole seconds of an int: a longer time-out counts down from the largest.
    return static_cast<int>(std::clamp<qint64>(seconds, 0, std::numeric_limits<int>::max()));
}

// Idle seconds that must be exceeded before the inactivity dialog appears; 20 when there is no
// store.
double AuthenticatedTerminalScreen::dialogThreshold() const
{
    const AuthenticationProvider *session = m_services->session;
    // Compared as the number it is: a threshold past any count (the way to turn the dialog off) never shows it.
    return session && session->store() ? session->store()->terminalSessionShowInActivityDialogDuration.toDouble()
                                       : 20.0;
}

// A widget gets a show event each time it reappears, but session check, full count and timer start
// belong to the first one only. The count is filled before the timer starts, so the first tick
// measures idling from zero.
void AuthenticatedTerminalScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    checkJWTstatus();
    if (m_services->activity)
        m_services->activity->changeRemainingSeconds(timeoutSeconds(), false);
    startTimer();
}

void AuthenticatedTerminalScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The title bar has three forms: up to TABLET, from there to the DESKTOP band, and from DESKTOP on.
    const int form = titleBarForm();
    if (form != m_titleBarForm) {
        // Updated before the rebuild, which reads it. Widths within the same form change nothing,
        // so dragging the window's edge does not throw away an open staff menu.
        m_wide = wideWindow(this);
        rebuildTitleBar();
    }
}

// showEvent starts this without waiting for it, so the shell appears and its countdown runs while
// the check is still out.
QCoro::Task<void> AuthenticatedTerminalScreen::checkJWTstatus()
{
    co_await AuthenticationProvider::checkJWTstatus(m_services->session);
}

void AuthenticatedTerminalScreen::startTimer()
{
    m_inactivityTimer->start();
}

// Runs once a second. Idling is the full time-out less what remains. With 300 seconds and a
// threshold of 20, tick 21 sees exactly 20 idle seconds and only lowers the count to 279; tick 22
// sees 21 and opens the dialog. While the dialog is up, further ticks go on lowering the count,
// which stops at 0.
void AuthenticatedTerminalScreen::timerLogic()
{
    UserActivityProvider *activity = m_services->activity;
    if (!activity)
        return;
    const double idle = static_cast<double>(timeoutSeconds()) - activity->remainingSeconds();
    if (idle > dialogThreshold() && !m_isInactivityDialogShown) {
        m_isInactivityDialogShown = true;
        showInactivityDialog();
        // This tick leaves the count alone; the dialog's finished handler takes off the second
        // instead.
        return;
    }
    if (activity->remainingSeconds() > 0)
        activity->changeRemainingSeconds(activity->remainingSeconds() - 1);
}

// Fills the count up again. Stopping and starting the timer begins a fresh interval, so the next
// tick comes a full second after the latest input and not a fraction of one.
void AuthenticatedTerminalScreen::logUserInput()
{
    m_inactivityTimer->stop();
    if (m_services->activity)
        m_services->activity->changeRemainingSeconds(timeoutSeconds());
    m_inactivityTimer->start();
}

// Installed on the application, so it sees the events of every widget, not just the shell's
// children. It only takes note of input: the result comes from the base class, and the event goes
// on to its receiver.
bool AuthenticatedTerminalScreen::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::NativeGesture: {
        // Qt also delivers input to window objects that are not widgets; the cast leaves those
        // out. Before the first show the count is not yet set up, so input does not touch it then.
        auto *widget = qobject_cast<QWidget *>(watched);
        // Input in any window of the application counts, the dialogs over the shell included (the post-checkout
        // dialog, a picker): the staff member is at the till. The inactivity dialog asks exactly that and counts for
        // itself.
        if (widget && m_started && !(m_inactivityDialog && m_inactivityDialog->isAncestorOf(widget)) &&
            widget != m_inactivityDialog.data())
            logUserInput();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Asks whether the staff member is still there, with a logout and a continue button. It does not
// block: the dialog is opened and the method returns, while the handlers below do the rest when a
// button is pressed or the dialog closes.
void AuthenticatedTerminalScreen::showInactivityDialog()
{
    QPointer<AuthenticatedTerminalScreen> self(this);
    const AuthenticationProvider *session = m_services->session;
    const QString name = session && session->staff() ? session->staff()->name : QString();
    // Placed over the root navigator where there is one, so it covers other pages too. The shell
    // is therefore not its parent, and the destructor has to remove it.
    QWidget *over = rootNavigatorKey() ? rootNavigatorKey() : window();
    CustomAlertDialog *dialog = nullptr;
    const auto logout = [this, self] {
        if (!self)
            return;
        if (m_inactivityDialog)
            m_inactivityDialog->closeWithoutValue();
        // Stopped so that a tick does not bring the dialog back while the logout is running. If
        // the logout is not accepted, the end of the coroutine starts it again.
        m_inactivityTimer->stop();
        [](QPointer<AuthenticatedTerminalScreen> self, const ScreenContext *services) -> QCoro::Task<void> {
            // Stays false when anything below throws. A staff member still in the session then
            // gets a full count and a running timer through logUserInput.
            bool accepted = false;
            try {
                // The session may end (the application closing) while a request is out.
                QPointer<AuthenticationProvider> session(services->session);
                if (!session)
                    throw std::runtime_error("No session");
                co_await session->clearUsers();
                if (!session)
                    co_return;
                // Refused by the backend, the session on this machine ends all the same (and says so).
                accepted = co_await TerminalAuthBloc::logOutStaffFromTerminal(session);
            } catch (const std::exception &error) {
                toast(errorMessage(error));
            }
            // Still someone here (the logout never started): the count starts again.
            if (self && !accepted && services->session && services->session->staff())
                self->logUserInput();
        }(self, m_services);
    };
    const auto carryOn = [this, self] {
        if (!self)
            return;
        // The count is filled before the dialog closes, because closing runs the finished handler,
        // which takes one second off: with a 300-second time-out it goes on from 299.
        if (m_services->activity)
            m_services->activity->changeRemainingSeconds(timeoutSeconds());
        m_inactivityTimer->stop();
        m_inactivityTimer->start();
        if (m_inactivityDialog)
            m_inactivityDialog->closeWithoutValue();
    };
    dialog = new CustomAlertDialog(
        {std::make_shared<AlertDialogCustomButton>(
             QStringLiteral("Logout"), logout, terminalIcon(TerminalIcon::power, Qt::white), QColor(0xf4, 0x43, 0x36)),
         std::make_shared<AlertDialogCustomButton>(QStringLiteral("Continue"), carryOn,
                                                   terminalIcon(TerminalIcon::tick, Qt::white),
                                                   QColor(0x21, 0x96, 0xf3))},
        QStringLiteral("You're currently logged in as ") + name, QStringLiteral("If this isn't you please logout"),
        nullptr, QColor(0xf4, 0x43, 0x36), terminalIcon(TerminalIcon::lock, QColor(0xf4, 0x43, 0x36)), {}, true, over);
    dialog->setObjectName(QStringLiteral("inactivityDialog"));
    // The dialog deletes itself after closing, which empties m_inactivityDialog, so the `if
    // (m_inactivityDialog)` tests are then false.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_inactivityDialog = dialog;
    // The tick that showed the dialog ends when it closes. A connection, not a suspended coroutine: a dialog
    // deleted with the shell never emits finished, and nothing is left waiting for it.
    connect(dialog, &QDialog::finished, this, [this] {
        // Whichever way it closed, a later idle spell may ask again.
        m_isInactivityDialogShown = false;
        // Makes up for the second timerLogic skipped when it showed the dialog; at 0 nothing is
        // taken off, so the count does not go negative.
        if (m_services->activity && m_services->activity->remainingSeconds() > 0)
            m_services->activity->changeRemainingSeconds(m_services->activity->remainingSeconds() - 1);
    });
    dialog->open();
}

void AuthenticatedTerminalScreen::_logOutAlert()
{
    QPointer<AuthenticatedTerminalScreen> self(this);
    QPointer<CustomAlertDialog> alert;
    // The button handlers have to be handed to the dialog's constructor, before the dialog exists.
    // They share this holder, which is filled right after construction, and read it only when
    // pressed. The guarded pointer inside turns null once the dialog is deleted.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    alert = new CustomAlertDialog(
        {std::make_shared<CancelAlertDialogButton>([holder] {
             if (*holder)
                 (*holder)->closeWithoutValue();
         }),
         std::make_shared<AlertDialogCustomButton>(
             QStringLiteral("Log out"),
             [this, self, holder] {
                 // A second press while the logout is out does nothing, as the button stays
                 // enabled and only its text changes.
                 if (!self || m_isLoggingOut)
                     return;
                 m_isLoggingOut = true;
                 if (*holder) {
                     // The dialog's buttons are found by position: 0 is Cancel and 1 is Log out,
                     // as in the list above. A change of order there must be followed here and in
                     // the part that restores them. Cancel is disabled because the request cannot
                     // be called back.
                     if (auto *cancel = (*holder)->findChild<QPushButton *>(QStringLiteral("dialogButton0")))
                         cancel->setEnabled(false);
                     if (auto *logOut = (*holder)->findChild<QPushButton *>(QStringLiteral("dialogButton1")))
                         logOut->setText(QStringLiteral("Logging out..."));
                 }
                 [](QPointer<AuthenticatedTerminalScreen> self, const ScreenContext *services,
                    std::shared_ptr<QPointer<CustomAlertDialog>> holder) -> QCoro::Task<void> {
                     try {
                         // The session may end (the application closing) while the logout is out.
                         QPointer<AuthenticationProvider> session(services->session);
                         // Without staff member or terminal there is nobody to log out; the
                         // exception leads to the handler below and the dialog stays open.
                         if (!session || !session->staff() || !session->terminal())
                             throw std::runtime_error("No staff member is logged in to this terminal");
                         // Refused by the backend, the session on this machine ends all the same (and says so).
                         co_await TerminalAuthBloc::logOutStaffFromTerminal(session);
                         if (session)
                             co_await session->clearUsers();
                         // Only a completed logout closes the dialog. After an error it stays, and
                         // the lines below give back its buttons for another try.
                         if (*holder)
                             (*holder)->closeWithoutValue();
                     } catch (const std::exception &error) {
                         handleError(error);
                     }
                     if (!self)
                         co_return;
                     // Reset after success and after an error alike; otherwise a failed logout
                     // would block each later press. The shell must still exist for this, hence
                     // the check before it.
                     self->m_isLoggingOut = false;
                     if (*holder) {
                         if (auto *cancel = (*holder)->findChild<QPushButton *>(QStringLiteral("dialogButton0")))
                             cancel->setEnabled(true);
                         if (auto *logOut = (*holder)->findChild<QPushButton *>(QStringLiteral("dialogButton1")))
                             logOut->setText(QStringLiteral("Log out"));
                     }
                 }(self, m_services, holder);
             },
             terminalIcon(TerminalIcon::logout, Qt::white), QColor(0xf4, 0x43, 0x36))},
        QStringLiteral("You are about to exit the app"), QStringLiteral("Are you sure want to log out?"), nullptr,
        QColor(0xf4, 0x43, 0x36), terminalIcon(TerminalIcon::logout, QColor(0xf4, 0x43, 0x36)), {}, false, this);
    *holder = alert;
    alert->setObjectName(QStringLiteral("logOutAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

// Fetches a sign-in token and opens the back office in the web browser. The menu entry reads
// "Please wait ..." meanwhile, and further taps are ignored until the attempt is over. Each
// outcome is reported by a toast.
QCoro::Task<void> AuthenticatedTerminalScreen::openAdmin()
{
    if (m_isAdminLoading)
        co_return;
    QPointer<AuthenticatedTerminalScreen> self(this);
    m_isAdminLoading = true;
    // Finds the entry by either of its two texts, so the same function can switch it there and
    // back without touching the others. Both texts must match the menu's label and the calls
    // below. It captures the shell, so after the wait it may be called only once `self` has been
    // checked.
    const std::function<void(const QString &)> adminLabel = [this](const QString &text) {
        if (!m_menu)
            return;
        for (QLabel *label : m_menu->findChildren<QLabel *>(QStringLiteral("drawerEntryLabel"))) {
            if (label->text() == QLatin1String("Admin") || label->text() == QLatin1String("Please wait ..."))
                label->setText(text);
        }
    };
    adminLabel(QStringLiteral("Please wait ..."));
    // Copied up front and captured by value in the handler below, so neither depends on the shell
    // after the wait.
    const QString store = config::webStoreUrl();
    // Whatever happens, the person who tapped is told: the browser may be missing, or the sign-in refused.
    const std::function<void()> noBrowser = [store] {
        toast(QStringLiteral("No web browser could be opened for the back office. Open ") + store +
              QStringLiteral(" in a browser to reach it."));
    };
    try {
        const ApiResponse reply = co_await api::getUserCustomAuthToken();
        // A missing address is reported first, whatever the reply was, since there is then no page
        // to open.
        if (store.isEmpty()) {
            toast(QStringLiteral("No web back office address is set for this till"));
        } else if (reply.isSuccess() && reply.data.get().is_string()) {
            // The web back office signs in with the token in the query; it is never logged.
            // Every reserved character of the token is encoded: a "+" left as it is would reach the page as a blank.
            QUrl address(joinAddress(store, QStringLiteral("login")));
            const QByteArray token =
                QUrl::toPercentEncoding(QString::fromStdString(reply.data.get().get<std::string>()));
            // The token is already encoded: "a+b" has become "a%2Bb", and it has to reach the
            // browser in that form. Strict mode takes the text as it stands, and the fully encoded
            // output keeps the escapes.
            address.setQuery(QStringLiteral("customAuthToken=") + QString::fromLatin1(token), QUrl::StrictMode);
            if (tryOpenUrl(address.toString(QUrl::FullyEncoded)))
                toast(QStringLiteral("The back office is opening in your web browser"), 3, true);
            else
                noBrowser();
        } else {
            // Two cases end here: a refused request, explained by its own message, and a
            // successful one whose data is not a string. Either way the start page is opened
            // without a token, so the person can sign in there by hand.
            const QString why = reply.isSuccess() ? QStringLiteral("no sign-in came back") : reply.message;
            if (tryOpenUrl(store))
                toast(QStringLiteral("You could not be signed in to the back office (") + why +
                      QStringLiteral("): sign in on its page in your web browser"));
            else
                noBrowser();
        }
    } catch (const std::exception &error) {
        toast(errorMessage(error));
    }
    // The shell may have been closed during the request; its flag and menu are then gone and there
    // is nothing to restore.
    if (!self)
        co_return;
    m_isAdminLoading = false;
    adminLabel(QStringLiteral("Admin"));
}

} // namespace pos
