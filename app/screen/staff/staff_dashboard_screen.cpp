/*
 * Builds the page for one staff member and decides when its panels are created. The constructor
 * picks either the technician page or the period page; on the period page a PeriodChoice in the
 * top bar supplies the date range that the panels ask for. buildBody creates the panels and the
 * contact card afresh for the current range and width, and it runs when the page first gets a
 * window, when the width crosses the breakpoint and when the cash panel has to come or go. Until
 * that first run m_bodyPending holds it back, and other period changes only reload the existing
 * panels.
 */
#include "screen/staff/staff_dashboard_screen.h"

#include "platform/intent.h"
#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "screen/staff/staff_insight_panels.h"
#include "screen/staff/technician/technician_dashboard.h"
#include "util/clock.h"
#include "widget/controls/drop_down_widget.h"
#include "widget/controls/line_icons.h"
#include "widget/controls/page_top_bar.h"
#include "widget/controls/period_choice.h"
#include "widget/controls/picture_viewer.h"
#include "widget/network_image.h"
#include "widget/responsive_breakpoints.h"
#include "widget/tiles/elided_label.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pos {

namespace {

// The label carries the given object name so that StaffInfoComponent::lines can find it again.
// Long text wraps, with the icon kept level with the first line.
QWidget *iconLine(LineIcon icon, const QString &text, bool selectable, const QString &objectName, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *mark = new QLabel(line);
    mark->setPixmap(lineIcon(icon, getPrimaryColor()).pixmap(20, 20));
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *label = new QLabel(text, line);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label, 1);
    return line;
}

// The name after its icon: at most two lines, cut with an ellipsis.
QWidget *nameLine(const QString &text, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *mark = new QLabel(line);
    mark->setPixmap(lineIcon(LineIcon::person, getPrimaryColor()).pixmap(20, 20));
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *label = new ElidedLabel(text, 2, line);
    label->setObjectName(QStringLiteral("staffName"));
    // An ignored width hint keeps a long name from widening the card; height-for-width lets the
    // row grow to the second line once the real width is known.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    row->addWidget(label, 1);
    return line;
}

// A picture that opens enlarged when tapped.
class TappablePicture : public NetworkImage
{
public:
    TappablePicture(const QString &address, QWidget *parent)
        : NetworkImage(parent)
    {
        setObjectName(QStringLiteral("staffPicture"));
        setCursor(Qt::PointingHandCursor);
        setPlaceholder(QPixmap(QStringLiteral(":/asset/placeholder.jpg")));
        setImageSize(QSize(160, 120));
        setAddress(address);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        NetworkImage::mouseReleaseEvent(event);
        // Other buttons get the base class handling alone; a left release also opens the viewer
        // over the whole window.
        if (event->button() == Qt::LeftButton)
            PictureViewer::open(address(), window());
    }
};

} // namespace

