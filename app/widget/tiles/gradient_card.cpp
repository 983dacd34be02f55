/*
 * Turns a left click released inside a fixed-size card, or Space, Return or Enter while it has the
 * focus, into a run of the card's stored action, and lays such cards out on a menu page. Both
 * input handlers meet in tap(), which logs a std::exception from the action instead of letting it
 * escape into Qt's event handling. makeTileMenuPage takes finished cards and only arranges them.
 */
#include "widget/tiles/gradient_card.h"

#include "widget/tiles/flow_layout.h"

#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace pos {

GradientCard::GradientCard(QString title, std::function<void()> onTap, QWidget *parent)
    : QFrame(parent)
    , m_title(std::move(title))
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("gradientCard"));
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The selector matches by object name, so a subclass that renames the card must set its own
    // sheet or lose the background and corners.
    setStyleSheet(QStringLiteral("#gradientCard { background: palette(base); border-radius: 12px; }"));
    // Elevation 5.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);

    m_label = new QLabel(m_title, this);
    m_label->setObjectName(QStringLiteral("gradientCardTitle"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(false);
    QFont font = m_label->font();
    font.setPixelSize(20); // logical pixels, as the other screens size their text
    font.setWeight(QFont::Bold);
    m_label->setFont(font);
    // The label fills the card, so mouse events must pass through it to reach mouseReleaseEvent.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
}

void GradientCard::tap()
{
    // An empty std::function would throw when called; a card without an action ignores taps.
    if (!m_onTap)
        return;
    // A copy: the action may replace the page that holds this tile.
    const std::function<void()> action = m_onTap;
    try {
        action();
    } catch (const std::exception &error) {
        qDebug() << "Menu tile action failed:" << error.what();
    }
}

void GradientCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed, even outside it, so dragging off the
    // card before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    QFrame::mouseReleaseEvent(event);
}

void GradientCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tap();
        return;
    }
    QFrame::keyPressEvent(event);
}

QWidget *makeTileMenuPage(const QList<GradientCard *> &tiles, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("tileMenuPage"));
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(page);
    // Equal stretches above and below keep the rows vertically centred.
    outer->addStretch();
    auto *row = new QWidget(page);
    auto *flow = new FlowLayout(row, 20, 20);
    flow->setCentred(true);
    for (GradientCard *tile : tiles)
        flow->addWidget(tile);
    outer->addWidget(row);
    outer->addStretch();
    return page;
}

} // namespace pos
