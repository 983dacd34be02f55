#pragma once

// A picture from an address drawn 50 by 50, stretched to fill the box: a placeholder (cropped to cover the box)
// while it loads, an error sign when it cannot be loaded.

#include "widget/network_image.h"

namespace pos {

class FixedSizeNetworkImage : public NetworkImage
{
    Q_OBJECT
public:
    explicit FixedSizeNetworkImage(const QString &address, QWidget *parent = nullptr);

    // The placeholder shown while loading: a soft grey picture with a landscape sign.
    static QPixmap placeholderPicture();
};

} // namespace pos
