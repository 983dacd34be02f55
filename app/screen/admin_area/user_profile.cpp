/*
 * Builds the card once from its data and afterwards only refits the two texts: each resize cuts
 * them again from the full strings in m_data, so widening the card brings back what narrowing it
 * cut. A left click is reported as clicked(), and what it leads to is up to the receiver.
 */
#include "screen/admin_area/user_profile.h"

#include "widget/network_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace pos {

namespace {

constexpr int kUserProfileAvatarSize = 44;

} // namespace

UserProfile::UserProfile(UserProfileData data, QWidget *parent)
    : QFrame(parent)
    , m_data(std::move(data))
{
    setObjectName(QStringLiteral("userProfile"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#userProfile { background: #F5F7FA; border-radius: 10px; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto *ground = new QWidget(this);
    ground->setObjectName(QStringLiteral("userProfileAvatar"));
    ground->setAttribute(Qt::WA_StyledBackground);
    ground->setFixedSize(kUserProfileAvatarSize, kUserProfileAvatarSize);
    // Half of the 44 pixel side, 22, makes the ground a circle behind the round picture.
    ground->setStyleSheet(QStringLiteral("#userProfileAvatar { background: white; border-radius: %1px; }")
                              .arg(kUserProfileAvatarSize / 2));
    m_image = new NetworkImage(ground);
    m_image->setObjectName(QStringLiteral("userProfileImage"));
    m_image->setImageSize(QSize(kUserProfileAvatarSize, kUserProfileAvatarSize));
    m_image->setCircular(true);
    m_image->resize(kUserProfileAvatarSize, kUserProfileAvatarSize);
    if (!m_data.image.isEmpty())
        m_image->setAddress(m_data.image);
    layout->addWidget(ground, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("userProfileName"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_jobdesk = new QLabel(this);
    m_jobdesk->setObjectName(QStringLiteral("userProfileJobdesk"));
    m_jobdesk->setStyleSheet(QStringLiteral("color: #78909C;"));
    for (QLabel *label : {m_name, m_jobdesk}) {
        label->setMinimumWidth(10);
        // The width of the text is ignored by the layout, so a long name can't widen the card, and
        // changing the text while resizing does not ask for another width.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(label);
    }
    layout->addLayout(texts, 1);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Profile"));
    elide();
}

void UserProfile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged off the card and released outside does not count, which lets the
    // user back out of a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

QString UserProfile::shownName() const
{
    return m_name->text();
}

QString UserProfile::shownJobdesk() const
{
    return m_jobdesk->text();
}

void UserProfile::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    elide();
}

void UserProfile::elide()
{
    const auto fit = [](QLabel *label, const QString &text) {
        // Up to 20 pixels the label is taken as not laid out yet and the text stays whole: at 15
        // the room is 100000, at 120 it is 120.
        const int room = label->width() > 20 ? label->width() : 100000;
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, room));
        // The full text stays readable on hover. An empty text leaves the label without a tooltip,
        // and the card's own "Profile" shows instead.
        label->setToolTip(text);
    };
    fit(m_name, m_data.name);
    fit(m_jobdesk, m_data.jobdesk);
}

} // namespace pos
