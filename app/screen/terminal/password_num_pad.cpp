#include "screen/terminal/password_num_pad.h"

#include "bloc/terminal/staff_unlock_terminal_bloc.h"
#include "bloc/terminal/terminal_auth_bloc.h"
#include "provider/authentication.h"
#include "widget/network_image.h"
#include "widget/responsive_breakpoints.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

namespace pos {

PasswordNumPadButton::PasswordNumPadButton(int digit, std::function<void(int)> onPressed, QWidget *parent)
    : QToolButton(parent)
    , m_digit(digit)
{
    setObjectName(QStringLiteral("numPadKey%1").arg(digit));
    setText(QString::number(digit));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(56, 56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = this->font();
    font.setPointSize(20);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setStyleSheet(QStringLiteral("QToolButton { border-radius: 28px; } QToolButton:hover { background: #e3ecf7; }"));
    connect(this, &QToolButton::clicked, this, [this, onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed(m_digit);
    });
}

PasswordNumPad::PasswordNumPad(PasswordNumPadType padType, ScreenContext services, QWidget *parent)
    : QWidget(parent)
    , m_padType(padType)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("passwordNumPad"));
    setFocusPolicy(Qt::StrongFocus);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(64, 0, 64, 64);
    grid->setHorizontalSpacing(64);
    grid->setVerticalSpacing(getDynamicSpacingBetweenNumPadRows(this));
    for (int digit = 1; digit <= 9; ++digit)
        grid->addWidget(new PasswordNumPadButton(
                            digit, [this](int d) { press(d); }, this),
                        (digit - 1) / 3, (digit - 1) % 3);
    if (m_padType == PasswordNumPadType::staffTillLogin) {
        auto *change = new QToolButton(this);
        change->setObjectName(QStringLiteral("changeStaffKey"));
        change->setToolTip(QStringLiteral("Change Staff"));
        change->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
        change->setAutoRaise(true);
        change->setFocusPolicy(Qt::NoFocus);
        change->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        change->setMinimumSize(56, 56);
        connect(change, &QToolButton::clicked, this, [this] {
            if (!m_services.terminalAuthBloc || m_services.terminalAuthBloc->isDisposed())
                return;
            m_services.terminalAuthBloc->changeSelectedStaff(std::nullopt);
            m_services.terminalAuthBloc->clearPinList();
        });
        grid->addWidget(change, 3, 0);
    }
    grid->addWidget(new PasswordNumPadButton(
                        0, [this](int d) { press(d); }, this),
                    3, 1);
    auto *backspace = new QToolButton(this);
    backspace->setObjectName(QStringLiteral("backspaceKey"));
    backspace->setToolTip(QStringLiteral("Backspace"));
    backspace->setText(QStringLiteral("⌫"));
    backspace->setAutoRaise(true);
    backspace->setFocusPolicy(Qt::NoFocus);
    backspace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    backspace->setMinimumSize(56, 56);
    QFont font = backspace->font();
    font.setPointSize(18);
    backspace->setFont(font);
    connect(backspace, &QToolButton::clicked, this, [this] {
        if (m_padType == PasswordNumPadType::staffTillLogin) {
            if (m_services.terminalAuthBloc)
                m_services.terminalAuthBloc->backSpaceFn();
        } else if (m_services.staffUnlockTerminalBloc) {
            m_services.staffUnlockTerminalBloc->backSpaceFn();
        }
    });
    grid->addWidget(backspace, 3, 2);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
}

int PasswordNumPad::getDynamicSpacingBetweenNumPadRows(const QWidget *context)
{
    const ResponsiveBreakpoints bands = ResponsiveBreakpoints::of(context);
    if (bands.smallerThan(TABLET))
        return 8;
    if (bands.equals(TABLET))
        return 12;
    if (bands.equals(LAPTOP))
        return 16;
    if (bands.equals(LAPTOP_LARGE))
        return 20;
    if (bands.equals(DESKTOP))
        return 24;
    if (bands.equals(DESKTOP_LARGE))
        return 28;
    return 32;
}

void PasswordNumPad::press(int digit)
{
    AuthenticationProvider *session = m_services.session;
    if (!session || !session->terminal())
        return;
    const TerminalModel terminal = *session->terminal();
    if (m_padType == PasswordNumPadType::staffTillLogin) {
        if (m_services.terminalAuthBloc)
            m_services.terminalAuthBloc->changePin(*session, digit, terminal);
    } else if (m_services.staffUnlockTerminalBloc) {
        m_services.staffUnlockTerminalBloc->changePin(digit, terminal);
    }
}