// With `wide` false the picture and the texts stand side by side, 4 to 6; with `wide` true they
// are stacked, because the card then sits in the page's narrow right-hand column. The unnamed
// store argument has no effect on the card.
StaffInfoComponent::StaffInfoComponent(const StaffModel &staff, const StoreModel &, bool wide, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StaffInfoComponent"));
    // An absent address and an empty one both count as no picture, which also leaves m_download
    // null.
    const bool hasPicture = staff.image && !staff.image->isEmpty();
    QWidget *picture = nullptr;
    if (hasPicture) {
        auto *frame = new QWidget(this);
        auto *margin = new QVBoxLayout(frame);
        margin->setContentsMargins(8, 8, 8, 8);
        margin->addWidget(new TappablePicture(*staff.image, frame));
        picture = frame;
        m_download = new QPushButton(QStringLiteral("Download ID Proof"), this);
        m_download->setObjectName(QStringLiteral("downloadIdProof"));
        m_download->setFlat(true);
        m_download->setCursor(Qt::PointingHandCursor);
        m_download->setStyleSheet(QStringLiteral("color: %1;").arg(getPrimaryColor().name()));
        // Copied for the click handler: `staff` is a reference that may be gone by the time the
        // button is pressed.
        const QString address = *staff.image;
        connect(m_download, &QPushButton::clicked, this, [address] { openUrl(address); });
    }
    QWidget *name = nameLine(staff.name, this);
    // Null when the member has no phone number, so both layouts below test it before adding the
    // line.
    QWidget *phone =
        staff.phone ? iconLine(LineIcon::phone, *staff.phone, true, QStringLiteral("staffPhone"), this) : nullptr;
    QWidget *email = iconLine(LineIcon::mail, staff.email, true, QStringLiteral("staffEmail"), this);

    if (!wide) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        if (picture)
            row->addWidget(picture, 4);
        auto *column = new QVBoxLayout;
        column->addWidget(name);
        if (phone)
            column->addWidget(phone);
        column->addSpacing(5);
        column->addWidget(email);
        column->addSpacing(5);
        if (m_download) {
            auto *download = new QHBoxLayout;
            auto *mark = new QLabel(this);
            mark->setPixmap(lineIcon(LineIcon::cloudUpload, getPrimaryColor()).pixmap(18, 18));
            download->addWidget(mark);
            download->addWidget(m_download);
            download->addStretch(1);
            column->addLayout(download);
        }
        column->addStretch(1);
        row->addLayout(column, 6);
        // The card already has its layout here. A widget takes only one, so the stacked version
        // below must not be reached.
        return;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (picture)
        column->addWidget(picture);
    if (m_download)
        column->addWidget(m_download, 0, Qt::AlignLeft);
    column->addSpacing(10);
    column->addWidget(name);
    column->addSpacing(5);
    if (phone)
        column->addWidget(phone);
    column->addSpacing(5);
    column->addWidget(email);
    column->addStretch(1);
}

// Looks the labels up by object name, so the order is name, phone, e-mail in either layout. A
// missing phone line is skipped, which gives two texts instead of three.
QStringList StaffInfoComponent::lines() const
{
    QStringList texts;
    if (const ElidedLabel *name = findChild<ElidedLabel *>(QStringLiteral("staffName")))
        texts.append(name->text());
    for (const char *name : {"staffPhone", "staffEmail"}) {
        if (const QLabel *label = findChild<QLabel *>(QString::fromLatin1(name)))
            texts.append(label->text());
    }
    return texts;
}

// Matches the word anywhere and in any case: "Lead Technician" becomes "lead technician" and
// passes, while "Tech" does not.
bool StaffDashboardScreen::isTechnicianRole(const QString &role)
{
    return role.toLower().contains(QLatin1String("technician"));
}

