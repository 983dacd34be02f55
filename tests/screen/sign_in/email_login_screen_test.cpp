// The e-mail form: field rules, what reaches the sign-in service, the in-flight state, the reset mail and the
// terms link. Exact bytes against a loopback server speaking the service's protocol; whole flows against the
// emulator.

#include "screen/sign_in/email_login_screen.h"

#include "emulators/auth_emulator.h"
#include "platform/url_opener.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/sign_in_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include "model/json.h"
#include <gtest/gtest.h>

using namespace pos;
using namespace pos::test;

namespace {

// Drives the e-mail form through its named child widgets and judges it by what comes out: the
// requests the loopback service records, the toasts shown, the signed-in user and the form's own
// labels. Loopback tests script a reply before the click that triggers it, often with a delay so
// that the in-flight state can be observed, and then wait for the form to settle. The plain rule
// tests call the validators directly, with no form. The emulator tests run sign-up, sign-in and
// reset in sequence on accounts that really exist there.
const QString kPassword = QStringLiteral("secret12");

// Gives each loopback test a shown form wired to the scripted service. The form is a member of
// this class while auth belongs to the base, so the form is destroyed first and its pointer to
// auth stays valid for its whole life.
class EmailLoginScreenTest : public SignInScreenTest
{
protected:
    void SetUp() override
    {
        SignInScreenTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the form would be built on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        useLoopbackSignInService();
        form = std::make_unique<EmailLoginScreen>(&auth);
        form->resize(480, 640);
        form->show();
    }

    // Reads what the user would see: a hidden label counts as empty, whatever text it still holds.
    // Visibility is taken relative to the form, so the window's own state does not matter. An
    // unknown name fails the test but lets it run on with an empty string.
    QString textOf(const char *name) const
    {
        if (auto *label = form->findChild<QLabel *>(QString::fromLatin1(name)))
            return label->isVisibleTo(form.get()) ? label->text() : QString();
        if (auto *button = form->findChild<QPushButton *>(QString::fromLatin1(name)))
            return button->text();
        ADD_FAILURE() << "no control " << name;
        return {};
    }
    QPushButton *button(const char *name) const { return form->findChild<QPushButton *>(QString::fromLatin1(name)); }

