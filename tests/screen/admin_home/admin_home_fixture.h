#pragma once

// The administration home's pages (categories, products) over the shared session fixture: each test's own project
// on the document database emulator followed by the real polling listener, the backend and the storage service as
// loopback servers, a scripted picture picker, a fixed clock in London's time zone and a window whose navigator the
// pages open their screens on. The toasts are recorded.

#include "model/store.h"
#include "platform/storage_upload.h"
#include "route/navigator.h"
#include "route/screen_context.h"
#include "support/recording_http_server.h"
#include "support/session_fixture.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>

namespace pos {
class PagedGridHolder;
class PagedGridSource;
class PagedGridView;
} // namespace pos

namespace pos::test {

class AdminHomeTest : public SessionFixture
{
protected:
    // Friday 5 January 2024, 15:07 in London (GMT).
    static constexpr qint64 kNow = 1704467220000;
    static inline const QString kBucket = QStringLiteral("demo-pos.appspot.com");
    static inline const QString kUid = QStringLiteral("owner-uid");

    void SetUp() override;
    void TearDown() override;

    // Opens `page` over the home page of the window, as a screen that closes with a value, and returns it.
    template<typename T>
    T *showPage(T *page)
    {
        Navigator::openScreen(home, page);
        window->show();
        return page;
    }
    // The screen on top of the window's navigator.
    QWidget *topScreen() const;

    // The requests of `method` to `path`, in order.
    QList<RecordedRequest> requestsTo(const QString &method, const QString &path) const;
    static QString queryValue(const RecordedRequest &request, const QString &key);
    static Json bodyOf(const RecordedRequest &request);
    // A reply carrying `result`.
    static ScriptedReply result(const Json &result, int status = 200);
    // The text of the visible label `name` under `root`; "<none>" without one.
    static QString shownText(QWidget *root, const QString &name);

    // The paged lists of the pages. The holder's source once its first page is drawn; null when it shows no grid
    // (a failing test's output then says what it shows).
    static PagedGridSource *settledSource(PagedGridHolder *holder);
    // Clicks the cell of `key` in `row`, scrolled into view first.
    static void clickCell(PagedGridView *grid, int row, const QString &key);

    // A category as the backend lists it, `changes` replacing fields.
    static Json categoryJson(const QString &id, const QString &name, const Json &changes = Json());
    // The business record fixture as a document (no "_id"), administered by the signed-in user and named `name`,
    // its logo on a refusing loopback address; `changes` replace fields.
    Json businessDocument(const QString &name, const Json &changes = Json()) const;
    // A user as the backend and the User collection hold it; without a name when `name` is none.
    static Json userJson(const QString &id, const QString &username, const std::optional<QString> &name);
    // Scripts the storage service to keep every upload.
    void acceptUploads();
    QString storageObjects() const { return QStringLiteral("/v0/b/") + kBucket + QStringLiteral("/o"); }
    static QByteArray pictureBytes();
    // The address of a picture (pictureBytes) that the loopback storage server hands out as `name`.
    QString servedPicture(const QString &name);

    RecordingHttpServer storageServer;
    std::unique_ptr<PollingQueryListener> queryListener;
    std::unique_ptr<RestStorageUploader> uploader;
    ImageUploadServices upload;
    ImagePicker picker;
    // What the picker hands over, in turn; none once empty.
    QList<std::optional<ImageFile>> picks;
    int pickerOpened = 0;
    ScreenContext context;
    StoreModel store;
    std::unique_ptr<QMainWindow> window;
    Navigator *navigator = nullptr;
    // The routed page under the screens the tests open.
    QWidget *home = nullptr;

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

} // namespace pos::test
