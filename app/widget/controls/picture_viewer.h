#pragma once

// A picture shown full size over the window: loaded through the shared picture cache, a drawn placeholder when it
// cannot be had; the wheel, "+" and "-" zoom between a tenth and eight times, "0" fits it again; Escape or a
// click on the close button closes it.

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QScrollArea;

namespace pos {

class PictureViewer : public QDialog
{
    Q_OBJECT
public:
    static constexpr double kMinimumZoom = 0.1;
    static constexpr double kMaximumZoom = 8.0;

    explicit PictureViewer(const QString &address, QWidget *parent = nullptr);
    // A picture held here (a picked file not yet uploaded): the placeholder when the bytes are no picture.
    explicit PictureViewer(const QByteArray &bytes, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomBy(double factor);
    // Whether the picture came (else the placeholder shows).
    bool hasPicture() const { return m_loaded; }
    bool isShowingPlaceholder() const { return m_placeholderShown; }

    // Opens a viewer of `address` over `parent`'s window.
    static PictureViewer *open(const QString &address, QWidget *parent);
    static PictureViewer *openBytes(const QByteArray &bytes, QWidget *parent);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setUp();
    void showImage(const QImage &image, bool placeholder);
    void redraw();

    QScrollArea *m_scroll;
    QLabel *m_picture;
    QImage m_image;
    double m_zoom = 1.0;
    bool m_loaded = false;
    bool m_placeholderShown = false;
};

} // namespace pos
