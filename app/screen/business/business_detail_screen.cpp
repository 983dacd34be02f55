/*
 * Shows one business as a side bar with a single section beside it, kept current by a subscription
 * to the business's document. Snapshots and taps both end in _buildSwitchScreen, which updates the
 * section on show when it is still the selected one and otherwise replaces it. Until a first
 * readable snapshot the page shows a spinner or a grey message; after it, failures leave the last
 * state on screen. The About section listens to a second document, the business's type, because
 * the business holds only the type's id and the name has to be looked up.
 */
#include "screen/business/business_detail_screen.h"

#include "model/document_snapshot.h"
#include "platform/document_listener.h"
#include "platform/platform_helpers.h"
#include "route/loading_widget.h"
#include "route/navigator.h"
#include "screen/business/business_form_screens.h"
#include "screen/business/business_users_screen.h"
#include "screen/business/list_business_stores_screen.h"
#include "widget/controls/collapsible_side_bar.h"
#include "widget/controls/line_icons.h"
#include "widget/network_image.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "model/json.h"

Q_LOGGING_CATEGORY(lcBusinessPage, "pos.business")

namespace pos {

BusinessDetailScreen::BusinessDetailScreen(BusinessModel business, std::function<void(StoreModel)> onStoreSelected,
                                           std::function<void()> afterStoreSelected, BusinessServices services,
                                           QWidget *parent)
    : QWidget(parent)
    , m_business(std::move(business))
    , m_onStoreSelected(std::move(onStoreSelected))
    , m_afterStoreSelected(std::move(afterStoreSelected))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("BusinessDetailScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#BusinessDetailScreen { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    // Added first and therefore current: the spinner shows until a snapshot or an error selects
    // another page.
    m_pages->addWidget(new LoadingWidget(m_pages));
    m_message = new QLabel(m_pages);
    m_message->setObjectName(QStringLiteral("businessPageMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: grey;"));
    m_pages->addWidget(m_message);

    m_content = new QWidget(m_pages);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new QLabel(m_content);
    m_title->setObjectName(QStringLiteral("businessPageTitle"));
    QFont font = m_title->font();
    font.setPixelSize(20);
    m_title->setFont(font);
    m_title->setStyleSheet(
        QStringLiteral("background: %1; color: white; padding: 16px;").arg(getPrimaryColor().name()));
    column->addWidget(m_title);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QColor ink(0x42, 0x42, 0x42);
    m_sideBar =
        new CollapsibleSideBar({{style()->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("About")},
                                {lineIcon(LineIcon::storefront, ink), QStringLiteral("Stores")},
                                {lineIcon(LineIcon::people, ink), QStringLiteral("Users & Permissions")},
                                {lineIcon(LineIcon::settings, ink), QStringLiteral("Settings")},
                                {style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Exit")}},
                               m_content);
    m_sideBar->setObjectName(QStringLiteral("businessSideBar"));
    m_sideBar->setSelectedIndex(m_selectedIndex);
    connect(m_sideBar, &CollapsibleSideBar::itemTapped, this, &BusinessDetailScreen::onItemTapped);
    row->addWidget(m_sideBar);
    m_sectionHolder = new QWidget(m_content);
    auto *holderLayout = new QVBoxLayout(m_sectionHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_sectionHolder, 1);
    column->addLayout(row, 1);
    m_pages->addWidget(m_content);

    // The context itself must be set, as it is used without a check; only the listener in it may
    // be null.
    if (!m_services.context->listener)
        return;
    // Listening starts after all pages are built, since both callbacks write to them. They hold a
    // guarded pointer because a callback may come after the page is gone.
    QPointer<BusinessDetailScreen> self(this);
    m_subscription = m_services.context->listener->listen(
        QStringLiteral("Business/") + m_business.id,
        [self](const DocumentSnapshot &snapshot) {
            if (self)
                self->onSnapshot(snapshot);
        },
        [self](const std::exception &error) {
            qCDebug(lcBusinessPage).noquote() << "The business's document could not be read:" << errorMessage(error);
            // No endless spinner: before any snapshot the reason shows in grey; after one the page stays.
            if (self && !self->m_hasSnapshot) {
                self->m_message->setText(errorMessage(error));
                self->m_pages->setCurrentWidget(self->m_message);
            }
        });
}

BusinessDetailScreen::~BusinessDetailScreen() = default;

void BusinessDetailScreen::onSnapshot(const DocumentSnapshot &snapshot)
{
    try {
        // If reading throws, the assignment does not happen and m_business keeps its last good
        // value.
        m_business = BusinessModel::fromDocumentSnapshot(snapshot);
    } catch (const std::exception &error) {
        // The page shows the business as last read; before any, the reason in grey.
        qCDebug(lcBusinessPage).noquote() << "Business" << snapshot.id() << "could not be read:" << errorMessage(error);
        if (!m_hasSnapshot) {
            m_message->setText(snapshot.exists() ? errorMessage(error)
                                                 : QStringLiteral("This business could not be found"));
            m_pages->setCurrentWidget(m_message);
        }
        return;
    }
    // From here on errors no longer replace the page. A message shown earlier is not final either:
    // the first readable snapshot switches to the content.
    m_hasSnapshot = true;
    m_title->setText(m_business.name);
    m_pages->setCurrentWidget(m_content);
    _buildSwitchScreen();
}

void BusinessDetailScreen::onItemTapped(int index)
{
    // Exit is an action and not a section: it returns before the selection changes, so kExit never
    // reaches _buildSwitchScreen.
    if (index == kExit) {
        Navigator::closeScreen(this);
        return;
    }
    m_selectedIndex = index;
    m_sideBar->setSelectedIndex(index);
    // Before the first snapshot only the choice is remembered; onSnapshot builds the section for
    // it later.
    if (m_hasSnapshot)
        _buildSwitchScreen();
}

void BusinessDetailScreen::_buildSwitchScreen()
{
    // The section on show is kept and only given the new business, so a snapshot does not throw
    // away its state. With Stores open, a new snapshot finds both indexes equal and calls
    // setBusiness; a tap on About makes them differ and goes on to the replacement below.
    if (m_section && m_sectionIndex == m_selectedIndex) {
        if (m_updateSection)
            m_updateSection(m_business);
        return;
    }
    // Another section: the one shown goes, with what it held.
    if (m_section) {
        // Hidden at once because deleteLater waits for the event loop, and until then a visible
        // old section would share the space with the new one.
        m_section->hide();
        m_section->deleteLater();
    }
    // The old function holds a plain pointer to the section just given up, so it must go with it.
    // Sections that set no new one are then left alone by later snapshots.
    m_updateSection = nullptr;
    m_sectionIndex = m_selectedIndex;
    switch (m_selectedIndex) {
    case kAbout: {
        auto *about = new AboutBusinessScreen(m_business, m_services, m_sectionHolder);
        // The plain pointer is good for as long as this section is the one shown, since the
        // function is dropped whenever the section is replaced.
        m_updateSection = [about](const BusinessModel &business) { about->setBusiness(business); };
        m_section = about;
        break;
    }
    case kStores: {
        // Both callbacks are passed without being moved from, because this section is built anew
        // each time the user returns to it.
        auto *stores = new ListBusinessStoresScreen(m_business, m_onStoreSelected, m_afterStoreSelected, m_services,
                                                    m_sectionHolder);
        m_updateSection = [stores](const BusinessModel &business) { stores->setBusiness(business); };
        m_section = stores;
        break;
    }
    case kSettings: {
        // Rebuilt with each business: what is typed stays, the fields the form does not show follow.
        auto *form = new EditBusinessScreen(m_business, m_services, m_sectionHolder);
        m_updateSection = [form](const BusinessModel &business) { form->setBusiness(business); };
        m_section = form;
        break;
    }
    // The index left over is "Users & Permissions": the other three sections have their own case
    // and Exit was handled in onItemTapped.
    default:
        // The administrators keep the access list they were built with while shown: no update.
        m_section = new BusinessUsersAndPermissionsScreen(m_business, m_services, m_sectionHolder);
        break;
    }
    m_sectionHolder->layout()->addWidget(m_section);
    m_section->show();
}

AboutBusinessScreen::AboutBusinessScreen(BusinessModel business, BusinessServices services, QWidget *parent)
    : QWidget(parent)
    , m_business(std::move(business))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("AboutBusinessScreen"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);

    auto *left = new QVBoxLayout;
    auto *heading = new QLabel(QStringLiteral("Business Logo"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    left->addWidget(heading);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("businessLogoFrame"));
    frame->setStyleSheet(QStringLiteral("#businessLogoFrame { border: 1px solid #BDBDBD; }"));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    auto *logo = new NetworkImage(frame);
    logo->setObjectName(QStringLiteral("aboutBusinessLogo"));
    logo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    logo->setFit(NetworkImage::Fit::contain);
    logo->setPlaceholder(QPixmap(QStringLiteral(":/asset/placeholder.jpg")));
    logo->setPlaceholderFit(NetworkImage::Fit::cover);
    frameLayout->addWidget(logo);
    m_logo = logo;
    left->addWidget(frame, 1);
    row->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    // The order of these ten labels is a contract with fill(), which writes its values by
    // position. A label added, removed or moved here needs the same change there, or values land
    // on the wrong lines or are read past the end of the list.
    for (const QString &label :
         {QStringLiteral("Name"), QStringLiteral("Email"), QStringLiteral("Phone"), QStringLiteral("Address"),
          QStringLiteral("TRN (Tax Registeration Number)"), QStringLiteral("Type"), QStringLiteral("Currency Name"),
          QStringLiteral("Currency Code"), QStringLiteral("Currency Symbol"), QStringLiteral("Country of Operation")}) {
        auto *line = new QHBoxLayout;
        auto *value = new QLabel(this);
        value->setObjectName(QStringLiteral("aboutValue"));
        value->setFont(bold);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *name = new QLabel(label, this);
        name->setStyleSheet(QStringLiteral("color: #616161;"));
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value, 1);
        line->addWidget(name);
        right->addLayout(line);
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
        right->addWidget(divider);
        // Keeps the label's text beside the widget because value() finds a line by that exact
        // text.
        m_rows.append({label, value});
    }
    right->addStretch(1);
    row->addLayout(right, 1);
    // The fields the business already holds show at once; followType then looks up the type's name
    // and fills the lines again when it has something to show.
    fill();
    followType();
}

AboutBusinessScreen::~AboutBusinessScreen() = default;

void AboutBusinessScreen::setBusiness(BusinessModel business)
{
    m_business = std::move(business);
    // Runs with the type name known so far. If the type has changed, followType replaces it with
    // "..." right after, before control returns to the event loop.
    fill();
    followType();
}

QString AboutBusinessScreen::value(const QString &label) const
{
    for (const auto &[name, shown] : m_rows) {
        if (name == label)
            return shown->text();
    }
    // An unknown label gives an empty string, the same as a line without a value.
    return {};
}

void AboutBusinessScreen::fill()
{
    // The cast holds because the constructor stores a NetworkImage in m_logo.
    auto *logo = static_cast<NetworkImage *>(m_logo);
    if (logo->address() != m_business.image && !m_business.image.isEmpty())
        logo->setAddress(m_business.image);
    // Same order as the labels in the constructor. The sixth value is m_typeName and not
    // m_business.type, which is only an id.
    const QList<QString> values{m_business.name,         m_business.email,        m_business.phone,
                                m_business.address,      m_business.trn,          m_typeName,
                                m_business.currencyName, m_business.currencyCode, m_business.currencySymbol,
                                m_business.country};
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i].second->setText(values[i]);
}

void AboutBusinessScreen::followType()
{
    // Nothing to do while the type is unchanged and already followed, or empty. So a snapshot that
    // only changes the phone number keeps the subscription and the name shown. An unchanged type
    // without a subscription goes on and is tried again.
    if (m_business.type == m_followedType && (m_typeSubscription || m_followedType.isEmpty()))
        return;
    m_followedType = m_business.type;
    // The old type is let go before the placeholder is set, and the placeholder is shown before
    // the new type is listened to, so the line does not keep the old name while the new one is on
    // its way.
    m_typeSubscription.reset();
    m_typeName = QStringLiteral("...");
    fill();
    // An id that is no single path segment names no type document.
    if (m_followedType.isEmpty() || m_followedType.contains(QLatin1Char('/')) || !m_services.context->listener)
        return;
    QPointer<AboutBusinessScreen> self(this);
    m_typeSubscription = m_services.context->listener->listen(
        QStringLiteral("StoreType/") + m_followedType,
        [self](const DocumentSnapshot &snapshot) {
            if (!self)
                return;
            // Three outcomes: a type without a document shows "...", a document such as {"name":
            // "Cafe"} shows Cafe, and one with no name or a name that isn't text, such as {"name":
            // 5}, shows "Invalid Type". The checks come before the read, so such a document causes
            // no exception here.
            if (!snapshot.exists()) {
                self->m_typeName = QStringLiteral("...");
            } else {
                const Json &data = snapshot.data();
                self->m_typeName = data.is_object() && data.contains("name") && data.at("name").is_string()
                                       ? QString::fromStdString(data.at("name").get<std::string>())
                                       : QStringLiteral("Invalid Type");
            }
            self->fill();
        },
        [](const std::exception &error) {
            // Only logged: the line keeps the last name, or "..." if none has arrived.
            qCDebug(lcBusinessPage).noquote() << "The business's type could not be read:" << errorMessage(error);
        });
}

} // namespace pos
