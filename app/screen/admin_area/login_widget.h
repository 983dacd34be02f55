#pragma once

// The page shown after a cloud sign-in while the backend has not yet made the user's record: it registers the
// sign-in and this device's messaging token with the backend once when first shown, again at each tap on the page,
// and offers "Logout". The page is replaced when the user's document arrives.

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <memory>

class QPushButton;

namespace pos {

class CloudAuth;
class MessagingTokenSource;

class LoginWidget : public QWidget
{
    Q_OBJECT
public:
    // What both tokens become when they can't be had.
    static inline const QString kNotReceived = QStringLiteral("not_recieved");

    // `auth`: the default instance when null; `messaging`: the installed messaging source when null.
    explicit LoginWidget(CloudAuth *auth = nullptr, std::shared_ptr<MessagingTokenSource> messaging = nullptr,
                         QWidget *parent = nullptr);

    // Asks for both tokens and sends postLogin. The reply is not read: the user's document brings the outcome.
    QCoro::Task<void> login();
    // How many login steps have been started.
    int loginSteps() const { return m_loginSteps; }

signals:
    void loginStepFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<CloudAuth> m_auth;
    std::shared_ptr<MessagingTokenSource> m_messaging;
    QPushButton *m_logout;
    bool m_shownOnce = false;
    int m_loginSteps = 0;
};

} // namespace pos
