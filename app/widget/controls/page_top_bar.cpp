#include "widget/controls/page_top_bar.h"

#include "route/loading_widget.h"
#include "route/navigator.h"
#include "widget/drawn_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

namespace {

// Both shapes are centred on (12, 12), so the button looks balanced with either; any value but
// back gives the cross.
QIcon leadingIcon(PageTopBar::Leading leading)
{
    const QColor ink(0x42, 0x42, 0x42);
    if (leading == PageTopBar::Leading::back) {
        return drawnIcon(
            [](QPainter *painter, const QColor &) {
                painter->drawLine(QPointF(19, 12), QPointF(5, 12));
                painter->drawLine(QPointF(11, 6), QPointF(5, 12));
                painter->drawLine(QPointF(11, 18), QPointF(5, 12));
            },
            ink, DesignBoxFit::centredSquare);
    }
    return drawnIcon(
        [](QPainter *painter, const QColor &) {
            painter->drawLine(QPointF(6, 6), QPointF(18, 18));
            painter->drawLine(QPointF(18, 6), QPointF(6, 18));
        },
        ink, DesignBoxFit::centredSquare);
}

} // namespace

PageTopBar::PageTopBar(const QString &title, QWidget *page, Leading leading, QWidget *parent)
    : QFrame(parent)
    , m_leading(new QToolButton(this))
    , m_title(new QLabel(title, this))
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("pageTopBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#pageTopBar { background: white; border-bottom: 1px solid #E0E0E0; }"));
    m_row->setContentsMargins(8, 6, 12, 6);
    m_row->setSpacing(8);

    m_leading->setObjectName(leading == Leading::back ? QStringLiteral("backButton") : QStringLiteral("closeButton"));
    m_leading->setIcon(leadingIcon(leading));
    m_leading->setIconSize(QSize(24, 24));
    m_leading->setAutoRaise(true);
    m_leading->setCursor(Qt::PointingHandCursor);
    // Becomes null if the page is destroyed before the bar, and a click then does nothing.
    QPointer<QWidget> closed(page);
    connect(m_leading, &QToolButton::clicked, this, [closed] {
        if (closed)
            Navigator::closeScreen(closed);
    });
    m_row->addWidget(m_leading);

    m_title->setObjectName(QStringLiteral("topBarTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    // Lets the title shrink below its text's width in a narrow window, while the stretch of 1
    // below pushes later widgets to the bar's end.
    m_title->setMinimumWidth(1);
    m_row->addWidget(m_title, 1);
}

void PageTopBar::addTrailing(QWidget *widget)
{
    m_row->addWidget(widget);
}

// The page is returned without a parent, so the caller has to take it over.
QWidget *pendingScreen(const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("pendingScreen"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bar is made without a parent and becomes the page's child through the layout; `page`
    // here is what the back arrow closes.
    column->addWidget(new PageTopBar(title, page, PageTopBar::Leading::back));
    column->addWidget(new LoadingWidget(page), 1);
    return page;
}

} // namespace pos
