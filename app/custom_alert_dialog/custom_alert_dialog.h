#pragma once

// The one confirmation and choice dialog: a badge, a title, a message, optional extra content and a bar of
// buttons. Callers open it modally and close it from their button callbacks (closeWithValue / closeWithoutValue).
// Any input over the dialog restarts the terminal session's inactivity count, so an open question does not time
// the staff member out.

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;

namespace pos {

class AuthenticationProvider;
class UserActivityProvider;

// A label as a button shows it: a button takes a lone "&" for the mark of a keyboard shortcut and drops it, so each
// "&" of the label is doubled.
QString buttonText(QString label);

// One entry of the dialog's button bar.
class CustomAlertDialogButton
{
public:
    virtual ~CustomAlertDialogButton() = default;
    // Builds the control; it runs `onTap` when pressed and is disabled when there is none.
    virtual QPushButton *createButton(QWidget *parent) const = 0;
};

// A raised button filled with `color` (the primary colour when invalid): white icon left of a white label.
class AlertDialogCustomButton : public CustomAlertDialogButton
{
public:
    AlertDialogCustomButton(QString label, std::function<void()> onTap, QIcon icon, QColor color);
    QPushButton *createButton(QWidget *parent) const override;

    QString label;
    std::function<void()> onTap;
    QIcon icon;
    QColor color;
};

// A white raised button: black close icon left of a black label.
class CancelAlertDialogButton : public CustomAlertDialogButton
{
public:
    explicit CancelAlertDialogButton(std::function<void()> onTap, QString label = QStringLiteral("Cancel"));
    QPushButton *createButton(QWidget *parent) const override;

    std::function<void()> onTap;
    QString label;
};

using CustomAlertDialogButtons = std::vector<std::shared_ptr<CustomAlertDialogButton>>;

class CustomAlertDialog : public QDialog
{
    Q_OBJECT
public:
    // `color` is shade 500 of the swatch (the primary colour when invalid); the badge's lighter shade is derived
    // from it. The dialog takes
    // ownership of `extraContent`. The session objects are looked up among the children of `parent` and its
    // ancestors.
    CustomAlertDialog(CustomAlertDialogButtons buttons, QString title, QString message, QWidget *extraContent,
                      QColor color, QIcon icon, std::function<void()> onClose = {}, bool hideCloseButton = false,
                      QWidget *parent = nullptr);

    // For the callers' callbacks: close returning `value`, or returning no value.
    void closeWithValue(QVariant value);
    void closeWithoutValue();
    // The dialog goes with `owner`: when it is destroyed (a redirect, a time-out), the dialog hides at once and
    // closes without a value, so none of its buttons can still act for a screen that has gone.
    void closeWith(QObject *owner);
    // What the dialog was closed with; none when closed without a value (or still open).
    const std::optional<QVariant> &value() const { return m_value; }

    // Restarts the inactivity count at the store's full time-out. Does nothing without a store (administration
    // screens opened with no linked terminal have no count to restart) or without the session objects.
    void resetTimer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void watch(QWidget *widget);
    void closeFromCloseButton();

    std::function<void()> m_onClose;
    bool m_hideCloseButton = false;
    std::optional<QVariant> m_value;
};

// Shade 100 of the swatch whose shade 500 is `color`.
QColor lightShadeOf(const QColor &color);

} // namespace pos
