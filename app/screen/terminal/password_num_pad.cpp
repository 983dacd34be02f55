/*
 * Draws a PIN pad with the pieces around it and passes what is entered to one of two blocs. A
 * clicked digit and a typed key take separate entries, press and handOver, which meet in toBloc:
 * it picks the bloc by the pad's type and adds the session's terminal. The pad stores no digits
 * itself, only the set of keys held down, and the circles are painted from a count set from
 * outside. The layout helper puts a painted panel beside a page's body and adapts the two whenever
 * the page is shown or resized.
 */
#include "screen/terminal/password_num_pad.h"

#include "bloc/terminal/staff_unlock_terminal_bloc.h"
#include "bloc/terminal/terminal_auth_bloc.h"
#include "provider/authentication.h"
#include "screen/terminal/terminal_icons.h"
#include "widget/network_image.h"
#include "widget/responsive_breakpoints.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

namespace pos {

namespace {

constexpr int kKeySide = 64;

// A flat round key: white on the pale page, dark digit, a light blue ring while pressed or hovered.
void styleRoundKey(QToolButton *key)
{
    key->setAutoRaise(true);
    // A key that took the focus on a click would draw typed keys away from the pad and make its
    // focusOutEvent forget the held keys.
    key->setFocusPolicy(Qt::NoFocus);
    key->setFixedSize(kKeySide, kKeySide);
    key->setIconSize(QSize(28, 28));
    // The corner radius is half the side, 32 for a side of 64, which turns the square button into
    // a circle.
    key->setStyleSheet(QStringLiteral("QToolButton { background: white; color: #0d47a1; border: 1px solid #bbdefb;"
                                      " border-radius: %1px; }"
                                      " QToolButton:hover { background: #e3f2fd; }"
                                      " QToolButton:pressed { background: #bbdefb; }")
                           .arg(kKeySide / 2));
}

} // namespace

PasswordNumPadButton::PasswordNumPadButton(int digit, std::function<void(int)> onPressed, QWidget *parent)
    : QToolButton(parent)
    , m_digit(digit)
{
    setObjectName(QStringLiteral("numPadKey%1").arg(digit));
    setText(QString::number(digit));
    styleRoundKey(this);
    QFont font = this->font();
    font.setPointSize(20);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    // The callback is moved into the connection and lives as long as the button; an empty one
    // makes the click do nothing.
    connect(this, &QToolButton::clicked, this, [this, onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed(m_digit);
    });
}

// Keeps a pointer to the services, so they must outlive the pad. Blocs and session are looked up
// at each key, not here, and may therefore be null while the pad is built.
PasswordNumPad::PasswordNumPad(PasswordNumPadType padType, const ScreenContext &services, QWidget *parent)
    : QWidget(parent)
    , m_padType(padType)
    , m_services(&services)
{
    setObjectName(QStringLiteral("passwordNumPad"));
    setFocusPolicy(Qt::StrongFocus);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(64, 0, 64, 64);
    grid->setHorizontalSpacing(64);
    // A first value only: the pad may not be in its final window yet, and resizeEvent sets the gap
    // again from the width it then finds.
    grid->setVerticalSpacing(getDynamicSpacingBetweenNumPadRows(this));
    // Row and column come from the digit counted from zero: 6 gives 5 / 3 = 1 and 5 % 3 = 2, the
    // right end of the second row.
    for (int digit = 1; digit <= 9; ++digit)
        grid->addWidget(new PasswordNumPadButton(
                            digit, [this](int d) { press(d); }, this),
                        (digit - 1) / 3, (digit - 1) % 3, Qt::AlignCenter);
    if (m_padType == PasswordNumPadType::staffTillLogin) {
        auto *change = new QToolButton(this);
        change->setObjectName(QStringLiteral("changeStaffKey"));
        change->setToolTip(QStringLiteral("Change Staff"));
        change->setIcon(terminalIcon(TerminalIcon::group, QColor(0x0d, 0x47, 0xa1)));
        styleRoundKey(change);
        // The entered digits are dropped together with the selected staff member, so that they are
        // not left over for whoever is chosen next. Passing nullopt means that nobody is selected.
        connect(change, &QToolButton::clicked, this, [this] {
            if (!m_services->terminalAuthBloc || m_services->terminalAuthBloc->isDisposed())
                return;
            m_services->terminalAuthBloc->changeSelectedStaffToAuthenticate(std::nullopt);
            m_services->terminalAuthBloc->clearPinList();
        });
        grid->addWidget(change, 3, 0, Qt::AlignCenter);
    }
    grid->addWidget(new PasswordNumPadButton(
                        0, [this](int d) { press(d); }, this),
                    3, 1, Qt::AlignCenter);
    auto *backspace = new QToolButton(this);
    backspace->setObjectName(QStringLiteral("backspaceKey"));
    backspace->setToolTip(QStringLiteral("Backspace"));
    backspace->setIcon(terminalIcon(TerminalIcon::backspace, QColor(0x0d, 0x47, 0xa1)));
    styleRoundKey(backspace);
    // Needs no terminal, unlike the digits, so it calls the bloc directly instead of going through
    // toBloc.
    connect(backspace, &QToolButton::clicked, this, [this] {
        if (m_padType == PasswordNumPadType::staffTillLogin) {
            if (m_services->terminalAuthBloc)
                m_services->terminalAuthBloc->backSpaceFn();
        } else if (m_services->staffUnlockTerminalBloc) {
            m_services->staffUnlockTerminalBloc->backSpaceFn();
        }
    });
    grid->addWidget(backspace, 3, 2, Qt::AlignCenter);
    // Equal stretch keeps the three columns equally wide, so 0 stays under 8 even when the cell to
    // its left is empty.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
}

int PasswordNumPad::getDynamicSpacingBetweenNumPadRows(const QWidget *context)
{
    // The bands are tried from narrow to wide and each step adds 4 pixels, from 8 below TABLET to
    // 28 at DESKTOP_LARGE. A width that matches none of them gets 32.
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

// Both lambdas are built, but toBloc calls at most one of them. Each takes the terminal by value
// and can move it on into the bloc.
void PasswordNumPad::press(int digit)
{
    toBloc([digit](TerminalAuthBloc &login, AuthenticationProvider &session,
                   TerminalModel terminal) { login.changePin(session, digit, std::move(terminal)); },
           [digit](StaffUnlockTerminalBloc &unlock, TerminalModel terminal) {
               unlock.changePin(digit, std::move(terminal));
           });
}

void PasswordNumPad::handOver(const PinKey &key)
{
    toBloc([key](TerminalAuthBloc &login, AuthenticationProvider &session,
                 TerminalModel terminal) { login.changePinFromRawKeyboard(session, key, std::move(terminal)); },
           [key](StaffUnlockTerminalBloc &unlock, TerminalModel terminal) {
               unlock.changePinFromRawKeyboard(key, std::move(terminal));
           });
}

void PasswordNumPad::toBloc(const LoginEntry &login, const UnlockEntry &unlock)
{
    AuthenticationProvider *session = m_services->session;
    if (!session || !session->terminal())
        return;
    // A copy, so the bloc works with the terminal as it was at the key press even if the session
    // changes its own during the call.
    const TerminalModel terminal = *session->terminal();
    if (m_padType == PasswordNumPadType::staffTillLogin) {
        if (m_services->terminalAuthBloc)
            login(*m_services->terminalAuthBloc, *session, terminal);
    } else if (m_services->staffUnlockTerminalBloc) {
        unlock(*m_services->staffUnlockTerminalBloc, terminal);
    }
}

void PasswordNumPad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        const int gap = getDynamicSpacingBetweenNumPadRows(this);
        // Setting the spacing invalidates the layout even when the value is the same, so it is set
        // only when the width has crossed into another band.
        if (grid->verticalSpacing() != gap)
            grid->setVerticalSpacing(gap);
    }
}