    std::unique_ptr<EmailLoginScreen> form;
};

Json bodyOf(const RecordedRequest &request)
{
    // The last argument turns parse exceptions off, so a malformed body comes back as a discarded
    // value instead of throwing here.
    return Json::parse(request.body.toStdString(), nullptr, false);
}

// Stands in for the system's URL opener for as long as it lives and keeps the addresses it is
// given. It must be created before the click it is meant to catch. The destructor sets the opener
// to null rather than to an earlier one, so two of these should not overlap.
class RecordingUrlOpener : public UrlOpener
{
public:
    RecordingUrlOpener() { setUrlOpener(this); }
    ~RecordingUrlOpener() override { setUrlOpener(nullptr); }
    bool canOpen(const QUrl &) override { return true; }
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

TEST(SignInRulesTest, PasswordRule)
{
    struct Case
    {
        std::optional<QString> value;
        std::optional<QString> error;
    };
    const QString tooShort = QStringLiteral("Please enter valid password(atleast 6 characters)");
    // An absent value and an empty one share a message, while five characters fail and six pass.
    // Six spaces pass as well, because the rule counts characters without trimming.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("Empty password")},
        {QString(), QStringLiteral("Empty password")},
        {QStringLiteral("a"), tooShort},
        {QStringLiteral("12345"), tooShort},
        {QStringLiteral("123456"), std::nullopt},
        {QStringLiteral("      "), std::nullopt},
    };
    for (const Case &c : cases) {
        // Names the absent case apart from the empty one, which would otherwise look alike in a
        // failure message.
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(passwordValidator(c.value), c.error);
    }
}

TEST(SignInRulesTest, EmailNormalisation)
{
    EXPECT_EQ(normaliseEmail(QStringLiteral("User@X.COM")), "user@x.com");
    // Whitespace goes from the middle as well as the ends, so "Ann Lee" becomes "annlee" and the
    // trailing line break disappears.
    EXPECT_EQ(normaliseEmail(QStringLiteral("  Ann Lee@Mail.Example \r\n")), "annlee@mail.example");
}

TEST_F(EmailLoginScreenTest, RulesShowFromTheFirstEditAndANewSubmissionSendsNothingUntilBothPass)
{
    // Nothing shows before the user has edited a field.
    EXPECT_EQ(textOf("emailError"), QString());
    EXPECT_EQ(textOf("passwordError"), QString());

    typeInto(form.get(), "emailField", QStringLiteral("a b@x.com"));
    EXPECT_EQ(textOf("emailError"), "Invalid email");
    EXPECT_EQ(textOf("passwordError"), QString());
    typeInto(form.get(), "passwordField", QStringLiteral("12345"));
    EXPECT_EQ(textOf("passwordError"), "Please enter valid password(atleast 6 characters)");

    clickButton(form.get(), "submitButton");
    EXPECT_TRUE(signInService.requests().isEmpty());
    // An empty request list could merely mean that nothing has arrived yet; loading() being false
    // straight after the click shows that no sign-in was started.
    EXPECT_FALSE(form->loading());

    typeInto(form.get(), "passwordField", QStringLiteral("123456"));
    EXPECT_EQ(textOf("passwordError"), QString());
    // 39 letters plus the 12 characters of "@example.com" make 51, one over the limit of 50.
    typeInto(form.get(), "emailField", QString(39, QLatin1Char('a')) + QStringLiteral("@example.com"));
    EXPECT_EQ(textOf("emailError"), "Email too long (more than 50 characters)");
    typeInto(form.get(), "emailField", QString());
    EXPECT_EQ(textOf("emailError"), "Empty email");
    // The password is valid by now, so the empty e-mail alone has to stop this submission.
    clickButton(form.get(), "submitButton");
    EXPECT_TRUE(signInService.requests().isEmpty());

    // A submission of untouched fields shows both rules.
    EmailLoginScreen fresh(&auth);
    fresh.show();
    clickButton(&fresh, "submitButton");
    EXPECT_EQ(fresh.findChild<QLabel *>(QStringLiteral("emailError"))->text(), "Empty email");
    EXPECT_EQ(fresh.findChild<QLabel *>(QStringLiteral("passwordError"))->text(), "Empty password");
    EXPECT_TRUE(signInService.requests().isEmpty());
}

TEST_F(EmailLoginScreenTest, SignInSendsTheNormalisedEmailOnceWhileTheButtonWaits)
{
    ScriptedReply reply = signedInReply(QStringLiteral("user@x.com"));
    // Holding the reply back keeps the request in flight long enough for the checks on the waiting
    // button and the second press.
    reply.delay = std::chrono::milliseconds(400);
    signInService.on(QStringLiteral("POST"),
                     QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword"), reply);

    typeInto(form.get(), "emailField", QStringLiteral("User@X.COM"));
    // The inner space and the capitals must reach the service unchanged; the normalisation applied
    // to the e-mail would corrupt a password.
    typeInto(form.get(), "passwordField", QStringLiteral("Pass Word1"));
    clickButton(form.get(), "submitButton");
    ASSERT_TRUE(signInService.waitForRequests(1));
    EXPECT_TRUE(form->loading());
    EXPECT_EQ(textOf("submitButton"), "Signing...");
    EXPECT_FALSE(button("submitButton")->isEnabled());
    EXPECT_FALSE(saveScreenshot(form.get(), QStringLiteral("sign_in_email_form_signing")).isEmpty());
    // A second press while the first request runs sends nothing more.
    clickButton(form.get(), "submitButton");
    // Calling submit() directly goes past the disabled button, so the form itself has to refuse a
    // second run while loading.
    form->submit();

    ASSERT_TRUE(waitUntil([&] { return !form->loading(); }));
    // Counted after loading has ended, so a duplicate sent during the wait would show up here.
    ASSERT_EQ(signInCalls(QStringLiteral("accounts:signInWithPassword")).size(), 1);
    const Json body = bodyOf(signInCalls(QStringLiteral("accounts:signInWithPassword")).at(0));
    EXPECT_EQ(body.value("email", ""), "user@x.com");
    EXPECT_EQ(body.value("password", ""), "Pass Word1");
    EXPECT_EQ(textOf("submitButton"), "Sign In");
    EXPECT_TRUE(button("submitButton")->isEnabled());
    ASSERT_TRUE(auth.currentUser().has_value());
    EXPECT_EQ(auth.currentUser()->uid, "uid-1");
    EXPECT_TRUE(toasts.shown().isEmpty());
}

TEST_F(EmailLoginScreenTest, AFormClosedWhileItsRequestsRunIsLeftAlone)
{
    ScriptedReply reply = signedInReply(QStringLiteral("owner@shop.example"));
    reply.delay = std::chrono::milliseconds(300);
    signInService.on(QStringLiteral("POST"),
                     QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword"), reply);
    ScriptedReply refused = refusal("EMAIL_NOT_FOUND");
    refused.delay = std::chrono::milliseconds(300);
    signInService.on(QStringLiteral("POST"), QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:sendOobCode"),
                     refused);
    typeInto(form.get(), "emailField", QStringLiteral("owner@shop.example"));
    typeInto(form.get(), "passwordField", kPassword);
    clickButton(form.get(), "submitButton");
    clickButton(form.get(), "forgotPasswordButton");
    // Both requests must have reached the server before the form goes, otherwise the test would
    // not cover replies that arrive after its destruction.
    ASSERT_TRUE(signInService.waitForRequests(2));
    // Destroys the screen while both replies are outstanding. Whatever runs when they arrive may
    // use auth and the toasts but must not touch the form or its widgets.
    form.reset();

    // The sign-in still lands; the failed reset is still reported.
    ASSERT_TRUE(waitUntil([&] { return auth.currentUser().has_value() && !toasts.shown().isEmpty(); }));
    // The one toast belongs to the refused reset, as a successful sign-in shows none.
    EXPECT_EQ(toasts.shown().size(), 1);
    EXPECT_EQ(toasts.shown().at(0).toast.type, CustomToastType::error);
}

TEST_F(EmailLoginScreenTest, ARefusedSignInIsToastedWithTheServicesTextAndTheFormStaysAsTyped)
{
    signInService.on(QStringLiteral("POST"),
                     QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword"),
                     refusal("INVALID_PASSWORD"));
    typeInto(form.get(), "emailField", QStringLiteral("owner@shop.example"));
    typeInto(form.get(), "passwordField", kPassword);
    clickButton(form.get(), "submitButton");
    ASSERT_TRUE(waitUntil([&] { return !toasts.shown().isEmpty(); }));
    EXPECT_EQ(toasts.shown().at(0).toast.type, CustomToastType::error);
    EXPECT_EQ(toasts.messages().at(0), "The password is invalid or the user does not have a password.");
    // The toast and the end of loading are awaited separately, so the test does not depend on
    // which comes first.
    ASSERT_TRUE(waitUntil([&] { return !form->loading(); }));
    EXPECT_EQ(textOf("submitButton"), "Sign In");
    EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("emailField"))->text(), "owner@shop.example");
    EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("passwordField"))->text(), kPassword);
    EXPECT_FALSE(auth.currentUser().has_value());

    // So is a service that cannot be reached.
    toasts.clear();
    {
        // A port nobody listens on.
        QTcpServer probe;
        // Port 0 lets the system pick a free port; closing the probe then leaves a number at which
        // connections are refused.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        qputenv("FIREBASE_AUTH_EMULATOR_HOST", QByteArray("127.0.0.1:") + QByteArray::number(port));
    }
    // The refused attempt left both fields filled in, so this click submits the same credentials
    // again.
    clickButton(form.get(), "submitButton");
    ASSERT_TRUE(waitUntil([&] { return !form->loading(); }));
    ASSERT_EQ(toasts.shown().size(), 1);
    EXPECT_FALSE(toasts.messages().at(0).isEmpty());
}

