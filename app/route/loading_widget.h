#pragma once

#include <QWidget>

namespace pos {

// The shared busy page (four turning dots and the waiting text): shown while a page waits for its data, and for
// every route whose screen is still to come.
class LoadingWidget : public QWidget
{
public:
    explicit LoadingWidget(QWidget *parent = nullptr);
};

} // namespace pos
