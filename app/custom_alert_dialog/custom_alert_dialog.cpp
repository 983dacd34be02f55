/*
 * Builds a modal alert card with a badge, title, message, optional extra content and a bar of
 * buttons, and reports how it was closed. The constructor lays out the card and then watches its
 * widgets, so input on them passes through eventFilter and sets the session's remaining time back
 * to the store's timeout. Closing ends in done(), with a stored answer or with none. The cross,
 * Escape and the window's close share one path that also runs the close callback.
 */
#include "custom_alert_dialog.h"

#include "platform/platform_helpers.h"
#include "provider/authentication.h"
#include "provider/user_activity.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace pos {

namespace {

// Written with alpha first, as style sheets read it: 0xf5, 0xf5, 0xf5 becomes "#fff5f5f5".
QString styleColor(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// The close mark: a white rounded box with a light border and a cross drawn at its centre, painted here rather than
// taken from the style, whose title-bar icon brings a frame of its own and lands wherever the style's button margins
// put it.
class CloseMarkButton : public QPushButton
{
public:
    explicit CloseMarkButton(QWidget *parent)
        : QPushButton(parent)
    {
        // The header reserves the same 28 px when the button is left out, so change both together.
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Close"));
    }

protected:
    // Replaces the style's painting entirely, so the pressed and disabled looks have to be drawn
    // here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 1 px pen is centred on its path; the half pixel inset puts the border on whole pixels,
        // from 0.5 to 27.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(QColor(0xe0, 0xe0, 0xe0), 1));
        painter.setBrush(isDown() ? QColor(0xee, 0xee, 0xee) : QColor(Qt::white));
        painter.drawRoundedRect(box, 4, 4);
        // The cross spans the middle 10 px of the box, centred whatever its size.
        const QPointF centre = box.center();
        // The centre lies at 14, so the strokes run from 9 to 19 on both axes.
        const qreal half = 5;
        painter.setPen(
            QPen(isEnabled() ? QColor(0x42, 0x42, 0x42) : QColor(0xbd, 0xbd, 0xbd), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
        painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
    }
};

// Two concentric circles in the light shade at 40 % opacity with the icon in shade 500 at their centre.
class Badge : public QWidget
{
public:
    Badge(QColor color, QIcon icon, QWidget *parent)
        : QWidget(parent)
        , m_color(color)
        , m_icon(std::move(icon))
    {
        setFixedSize(72, 72);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ring = lightShadeOf(m_color);
        ring.setAlphaF(0.4f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring);
        painter.drawEllipse(rect());
        // The inner circle, 52 px wide, lies over the outer one, so its area is painted twice and
        // reaches 64 % cover (1 - 0.6 × 0.6).
        painter.drawEllipse(rect().adjusted(10, 10, -10, -10));
        const QSize iconSize(28, 28);
        const QRect iconRect(QPoint((width() - iconSize.width()) / 2, (height() - iconSize.height()) / 2), iconSize);
        QPixmap pixmap = m_icon.pixmap(iconSize);
        // An empty icon gives a null pixmap, which can't be painted on; the badge then shows its
        // circles alone.
        if (!pixmap.isNull()) {
            // Tint the icon with shade 500.
            QPainter tint(&pixmap);
            // SourceIn keeps the icon's transparency and replaces its colours, so a coloured icon
            // becomes a one-colour shape.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pixmap.rect(), m_color);
            tint.end();
            painter.drawPixmap(iconRect, pixmap);
        }
    }

private:
    QColor m_color;
    QIcon m_icon;
};

// Copies the callback into the connection, so the button works after its description is gone.
// Without a callback the button is disabled. A tap only runs the callback, which has to close the
// dialog itself if it should close.
void connectTap(QPushButton *button, const std::function<void()> &onTap)
{
    button->setEnabled(static_cast<bool>(onTap));
    if (onTap)
        QObject::connect(button, &QPushButton::clicked, button, [onTap] { onTap(); });
}

} // namespace

QColor lightShadeOf(const QColor &color)
{
    // Roughly the 100 shade of a swatch: the hue mixed four parts in five with white.
    const auto mix = [](int channel) { return channel + (255 - channel) * 4 / 5; };
    // In whole numbers 0 becomes 204, 100 becomes 224 and 255 stays, so no channel leaves its
    // range. Alpha is not carried over.
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()));
}

// An invalid colour stands for the primary colour, which is read now and not again when the button
// is created.
AlertDialogCustomButton::AlertDialogCustomButton(QString label_, std::function<void()> onTap_, QIcon icon_,
                                                 QColor color_)
    : label(std::move(label_))
    , onTap(std::move(onTap_))
    , icon(std::move(icon_))
    , color(color_.isValid() ? color_ : getPrimaryColor())
{
}

