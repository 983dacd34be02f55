/*
 * Builds the e-mail and password form and runs its sign-in, sign-up and password-reset requests as
 * coroutines. A press on the main button validates both fields, marks the form as loading, awaits
 * the cloud call and then signals that the attempt is over. The labels and the button's state are
 * derived from the mode and loading flags in one method, which has to run after either flag
 * changes. The reset request has a flag of its own, so it does not block signing in. After an
 * await the form may be gone, so the coroutines check a guarded pointer before touching it again.
 */
#include "screen/sign_in/email_login_screen.h"

#include "config/build_config.h"
#include "platform/cloud_auth.h"
#include "platform/intent.h"
#include "platform/platform_helpers.h"
#include "util/customer_input_validator.h"
#include "util/toast.h"
#include "widget/busy_spinner.h"

#include <QAction>
#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "util/logging.h"
#include <exception>

namespace pos {

namespace {

Q_LOGGING_CATEGORY(lcSignIn, "pos.signin")

const QColor kFieldIcon(0x55, 0x5B, 0x6E);
const QColor kErrorInk(0xB3, 0x26, 0x1E);

// Line icons drawn at twice their size, so they stay sharp on scaled screens.
QIcon drawnIcon(const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(48, 48);
    // At ratio 2 the 48 pixels become a 24 by 24 canvas, the range the icon coordinates are
    // written for. The ratio has to be set before the painter opens; without it the drawing would
    // fill only the top left quarter.
    pixmap.setDevicePixelRatio(2.0);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kFieldIcon, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    return QIcon(pixmap);
}

QIcon emailIcon()
{
    return drawnIcon([](QPainter &p) {
        // The flap's tip at (12, 13.5) lies on the envelope's vertical centre line.
        p.drawRoundedRect(QRectF(3, 6, 18, 13), 2, 2);
        QPainterPath flap;
        flap.moveTo(4, 7.5);
        flap.lineTo(12, 13.5);
        flap.lineTo(20, 7.5);
        p.drawPath(flap);
    });
}

QIcon keyIcon()
{
    return drawnIcon([](QPainter &p) {
        p.drawEllipse(QPointF(8, 12), 4.5, 4.5);
        // The shaft starts at 12.5, the right edge of the ring (8 + 4.5), so the two just touch.
        p.drawLine(QPointF(12.5, 12), QPointF(21, 12));
        p.drawLine(QPointF(18, 12), QPointF(18, 16));
        p.drawLine(QPointF(21, 12), QPointF(21, 15));
    });
}

QLineEdit *makeField(const QString &name, const QString &hint, const QIcon &icon, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->addAction(icon, QLineEdit::LeadingPosition);
    field->setMinimumHeight(46);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #B0B4C0; border-radius: 8px; padding: 0 10px; "
                                        "font-size: 11pt; background: white; }"
                                        "QLineEdit:focus { border: 2px solid #0D47A1; }"));
    return field;
}

// Starts hidden; showRule() fills it and shows it. Plain text keeps any markup in a message from
// being interpreted.
QLabel *makeErrorLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 9pt; padding-left: 12px;").arg(kErrorInk.name()));
    label->hide();
    return label;
}

QPushButton *makeTextButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #0D47A1; font-weight: 600; "
                                         "padding: 4px 2px; background: transparent; }"
                                         "QPushButton:disabled { color: #9AA0AE; }"));
    return button;
}

// The primary colour at 70% over white: the main button while its request runs.
QColor fadedPrimary()
{
    const QColor primary = getPrimaryColor();
    // Mixes the channel with white by hand, giving an opaque colour, because the style sheet takes
    // it through QColor::name(), which drops alpha. A channel of 13 becomes 9.1 + 76.5, rounded to
    // 86, and 255 stays 255.
    const auto over = [](int channel) { return qRound(channel * 0.7 + 255 * 0.3); };
    return QColor(over(primary.red()), over(primary.green()), over(primary.blue()));
}

