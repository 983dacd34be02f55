#pragma once

// The top bar of a page pushed over another: a button at the start that closes the page without a result, the
// page's title, and whatever the page puts at the bar's end (its own actions).

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace pos {

class PageTopBar : public QFrame
{
    Q_OBJECT
public:
    // How the leading button looks: a cross (a form that is left unsaved) or an arrow back (a page that is read).
    enum class Leading { close, back };

    // `page` is the page the leading button closes.
    PageTopBar(const QString &title, QWidget *page, Leading leading = Leading::close, QWidget *parent = nullptr);

    QToolButton *leadingButton() const { return m_leading; }
    QLabel *titleLabel() const { return m_title; }
    // Adds `widget` at the bar's end, after what was added before.
    void addTrailing(QWidget *widget);

private:
    QToolButton *m_leading;
    QLabel *m_title;
    QHBoxLayout *m_row;
};

// A page whose screen is still to come: this bar, with the title and a back arrow, over the shared busy page.
QWidget *pendingScreen(const QString &title);

} // namespace pos
