#include "route/loading_widget.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace pos {

LoadingWidget::LoadingWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingWidget"));
    auto *layout = new QVBoxLayout(this);
    auto *indicator = new QProgressBar(this);
    indicator->setObjectName(QStringLiteral("loadingIndicator"));
    // A range of 0 to 0 makes the bar a busy indicator.
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedWidth(160);
    layout->addStretch();
    layout->addWidget(indicator, 0, Qt::AlignCenter);
    layout->addStretch();
}

} // namespace pos