// A single ampersand in a button's text marks a shortcut letter and isn't shown, so "Fish & Chips"
// is passed as "Fish && Chips".
QString buttonText(QString label)
{
    return label.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Each call makes a new button that belongs to `parent`.
QPushButton *AlertDialogCustomButton::createButton(QWidget *parent) const
{
    auto *button = new QPushButton(icon, buttonText(label), parent);
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: "
                                         "6px; padding: 8px 16px; font-weight: bold; }"
                                         "QPushButton:disabled { background: #bdbdbd; }")
                              .arg(styleColor(color)));
    connectTap(button, onTap);
    return button;
}

CancelAlertDialogButton::CancelAlertDialogButton(std::function<void()> onTap_, QString label_)
    : onTap(std::move(onTap_))
    , label(std::move(label_))
{
}

QPushButton *CancelAlertDialogButton::createButton(QWidget *parent) const
{
    auto *button =
        new QPushButton(QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton), buttonText(label), parent);
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: black; border: 1px solid #e0e0e0; "
                                         "border-radius: 6px; padding: 8px 16px; font-weight: bold; }"
                                         "QPushButton:disabled { color: #9e9e9e; }"));
    // Cancelling is the callback's work as well; without one this button is disabled.
    connectTap(button, onTap);
    return button;
}

CustomAlertDialog::CustomAlertDialog(CustomAlertDialogButtons buttons, QString title, QString message,
                                     QWidget *extraContent, QColor color, QIcon icon, std::function<void()> onClose,
                                     bool hideCloseButton, QWidget *parent)
    : QDialog(parent)
    , m_onClose(std::move(onClose))
    , m_hideCloseButton(hideCloseButton)
{
    setObjectName(QStringLiteral("customAlertDialog"));
    setModal(true);
    // By a property, not the object name: callers name their dialogs, and the card must keep its look.
    setProperty("alertCard", true);
    // Applied after the property is set, because a style sheet doesn't re-check a property
    // selector by itself when the property changes later.
    setStyleSheet(QStringLiteral("QDialog[alertCard=\"true\"] { background: white; border-radius: 12px; }"));
    // The card is as wide as its widest part.
    auto *layout = new QVBoxLayout(this);
    // The window also follows its content when that grows or shrinks later, and the user can't
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("body"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(24, 12, 12, 16);
    bodyLayout->setSpacing(8);

    auto *header = new QWidget(body);
    header->setObjectName(QStringLiteral("header"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 0, 0, 0);
    headerLayout->addStretch();
    auto *badge = new Badge(color.isValid() ? color : getPrimaryColor(), std::move(icon), header);
    badge->setObjectName(QStringLiteral("badge"));
    headerLayout->addWidget(badge, 0, Qt::AlignHCenter | Qt::AlignTop);
    headerLayout->addStretch();
    if (!hideCloseButton) {
        auto *closeButton = new CloseMarkButton(header);
        closeButton->setObjectName(QStringLiteral("closeButton"));
        // A push button in a dialog is auto-default unless told otherwise, and Return could then
        // press the cross.
        closeButton->setAutoDefault(false);
        headerLayout->addWidget(closeButton, 0, Qt::AlignRight | Qt::AlignTop);
        connect(closeButton, &QPushButton::clicked, this, &CustomAlertDialog::closeFromCloseButton);
    } else {
        // Keeps the badge centred.
        headerLayout->addSpacing(28);
    }
    bodyLayout->addWidget(header);

    auto *titleLabel = new QLabel(title, body);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: black;"));
    bodyLayout->addWidget(titleLabel);

    auto *messageLabel = new QLabel(message, body);
    messageLabel->setObjectName(QStringLiteral("message"));
    messageLabel->setAlignment(Qt::AlignCenter);
    // Lines break only where the message itself does, so a long line widens the card.
    messageLabel->setWordWrap(false);
    messageLabel->setStyleSheet(QStringLiteral("color: #757575;"));
    bodyLayout->addWidget(messageLabel);

    if (extraContent) {
        if (extraContent->objectName().isEmpty())
            extraContent->setObjectName(QStringLiteral("extraContent"));
        // The body takes ownership, so the content is deleted with the dialog. A name the caller
        // gave it is kept.
        extraContent->setParent(body);
        bodyLayout->addWidget(extraContent);
        // With the layout's 8 px spacing and 16 px bottom margin, this leaves 32 px under the
        // content.
        auto *gap = new QWidget(body);
        gap->setObjectName(QStringLiteral("extraContentGap"));
        gap->setFixedHeight(8);
        bodyLayout->addWidget(gap);
    }
    layout->addWidget(body);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("buttonBar"));
    // The name in the selector keeps this look off other frames inside the bar. The lower corners
    // repeat the card's 12 px radius, since square ones would cover its rounding.
    bar->setStyleSheet(QStringLiteral("QFrame#buttonBar { background: %1; border-bottom-left-radius: 12px; "
                                      "border-bottom-right-radius: 12px; }")
                           .arg(styleColor(QColor(0xf5, 0xf5, 0xf5))));
    bar->setMinimumHeight(56);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 10, 12, 10);
    barLayout->addStretch();
    int index = 0;
    for (const auto &entry : buttons) {
        if (!entry)
            continue;
        QPushButton *button = entry->createButton(bar);
        // Null entries use up no number: null, A, B gives dialogButton0 for A and dialogButton1
        // for B.
        button->setObjectName(QStringLiteral("dialogButton%1").arg(index++));
        // Only a deliberate press answers the question: Return doesn't pick a button for the user.
        button->setAutoDefault(false);
        button->setDefault(false);
        barLayout->addWidget(button);
        barLayout->addStretch();
    }
    layout->addWidget(bar);

    // Comes last, when the widgets are in place, so one pass down the tree reaches them.
    watch(this);
}

