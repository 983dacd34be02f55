#pragma once

// The administration screens' set-up over the shared session fixture: a real administrator signed in on the run's
// sign-in emulator (suites whose name holds "AuthEmulator"), the document database emulator (each test its own
// project) followed by the real polling listener at a short interval, the backend and the storage service as
// loopback servers, and the toasts recorded.

#include "screen/admin_area/admin_services.h"
#include "support/session_fixture.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <optional>

namespace pos::test {

class AdminScreenTest : public SessionFixture
{
protected:
    static inline const QString kBucket = QStringLiteral("demo-pos.appspot.com");

    void SetUp() override;

    // Signs a new administrator up on the sign-in emulator; its id is `uid`.
    void signIn() { signInAdministrator(); }
    // The screens' services over this fixture's parts; `picks` is what the picture picker hands over, in turn.
    AdminServices services();

    // The store fixture named `name`, listed for `admins`.
    static Json storeDocument(const QString &name, const Json &admins, const Json &changes = Json());
    // A User document as the backend writes it once the profile exists.
    static Json userDocument(const Json &changes = Json());

    // Scripts the storage service to accept every upload, answering with a download token.
    void acceptUploads();
    QString storageObjects() const { return QStringLiteral("/v0/b/") + kBucket + QStringLiteral("/o"); }

    // A small picture's bytes (PNG).
    static QByteArray pictureBytes();

    // The visible widget named `name` below `root` (or the active modal dialog).
    template<typename T>
    static T *find(QWidget *root, const QString &name);

    RecordingHttpServer storageServer;
    QList<std::optional<ImageFile>> picks;
    int pickerOpened = 0;
};

template<typename T>
T *AdminScreenTest::find(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

} // namespace pos::test
