#pragma once

// What "/" shows while the session loads. A tap anywhere loads the session again; the route rules leave this page
// by themselves once loading ends.

#include <QWidget>

namespace pos {

class AuthenticationProvider;

class LandingScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LandingScreen(AuthenticationProvider &session, QWidget *parent = nullptr);

    // What a tap runs: the session's load, again.
    void retry();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    AuthenticationProvider &m_session;
};

} // namespace pos
