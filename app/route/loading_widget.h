#pragma once

#include <QWidget>

namespace pos {

// A centred busy indicator: shown while a page waits for its data, and for every route whose screen is still to
// come.
class LoadingWidget : public QWidget
{
public:
    explicit LoadingWidget(QWidget *parent = nullptr);
};

} // namespace pos
