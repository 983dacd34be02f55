#pragma once

// What the administration screens work with: the cloud sign-in, the document database and its listener, the
// picture upload and picker. The root builds one set and hands it to StoreScreen, which hands it down; tests point
// each part at a loopback server or an emulator.

#include "platform/storage_upload.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pos {

class CloudAuth;
class DocumentDatabase;
class DocumentListener;

// Opens the picture picker over `context`: the chosen file, or nothing when cancelled.
using ImagePicker = std::function<QCoro::Task<std::optional<ImageFile>>(QWidget *context)>;

struct AdminServices
{
    // Must outlive the screens.
    CloudAuth *auth = nullptr;
    std::shared_ptr<DocumentDatabase> database;
    // Follows documents of `database`.
    std::shared_ptr<DocumentListener> listener;
    ImageUploadServices upload;
    // Keeps the uploader that `upload.storage` points at.
    std::shared_ptr<StorageUploader> storage;
    ImagePicker pickImage;
    // How often the store list asks the database again (it follows a query, which the listener does not).
    std::chrono::milliseconds storeListInterval{2000};
    // Pairs of a user id and the one store that user may open; a user not listed may open every store.
    QList<QPair<QString, QString>> storeAccessAllowList;

    // The application's own: the default sign-in instance, the build's document database read with the signed-in
    // user's ID token, the polling listener, the file picker and the upload to storage. `postUploadImage` is the
    // backend's upload (the root adapts it from the API).
    static AdminServices fromApplication(
        std::function<QCoro::Task<ApiImageUploadResult>(QByteArray bytes, QString fileName)> postUploadImage = {});

    // The signed-in user's id; empty when nobody is signed in.
    QString currentUserId() const;
};

} // namespace pos