TEST_F(EmailLoginScreenTest, TheModeSwitchFlipsTheLabelsAndSignUpCreatesTheAccount)
{
    EXPECT_EQ(textOf("submitButton"), "Sign In");
    EXPECT_EQ(textOf("modeSwitchButton"), "Don't have an account ?");
    // Both fields are filled in before the mode switch, to show that switching keeps the typed
    // text, capitals included.
    typeInto(form.get(), "emailField", QStringLiteral("New@Shop.Example"));
    typeInto(form.get(), "passwordField", kPassword);
    clickButton(form.get(), "modeSwitchButton");
    EXPECT_TRUE(form->isSignUp());
    EXPECT_EQ(textOf("submitButton"), "Sign Up");
    EXPECT_EQ(textOf("modeSwitchButton"), "Already have an account ?");
    EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("emailField"))->text(), "New@Shop.Example");

    ScriptedReply reply = signedInReply(QStringLiteral("new@shop.example"), QStringLiteral("uid-new"));
    reply.delay = std::chrono::milliseconds(300);
    signInService.on(QStringLiteral("POST"), QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp"),
                     reply);
    // Sign-up makes a second call for the verification mail, so that endpoint needs a scripted
    // reply too.
    signInService.on(QStringLiteral("POST"), QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:sendOobCode"),
                     ScriptedReply::json(200, R"({"email":"new@shop.example"})"));
    clickButton(form.get(), "submitButton");
    ASSERT_TRUE(signInService.waitForRequests(1));
    EXPECT_EQ(textOf("submitButton"), "Signing up...");
    ASSERT_TRUE(waitUntil([&] { return signInCalls(QStringLiteral("accounts:sendOobCode")).size() == 1; }));
    EXPECT_EQ(bodyOf(signInCalls(QStringLiteral("accounts:signUp")).at(0)).value("email", ""), "new@shop.example");
    // Verification and password reset share this endpoint; requestType is what tells them apart.
    EXPECT_EQ(bodyOf(signInCalls(QStringLiteral("accounts:sendOobCode")).at(0)).value("requestType", ""),
              "VERIFY_EMAIL");
    ASSERT_TRUE(waitUntil([&] { return !form->loading(); }));
    EXPECT_EQ(textOf("submitButton"), "Sign Up");
    EXPECT_EQ(auth.currentUser()->uid, "uid-new");

    clickButton(form.get(), "modeSwitchButton");
    EXPECT_EQ(textOf("submitButton"), "Sign In");
}