// `context` is kept as a pointer and read again on later rebuilds, so it must outlive the page.
// m_technician reads m_staff.role, not the moved-from argument, and so relies on m_staff being
// declared before it.
StaffDashboardScreen::StaffDashboardScreen(StaffModel staff, StoreModel store, const ScreenContext &context,
                                           QWidget *parent)
    : QWidget(parent)
    , m_staff(std::move(staff))
    , m_store(std::move(store))
    , m_context(&context)
    , m_technician(isTechnicianRole(m_staff.role))
{
    setObjectName(QStringLiteral("StaffDashboardScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_technician) {
        // The technician's own dashboard reads its staff member, store and terminal from the session; without them
        // the page says what is missing (and can be left) rather than waiting for ever.
        AuthenticationProvider *session = m_context->session;
        if (session && session->staff() && session->store() && session->terminal()) {
            layout->addWidget(new TechnicianDashboard(*m_context, this));
            // Both technician branches leave before m_period and m_bodyLayout are made. The public
            // period methods therefore test m_period, and the event handlers stop on m_technician
            // or m_bodyPending.
            return;
        }
        layout->addWidget(new PageTopBar(m_staff.name, this, PageTopBar::Leading::back));
        // Terminal and store present means only the staff login is lacking; in every other case,
        // including no session at all, the terminal login is asked for first.
        const bool terminal = session && session->terminal() && session->store();
        auto *message = new QLabel(
            terminal ? QStringLiteral("Please login as staff") : QStringLiteral("Please login to terminal"), this);
        message->setObjectName(QStringLiteral("technicianLoginMessage"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        message->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #616161;"));
        layout->addWidget(message, 1);
        return;
    }
    // Captures the context pointer rather than the page. The context's own clock wins when it is
    // set.
    const auto now = [context = m_context] { return context->nowMs ? context->nowMs() : Clock::nowMs(); };
    m_period = new PeriodChoice(reportDatePresets(), int(DatePreset::today), now, this);
    connect(m_period, &PeriodChoice::changed, this, &StaffDashboardScreen::periodChanged);
    auto *bar = new PageTopBar(m_staff.name, this, PageTopBar::Leading::back);
    bar->addTrailing(new DropDownWidget(m_period->box()));
    m_period->box()->setObjectName(QStringLiteral("staffDashboardPreset"));
    layout->addWidget(bar);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("staffDashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_body->setObjectName(QStringLiteral("staffDashboardBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    scroll->setWidget(m_body);
    layout->addWidget(scroll, 1);
    // The layout, and so every panel and its request, waits for the window the page is shown in: a page made on its
    // own (as the routes make it) would be laid out for no width first and again, asking twice, once shown.
    if (parentWidget()) {
        m_wide = ResponsiveBreakpoints::of(this).largerThan(LAPTOP);
        // The width class must be known before this call, since buildBody reads m_wide to choose
        // the layout.
        buildBody();
    } else {
        m_bodyPending = true;
    }
}

// Gives -1 on the technician page, where there is no period to choose.
int StaffDashboardScreen::selectedPreset() const
{
    return m_period ? m_period->preset() : -1;
}

// A default-made range stands for "no period" on the technician page.
DateRange StaffDashboardScreen::period() const
{
    return m_period ? m_period->range() : DateRange{};
}

QComboBox *StaffDashboardScreen::presetBox() const
{
    return m_period ? m_period->box() : nullptr;
}

// Does nothing on the technician page. Elsewhere the panels follow through the
// PeriodChoice::changed signal, not through this method.
void StaffDashboardScreen::choosePreset(int preset)
{
    if (m_period)
        m_period->choose(preset);
}

void StaffDashboardScreen::chooseCustomRange(QDate first, QDate last)
{
    if (m_period)
        m_period->chooseCustomRange(first, last);
}

// Reads m_period without a test, so it may be called only on the period page; periodChanged and
// buildBody meet that.
bool StaffDashboardScreen::wantsCash() const
{
    // Only for "Today", and only with a terminal of the page's own store to ask about: the panel names the page's
    // store and shows its currency, so a terminal of another store would mix the two.
    if (m_period->preset() != int(DatePreset::today) || !m_context->session)
        return false;
    const std::optional<TerminalModel> &terminal = m_context->session->terminal();
    return terminal && terminal->store == m_store.id;
}

// Lists the panels that take a date range, so the contact card is left out. The cash panel is
// skipped while it is absent, giving four entries instead of five.
QList<InsightPanel *> StaffDashboardScreen::panels() const
{
    QList<InsightPanel *> shown;
    for (InsightPanel *panel :
         std::initializer_list<InsightPanel *>{m_quick, m_netRevenue, m_categories, m_sales, m_cash}) {
        if (panel)
            shown.append(panel);
    }
    return shown;
}

void StaffDashboardScreen::periodChanged()
{
    // Nothing is lost by returning: the first buildBody reads the range chosen by then.
    if (m_bodyPending)
        return;
    // The cash panel comes and goes with "Today": the body is laid out again and every panel starts over.
    if (wantsCash() != bool(m_cash)) {
        // Leaving "Today" with the cash panel up gives false against true and lands here, as does
        // coming back to it. A change between two other presets gives false against false and goes
        // on to the reload below.
        buildBody();
        return;
    }
    // Otherwise each panel asks again in place, keeping its figures until the new ones come.
    for (InsightPanel *panel : panels())
        panel->reload(m_period->range());
}

void StaffDashboardScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_technician)
        return;
    const bool wide = ResponsiveBreakpoints::of(this).largerThan(LAPTOP);
    if (m_bodyPending) {
        // Still a window of its own, so its width says nothing about the final one; the build
        // keeps waiting.
        if (window() == this)
            return;
        m_bodyPending = false;
        m_wide = wide;
        buildBody();
        return;
    }
    // Rebuilding makes new panels, so it happens only when the breakpoint is crossed: 1,100 to
    // 1,190 pixels changes nothing, 1,190 to 1,200 switches to two columns.
    if (wide != m_wide) {
        m_wide = wide;
        buildBody();
    }
}

// Covers a page that was put into its window without a resize arriving afterwards. Whichever of
// the two events comes first builds the body and clears the flag, so the other does not build it
// again.
void StaffDashboardScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_bodyPending && !m_technician && window() != this) {
        // Cleared before the build, so that an event raised during it cannot start a second one.
        m_bodyPending = false;
        m_wide = ResponsiveBreakpoints::of(this).largerThan(LAPTOP);
        buildBody();
    }
}

