/*
 * Serves a form's picture from choice to upload: pickImageOver runs the picker,
 * pickedPicturePreview decodes and scales the chosen bytes, cameraSign draws the sign for an empty
 * card, and uploadPickedPicture hands the file to the uploader of the screen context.
 */
#include "widget/controls/image_picking.h"

#include "platform/platform_helpers.h"

#include <QPainter>
#include <QWidget>

#include <stdexcept>

namespace pos {

QCoro::Task<std::optional<std::optional<ImageFile>>> pickImageOver(const ScreenContext *services, QWidget *context)
{
    if (!services || !services->pickImage || !*services->pickImage)
        co_return std::nullopt;
    // Copied into the coroutine, so the function being awaited does not depend on the context
    // keeping it.
    const ImagePicker picker = *services->pickImage;
    try {
        std::optional<ImageFile> picked = co_await picker(context);
        // The outer value says that a picker ran, the inner one whether it gave a file; a
        // cancelled pick is a present outer value with an empty inner one.
        co_return std::optional<std::optional<ImageFile>>(std::move(picked));
    } catch (const std::exception &error) {
        handleError(error);
    }
    // A failed pick picks nothing, as a cancelled one: a picture picked before is dropped.
    co_return std::optional<std::optional<ImageFile>>(std::optional<ImageFile>());
}

QPixmap cameraSign(int side, const QColor &background)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The shapes are laid out on a grid of 24 units. At a side of 48 a unit is 2 pixels, and the
    // body starts at 4, 14 and measures 40 by 26.
    const qreal s = side / 24.0;
    painter.drawRoundedRect(QRectF(2 * s, 7 * s, 20 * s, 13 * s), 2 * s, 2 * s);
    painter.drawRect(QRectF(8 * s, 4.5 * s, 8 * s, 3 * s));
    painter.setBrush(background);
    painter.drawEllipse(QPointF(12 * s, 13.5 * s), 4 * s, 4 * s);
    return pixmap;
}

QPixmap pickedPicturePreview(const ImageFile &file, QSize box)
{
    QPixmap pixmap;
    if (!pixmap.loadFromData(file.bytes))
        return {};
    // An empty box is raised to 1 by 1, since scaling to an empty size gives a null picture. A
    // picture of 400 by 200 in a box of 100 by 100 becomes 100 by 50.
    return pixmap.scaled(box.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Not a coroutine itself: it returns the task of uploadImage, so the exception below is thrown by
// the call and not when the task is awaited.
QCoro::Task<QString> uploadPickedPicture(const ScreenContext *services, ImageFile file)
{
    if (!services || !services->upload)
        throw std::runtime_error("Pictures cannot be uploaded here");
    return uploadImage(std::move(file), *services->upload);
}

} // namespace pos