TEST_F(EmailLoginScreenTest, AnEmptyResetIsRefusedAtOnceAndAFailedOneIsToasted)
{
    clickButton(form.get(), "forgotPasswordButton");
    // Checked with no wait after the click, so the refusal has to happen within the click itself,
    // before any request.
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Please enter a valid email")});
    EXPECT_EQ(toasts.shown().at(0).toast.type, CustomToastType::error);
    EXPECT_TRUE(signInService.requests().isEmpty());

    toasts.clear();
    ScriptedReply refused = refusal("EMAIL_NOT_FOUND");
    refused.delay = std::chrono::milliseconds(300);
    signInService.on(QStringLiteral("POST"), QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:sendOobCode"),
                     refused);
    // The reset takes the address as typed.
    typeInto(form.get(), "emailField", QStringLiteral("Nobody@Shop.Example"));
    clickButton(form.get(), "forgotPasswordButton");
    ASSERT_TRUE(signInService.waitForRequests(1));
    EXPECT_FALSE(button("forgotPasswordButton")->isEnabled());
    // The button is disabled at this point, so this press must add nothing to the single request
    // counted below.
    clickButton(form.get(), "forgotPasswordButton");
    // A reset has its own flag, separate from the loading() flag that covers sign-in and sign-up.
    ASSERT_TRUE(waitUntil([&] { return !form->resetting(); }));
    ASSERT_EQ(signInCalls(QStringLiteral("accounts:sendOobCode")).size(), 1);
    const Json body = bodyOf(signInCalls(QStringLiteral("accounts:sendOobCode")).at(0));
    // The capitals survive here, whereas sign-in and sign-up send the address in lower case.
    EXPECT_EQ(body.value("email", ""), "Nobody@Shop.Example");
    EXPECT_EQ(body.value("requestType", ""), "PASSWORD_RESET");
    ASSERT_EQ(toasts.shown().size(), 1);
    EXPECT_EQ(toasts.shown().at(0).toast.type, CustomToastType::error);
    EXPECT_EQ(toasts.messages().at(0),
              "There is no user record corresponding to this identifier. The user may have been deleted.");
    EXPECT_TRUE(button("forgotPasswordButton")->isEnabled());
}