void PasswordNumPad::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without the focus the key handlers below would receive nothing until the user clicked the
    // pad.
    setFocus(Qt::OtherFocusReason);
}

void PasswordNumPad::keyPressEvent(QKeyEvent *event)
{
    // Repeats belong to a key that is already down, so only the first press is recorded.
    if (!event->isAutoRepeat())
        m_held.insert(event->key());
    PinKey key;
    key.label = event->text();
    key.isPress = true;
    // The second test covers a Backspace whose first press the set does not know, such as a repeat
    // that arrives after the focus came back.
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
    // Removed before the flag is worked out: the release of Backspace itself reports it as no
    // longer held, while a digit released with Backspace still down reports it as held.
    m_held.remove(event->key());
    PinKey key;
    key.label = event->text();
    key.isPress = false;
    key.backspaceHeld = m_held.contains(Qt::Key_Backspace);
    handOver(key);
    event->accept();
}

// If the set were kept, a Backspace pressed here and let go in another widget would count as held
// for every later key.
void PasswordNumPad::focusOutEvent(QFocusEvent *event)
{
    // Releases elsewhere never reach the pad.
    m_held.clear();
    QWidget::focusOutEvent(event);
}

PinCircles::PinCircles(QColor fill, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
{
    setObjectName(QStringLiteral("pinCircles"));
    setFixedHeight(60);
}

void PinCircles::setCount(int count)
{
    m_count = count;
    // Only schedules a repaint, so several counts set in a row are drawn once, with the last one.
    update();
}

QSize PinCircles::sizeHint() const
{
    // Four circles 42 wide with three gaps of 5 make 183. paintEvent works out the same total from
    // its radius, so the two must change together.
    return QSize(4 * 42 + 3 * 5, 60);
}

void PinCircles::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int radius = 21;
    const int total = 4 * 2 * radius + 3 * 5;
    // Centres the row: a width of 283 leaves 100 over, so the circles start at 50, 97, 144 and
    // 191. At the fixed height of 60, y is 9.
    int x = (width() - total) / 2;
    const int y = (height() - 2 * radius) / 2;
    for (int i = 0; i < 4; ++i) {
        painter.setPen(QPen(Qt::white, 3));
        // A count above four simply fills all the circles, and zero leaves all of them white.
        painter.setBrush(i < m_count ? m_fill : QColor(Qt::white));
        // The pen is 3 wide and lies half outside its rectangle; the inset of 2 keeps it within
        // the 42 pixel cell.
        painter.drawEllipse(QRect(x + 2, y + 2, 2 * radius - 4, 2 * radius - 4));
        // A thin edge outside the white ring, so the empty circles show on a pale page.
        painter.setPen(QPen(QColor(0x90, 0xca, 0xf9), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(x + 0.5, y + 0.5, 2 * radius - 1, 2 * radius - 1));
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
    // The circles are sized by the shorter side. An 800 by 600 panel gets radii of 150 and 200,
    // centred at (266, 200) and (533, 400).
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
    // One pixmap serves both while the photo loads and when loading fails. It is set before the
    // address, so it is ready when the address takes effect.
    const QPixmap empty = emptyPhotoPixmap(2 * radius);
    photo->setPlaceholder(empty);
    photo->setErrorPixmap(empty);
    // No address shows the empty photo at once.
    photo->setAddress(address);
    return photo;
}

namespace {

// Shows the picture panel beside the body from LAPTOP, at the window's width whenever it changes.
class BesidePictureLayout : public QObject
{
public:
    BesidePictureLayout(QWidget *page, QHBoxLayout *row, QWidget *picture)
        : QObject(page)
        , m_page(page)
        , m_row(row)
        , m_picture(picture)
    {
        // This object is a child of the page, so the filter and the pointers it uses go when the
        // page goes.
        page->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            apply();
        // The event is only observed; the base class returns false and the page still handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const ResponsiveBreakpoints bands = ResponsiveBreakpoints::of(m_page);
        const bool alone = bands.smallerOrEqualTo(TABLET);
        const bool laptop = bands.between(LAPTOP, LAPTOP_LARGE);
        m_picture->setVisible(!alone);
        // Stretches are set by position: 0 is the picture and 1 the body. With 6 to 4 a row of
        // 1000 is shared as 600 and 400, as far as minimum sizes allow; alone, the body takes the
        // whole width.
        m_row->setStretch(0, alone ? 0 : (laptop ? 6 : 5));
        m_row->setStretch(1, alone ? 1 : (laptop ? 4 : 2));
    }

    QWidget *m_page;
    QHBoxLayout *m_row;
    QWidget *m_picture;
};

} // namespace

void layOutBesidePicture(QWidget *page, QWidget *body)
{
    // Becomes the page's layout, so the page must not have one already. The picture has to be
    // added before the body, because the stretches rely on that order.
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *picture = new TerminalLandingStatisticsWidget(page);
    row->addWidget(picture);
    row->addWidget(body);
    new BesidePictureLayout(page, row, picture);
}

} // namespace pos
