/*
 * Puts a picture into the cloud storage bucket or through the backend API and yields its web
 * address. uploadImage picks the road by user id: an empty id goes to the postUploadImage
 * callback, any other gets a dated object path that is handed to the StorageUploader.
 * RestStorageUploader fetches an ID token, posts metadata and bytes in one multipart request, then
 * builds the address from the stored name and a download token, asking for the object's metadata
 * separately when the reply lacks one. Both roads are coroutines that report failure by throwing.
 */
#include "platform/storage_upload.h"

#include "config/build_config.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include "model/json.h"

#include <stdexcept>

namespace pos {

namespace {

const QString kStorageUploadService = QStringLiteral("storage");
const QString kDefaultBase = QStringLiteral("https://firebasestorage.googleapis.com/v0/");

// Percent-encodes "/" as well, so a whole object path fits in one URL segment: "u1/2024/3" becomes
// "u1%2F2024%2F3". Apply it once per value; a second pass would encode the "%" signs.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString bucketName(const QString &bucket)
{
    QString name = bucket.trimmed();
    if (name.startsWith(QLatin1String("gs://")))
        name = name.mid(5);
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

// The first of the comma-separated download tokens of an object's metadata; empty when it has none.
QString firstDownloadToken(const Json &metadata)
{
    if (!metadata.is_object())
        return {};
    auto tokens = metadata.find("downloadTokens");
    if (tokens == metadata.end() || !tokens->is_string())
        return {};
    return QString::fromStdString(tokens->get<std::string>()).section(QLatin1Char(','), 0, 0).trimmed();
}

// A reply that is valid JSON but not an object, such as an array, is refused too, so callers can
// use find on the result without checking its type.
Json parseMetadata(const QByteArray &body)
{
    Json json = parseJsonOrDiscarded(std::string_view(body.constData(), std::size_t(body.size())));
    if (!json.is_object())
        throw CloudError(kStorageUploadService, QStringLiteral("malformed-reply"),
                         QStringLiteral("the reply is not object metadata"));
    return json;
}

QByteArray readBytes(const ImageFile &file)
{
    // Bytes already in memory win over the path. With neither bytes nor a path the result is empty
    // rather than an error; only a path that cannot be opened throws.
    if (!file.bytes.isEmpty() || file.path.isEmpty())
        return file.bytes;
    QFile input(file.path);
    if (!input.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Could not read %1: %2").arg(file.name, input.errorString()).toStdString());
    return input.readAll();
}

} // namespace

StorageUploader::~StorageUploader() = default;

StorageOptions StorageOptions::fromEnvironment(IdTokenProvider idToken)
{
    StorageOptions options;
    options.baseUrl =
        qEnvironmentVariableIsSet("POS_STORAGE_BASE_URL") ? qEnvironmentVariable("POS_STORAGE_BASE_URL") : kDefaultBase;
    if (!options.baseUrl.endsWith(QLatin1Char('/')))
        options.baseUrl += QLatin1Char('/');
    options.bucket = config::value(config::Setting::POS_FIREBASE_STORAGE_BUCKET);
    options.idToken = std::move(idToken);
    return options;
}

RestStorageUploader::RestStorageUploader(StorageOptions options)
    : m_options(std::move(options))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

// Defined here because the header only forward-declares QNetworkAccessManager, and the unique_ptr
// needs the complete type to delete it.
RestStorageUploader::~RestStorageUploader() = default;

// The parameters are taken by value so that the coroutine frame owns them across each co_await.
// The uploader itself may be destroyed while this is suspended, so whatever is needed from the
// members is copied to locals before the first co_await; keep `this` out of the code after it.
QCoro::Task<QString> RestStorageUploader::upload(QString objectPath, QByteArray bytes, StorageMetadata metadata)
{
    const QString bucket = bucketName(m_options.bucket);
    if (bucket.isEmpty())
        throw CloudError(kStorageUploadService, QStringLiteral("invalid-argument"),
                         QStringLiteral("No storage bucket is configured"));
    if (objectPath.isEmpty())
        throw CloudError(kStorageUploadService, QStringLiteral("invalid-argument"),
                         QStringLiteral("The storage path is empty"));
    // Options filled in by hand may lack the closing slash that fromEnvironment adds.
    const QString base =
        m_options.baseUrl.endsWith(QLatin1Char('/')) ? m_options.baseUrl : m_options.baseUrl + QLatin1Char('/');
    const QString objects = base + QStringLiteral("b/") + encoded(bucket) + QStringLiteral("/o");
    const IdTokenProvider idToken = m_options.idToken;

    // Turns null when the uploader is destroyed with its manager, which is how the code after a
    // co_await notices.
    QPointer<QNetworkAccessManager> network = m_network.get();
    // Not `cond ? co_await ... : ...`: GCC 12 drops a reference to the awaited text there, freeing the token the
    // sign-in layer still holds.
    QString token;
    if (idToken)
        token = co_await idToken();
    if (!network)
        throw CloudError(kStorageUploadService, QStringLiteral("cancelled"), QStringLiteral("The uploader was closed"));

    // Captures the token by reference, which holds because both live in the same coroutine frame.
    // Without a token the header is left out and the request goes unauthenticated.
    const std::function<void(QNetworkRequest &)> authorise = [&token](QNetworkRequest &request) {
        request.setTransferTimeout(cloud::kTransferTimeoutMs);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Firebase " + token.toUtf8());
    };

    // The multipart upload: one part of JSON metadata, one of the bytes.
    Json resource{{"name", objectPath.toStdString()}, {"contentType", metadata.contentType.toStdString()}};
    if (!metadata.contentLanguage.isEmpty())
        resource["contentLanguage"] = metadata.contentLanguage.toStdString();
    if (!metadata.custom.isEmpty()) {
        Json custom = Json::object();
        for (auto it = metadata.custom.cbegin(); it != metadata.custom.cend(); ++it)
            custom[it.key().toStdString()] = it.value().toStdString();
        resource["metadata"] = custom;
    }
    // The boundary must not occur in the picture, or the receiver would end that part early; a new
    // 32-digit hex id is drawn until the bytes do not contain it.
    QByteArray boundary;
    do {
        boundary = QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    } while (bytes.contains(boundary));
    QByteArray body;
    body += "--" + boundary + "\r\nContent-Type: application/json; charset=utf-8\r\n\r\n";
    body += QByteArray::fromStdString(resource.dump());
    body += "\r\n--" + boundary + "\r\nContent-Type: " + metadata.contentType.toUtf8() + "\r\n\r\n";
    body += bytes;
    // The line break before the delimiter belongs to the delimiter, not to the picture, so the
    // stored bytes equal the given ones. The trailing "--" closes the multipart body.
    body += "\r\n--" + boundary + "--";

    // The name is already percent-encoded, hence fromEncoded, which keeps "%2F" as it is.
    QNetworkRequest request(QUrl::fromEncoded((objects + QStringLiteral("?name=") + encoded(objectPath)).toUtf8()));
    prepareForReplyLimit(request);
    authorise(request);
    request.setRawHeader("X-Goog-Upload-Protocol", "multipart");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/related; boundary=" + boundary));
    Json stored = parseMetadata(co_await cloud::finish(network->post(request, body), kStorageUploadService));

    // The address follows the name the service reports; the requested path serves only when the
    // reply has no text name.
    auto name = stored.find("name");
    const QString storedName =
        name != stored.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : objectPath;
    const QString objectUrl = objects + QLatin1Char('/') + encoded(storedName);
    QString downloadToken = firstDownloadToken(stored);
    // The uploader may have gone during the post. That matters only if a second request is needed:
    // with a token in the first reply the address can still be completed.
    if (downloadToken.isEmpty()) {
        // Some replies leave the tokens out; the object's metadata has them.
        if (!network)
            throw CloudError(kStorageUploadService, QStringLiteral("cancelled"),
                             QStringLiteral("The uploader was closed"));
        QNetworkRequest metadataRequest(QUrl::fromEncoded(objectUrl.toUtf8()));
        authorise(metadataRequest);
        downloadToken = firstDownloadToken(
            parseMetadata(co_await cloud::finish(network->get(metadataRequest), kStorageUploadService)));
    }
    // At this point the object is already stored, though the caller sees a failure.
    if (downloadToken.isEmpty())
        throw CloudError(kStorageUploadService, QStringLiteral("no-download-url"),
                         QStringLiteral("The stored picture has no download address"));
    // alt=media asks for the picture's bytes instead of its metadata.
    co_return objectUrl + QStringLiteral("?alt=media&token=") + encoded(downloadToken);
}

QString imageStoragePath(const QString &uid, const QDateTime &now)
{
    // The folders follow the local date while the file name does not depend on the time zone: for
    // user "u1" at 12:00 UTC on 5 March 2024, on a machine set to UTC, the path is
    // "u1/2024/3/5/1709640000000.jpg".
    const QDate date = now.toLocalTime().date();
    return QStringLiteral("%1/%2/%3/%4/%5.jpg")
        .arg(uid)
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(now.toMSecsSinceEpoch());
}

QCoro::Task<QString> uploadImage(ImageFile file, ImageUploadServices services)
{
    // A missing callback counts as nobody signed in and so leads to the API road.
    const QString uid = services.currentUserId ? services.currentUserId() : QString();
    if (uid.isEmpty()) {
        if (!services.postUploadImage)
            throw std::runtime_error("Image upload through the API is not available");
        const ApiImageUploadResult reply = co_await services.postUploadImage(readBytes(file), file.name);
        if (!reply.success)
            throw std::runtime_error(reply.message.toStdString());
        // Refers into `reply`, which stays alive in the coroutine frame until the return.
        const Json &data = reply.data.get();
        auto result = data.is_object() ? data.find("result") : data.end();
        if (!data.is_object() || result == data.end() || !result->is_string())
            throw std::runtime_error("The upload reply has no picture address");
        co_return QString::fromStdString(result->get<std::string>());
    }

    if (!services.storage)
        throw std::runtime_error("Image upload to storage is not available");
    // The user id is one path segment; anything else would store the picture elsewhere.
    if (uid.contains(QLatin1Char('/')) || uid == QLatin1String(".") || uid == QLatin1String(".."))
        throw std::runtime_error("The signed-in user's id is not valid for storage");
    // The injected clock lets a caller fix the path; it is read once, so date and milliseconds
    // belong to the same moment.
    const QDateTime now = services.now ? services.now() : QDateTime::currentDateTime();
    StorageMetadata metadata;
    metadata.contentType = QStringLiteral("image/jpeg");
    metadata.contentLanguage = QStringLiteral("en");
    metadata.custom.insert(QStringLiteral("activity"), QStringLiteral("image"));
    // The storage pointer is not owned and must be valid when this call is made. The content type
    // above is fixed, in line with the path's ".jpg" ending, whatever the file's name says.
    co_return co_await services.storage->upload(imageStoragePath(uid, now), readBytes(file), metadata);
}

} // namespace pos
