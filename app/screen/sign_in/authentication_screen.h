#pragma once

// The administrator sign-in page: an illustration beside the e-mail form, or above it on narrow windows.

#include <QWidget>

class QScrollArea;

namespace pos {

class CloudAuth;
class EmailLoginScreen;

// The widest window that still stacks the illustration above the form: the last width of the "TABLET" band.
inline constexpr int kTabletLastWidth = 991;

// A drawn bill on a tinted card, kept at 16:9 within whatever box it is given.
class BillIllustration : public QWidget
{
public:
    explicit BillIllustration(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class AuthenticationScreen : public QWidget
{
    Q_OBJECT
public:
    // `auth`: the default instance when null.
    explicit AuthenticationScreen(CloudAuth *auth = nullptr, QWidget *parent = nullptr);

    // Whether the illustration and the form stand side by side (windows wider than kTabletLastWidth).
    bool isSideBySide() const { return m_sideBySide; }
    EmailLoginScreen *form() const { return m_form; }
    BillIllustration *illustration() const { return m_illustration; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange(bool sideBySide);
    void sizeStackedParts();

    BillIllustration *m_illustration;
    EmailLoginScreen *m_form;
    QScrollArea *m_stack;
    QWidget *m_stackContent;
    QWidget *m_row;
    bool m_sideBySide = false;
    bool m_arranged = false;
};

} // namespace pos
