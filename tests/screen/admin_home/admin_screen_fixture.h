#pragma once

// The administration screens' set-up: a real administrator signed in on the run's sign-in emulator (suites whose
// name holds "AuthEmulator"), the real document database client against the document database emulator (each test
// its own project), the real polling listener at a short interval, the backend and the storage service as loopback
// servers, and the toasts recorded.

#include "platform/cloud_auth_rest.h"
#include "platform/document_database.h"
#include "platform/document_listener.h"
#include "screen/admin_home/admin_services.h"
#include "support/recording_http_server.h"
#include "support/recording_toast_sink.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

#include <QWidget>

namespace pos::test {

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class AdminScreenTest : public ::testing::Test
{
protected:
    static constexpr auto kInterval = std::chrono::milliseconds(50);
    static inline const QString kBucket = QStringLiteral("demo-pos.appspot.com");

    AdminScreenTest();
    void SetUp() override;
    void TearDown() override;

    // Signs a new administrator up on the sign-in emulator; its id is `uid`.
    void signIn();
    // The screens' services over this fixture's parts; `picks` is what the picture picker hands over, in turn.
    AdminServices services();

    void write(const QString &path, const nlohmann::ordered_json &data);
    // The store fixture named `name`, listed for `admins`.
    static nlohmann::ordered_json storeDocument(const QString &name, const nlohmann::ordered_json &admins,
                                                const nlohmann::ordered_json &changes = nlohmann::ordered_json());
    // A User document as the backend writes it once the profile exists.
    static nlohmann::ordered_json userDocument(const nlohmann::ordered_json &changes = nlohmann::ordered_json());

    // Scripts the storage service to accept every upload, answering with a download token.
    void acceptUploads();
    QString storageObjects() const { return QStringLiteral("/v0/b/") + kBucket + QStringLiteral("/o"); }

    // A small picture's bytes (PNG).
    static QByteArray pictureBytes();

    // The visible widget named `name` below `root` (or the active modal dialog).
    template<typename T>
    static T *find(QWidget *root, const QString &name);

    QTemporaryDir home;
    QString host;
    QString projectId;
    std::shared_ptr<RestDocumentDatabase> database;
    std::shared_ptr<PollingDocumentListener> listener;
    RestCloudAuth auth; // the administrator; its session in memory only
    QString uid;
    RecordingHttpServer apiServer;
    RecordingHttpServer storageServer;
    RecordingToastSink toasts;
    QList<std::optional<ImageFile>> picks;
    int pickerOpened = 0;
};

template<typename T>
T *AdminScreenTest::find(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

} // namespace pos::test