// Replaces the whole body. It needs m_period, m_bodyLayout and an up-to-date m_wide, and leaves
// the panel pointers on the new widgets while the old ones await deletion.
void StaffDashboardScreen::buildBody()
{
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once because deleteLater removes it only when control is back in the event
            // loop; until then it would remain visible beside its successor.
            widget->hide();
            widget->deleteLater();
        }
        // Frees only the layout's item. The widget is not owned by it, hence the separate
        // deleteLater.
        delete item;
    }
    // Read once, so that the panels of one build share the same period.
    const DateRange range = m_period->range();
    auto *holder = new QWidget(m_body);
    // These are made without a parent; they get `holder` as parent when their layouts are attached
    // to it below.
    m_quick = new StaffQuickInsightsComponent(m_staff, m_store, range);
    m_netRevenue = new StaffNetRevenueComponent(m_staff, m_store, range);
    m_categories = new StaffCategoriesInsightsComponent(m_staff, m_store, range);
    m_sales = new StaffSalesInsightsComponent(m_staff, m_store, range);
    // wantsCash has already checked the session and its terminal, which makes both dereferences
    // valid.
    m_cash = wantsCash() ? new CashInsightsComponentStaffDashboard(m_store, *m_context->session->terminal(), range)
                         : nullptr;
    m_info = new StaffInfoComponent(m_staff, m_store, m_wide);
    if (!m_wide) {
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(8, 8, 8, 8);
        auto *top = new QHBoxLayout;
        // Card and cash panel share the row equally; without the cash panel the card takes the
        // full width.
        top->addWidget(m_info, 1);
        if (m_cash)
            top->addWidget(m_cash, 1);
        column->addLayout(top);
        column->addWidget(m_quick);
        column->addWidget(m_netRevenue);
        column->addWidget(m_categories);
        column->addWidget(m_sales);
        column->addSpacing(32);
        column->addStretch(1);
    } else {
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(8, 0, 0, 0);
        row->setSpacing(8);
        auto *left = new QVBoxLayout;
        left->addWidget(m_quick);
        left->addWidget(m_netRevenue);
        left->addWidget(m_categories);
        left->addWidget(m_sales);
        left->addSpacing(32);
        left->addStretch(1);
        auto *right = new QVBoxLayout;
        if (m_cash)
            right->addWidget(m_cash);
        right->addWidget(m_info);
        right->addStretch(1);
        // Stretch factors 7 and 3: of 1,000 pixels left after margin and spacing, the figures get
        // 700 and the card column 300, minimum widths permitting.
        row->addLayout(left, 7);
        row->addLayout(right, 3);
    }
    // The single item that the loop at the top takes out on the next build; removing `holder`
    // takes the panels with it.
    m_bodyLayout->addWidget(holder);
}

} // namespace pos
