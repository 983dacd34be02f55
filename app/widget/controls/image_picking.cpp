#include "widget/controls/image_picking.h"

#include "platform/platform_helpers.h"

#include <QWidget>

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

} // namespace pos