TEST_F(EmailLoginScreenTest, TheTermsLinkOpensTheBuildsPage)
{
    RecordingUrlOpener opener;
    // Set after SetUp has built the form, so the address has to be looked up at the click and not
    // when the form is constructed.
    qputenv("POS_TERMS_AND_CONDITIONS_URL", "https://127.0.0.1/terms");
    clickButton(form.get(), "termsLink");
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.at(0), QUrl(QStringLiteral("https://127.0.0.1/terms")));

    // Without a page set there is nothing to open.
    qunsetenv("POS_TERMS_AND_CONDITIONS_URL");
    clickButton(form.get(), "termsLink");
    // The count is still the one from the first click: with the variable gone the link does
    // nothing, and it does so without a toast.
    EXPECT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(toasts.shown().isEmpty());
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class EmailLoginAuthEmulatorTest : public SignInAuthEmulatorTest
{
};

TEST_F(EmailLoginAuthEmulatorTest, SignUpSignsInAtOnceWithAVerificationMailAndSignInTakesAnyCase)
{
    // The mail count below expects exactly one, which holds only for an address that has had no
    // earlier verification mail.
    const QString email = uniqueEmail(QStringLiteral("su"));
    EmailLoginScreen form(&auth);
    form.show();
    clickButton(&form, "modeSwitchButton");
    typeInto(&form, "emailField", email.toUpper());
    typeInto(&form, "passwordField", kPassword);
    clickButton(&form, "submitButton");
    // This relies on loading() being true by the time clickButton returns; otherwise the wait
    // would end at once, before any user is signed in.
    ASSERT_TRUE(waitUntil([&] { return !form.loading(); }));
    ASSERT_TRUE(auth.currentUser().has_value());
    EXPECT_EQ(auth.currentUser()->email, email.toLower());
    ASSERT_TRUE(waitUntil([&] { return mailsTo(email, "VERIFY_EMAIL") == 1; }));
    EXPECT_TRUE(toasts.shown().isEmpty());

    // Signing out first means that the user found after the next submission comes from that
    // sign-in and not from the sign-up. The fields still hold the upper-case address, which
    // therefore has to match the account stored in lower case.
    runTask(auth.signOut());
    clickButton(&form, "modeSwitchButton");
    clickButton(&form, "submitButton");
    ASSERT_TRUE(waitUntil([&] { return !form.loading(); }));
    ASSERT_TRUE(auth.currentUser().has_value());
    EXPECT_EQ(auth.currentUser()->email, email.toLower());

    // A second sign-up of the address is refused with the service's text.
    runTask(auth.signOut());
    // Back in sign-up mode with the same text, so the address now collides with the account made
    // at the start.
    clickButton(&form, "modeSwitchButton");
    clickButton(&form, "submitButton");
    ASSERT_TRUE(waitUntil([&] { return !toasts.shown().isEmpty(); }));
    EXPECT_EQ(toasts.messages().at(0), "The email address is already in use by another account.");
    EXPECT_FALSE(auth.currentUser().has_value());
}

TEST_F(EmailLoginAuthEmulatorTest, AResetMailIsRequestedAndConfirmed)
{
    const QString email = uniqueEmail(QStringLiteral("reset"));
    // The account has to exist before the reset is requested, since a reset for an unknown address
    // can be refused with EMAIL_NOT_FOUND.
    createAccount(email, kPassword);
    EmailLoginScreen form(&auth);
    form.show();
    typeInto(&form, "emailField", email);
    clickButton(&form, "forgotPasswordButton");
    ASSERT_TRUE(waitUntil([&] { return !toasts.shown().isEmpty(); }));
    EXPECT_EQ(toasts.messages().at(0), "Please check your email, follow the link and change your passoword");
    EXPECT_EQ(toasts.shown().at(0).toast.type, CustomToastType::success);
    // No further wait is needed: the success toast has already appeared, and the mail is expected
    // to be recorded by then.
    EXPECT_EQ(mailsTo(email, "PASSWORD_RESET"), 1);
}

} // namespace