// No error means the rule is met: the text is cleared and the label hidden, which also frees its
// room in the column.
void showRule(QLabel *label, const std::optional<QString> &error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

// The verification mail goes out after the account exists; nobody waits for it.
QCoro::Task<void> sendVerificationLater(QPointer<CloudAuth> auth)
{
    // submit() drops this task, so an exception leaving it would reach nobody; it ends in the log
    // instead. The pointer is taken by value so that the coroutine keeps its own copy across the
    // wait.
    try {
        if (auth)
            co_await auth->sendEmailVerification();
    } catch (const std::exception &error) {
        posDebug(lcSignIn).noquote() << "The verification e-mail could not be requested:" << error.what();
    }
}

} // namespace

// Returns the message to show, or nullopt when the password is acceptable. The text is not
// trimmed, so spaces count: five characters fail and six pass.
std::optional<QString> passwordValidator(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return QStringLiteral("Empty password");
    if (value->size() < 6)
        return QStringLiteral("Please enter valid password(atleast 6 characters)");
    return std::nullopt;
}

QString normaliseEmail(const QString &email)
{
    QString normalised = email.toLower().trimmed();
    normalised.remove(QLatin1Char(' '));
    normalised.remove(QLatin1Char('\n'));
    normalised.remove(QLatin1Char('\r'));
    return normalised;
}

QString termsAndConditionsUrl()
{
    return config::termsAndConditionsUrl();
}

SubmitButton::SubmitButton(QWidget *parent)
    : QPushButton(parent)
    , m_spinner(new BusySpinner(16, Qt::white, this))
{
    m_spinner->hide();
}

// The spinner is placed again here because the label, and so its width, usually changes along with
// the busy state.
void SubmitButton::setBusy(bool busy)
{
    m_busy = busy;
    m_spinner->setVisible(busy);
    placeSpinner();
}

// The spinner is in no layout, so it has to be moved by hand whenever the button changes size.
void SubmitButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void SubmitButton::placeSpinner()
{
    // Just after the centred label.
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    // Half the button plus half the text is the label's right end, and 10 is the gap. A 400 wide
    // button with an 80 wide label puts the spinner at 250.
    const int x = (width() + textWidth) / 2 + 10;
    // On a narrow button the spinner stops 8 pixels short of the right edge and may overlap the
    // label.
    m_spinner->move(qMin(x, width() - m_spinner->width() - 8), (height() - m_spinner->height()) / 2);
}

