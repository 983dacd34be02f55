/*
 * Awaits a save request and turns its outcome into a toast, a closed page or a page ready for
 * another try.
 */
#include "widget/controls/form_save.h"

#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "util/toast.h"

#include <QPointer>
#include <QWidget>

namespace pos {

QCoro::Task<bool> finishFormSave(QWidget *page, QCoro::Task<ApiResponse> request, QString successText,
                                 std::function<void(bool)> setBusy)
{
    // The page may be destroyed during the wait, so it is tested before setBusy or closeScreen is
    // called.
    QPointer<QWidget> self(page);
    try {
        const ApiResponse reply = co_await std::move(request);
        if (reply.isSuccess()) {
            toast(successText, 3, true);
            if (self) {
                setBusy(false);
                Navigator::closeScreen(self, true);
            }
            co_return true;
        }
        toast(reply.message);
    } catch (const std::exception &error) {
        // With the page gone an error ends here without being shown.
        if (!self)
            co_return false;
        handleError(error);
    }
    if (self)
        setBusy(false);
    co_return false;
}

} // namespace pos