void PasswordNumPad::handOver(const PinKey &key)
{
    AuthenticationProvider *session = m_services.session;
    if (!session || !session->terminal())
        return;
    const TerminalModel terminal = *session->terminal();
    if (m_padType == PasswordNumPadType::staffTillLogin) {
        if (m_services.terminalAuthBloc)
            m_services.terminalAuthBloc->changePinFromRawKeyboard(*session, key, terminal);
    } else if (m_services.staffUnlockTerminalBloc) {
        m_services.staffUnlockTerminalBloc->changePinFromRawKeyboard(key, terminal);
    }
}

void PasswordNumPad::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void PasswordNumPad::keyPressEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        m_held.insert(event->key());
    PinKey key;
    key.label = event->text();
    key.isPress = true;
    key.backspaceHeld = m_held.contains(Qt::Key_Backspace) || event->key() == Qt::Key_Backspace;
    handOver(key);
    event->accept();
}

void PasswordNumPad::keyReleaseEvent(QKeyEvent *event)
{
    // A repeat comes as a release and a press; the press alone counts.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    m_held.remove(event->key());
    PinKey key;
    key.label = event->text();
    key.isPress = false;
    key.backspaceHeld = m_held.contains(Qt::Key_Backspace);
    handOver(key);
    event->accept();
}

void PasswordNumPad::focusOutEvent(QFocusEvent *event)
{
    // Releases elsewhere never reach the pad.
    m_held.clear();
    QWidget::focusOutEvent(event);
}

PinCircles::PinCircles(QColor fill, QWidget *parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
{
    setObjectName(QStringLiteral("pinCircles"));
    setFixedHeight(60);
}

void PinCircles::setCount(int count)
{
    m_count = count;
    update();
}

QSize PinCircles::sizeHint() const
{
    return QSize(4 * 42 + 3 * 5, 60);
}

void PinCircles::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int radius = 21;
    const int total = 4 * 2 * radius + 3 * 5;
    int x = (width() - total) / 2;
    const int y = (height() - 2 * radius) / 2;
    for (int i = 0; i < 4; ++i) {
        painter.setPen(QPen(Qt::white, 3));
        painter.setBrush(i < m_count ? m_fill : QColor(Qt::white));
        painter.drawEllipse(QRect(x + 2, y + 2, 2 * radius - 4, 2 * radius - 4));
        x += 2 * radius + 5;
    }
}

TerminalLandingStatisticsWidget::TerminalLandingStatisticsWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("terminalLandingPicture"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TerminalLandingStatisticsWidget::paintEvent(QPaintEvent *)
{
    // The illustration is drawn in code: no picture asset is packaged.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0x0d, 0x47, 0xa1));
    gradient.setColorAt(1, QColor(0x42, 0xa5, 0xf5));
    painter.fillRect(rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 40));
    const int side = std::min(width(), height());
    painter.drawEllipse(QPoint(width() / 3, height() / 3), side / 4, side / 4);
    painter.drawEllipse(QPoint(width() * 2 / 3, height() * 2 / 3), side / 3, side / 3);
}

QWidget *makeStaffPhoto(const QString &address, int radius, QWidget *parent)
{
    auto *photo = new NetworkImage(parent);
    photo->setObjectName(QStringLiteral("staffPhoto"));
    photo->setCircular(true);
    photo->setImageSize(QSize(2 * radius, 2 * radius));
    photo->setFixedSize(2 * radius, 2 * radius);
    QPixmap empty(2 * radius, 2 * radius);
    empty.fill(Qt::white);
    photo->setPlaceholder(empty);
    photo->setErrorPixmap(empty);
    if (!address.isEmpty())
        photo->setAddress(address);
    return photo;
}

void layOutBesidePicture(QWidget *page, QWidget *body)
{
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const ResponsiveBreakpoints bands = ResponsiveBreakpoints::of(page);
    if (bands.smallerOrEqualTo(TABLET)) {
        row->addWidget(body);
        return;
    }
    const bool laptop = bands.between(LAPTOP, LAPTOP_LARGE);
    row->addWidget(new TerminalLandingStatisticsWidget(page), laptop ? 6 : 5);
    row->addWidget(body, laptop ? 4 : 2);
}

} // namespace pos