// Watching a widget twice is harmless: Qt moves an already installed filter to the front and
// doesn't add a second one.
void CustomAlertDialog::watch(QWidget *widget)
{
    // Moves without a pressed button count as activity too.
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
    widget->setAttribute(Qt::WA_Hover);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        watch(child);
}

bool CustomAlertDialog::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::NativeGesture:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        resetTimer();
        break;
    case QEvent::ChildAdded: {
        // Content the caller adds later is watched as well.
        auto *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType()) {
            // The event arrives while the child may still be under construction, so the watch
            // waits for the event loop. By then the child may be deleted, which the QPointer
            // shows, and the recursion also picks up children it gained meanwhile.
            QPointer<QWidget> widget = static_cast<QWidget *>(child);
            QTimer::singleShot(0, this, [this, widget] {
                if (widget)
                    watch(widget);
            });
        }
        break;
    }
    default:
        break;
    }
    // Observed, never consumed.
    return QDialog::eventFilter(watched, event);
}

// Climbs from the dialog's parent and takes the nearest session and activity providers, which may
// sit at different levels. A dialog without a parent finds neither and changes nothing.
void CustomAlertDialog::resetTimer()
{
    AuthenticationProvider *session = nullptr;
    UserActivityProvider *activity = nullptr;
    QWidget *top = nullptr;
    for (QWidget *ancestor = parentWidget(); ancestor && !(session && activity); ancestor = ancestor->parentWidget()) {
        if (!session)
            session = ancestor->findChild<AuthenticationProvider *>(QString(), Qt::FindDirectChildrenOnly);
        if (!activity)
            activity = ancestor->findChild<UserActivityProvider *>(QString(), Qt::FindDirectChildrenOnly);
        top = ancestor;
    }
    // A dialog opened over the main window itself (the root navigator) sits below the root that holds them.
    if (top && !top->parentWidget()) {
        if (!session)
            session = top->findChild<AuthenticationProvider *>();
        if (!activity)
            activity = top->findChild<UserActivityProvider *>();
    }
    // Without a store there is no timeout to read, so the remaining time is left alone.
    if (!session || !activity || !session->store())
        return;
    const qint64 seconds = session->store()->terminalSessionTimeoutSeconds();
    // Clamped before the cast, which could otherwise wrap: -5 becomes 0, and anything above
    // 2147483647 becomes that number.
    activity->changeRemainingSeconds(static_cast<int>(std::clamp<qint64>(seconds, 0, std::numeric_limits<int>::max())));
}

void CustomAlertDialog::closeWithValue(QVariant value)
{
    // Stored before done(), which emits finished, so that listeners already find the answer.
    m_value = std::move(value);
    done(QDialog::Accepted);
}

void CustomAlertDialog::closeWithoutValue()
{
    m_value.reset();
    // Calls done() and not reject(): the override leads back here and would recurse, or would
    // refuse when there is no close button.
    done(QDialog::Rejected);
}

void CustomAlertDialog::closeWith(QObject *owner)
{
    if (!owner)
        return;
    // The signal comes from the owner's QObject destructor, so the handler uses only the dialog.
    // The close callback isn't run on this path.
    const QMetaObject::Connection gone = connect(owner, &QObject::destroyed, this, [this] {
        closeWithoutValue();
        // Gone for good, even when the close went through the reject path and was not taken as a close.
        hide();
        if (testAttribute(Qt::WA_DeleteOnClose))
            deleteLater();
    });
    // Once answered, the owner's going changes nothing.
    connect(this, &QDialog::finished, this, [gone] { QObject::disconnect(gone); });
}

void CustomAlertDialog::closeFromCloseButton()
{
    // Closes first, so the callback finds the dialog finished and its value cleared.
    closeWithoutValue();
    if (m_onClose)
        m_onClose();
}

void CustomAlertDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape stands for the close button, so it does nothing where there is none.
    if (event->key() == Qt::Key_Escape && m_hideCloseButton) {
        // Swallowed here, as the base class would turn Escape into reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The dialog's buttons and closeWith() don't pass through here, so they can still close a dialog
// that has no close button.
void CustomAlertDialog::reject()
{
    // Escape and the window's own close: the same as the close button, and refused without one.
    if (m_hideCloseButton)
        return;
    closeFromCloseButton();
}

} // namespace pos
