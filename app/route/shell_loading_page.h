#pragma once

// The page a terminal route shows while the session's store or terminal is missing: "Loading ..." centred. The
// shell's own routes and the feature modules' routes that take a shell path show the same page.

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace pos {

inline QWidget *buildShellLoadingPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("loadingPage"));
    auto *column = new QVBoxLayout(page);
    auto *text = new QLabel(QStringLiteral("Loading ..."), page);
    text->setObjectName(QStringLiteral("loadingPageText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return page;
}

} // namespace pos
