#pragma once

// Image upload: to the cloud storage bucket when a cloud user is signed in, else through the backend API.
//
// RestStorageUploader speaks the storage service's public REST upload (a multipart upload of metadata and bytes)
// and returns the object's download address. Its base address is https://firebasestorage.googleapis.com/v0/,
// or POS_STORAGE_BASE_URL when that is set (tests point it at a loopback server).

#include "model/json_value.h"
#include "platform/cloud_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace pos {

// A picture file as the picker hands it over.
struct ImageFile
{
    QString path; // local path
    QString name; // file name
    QByteArray bytes;

    bool operator==(const ImageFile &) const = default;
};

struct StorageMetadata
{
    QString contentType = QStringLiteral("image/jpeg");
    QString contentLanguage;
    QMap<QString, QString> custom;
};

class StorageUploader
{
public:
    virtual ~StorageUploader();
    // Stores `bytes` at `objectPath` in the bucket and returns the object's download address.
    virtual QCoro::Task<QString> upload(QString objectPath, QByteArray bytes, StorageMetadata metadata) = 0;
};

struct StorageOptions
{
    QString baseUrl; // ends in "/"
    QString bucket;  // "my-project.appspot.com"; a leading "gs://" is ignored
    IdTokenProvider idToken;

    // POS_STORAGE_BASE_URL (or the service's address) and the build's storage bucket.
    static StorageOptions fromEnvironment(IdTokenProvider idToken = {});
};

class RestStorageUploader : public StorageUploader
{
public:
    explicit RestStorageUploader(StorageOptions options = StorageOptions::fromEnvironment());
    ~RestStorageUploader() override;

    QCoro::Task<QString> upload(QString objectPath, QByteArray bytes, StorageMetadata metadata) override;

private:
    StorageOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// Where a signed-in user's picture is stored: "<uid>/<year>/<month>/<day>/<ms>.jpg", the date in local time
// without leading zeros and <ms> the moment in milliseconds since the epoch.
QString imageStoragePath(const QString &uid, const QDateTime &now);

// What the backend's image upload answered.
struct ApiImageUploadResult
{
    bool success = false;
    QString message;
    JsonValue data; // the decoded reply; on success its "result" is the picture's address
};

struct ImageUploadServices
{
    // The signed-in cloud user's id; empty when nobody is signed in.
    std::function<QString()> currentUserId;
    StorageUploader *storage = nullptr;
    // The backend's upload of the picture's bytes under its file name (the terminal session's road).
    std::function<QCoro::Task<ApiImageUploadResult>(QByteArray bytes, QString fileName)> postUploadImage;
    // Local now; the system clock when not set.
    std::function<QDateTime()> now;
};

// Uploads the picture and returns its web address. Raises on failure: a failed API upload with the API's message.
QCoro::Task<QString> uploadImage(ImageFile file, ImageUploadServices services);

} // namespace pos
