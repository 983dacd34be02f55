// The main road walked on the real program's screens under Wine: a DLL that the application's test hook loads into
// the running program (POS_TEST_DRIVER) once the host shows its window. It finds what a user sees by the widgets'
// object and class names and takes every step with the mouse and the keyboard: the administrator signs in, the till
// is set up with a count, a staff member logs in with their PIN, a phone is scanned and paid in cash, its receipt is
// printed, and the till is closed. The backend's side (the records, the printer's bytes, the machine id) is checked
// by main_road.sh once the program has ended.
//
// Settings from the environment: POS_TEST_ADMIN_EMAIL and POS_TEST_ADMIN_PASSWORD, POS_TEST_ROAD_LOG (the file the
// steps are written to, "PASSED" last when all went well) and POS_TEST_SHOT_DIR (pictures of the window).

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <windows.h>

#include <cstdio>
#include <functional>

namespace {

// The sandbox's seed: its staff member, their PIN, the terminal's till PIN and a phone's serial in stock.
const QString kStaffCell = QStringLiteral("staffCell_st-alex");
const QString kStaffPin = QStringLiteral("1111");
const QString kTillPin = QStringLiteral("0000");
const QString kImei = QStringLiteral("356938035643817");

class Road
{
public:
    explicit Road(QWidget *window)
        : m_window(window)
        , m_log(qEnvironmentVariable("POS_TEST_ROAD_LOG"))
        , m_shots(qEnvironmentVariable("POS_TEST_SHOT_DIR"))
    {
        m_log.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

    bool walk();

    void note(const QString &line)
    {
        std::fprintf(stderr, "road: %s\n", qPrintable(line));
        std::fflush(stderr);
        if (m_log.isOpen()) {
            m_log.write(line.toUtf8() + '\n');
            m_log.flush();
        }
    }

private:
    // A failed step: what was missing, the toasts shown meanwhile and a picture of the window.
    bool fail(const QString &what)
    {
        collectToasts();
        note(QStringLiteral("FAILED: %1 (toasts shown: %2)").arg(what, m_toasts.join(QStringLiteral(" | "))));
        // Other windows in front of the main one: dialogs and their texts.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top == m_window || !top->isVisible())
                continue;
            QStringList texts;
            for (QLabel *label : top->findChildren<QLabel *>()) {
                if (label->isVisible() && !label->text().isEmpty())
                    texts.append(label->text());
            }
            note(QStringLiteral("  also shown: %1 \"%2\": %3")
                     .arg(QString::fromLatin1(top->metaObject()->className()), top->objectName(),
                          texts.join(QStringLiteral(" | "))));
        }
        shoot(QStringLiteral("windows_road_failed"));
        return false;
    }

    void collectToasts()
    {
        for (QWidget *toast : allShown(QString())) {
            if (!QString::fromLatin1(toast->metaObject()->className()).contains(QLatin1String("Toast")))
                continue;
            for (QLabel *label : toast->findChildren<QLabel *>()) {
                if (label->isVisible() && !label->text().isEmpty() && !m_toasts.contains(label->text()))
                    m_toasts.append(label->text());
            }
        }
    }

    bool waitFor(const std::function<bool()> &condition, int limitMs = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 lastLook = 0;
        while (!condition()) {
            if (clock.elapsed() > limitMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qSleep(5);
            if (clock.elapsed() - lastLook > 250) {
                lastLook = clock.elapsed();
                collectToasts();
            }
        }
        return true;
    }

    // Every shown widget of that type, name (any, when empty) and class (any, when null), in every window.
    template<typename T = QWidget>
    static QList<T *> allShown(const QString &name, const char *className = nullptr)
    {
        QList<T *> found;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            QList<T *> candidates = top->findChildren<T *>(name);
            if (auto *self = qobject_cast<T *>(top); self && (name.isEmpty() || top->objectName() == name))
                candidates.prepend(self);
            for (T *widget : candidates) {
                if (widget->isVisible() && (!className || widget->inherits(className)))
                    found.append(widget);
            }
        }
        return found;
    }
    template<typename T = QWidget>
    static T *shown(const QString &name, const char *className = nullptr)
    {
        const QList<T *> found = allShown<T>(name, className);
        return found.isEmpty() ? nullptr : found.constFirst();
    }
    template<typename T = QWidget>
    T *shownSoon(const QString &name, const char *className = nullptr, int limitMs = 20000)
    {
        T *found = nullptr;
        waitFor([&] { return (found = shown<T>(name, className)) != nullptr; }, limitMs);
        return found;
    }

