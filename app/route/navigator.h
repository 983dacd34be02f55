#pragma once

// A stack of full pages: the router's top level and each branch of the terminal shell. Routed pages carry the
// location they show; screens opened over them with openScreen() carry none and close with a value.

#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QVariant>

#include <QCoroTask>

namespace pos {

class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    // Page fades of the terminal shell.
    static constexpr int kOpenFadeMs = 300;
    static constexpr int kCloseFadeMs = 600;

    struct Page
    {
        // Empty for a screen opened with openScreen().
        QString location;
        QPointer<QWidget> widget;
        bool error = false;
    };

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Pages fade in when opened and out when closed.
    void setFading(bool fading) { m_fading = fading; }
    bool fading() const { return m_fading; }

    const QList<Page> &pages() const { return m_pages; }
    // The location of the topmost routed page; empty when there is none.
    QString location() const;

    // Shows `widget` over the current page; the navigator owns it.
    void pushPage(QWidget *widget, const QString &location, bool error = false);
    // Removes every page above the first `count`.
    void truncate(qsizetype count);
    void clear() { truncate(0); }
    // Closes the top page (never the only one) with `value`, as the screen's result. False when there was nothing
    // to close.
    bool pop(const QVariant &value = QVariant());

    // The navigator `context` lies on: the nearest one above it.
    static Navigator *nearest(QWidget *context);
    // The location of the routed page `context` lies on, whatever page is on top now: the nearest page above it that
    // carries a location. Empty when it lies on none.
    static QString routedLocationOf(const QWidget *context);
    // Opens `screen` as a full page over the current one on the nearest navigator above `context`, and completes
    // with the value the page closes with (an invalid value when it is closed without one, or goes away). Without a
    // navigator the screen is deleted and the result is none.
    static QCoro::Task<QVariant> openScreen(QWidget *context, QWidget *screen);
    // Closes `screen` (and whatever lies over it) on its navigator with `value`. False when it is not on one.
    static bool closeScreen(QWidget *screen, const QVariant &value = QVariant());

signals:
    // A page was closed by pop() or closeScreen().
    void pagePopped();

private:
    void removePage(const Page &page, const QVariant &value, bool fadeOut);
    void fadeIn(QWidget *widget);
    void fadeOutSnapshot(QWidget *widget);

    QList<Page> m_pages;
    bool m_fading = false;
};

// Tells a screen opened with openScreen() its result. Internal to the navigator.
class PageResult : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~PageResult() override;
    void finish(const QVariant &value);
    bool finished() const { return m_finished; }

signals:
    void done(const QVariant &value);

private:
    bool m_finished = false;
};

} // namespace pos
