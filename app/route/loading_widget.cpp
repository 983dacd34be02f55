/*
 * Fills a plain widget edge to edge with one busy indicator, which the widget owns and the layout
 * resizes along with it.
 */
#include "route/loading_widget.h"

#include "widget/busy_indicator.h"

#include <QVBoxLayout>

namespace pos {

LoadingWidget::LoadingWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new LoadingContent(this);
    content->setObjectName(QStringLiteral("loadingIndicator"));
    layout->addWidget(content);
}

} // namespace pos
