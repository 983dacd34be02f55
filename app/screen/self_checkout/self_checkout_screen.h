#pragma once

// The unattended self-checkout kiosk ("/kiosk/self-checkout"): the guest-sales cart with its footer, the product
// listing typed into by the on-screen keyboard, and the shopping assistant; on narrow windows a switch shows the
// assistant or the listing beside the cart. Two staff actions behind the terminal PIN: leaving kiosk mode and the
// printer settings. Nothing here sends the cart to the backend: the printed slip is the hand-over to the till.

#include "route/screen_context.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pos {

class KioskFooter;
class SelfCheckoutAiPanel;

// A PIN dialog of the kiosk: title, text, the hidden PIN field, "Cancel" and the confirm button. Enter does
// nothing; a tap outside does not close it.
class KioskPinDialog : public QDialog
{
    Q_OBJECT
public:
    KioskPinDialog(const QString &title, const QString &text, const QString &confirmLabel, QWidget *parent);

    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }
    QString errorText() const;
    void showError(const QString &text);
    void setBusy(const QString &label);

signals:
    void confirmed(const QString &entry);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_confirm = nullptr;
};

// Whether an entry unlocks: the entry without blanks at either end equals the PIN exactly. An empty entry or an
// empty PIN never does.
bool kioskPinMatches(const QString &entry, const QString &pin);

class SelfCheckoutScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SelfCheckoutScreen(const ScreenContext &context, QWidget *parent = nullptr);
    ~SelfCheckoutScreen() override;

    bool showAssistant() const { return m_showAssistant; }
    bool isWide() const { return m_wide; }
    SelfCheckoutAiPanel *assistantPanel() const;
    QWidget *productListing() const { return m_listing; }
    KioskFooter *footer() const { return m_footer; }
    KioskPinDialog *pinDialog() const { return m_pinDialog; }

    void _confirmExit();
    void _openSettings();
    void selectAssistant(bool assistant);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> _checkCartInit();
    QCoro::Task<void> logout(QPointer<KioskPinDialog> dialog);
    // A PIN dialog; a matching entry makes its confirm button read `busyLabel` and runs `onMatch`.
    void openPinDialog(const QString &title, const QString &text, const QString &confirmLabel, const QString &busyLabel,
                       bool toastWrongPin, std::function<void(QPointer<KioskPinDialog>)> onMatch);
    void buildSecondPart();
    QWidget *_segButton(bool selected, const QIcon &icon, const QString &label, std::function<void()> onTap,
                        const QString &name);
    QWidget *makeListing(QWidget *parent);
    QWidget *makeAssistant(QWidget *parent);

    const ScreenContext *m_context = nullptr;
    bool m_showAssistant = true;
    bool m_wide = false;
    bool m_built = false;
    QHBoxLayout *m_body = nullptr;
    QWidget *m_second = nullptr;
    QPointer<SelfCheckoutAiPanel> m_assistant;
    QPointer<QWidget> m_listing;
    KioskFooter *m_footer = nullptr;
    QPointer<KioskPinDialog> m_pinDialog;
};

} // namespace pos