    // The code typed as a keyboard-wedge scanner types it on Windows: each key's press and release with its virtual
    // key (which the application reads there), Enter last. The keys enter where the Windows platform plugin hands a
    // WM_KEYDOWN/WM_KEYUP on, so they reach the window and then its focus widget as a scanner's keys do.
    static void scan(QWidget *target, const QString &code)
    {
        static ulong stamp = 0;
        QWindow *window = target->window()->windowHandle();
        const auto stroke = [window](int key, quint32 virtualKey, const QString &text) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QWindowSystemInterface::handleExtendedKeyEvent(window, ++stamp, type, key, Qt::NoModifier, 0,
                                                               virtualKey, 0, text);
            }
        };
        for (const QChar c : code)
            stroke(c.toUpper().unicode(), c.toUpper().unicode(), QString(c));
        stroke(Qt::Key_Return, VK_RETURN, QStringLiteral("\r"));
        QWindowSystemInterface::flushWindowSystemEvents();
    }

    // A press and release in the middle, as the window system delivers a click.
    bool click(QWidget *widget, const QString &what)
    {
        if (!widget || !widget->isVisible() || !widget->isEnabled())
            return fail(QStringLiteral("nothing to press: ") + what);
        if (QApplication::activeWindow() != widget->window())
            QApplication::setActiveWindow(widget->window());
        // Through the window, as the window system delivers it: the press finds its widget by its position.
        QWidget *top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
        return true;
    }
    // The same once the button of that name shows and takes presses.
    bool clickSoon(const QString &name, const QString &what, int limitMs = 20000)
    {
        QPushButton *button = nullptr;
        waitFor(
            [&] {
                button = nullptr;
                for (QPushButton *candidate : allShown<QPushButton>(name)) {
                    if (candidate->isEnabled())
                        button = candidate;
                }
                return button != nullptr;
            },
            limitMs);
        return click(button, what);
    }
    bool type(QWidget *widget, const QString &text, const QString &what)
    {
        if (!click(widget, what))
            return false;
        QTest::keyClicks(widget, text);
        return true;
    }

    void shoot(const QString &name)
    {
        if (m_shots.isEmpty())
            return;
        QTest::qWait(500);
        const QString file = QDir(m_shots).filePath(name + QStringLiteral(".png"));
        note(QStringLiteral("picture %1: %2")
                 .arg(file,
                      m_window->grab().toImage().save(file, "PNG") ? QStringLiteral("ok") : QStringLiteral("failed")));
    }

    // The till dialog: the count typed in, its action pressed, the till PIN typed into the prompt and proceeded.
    bool countAndConfirm(const QString &denomination, const QString &count)
    {
        auto *dialog = shownSoon(QStringLiteral("tillConfigAlertDialog"), "pos::TillConfigAlertDialog");
        if (!dialog)
            return fail(QStringLiteral("the till dialog shows"));
        if (!type(dialog->findChild<QLineEdit *>(QStringLiteral("count_") + denomination), count,
                  QStringLiteral("the count of ") + denomination))
            return false;
        if (!clickSoon(QStringLiteral("tillAction"), QStringLiteral("the till action")))
            return false;
        auto *pin = shownSoon<QLineEdit>(QStringLiteral("tillPin"));
        if (!pin || !type(pin, kTillPin, QStringLiteral("the till PIN")))
            return fail(QStringLiteral("the till PIN prompt shows"));
        return clickSoon(QStringLiteral("tillPinProceed"), QStringLiteral("the PIN's proceed"));
    }

    int cartLines() const { return int(allShown(QString(), "pos::CartItemTile").size()); }

    QWidget *m_window;
    QFile m_log;
    QString m_shots;
    QStringList m_toasts;
};

