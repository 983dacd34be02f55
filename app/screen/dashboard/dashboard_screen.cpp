/*
 * Shows a store's dashboard in one scrolling column: its details with clickable contacts, four
 * count cards, and the invoice insights. The details come straight from the store model, while the
 * cards start at zero and are replaced when the insight request answers, or give way to a failure
 * panel. A click on a card passes its entry number to the `switchPage` callback handed in from
 * outside. The request can outlast the widget, so the code after it first checks that the widget
 * still exists.
 */
#include "screen/dashboard/dashboard_screen.h"

#include "config/administration_settings.h"
#include "platform/intent.h"
#include "platform/platform_helpers.h"
#include "platform/url_opener.h"
#include "screen/dashboard/invoice_insight_dashboard.h"
#include "util/api/insight_api.h"
#include "util/clock.h"
#include "util/toast.h"
#include "widget/clear_layout.h"
#include "widget/controls/line_icons.h"
#include "widget/dashboard/dashboard_tiles.h"
#include "widget/grid/paged_live_grid.h"
#include "widget/network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcDashboard, "pos.dashboard")

#include "util/logging.h"
#include <algorithm>

namespace pos {

namespace {

QPushButton *linkButton(const QIcon &icon, const QString &text, const QString &objectName, QWidget *parent)
{
    // A store's own text: an "&" in it is shown, not taken for a shortcut.
    auto *button = new QPushButton(icon, QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; text-align: left; padding: 4px 8px; }").arg(getPrimaryColor().name()));
    return button;
}

} // namespace

// The match is exact: isoCode "IN" with trn "123" gives "GSTIN 123", and any other code, an empty
// one included, gives "TRN 123".
QString StoreInfoDashboardComponent::taxLine(const StoreModel &store)
{
    return (store.isoCode == QLatin1String("IN") ? QStringLiteral("GSTIN") : QStringLiteral("TRN")) + QLatin1Char(' ') +
           store.trn;
}

QString StoreInfoDashboardComponent::mapSearchAddress(const QString &address)
{
    // Blanks first, so that leading blanks lead with "+"; then what may not stand in a query value is encoded.
    QString query = address;
    // " 12 Main St & Co" becomes "+12+Main+St+&+Co" here, and the encoding below turns it into
    // "+12+Main+St+%26+Co". Encoding first would have made each blank "%20".
    query.replace(QLatin1Char(' '), QLatin1Char('+'));
    // Blanks are plus signs by now, so this strips only other white space at the ends, such as
    // tabs and line breaks.
    query = query.trimmed();
    // The "+" is exempt from encoding so that the blanks stay as written above. The encoded result
    // is plain ASCII, which makes the Latin-1 conversion lossless.
    return config::mapSearchBaseAddress() + QString::fromLatin1(QUrl::toPercentEncoding(query, "+"));
}

StoreInfoDashboardComponent::StoreInfoDashboardComponent(const StoreModel &store, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StoreInfoDashboardComponent"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    auto *picture = new NetworkImage(this);
    picture->setObjectName(QStringLiteral("storePicture"));
    picture->setCircular(true);
    picture->setImageSize(QSize(100, 100));
    // A picture that cannot be loaded leaves the circle empty.
    QPixmap empty(1, 1);
    // A new QPixmap has undefined content until it is filled.
    empty.fill(Qt::transparent);
    picture->setErrorPixmap(empty);
    // Set last, so that shape, size and error picture are in place before loading can begin or
    // fail.
    picture->setAddress(store.image);
    row->addWidget(picture, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    auto *name = new QLabel(store.name, this);
    name->setObjectName(QStringLiteral("storeName"));
    name->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    column->addWidget(name);
    m_tax = new QLabel(taxLine(store), this);
    m_tax->setObjectName(QStringLiteral("storeTaxLine"));
    m_tax->setStyleSheet(QStringLiteral("color: #616161;"));
    column->addWidget(m_tax);
    auto *links = new QHBoxLayout;
    const QColor primary = getPrimaryColor();
    m_address =
        linkButton(lineIcon(LineIcon::storefront, primary), store.address, QStringLiteral("storeAddress"), this);
    m_email = linkButton(lineIcon(LineIcon::mail, primary), store.email, QStringLiteral("storeEmail"), this);
    m_phone = linkButton(lineIcon(LineIcon::phone, primary), store.phone, QStringLiteral("storePhone"), this);
    links->addWidget(m_address);
    links->addWidget(m_email);
    links->addWidget(m_phone);
    links->addStretch(1);
    column->addLayout(links);
    row->addLayout(column, 1);

    // Copied for the click handler, because `store` is a reference that may be gone by the time of
    // a click. Email and phone are copied for the same reason.
    const QString address = store.address;
    connect(m_address, &QPushButton::clicked, this, [address] { openUrl(mapSearchAddress(address)); });
    const QString email = store.email;
    connect(m_email, &QPushButton::clicked, this, [email] {
        const QUrl mail(QStringLiteral("mailto:") + email);
        // Nothing is shown when no mail program takes it.
        if (!urlOpener().canOpen(mail) || !urlOpener().open(mail))
            posDebug(lcDashboard).noquote() << QStringLiteral("Could not launch ") + email;
    });
    const QString phone = store.phone;
    connect(m_phone, &QPushButton::clicked, this, [phone] { openTel(phone); });
}

StoreInsightDashboardComponent::StoreInsightDashboardComponent(StoreModel store, std::function<void(int)> switchPage,
                                                               QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_switchPage(std::move(switchPage))
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("StoreInsightDashboardComponent"));
    m_row->setContentsMargins(8, 0, 0, 0);
    m_row->setSpacing(16);
    // Zero counts until the reply; these cards lead to the lists too.
    showCounts(StoreInsightsModel());
    // A QCoro task starts at once and runs on after its Task object is dropped, so the constructor
    // does not wait for the reply.
    load();
}

// Reads the layout instead of a stored list, so the result follows what the row holds. Spacers
// have a null widget, which qobject_cast passes on as null, and the failure panel is not a card;
// both are skipped.
QList<StoreInsightCardDashboardComponent *> StoreInsightDashboardComponent::cards() const
{
    QList<StoreInsightCardDashboardComponent *> shown;
    for (int i = 0; i < m_row->count(); ++i) {
        if (auto *card = qobject_cast<StoreInsightCardDashboardComponent *>(m_row->itemAt(i)->widget()))
            shown.append(card);
    }
    return shown;
}

// Rebuilds the whole row, first with zeros and again with the real counts, so pointers to earlier
// cards must not be kept across a load.
void StoreInsightDashboardComponent::showCounts(const StoreInsightsModel &counts)
{
    clearLayoutLater(m_row);
    QPointer<StoreInsightDashboardComponent> self(this);
    // Makes one click handler per card, each with its own entry number. It does nothing when the
    // component is gone or no callback was given.
    const auto go = [self](int entry) {
        return [self, entry] {
            if (self && self->m_switchPage)
                self->m_switchPage(entry);
        };
    };
    // The order here is the order on screen. Each entry number must match the page its title
    // names, as the click passes on nothing else.
    const struct
    {
        QColor colour;
        QIcon icon;
        QString title;
        QString subtitle;
        int entry;
    } entries[] = {
        {QColor(0xF4, 0x43, 0x36), lineIcon(LineIcon::storefront, Qt::white),
         compactNumber(double(counts.products)) + QStringLiteral(" Products"),
         QStringLiteral("in ") + compactNumber(double(counts.categories)) + QStringLiteral(" Categories"),
         kProductsEntry},
        {QColor(0x21, 0x96, 0xF3), lineIcon(LineIcon::people, Qt::white),
         compactNumber(double(counts.customers)) + QStringLiteral(" Customers"), QStringLiteral("onboarded"),
         kCustomersEntry},
        {QColor(0x4C, 0xAF, 0x50), lineIcon(LineIcon::runner, Qt::white),
         compactNumber(double(counts.staffs)) + QStringLiteral(" Staffs"), QStringLiteral("on duty"), kStaffEntry},
        {QColor(0xFF, 0x98, 0x00), lineIcon(LineIcon::truck, Qt::white),
         compactNumber(double(counts.suppliers)) + QStringLiteral(" Suppliers"), QStringLiteral("refilling inventory"),
         kSuppliersEntry},
    };
    QList<QWidget *> cards;
    for (const auto &entry : entries) {
        cards.append(new StoreInsightCardDashboardComponent({entry.title, entry.subtitle, entry.icon}, entry.colour,
                                                            go(entry.entry), this));
        // Equal stretch shares out the spare width evenly among the cards.
        m_row->addWidget(cards.last(), 1);
    }
    // Each card as wide as the widest one needs, so that the four stay of one width when the row is tight.
    int widest = 0;
    // Minimum hints of 120, 150, 130 and 140 would give all four cards a minimum of 150.
    for (const QWidget *card : std::as_const(cards))
        widest = std::max(widest, card->minimumSizeHint().width());
    for (QWidget *card : std::as_const(cards))
        card->setMinimumWidth(widest);
    m_row->addSpacing(16);
}

QCoro::Task<void> StoreInsightDashboardComponent::load()
{
    // Guards against the widget being deleted while the request is under way; `this` must not be
    // touched after the await until the check below has passed.
    QPointer<StoreInsightDashboardComponent> self(this);
    std::optional<StoreInsightsModel> counts;
    QString failure;
    QString unreadable;
    try {
        const ApiResponse reply = co_await api::getStoreDashboard(m_store.id);
        if (!reply.isSuccess()) {
            failure = reply.message;
        } else {
            // The inner try keeps a successful reply that cannot be read apart from a request that
            // threw, which the outer one catches.
            try {
                counts = StoreInsightsModel::fromJson(reply.data.get());
            } catch (const std::exception &error) {
                unreadable = errorMessage(error);
            }
        }
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (!self)
        co_return;
    // Set only when the reply succeeded and was parsed, so zeros shown from here on are real
    // counts.
    if (counts) {
        showCounts(*counts);
    } else if (!unreadable.isEmpty() || !failure.isEmpty()) {
        // A failed or unreadable reply is said to be one, as the lists say it, in place of cards whose zeros would
        // pass for counts.
        clearLayoutLater(m_row);
        // The reading error and the request failure come from separate branches, so picking one
        // text loses nothing.
        m_row->addWidget(makeGridFailurePanel(unreadable.isEmpty() ? failure : unreadable, this), 1);
    }
    // Reached after success and failure alike, so it means that loading has ended, not that counts
    // are shown.
    m_settled = true;
}

DashboardScreen::DashboardScreen(StoreModel store, std::function<void(int)> switchPage, const ScreenContext &context,
                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DashboardScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    // Lets the body follow the viewport's width instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(8);
    m_info = new StoreInfoDashboardComponent(store, body);
    column->addWidget(m_info);
    column->addSpacing(32);
    m_counts = new StoreInsightDashboardComponent(store, std::move(switchPage), body);
    column->addWidget(m_counts);
    column->addSpacing(16);
    // Holds a copy of the context's clock function, so it does not depend on the context's
    // lifetime. The fallback to the system-wide Clock is decided at each call.
    const auto now = [nowMs = context.nowMs] { return nowMs ? nowMs() : Clock::nowMs(); };
    m_invoices = new InvoiceInsightDashboardComponent(store, now, body);
    column->addWidget(m_invoices);
    column->addSpacing(32);
    // Takes up spare height, so the sections stay at the top of a tall window.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
}

} // namespace pos
