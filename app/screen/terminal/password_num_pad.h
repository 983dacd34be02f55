#pragma once

// The PIN pad of the staff login and of the time-out screen, the four PIN circles, the busy dots shown while a
// check runs, and the picture panel beside them.

#include "bloc/terminal/pin_entry.h"
#include "route/screen_context.h"
#include "util/enum/enums.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace pos {

class AuthenticationProvider;
class StaffUnlockTerminalBloc;
class TerminalAuthBloc;
class TerminalModel;

// PasswordNumPadType (staffTillLogin, staffTillUnlock) is one of the model's enumerations.

// A round key showing its digit.
class PasswordNumPadButton : public QToolButton
{
    Q_OBJECT
public:
    PasswordNumPadButton(int digit, std::function<void(int)> onPressed, QWidget *parent = nullptr);
    int digit() const { return m_digit; }

private:
    int m_digit;
};

// Digits 1 to 9 in three rows, then "Change Staff" (login pad) or an empty cell (unlock pad), 0 and "Backspace".
// The pad takes the keyboard focus when shown and hands every key event to its bloc with the session's terminal.
class PasswordNumPad : public QWidget
{
    Q_OBJECT
public:
    PasswordNumPad(PasswordNumPadType padType, const ScreenContext &services, QWidget *parent = nullptr);

    PasswordNumPadType padType() const { return m_padType; }
    // The gap between two key rows at the window width.
    static int getDynamicSpacingBetweenNumPadRows(const QWidget *context);

    // Routes a digit to the pad's bloc.
    void press(int digit);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The gap between the key rows follows the window's width.
    void resizeEvent(QResizeEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    using LoginEntry = std::function<void(TerminalAuthBloc &, AuthenticationProvider &, TerminalModel)>;
    using UnlockEntry = std::function<void(StaffUnlockTerminalBloc &, TerminalModel)>;

    void handOver(const PinKey &key);
    // Hands an entry to the pad's bloc with the session's terminal (none: nothing happens).
    void toBloc(const LoginEntry &login, const UnlockEntry &unlock);

    PasswordNumPadType m_padType;
    const ScreenContext *m_services = nullptr;
    // Keys held down now, for "Backspace held" on later events.
    QSet<int> m_held;
};

// Four rings, filled for each digit entered.
class PinCircles : public QWidget
{
    Q_OBJECT
public:
    explicit PinCircles(QColor fill, QWidget *parent = nullptr);
    void setCount(int count);
    int count() const { return m_count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    int m_count = 0;
};

// The picture panel beside the login body.
class TerminalLandingStatisticsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalLandingStatisticsWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The staff member's or store's photo as a circle of `radius`; an empty circle without a picture.
QWidget *makeStaffPhoto(const QString &address, int radius, QWidget *parent = nullptr);

// The body of the staff login and the time-out screen at the window width: alone up to TABLET, else beside the
// picture panel (6 to 4 up to LAPTOP_LARGE, 5 to 2 wider).
void layOutBesidePicture(QWidget *page, QWidget *body);

} // namespace pos