bool Road::walk()
{
    QApplication::setActiveWindow(m_window);
    if (!shownSoon<QLineEdit>(QStringLiteral("emailField"), nullptr, 60000))
        return fail(QStringLiteral("the sign-in page shows"));
    shoot(QStringLiteral("windows_road_sign_in"));

    // The administrator signs in and opens the store's "Point of Sales" page.
    if (!type(shown(QStringLiteral("emailField")), qEnvironmentVariable("POS_TEST_ADMIN_EMAIL"),
              QStringLiteral("the e-mail")) ||
        !type(shown(QStringLiteral("passwordField")), qEnvironmentVariable("POS_TEST_ADMIN_PASSWORD"),
              QStringLiteral("the password")) ||
        !clickSoon(QStringLiteral("submitButton"), QStringLiteral("Sign in")))
        return false;
    QWidget *store = shownSoon(QStringLiteral("storeTile"), nullptr, 30000);
    if (!store)
        return fail(QStringLiteral("the store list shows after the sign-in"));
    note(QStringLiteral("ok: the administrator signed in"));
    if (!click(store, QStringLiteral("the store")) ||
        !clickSoon(QStringLiteral("pointOfSalesEntry"), QStringLiteral("Point of Sales")))
        return false;

    // This computer becomes the store's terminal, with a count of the till.
    if (!clickSoon(QStringLiteral("setupButton"), QStringLiteral("Setup Till"), 30000) ||
        !countAndConfirm(QStringLiteral("20"), QStringLiteral("5")))
        return false;
    auto *staffLogin = shownSoon(QString(), "pos::TerminalStaffAuthScreen", 30000);
    if (!staffLogin)
        return fail(QStringLiteral("the staff login shows after the set-up"));
    note(QStringLiteral("ok: the till was set up"));

    // The staff member picks themself and types the PIN on the pad.
    QWidget *cell = shownSoon(kStaffCell);
    if (!cell || !click(cell->findChild<QWidget *>(QStringLiteral("staffPhoto")), QStringLiteral("the staff photo")))
        return fail(QStringLiteral("the staff member is listed"));
    QWidget *pad = nullptr;
    if (!waitFor([&] { return (pad = shown(QString(), "pos::PasswordNumPad")) && pad->hasFocus(); }))
        return fail(QStringLiteral("the PIN pad takes the keys"));
    QTest::keyClicks(QApplication::focusWidget(), kStaffPin);
    if (!shownSoon(QString(), "pos::AuthenticatedTerminalScreen", 30000))
        return fail(QStringLiteral("the terminal's shell shows after the PIN"));
    note(QStringLiteral("ok: the staff member logged in"));

    // A walk-in sale: the phone scanned by its IMEI, as a keyboard-wedge scanner types it.
    QWidget *guest = nullptr;
    waitFor([&] {
        for (QWidget *card : allShown(QString(), "pos::GradientCard")) {
            for (QLabel *label : card->findChildren<QLabel *>()) {
                if (label->text() == QStringLiteral("Guest\nCheckout"))
                    guest = card;
            }
        }
        return guest != nullptr;
    });
    if (!click(guest, QStringLiteral("Guest Checkout")))
        return false;
    if (!shownSoon(QString(), "pos::SalesProductsPage", 30000))
        return fail(QStringLiteral("the sale's product list shows"));
    // The scan is looked up once the list has loaded; one made before goes nowhere, so it is made again.
    for (int attempt = 0; attempt < 3 && cartLines() == 0; ++attempt) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!target)
            return fail(QStringLiteral("no window takes the scanner's keys"));
        scan(target, kImei);
        waitFor([&] { return cartLines() > 0; }, 10000);
    }
    if (cartLines() != 1)
        return fail(QStringLiteral("the phone's line shows in the cart (%1 lines)").arg(cartLines()));
    note(QStringLiteral("ok: the phone was scanned"));
    shoot(QStringLiteral("windows_road_cart"));

    // Paid in cash, what is due from the first quick amount.
    if (!click(shownSoon(QString(), "pos::CheckoutCartButton"), QStringLiteral("Checkout")))
        return false;
    auto *methods = shownSoon<QComboBox>(QStringLiteral("paymentOption"));
    if (!methods || methods->findText(QStringLiteral("Cash")) < 0)
        return fail(QStringLiteral("cash is offered on the payment screen"));
    if (methods->currentText() != QStringLiteral("Cash")) {
        if (!click(methods, QStringLiteral("the payment methods")))
            return false;
        QAbstractItemView *list = methods->view();
        if (!waitFor([&] { return list->isVisible(); }, 5000))
            return fail(QStringLiteral("the payment methods' list opens"));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QModelIndex index =
            list->model()->index(methods->findText(QStringLiteral("Cash")), methods->modelColumn());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        if (!waitFor([&] { return methods->currentText() == QStringLiteral("Cash") && !list->isVisible(); }, 5000))
            return fail(QStringLiteral("cash is chosen"));
    }
    if (!clickSoon(QStringLiteral("quickAmount"), QStringLiteral("the amount due")) ||
        !clickSoon(QStringLiteral("addPayment"), QStringLiteral("Add payment")) ||
        !clickSoon(QStringLiteral("keyPay"), QStringLiteral("Pay")))
        return false;
    QPushButton *print = shownSoon<QPushButton>(QStringLiteral("printInvoice"), nullptr, 30000);
    if (!print)
        return fail(QStringLiteral("the print dialog shows after the payment"));
    note(QStringLiteral("ok: the sale was paid"));

    // The receipt to the terminal's printer, then the dialog closed.
    if (!click(print, QStringLiteral("Print Invoice")))
        return false;
    QWidget *dialog = print->window();
    QPushButton *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancel"));
    if (!waitFor([&] { return cancel && cancel->isVisible() && cancel->isEnabled(); }, 30000) ||
        !click(cancel, QStringLiteral("the print dialog's close")))
        return fail(QStringLiteral("the print dialog can be closed after printing"));
    if (!waitFor([&] { return !shown<QPushButton>(QStringLiteral("printInvoice")) && cartLines() == 0; }, 20000))
        return fail(QStringLiteral("the till shows an empty cart after the sale"));
    note(QStringLiteral("ok: the receipt was printed"));
    shoot(QStringLiteral("windows_road_after_sale"));

    // The till is closed with its count; the terminal's open page follows.
    if (!clickSoon(QStringLiteral("closeTillButton"), QStringLiteral("Close Till")) ||
        !countAndConfirm(QStringLiteral("20"), QStringLiteral("5")))
        return false;
    if (!shownSoon(QStringLiteral("terminalOpenScreen"), nullptr, 30000))
        return fail(QStringLiteral("the till's open page shows after the close"));
    note(QStringLiteral("ok: the till was closed"));
    shoot(QStringLiteral("windows_road_till_closed"));
    return true;
}

} // namespace

extern "C" __declspec(dllexport) int pos_test_drive(QWidget *window)
{
    Road road(window);
    const bool passed = road.walk();
    if (passed)
        road.note(QStringLiteral("PASSED"));
    return passed ? 0 : 1;
}
