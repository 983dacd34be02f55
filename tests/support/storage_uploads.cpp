/*
 * Plays the storage service in a picture upload, answering with the object name the request asked
 * for, and makes a small picture to send.
 */
#include "support/storage_uploads.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

namespace pos::test {

void acceptStorageUploads(RecordingHttpServer &storage, const QString &objects)
{
    storage.on(QStringLiteral("POST"), objects, [](const RecordedRequest &request) {
        QString name;
        for (const auto &[key, value] : request.queryItems()) {
            // If "name" is repeated the last one wins; without it the reply carries an empty name.
            if (key == QLatin1String("name"))
                name = value;
        }
        const QJsonObject stored{{QStringLiteral("name"), name},
                                 {QStringLiteral("downloadTokens"), QStringLiteral("dl-token")}};
        return ScriptedReply::json(200, QJsonDocument(stored).toJson(QJsonDocument::Compact));
    });
}

QByteArray samplePictureBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(0x21, 0x96, 0xF3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The buffer writes straight into `bytes`, so the PNG is complete once save returns.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace pos::test
