#include "widget/controls/image_picking.h"

#include "platform/platform_helpers.h"

#include <QWidget>

#include <stdexcept>

namespace pos {

QCoro::Task<std::optional<std::optional<ImageFile>>> pickImageOver(const ScreenContext &services, QWidget *context)
{
    if (!services.pickImage || !*services.pickImage)
        co_return std::nullopt;
    const ImagePicker picker = *services.pickImage;
    try {
        std::optional<ImageFile> picked = co_await picker(context);
        co_return std::optional<std::optional<ImageFile>>(std::move(picked));
    } catch (const std::exception &error) {
        handleError(error);
    }
    // A failed pick picks nothing, as a cancelled one: a picture picked before is dropped.
    co_return std::optional<std::optional<ImageFile>>(std::optional<ImageFile>());
}

QPixmap pickedPicturePreview(const ImageFile &file, QSize box)
{
    QPixmap pixmap;
    if (!pixmap.loadFromData(file.bytes))
        return {};
    return pixmap.scaled(box.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QCoro::Task<QString> uploadPickedPicture(const ScreenContext &services, ImageFile file)
{
    if (!services.upload)
        throw std::runtime_error("Pictures cannot be uploaded here");
    return uploadImage(std::move(file), *services.upload);
}

} // namespace pos
