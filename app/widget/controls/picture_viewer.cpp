/*
 * Shows one picture in a scrolling black dialog, at its own size times a zoom factor. Both
 * constructors build the widgets with setUp() and hand a picture to showImage(): at once for
 * bytes, from the cache's callback for an address. Each new picture or zoom ends in redraw(),
 * which scales from the kept original, so repeated zooming does not add up scaling losses.
 */
#include "widget/controls/picture_viewer.h"

#include "widget/controls/fixed_size_network_image.h"
#include "widget/network_image.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace pos {

namespace {

// The application's one placeholder picture, at a size worth looking at full screen.
QImage placeholderPicture()
{
    return FixedSizeNetworkImage::placeholderPicture().toImage().scaled(320, 320, Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation);
}

} // namespace

PictureViewer::PictureViewer(const QString &address, QWidget *parent)
    : QDialog(parent)
    , m_scroll(new QScrollArea(this))
    , m_picture(new QLabel(m_scroll))
{
    setUp();
    // Set before load(), so that an answer given at once would replace this text and not be
    // overwritten by it.
    m_picture->setText(QStringLiteral("Loading ..."));
    QPointer<PictureViewer> self(this);
    // The dialog may be closed and deleted before the answer comes, hence the guarded pointer.
    NetworkImageCache::instance().load(address, this, [self](const std::optional<QImage> &image) {
        if (!self)
            return;
        if (image && !image->isNull())
            self->showImage(*image, false);
        else
            self->showImage(placeholderPicture(), true);
    });
}

PictureViewer::PictureViewer(const QByteArray &bytes, QWidget *parent)
    : QDialog(parent)
    , m_scroll(new QScrollArea(this))
    , m_picture(new QLabel(m_scroll))
{
    setUp();
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        showImage(placeholderPicture(), true);
    else
        showImage(image, false);
}

void PictureViewer::setUp()
{
    setObjectName(QStringLiteral("pictureViewer"));
    setStyleSheet(QStringLiteral("#pictureViewer { background: black; }"));
    m_picture->setObjectName(QStringLiteral("viewerPicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    // The scroll area does not resize its widget by default: the label keeps the size redraw()
    // gives it, and scroll bars appear once it outgrows the view.
    m_scroll->setWidget(m_picture);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("background: black;"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeViewer"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(close, 0, Qt::AlignRight);
    layout->addWidget(m_scroll, 1);
}

PictureViewer *PictureViewer::open(const QString &address, QWidget *parent)
{
    auto *viewer = new PictureViewer(address, parent ? parent->window() : nullptr);
    // The viewer deletes itself when closed, so a caller that keeps the returned pointer needs a
    // QPointer.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        viewer->resize(parent->window()->size());
    // Qualified because the static open() hides the base class's; it returns at once, without
    // waiting for the dialog to close.
    viewer->QDialog::open();
    return viewer;
}

PictureViewer *PictureViewer::openBytes(const QByteArray &bytes, QWidget *parent)
{
    auto *viewer = new PictureViewer(bytes, parent ? parent->window() : nullptr);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        viewer->resize(parent->window()->size());
    viewer->QDialog::open();
    return viewer;
}

void PictureViewer::showImage(const QImage &image, bool placeholder)
{
    m_image = image;
    // Both flags are false while an address is still loading.
    m_loaded = !placeholder;
    m_placeholderShown = placeholder;
    redraw();
}

void PictureViewer::setZoom(double zoom)
{
    // At 8.0 a further step of 1.25 asks for 10.0 and stays at 8.0.
    m_zoom = qBound(kMinimumZoom, zoom, kMaximumZoom);
    redraw();
}

void PictureViewer::zoomBy(double factor)
{
    setZoom(m_zoom * factor);
}

void PictureViewer::redraw()
{
    // A zoom set while loading is kept in m_zoom and applied when the picture comes.
    if (m_image.isNull())
        return;
    // At least one pixel each way: 2000 x 4 at 0.1 rounds to 200 x 0 and becomes 200 x 1.
    const QSize size = (QSizeF(m_image.size()) * m_zoom).toSize().expandedTo(QSize(1, 1));
    m_picture->setPixmap(QPixmap::fromImage(m_image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_picture->resize(size);
}

void PictureViewer::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch is 120; smaller deltas divide to 0 and do not zoom. 240 gives two steps,
    // a factor of 1.5625.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        zoomBy(std::pow(1.25, steps));
    event->accept();
}

void PictureViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(1.25);
        return;
    case Qt::Key_Minus:
        // The inverse of 1.25, so "-" undoes one "+" within the limits.
        zoomBy(0.8);
        return;
    case Qt::Key_0:
        setZoom(1.0);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace pos
