/*
 * Asks for a picture source in a dialog, then runs the matching picker and passes its picture on.
 * pickImage() is one coroutine that suspends first on the dialog and then on the file chooser or a
 * WindowsCam screen. The dialog's buttons only close it with a PickImageSource number, which the
 * code after the wait reads back and branches on. Widgets can go during a wait, so they are held
 * through QPointers.
 */
#include "widget/windows_camera/pick_image.h"

#include "custom_alert_dialog/custom_alert_dialog.h"
#include "platform/dialog_wait.h"
#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "widget/windows_camera/windows_cam.h"

#include <QPointer>
#include <QStyle>

namespace pos {

// Named outside the unnamed namespace: a coroutine's frame holds one (util/logging.h says why).
enum class PickImageSource { none, gallery, camera };

QCoro::Task<std::optional<ImageFile>> pickImage(QWidget *context, CameraService *camera)
{
    QPointer<QWidget> guard(context);
    // The button actions are built before the dialog they close, so they share this slot, which is
    // filled once the dialog exists and turns null when it is destroyed.
    auto holder = std::make_shared<QPointer<CustomAlertDialog>>();
    const std::function<std::function<void()>(PickImageSource)> choose = [holder](PickImageSource source) {
        return [holder, source] {
            if (*holder)
                (*holder)->closeWithValue(int(source));
        };
    };
    CustomAlertDialogButtons buttons{
        std::make_shared<CancelAlertDialogButton>(choose(PickImageSource::none)),
        std::make_shared<AlertDialogCustomButton>(QStringLiteral("Gallery"), choose(PickImageSource::gallery),
                                                  context->style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                  QColor(0x21, 0x96, 0xf3)),
        std::make_shared<AlertDialogCustomButton>(QStringLiteral("Camera"), choose(PickImageSource::camera),
                                                  context->style()->standardIcon(QStyle::SP_DesktopIcon),
                                                  QColor(0x4c, 0xaf, 0x50))};
    auto *dialog = new CustomAlertDialog(std::move(buttons), QStringLiteral("Pick Image"),
                                         QStringLiteral("Choose the image source."), nullptr, QColor(0x21, 0x96, 0xf3),
                                         context->style()->standardIcon(QStyle::SP_FileDialogContentsView), {}, false,
                                         context->window());
    dialog->setObjectName(QStringLiteral("pickImageDialog"));
    *holder = dialog;
    const std::optional<int> outcome = co_await openDialogAndWait(dialog);
    if (!outcome || !*holder || !guard)
        co_return std::nullopt;
    const std::optional<QVariant> value = (*holder)->value();
    (*holder)->deleteLater();
    // A dialog closed without a value counts as none; otherwise the number maps back, so 1 is
    // gallery and 2 is camera.
    const PickImageSource source = value ? PickImageSource(value->toInt()) : PickImageSource::none;
    try {
        if (source == PickImageSource::gallery) {
            std::optional<ImageFile> picked = co_await pickImageFromFiles(guard);
            co_return picked;
        }
        if (source == PickImageSource::camera) {
            const QVariant picture = co_await Navigator::openScreen(guard, new WindowsCam(camera));
            // Leaving the capture screen by its back arrow gives no ImageFile, so control falls
            // through to the empty result.
            if (picture.canConvert<ImageFile>())
                co_return picture.value<ImageFile>();
        }
    } catch (const std::exception &error) {
        // A failure is shown here and then ends like a cancel: the caller gets an empty result and
        // no exception.
        handleError(error);
    }
    co_return std::nullopt;
}

} // namespace pos
