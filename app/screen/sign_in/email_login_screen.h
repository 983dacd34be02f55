#pragma once

// The administrator's e-mail form: sign in or sign up with e-mail and password, the password-reset mail, and the
// terms-and-conditions link. A successful sign-in only changes the cloud sign-in state; the route that shows this
// form follows that state.

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;

namespace pos {

class BusySpinner;
class CloudAuth;

// "Empty password" for an absent or empty text, "Please enter valid password(atleast 6 characters)" for 1 to 5
// characters; 6 or more pass.
std::optional<QString> passwordValidator(const std::optional<QString> &value);

// The e-mail as it is sent to the sign-in service: lower case, trimmed, with every space and line break removed.
QString normaliseEmail(const QString &email);

// The terms-and-conditions page: the environment variable POS_TERMS_AND_CONDITIONS_URL; empty when unset.
QString termsAndConditionsUrl();

// The main button: its label with a small spinner after it while a request runs.
class SubmitButton : public QPushButton
{
public:
    explicit SubmitButton(QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();

    BusySpinner *m_spinner;
    bool m_busy = false;
};

class EmailLoginScreen : public QWidget
{
    Q_OBJECT
public:
    // `auth` (the default instance when null) must outlive the requests this form starts.
    explicit EmailLoginScreen(CloudAuth *auth = nullptr, QWidget *parent = nullptr);

    bool isSignUp() const { return m_isSignUp; }
    bool loading() const { return m_loading; }
    bool resetting() const { return m_resetting; }

    // The height the form's column needs, for layouts that scroll it as a whole.
    int contentHeightHint() const;

    // What the main button, "Forgot Password ?" and the mode switch do.
    QCoro::Task<void> submit();
    QCoro::Task<void> resetPassword();
    void toggleMode();

signals:
    // A sign-in or sign-up request has completed or failed (also when nothing was sent because a field failed).
    void submitFinished();
    // A reset request has completed or failed, or none was sent.
    void resetFinished();

private:
    // Shows the rule's text under its field; true when both pass.
    bool validateEmail();
    bool validatePassword();
    void setLoading(bool loading);
    void setResetting(bool resetting);
    void updateTexts();

    QPointer<CloudAuth> m_auth;
    bool m_isSignUp = false;
    bool m_loading = false;
    bool m_resetting = false;
    bool m_emailEdited = false;
    bool m_passwordEdited = false;

    QWidget *m_column;
    QLineEdit *m_email;
    QLabel *m_emailError;
    QLineEdit *m_password;
    QLabel *m_passwordError;
    SubmitButton *m_submit;
    QPushButton *m_forgot;
    QPushButton *m_modeSwitch;
    QPushButton *m_terms;
};

} // namespace pos