EmailLoginScreen::EmailLoginScreen(CloudAuth *auth, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth ? auth : &CloudAuth::defaultInstance())
{
    setObjectName(QStringLiteral("emailLoginScreen"));

    // The form scrolls by itself when it gets less height than it needs, as can happen beside the
    // illustration.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("emailLoginScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto *canvas = new QWidget();
    canvas->setObjectName(QStringLiteral("emailLoginCanvas"));
    scroll->setWidget(canvas);
    // White behind the form, whatever the page around it shows.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    scroll->viewport()->setPalette(white);
    scroll->viewport()->setAutoFillBackground(true);
    canvas->setPalette(white);
    canvas->setAutoFillBackground(true);
    auto *centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(24, 24, 24, 24);

    m_column = new QWidget(canvas);
    m_column->setObjectName(QStringLiteral("emailLoginColumn"));
    // Once the column has reached this width, the two equal stretches share what is left and keep
    // it centred.
    m_column->setMaximumWidth(440);
    centring->addStretch(1);
    centring->addWidget(m_column, 10, Qt::AlignVCenter);
    centring->addStretch(1);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_email = makeField(QStringLiteral("emailField"), QStringLiteral("name@example.com"), emailIcon(), m_column);
    // These only advise an on-screen keyboard; validateEmail() is what checks the address.
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_emailError = makeErrorLabel(QStringLiteral("emailError"), m_column);
    m_password = makeField(QStringLiteral("passwordField"), QString(18, QLatin1Char('*')), keyIcon(), m_column);
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordError = makeErrorLabel(QStringLiteral("passwordError"), m_column);

    m_submit = new SubmitButton(m_column);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setMinimumHeight(48);
    m_submit->setCursor(Qt::PointingHandCursor);
    // The disabled look doubles as the loading look, since updateTexts() disables the button while
    // a request runs.
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                           "border-radius: 8px; font-size: 11pt; font-weight: 600; }"
                                           "QPushButton:disabled { background: %2; color: white; }")
                                .arg(getPrimaryColor().name(), fadedPrimary().name()));

    m_forgot = makeTextButton(QStringLiteral("forgotPasswordButton"), m_column);
    m_forgot->setText(QStringLiteral("Forgot Password ?"));
    m_modeSwitch = makeTextButton(QStringLiteral("modeSwitchButton"), m_column);

    auto *terms = new QWidget(m_column);
    terms->setObjectName(QStringLiteral("termsLine"));
    auto *termsRow = new QHBoxLayout(terms);
    termsRow->setContentsMargins(0, 0, 0, 0);
    termsRow->setSpacing(0);
    auto *before = new QLabel(QStringLiteral("Before signing in, please read - "), terms);
    m_terms = makeTextButton(QStringLiteral("termsLink"), terms);
    m_terms->setText(QStringLiteral("terms and conditions"));
    // Replaces the whole style sheet set by makeTextButton(), so the borderless look has to be
    // repeated here.
    m_terms->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #1565C0; font-weight: 700; "
                                          "padding: 0; background: transparent; }"));
    auto *after = new QLabel(QStringLiteral("."), terms);
    termsRow->addStretch();
    termsRow->addWidget(before);
    termsRow->addWidget(m_terms);
    termsRow->addWidget(after);
    termsRow->addStretch();

    column->addWidget(m_email);
    // A hidden error label takes no room, so the fields move down only while a message shows.
    column->addWidget(m_emailError);
    column->addSpacing(10);
    column->addWidget(m_password);
    column->addWidget(m_passwordError);
    column->addSpacing(18);
    column->addWidget(m_submit);
    column->addSpacing(4);
    column->addWidget(m_forgot, 0, Qt::AlignRight);
    column->addWidget(m_modeSwitch, 0, Qt::AlignCenter);
    column->addSpacing(8);
    column->addWidget(terms);

    // Each rule shows from the user's first edit of its field on.
    connect(m_email, &QLineEdit::textEdited, this, [this] {
        m_emailEdited = true;
        validateEmail();
    });
    connect(m_password, &QLineEdit::textEdited, this, [this] {
        m_passwordEdited = true;
        validatePassword();
    });
    // The returned task is dropped, so submit() and resetPassword() must deal with request
    // failures themselves.
    connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_forgot, &QPushButton::clicked, this, [this] { resetPassword(); });
    connect(m_modeSwitch, &QPushButton::clicked, this, &EmailLoginScreen::toggleMode);
    connect(m_terms, &QPushButton::clicked, this, [] {
        const QString address = termsAndConditionsUrl();
        if (address.isEmpty()) {
            posDebug(lcSignIn) << "No terms-and-conditions page is set (build setting POS_TERMS_AND_CONDITIONS_URL)";
            return;
        }
        openUrl(address);
    });

    // Gives the main button and the mode switch their first texts; it needs both to exist already.
    updateTexts();
}

// Adds the canvas's top and bottom margins of 24 each. AuthenticationScreen uses the sum as the
// form's minimum height when stacked, so that the outer column does the scrolling.
int EmailLoginScreen::contentHeightHint() const
{
    return m_column->sizeHint().height() + 48;
}

// Checks the text as typed and updates the message as a side effect; returns true when there is no
// error.
bool EmailLoginScreen::validateEmail()
{
    const std::optional<QString> error = CustomerInputValidator::emailValidator(m_email->text());
    showRule(m_emailError, error);
    return !error;
}

bool EmailLoginScreen::validatePassword()
{
    const std::optional<QString> error = passwordValidator(m_password->text());
    showRule(m_passwordError, error);
    return !error;
}

// Leaves the typed text and any shown messages as they are.
void EmailLoginScreen::toggleMode()
{
    m_isSignUp = !m_isSignUp;
    updateTexts();
}

