/*
 * Keeps m_pages, bottom page first, in step with the widget stack and lets a coroutine wait for
 * the value a screen closes with. openScreen() attaches a PageResult to the screen through a
 * dynamic property, pushes the screen and waits. closeScreen() clears what lies above and calls
 * pop(), which goes through removePage(), where the result is found again and finished. Routed
 * pages take the same path without a result.
 */
#include "route/navigator.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

#include <QCoroSignal>

namespace pos {

namespace {

constexpr const char *kResultProperty = "posPageResult";

PageResult *resultOf(QWidget *widget)
{
    return widget ? widget->property(kResultProperty).value<PageResult *>() : nullptr;
}

} // namespace

PageResult::~PageResult()
{
    // A result destroyed unfinished still reports an invalid value, so the waiter completes; after
    // an earlier finish this does nothing.
    finish(QVariant());
}

void PageResult::finish(const QVariant &value)
{
    if (m_finished)
        return;
    // Set before the signal, so a handler that gets back here emits nothing more.
    m_finished = true;
    emit done(value);
}

Navigator::Navigator(QWidget *parent)
    : QStackedWidget(parent)
{
}

Navigator::~Navigator()
{
    // Runs before the base destructor deletes the child pages, so results finish while their
    // screens still exist.
    for (const Page &page : std::as_const(m_pages)) {
        if (PageResult *result = resultOf(page.widget))
            result->finish(QVariant());
    }
}

QString Navigator::location() const
{
    for (qsizetype i = m_pages.size() - 1; i >= 0; --i) {
        if (!m_pages.at(i).location.isEmpty())
            return m_pages.at(i).location;
    }
    return QString();
}

void Navigator::pushPage(QWidget *widget, const QString &location, bool error)
{
    addWidget(widget);
    setCurrentWidget(widget);
    m_pages.append({location, widget, error});
    if (m_fading)
        fadeIn(widget);
}

void Navigator::truncate(qsizetype count)
{
    // Each page leaves the list before its result is finished, so handlers find m_pages without
    // it.
    while (m_pages.size() > count)
        removePage(m_pages.takeLast(), QVariant(), false);
    if (!m_pages.isEmpty() && m_pages.last().widget)
        setCurrentWidget(m_pages.last().widget);
}

bool Navigator::pop(const QVariant &value)
{
    if (m_pages.size() < 2)
        return false;
    const Page page = m_pages.takeLast();
    // The page below becomes current first, so the closing picture fades out over it.
    if (m_pages.last().widget)
        setCurrentWidget(m_pages.last().widget);
    removePage(page, value, m_fading);
    emit pagePopped();
    return true;
}

void Navigator::removePage(const Page &page, const QVariant &value, bool fadeOut)
{
    if (!page.widget)
        return;
    if (fadeOut && isVisible())
        fadeOutSnapshot(page.widget);
    removeWidget(page.widget);
    if (PageResult *result = resultOf(page.widget))
        result->finish(value);
    // Later, since the call may come from the screen's own handler.
    page.widget->deleteLater();
}

void Navigator::fadeIn(QWidget *widget)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    // As the effect's child, the animation goes when the effect is removed.
    auto *animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(kOpenFadeMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // Once shown, the page paints without the effect.
    connect(animation, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start();
}

void Navigator::fadeOutSnapshot(QWidget *widget)
{
    // The closed page goes at once; a picture of it fades out over what is now shown.
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("closingPage"));
    // Clicks during the fade reach the page beneath.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setPixmap(widget->grab());
    picture->setGeometry(rect());
    auto *effect = new QGraphicsOpacityEffect(picture);
    effect->setOpacity(1.0);
    picture->setGraphicsEffect(effect);
    picture->show();
    picture->raise();
    auto *animation = new QPropertyAnimation(effect, "opacity", picture);
    animation->setDuration(kCloseFadeMs);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    connect(animation, &QPropertyAnimation::finished, picture, &QObject::deleteLater);
    animation->start();
}

Navigator *Navigator::nearest(QWidget *context)
{
    // Starts with `context` itself, so a navigator passed in is its own answer.
    for (QWidget *widget = context; widget != nullptr; widget = widget->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(widget))
            return navigator;
    }
    return nullptr;
}

QString Navigator::routedLocationOf(const QWidget *context)
{
    for (const QWidget *widget = context; widget != nullptr; widget = widget->parentWidget()) {
        // Only a widget directly inside a navigator can be one of its pages. An opened screen has
        // no location, so the climb goes on to an outer navigator.
        const auto *navigator = qobject_cast<const Navigator *>(widget->parentWidget());
        if (!navigator)
            continue;
        for (const Page &page : navigator->m_pages) {
            if (page.widget == widget && !page.location.isEmpty())
                return page.location;
        }
    }
    return {};
}

QCoro::Task<QVariant> Navigator::openScreen(QWidget *context, QWidget *screen)
{
    QPointer<Navigator> navigator = nearest(context);
    if (!navigator) {
        delete screen;
        co_return QVariant();
    }
    // The result is the screen's child and is attached before the push, so removePage() can find
    // it from the start.
    auto *result = new PageResult(screen);
    screen->setProperty(kResultProperty, QVariant::fromValue(result));
    navigator->pushPage(screen, QString());
    // Emitted once: on closing, or without a value when the screen goes away by any other way. Awaited on an object
    // of this frame's own: the awaited signal's resume is queued to its sender, and a result destroyed with its
    // screen (the navigator going) would take that resume with it.
    PageResult relay;
    connect(result, &PageResult::done, &relay, &PageResult::finish, Qt::DirectConnection);
    const QVariant value = co_await qCoro(&relay, &PageResult::done);
    co_return value;
}

bool Navigator::closeScreen(QWidget *screen, const QVariant &value)
{
    // Starting from the parent keeps a screen that is itself a navigator from being searched for
    // among its own pages.
    Navigator *navigator = nearest(screen ? screen->parentWidget() : nullptr);
    if (!navigator)
        return false;
    qsizetype at = -1;
    for (qsizetype i = 0; i < navigator->m_pages.size(); ++i) {
        if (navigator->m_pages.at(i).widget == screen)
            at = i;
    }
    if (at <= 0)
        return false;
    // With pages home, A, B and C, closing A gives at = 1: C and B go without fading and with
    // invalid values, then pop() closes A with `value`.
    while (navigator->m_pages.size() > at + 1)
        navigator->removePage(navigator->m_pages.takeLast(), QVariant(), false);
    return navigator->pop(value);
}

} // namespace pos
