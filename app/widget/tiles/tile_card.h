#pragma once

// The pieces the listing tiles share: the bordered card that plays the tap sound and runs its callback when tapped,
// the square line image, and the "Add to cart" button.

#include <QFrame>
#include <QString>
#include <QToolButton>

#include <functional>

namespace pos {

class AudioFeedBackInkWell;
class NetworkImage;

// A bordered card with rounded corners (10) whose whole area is an AudioFeedBackInkWell: a tap starts the tap sound
// and runs the callback. A callback that throws is written to the debug console and the card stays usable.
class TileCard : public QFrame
{
public:
    explicit TileCard(std::function<void()> onTap, QWidget *parent = nullptr);

    // Where the tile lays out its row.
    QWidget *content() const { return m_content; }
    AudioFeedBackInkWell *inkWell() const { return m_inkWell; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AudioFeedBackInkWell *m_inkWell = nullptr;
    QWidget *m_content = nullptr;
};

// How a line image fills its square and what stands in for it when it cannot be shown.
enum class TileImageFit { cover, fill };
enum class TileImageFailure { placeholder, errorIcon };

// The 100 by 100 image of a tile with corners of 12.
class TileImage : public QWidget
{
public:
    TileImage(QString address, TileImageFit fit, TileImageFailure failure, QWidget *parent = nullptr);
    QString address() const { return m_address; }
    NetworkImage *image() const { return m_image; }

private:
    QString m_address;
    NetworkImage *m_image = nullptr;
};

// The icon button with a cart icon and the tooltip "Add to cart"; pressing it starts the tap sound and runs the
// callback.
QToolButton *makeAddToCartButton(std::function<void()> onTap, QWidget *parent);

} // namespace pos