void EmailLoginScreen::setLoading(bool loading)
{
    m_loading = loading;
    updateTexts();
}

// Kept apart from the loading state: a running reset disables only its own button.
void EmailLoginScreen::setResetting(bool resetting)
{
    m_resetting = resetting;
    // One reset mail at a time.
    m_forgot->setEnabled(!resetting);
}

void EmailLoginScreen::updateTexts()
{
    if (m_isSignUp)
        m_submit->setText(m_loading ? QStringLiteral("Signing up...") : QStringLiteral("Sign Up"));
    else
        m_submit->setText(m_loading ? QStringLiteral("Signing...") : QStringLiteral("Sign In"));
    // One sign-in request at a time: a second press would race the first.
    m_submit->setEnabled(!m_loading);
    // Must follow setText(), because placing the spinner measures the current label.
    m_submit->setBusy(m_loading);
    m_modeSwitch->setText(m_isSignUp ? QStringLiteral("Already have an account ?")
                                     : QStringLiteral("Don't have an account ?"));
}

// Emits submitFinished() after a failed validation and after a request, successful or not,
// provided the form still exists. A call made while another request is running returns without the
// signal.
QCoro::Task<void> EmailLoginScreen::submit()
{
    if (m_loading)
        co_return;
    // Both checks run before either result is tested, so two bad fields show both messages at
    // once.
    const bool emailValid = validateEmail();
    const bool passwordValid = validatePassword();
    if (!emailValid || !passwordValid) {
        emit submitFinished();
        co_return;
    }
    // Set before the first co_await; nothing can suspend between the check at the top and this
    // line, so two calls cannot both get past it.
    setLoading(true);

    const QString email = normaliseEmail(m_email->text());
    const QString password = m_password->text();
    // Copied with the fields because the form stays usable during the wait: switching the mode or
    // editing the text then does not alter the running request.
    const bool signUp = m_isSignUp;
    QPointer<CloudAuth> auth = m_auth;
    // The form can be destroyed while the request is pending; this pointer then turns null.
    QPointer<EmailLoginScreen> self(this);
    try {
        // Throwing sends a missing service through the same error handling as a failed request.
        if (!auth)
            throw CloudAuthError(QStringLiteral("internal-error"), QStringLiteral("Sign-in is not available"));
        if (signUp) {
            co_await auth->createUserWithEmailAndPassword(email, password);
            // Not awaited: the sign-up counts as done once the account exists, whatever becomes of
            // the mail.
            sendVerificationLater(auth);
        } else {
            co_await auth->signInWithEmailAndPassword(email, password);
        }
    } catch (const std::exception &error) {
        handleError(error);
    }
    if (!self)
        co_return;
    // The form is idle again before the signal goes out, so a receiver may start a new attempt
    // straight away.
    self->setLoading(false);
    emit self->submitFinished();
}

// Follows the same pattern as submit(), with its own flag and signal. An empty field ends it early
// with a toast and the signal, and no request is made.
QCoro::Task<void> EmailLoginScreen::resetPassword()
{
    if (m_resetting)
        co_return;
    const QString email = m_email->text();
    if (email.isEmpty()) {
        toast(QStringLiteral("Please enter a valid email"));
        emit resetFinished();
        co_return;
    }
    setResetting(true);
    QPointer<CloudAuth> auth = m_auth;
    QPointer<EmailLoginScreen> self(this);
    try {
        if (!auth)
            throw CloudAuthError(QStringLiteral("internal-error"), QStringLiteral("Sign-in is not available"));
        co_await auth->sendPasswordResetEmail(email);
        // Reached only when the awaited request did not throw, so a failure never shows this
        // message.
        toast(QStringLiteral("Please check your email, follow the link and change your passoword"), 3, true);
    } catch (const std::exception &error) {
        // Shown, so the user learns the mail is not on its way.
        handleError(error);
    }
    // The toast needs no form, but the members do, so a destroyed form ends the coroutine here
    // without a signal.
    if (!self)
        co_return;
    self->setResetting(false);
    emit self->resetFinished();
}

} // namespace pos
