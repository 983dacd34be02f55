/*
 * Gives the user interface its error texts and toasts, crash reports, tap sound and image picker.
 * Exceptions come in directly or as pointers; the pointer forms rethrow to reach the object and
 * then join the direct ones. A sound is read into memory whole and handed to a sink that deletes
 * itself, while the picker is a coroutine that waits for its dialog and shows a read failure as a
 * toast.
 */
#include "platform/platform_helpers.h"

#include "model/json_value.h"
#include "platform/cloud_service.h"
#include "platform/crash_reporter.h"
#include "platform/dialog_wait.h"
#include "util/toast.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <memory>
#include <optional>

// Resources must be registered from the global namespace; the assets live in this static library.
static void registerAssets()
{
    Q_INIT_RESOURCE(assets);
}

namespace pos {

namespace {

const QString kUnknownError = QStringLiteral("An unknown error occurred");

} // namespace

QString errorMessage(const std::exception &error)
{
    // A CloudError with an empty message falls through to what(), like other exceptions.
    if (const auto *cloud = dynamic_cast<const CloudError *>(&error); cloud && !cloud->message().isEmpty())
        return cloud->message();
    return QString::fromUtf8(error.what());
}

QString errorMessage(const std::exception_ptr &error)
{
    // std::rethrow_exception must not be given a null pointer.
    if (!error)
        return kUnknownError;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorMessage(e);
    } catch (...) {
        return kUnknownError;
    }
}

void handleError(const std::exception &error)
{
    toast(errorMessage(error));
}

void handleError(const std::exception_ptr &error)
{
    toast(errorMessage(error));
}

void reportErrorToSentry(const std::exception &error)
{
    // Callers are already dealing with an error, so a failure of the reporter is logged here
    // instead of thrown at them.
    try {
        crashReporter().captureException(exceptionTypeName(error), QString::fromUtf8(error.what()), JsonValue());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Failed to report error to Sentry: ") +
                                  scrubCredentials(QString::fromUtf8(e.what()));
    }
}

void reportErrorToSentry(const std::exception_ptr &error)
{
    try {
        // A null pointer throws nothing, so nothing is reported.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        reportErrorToSentry(e);
    } catch (...) {
        // The handlers beside this one do not catch what is thrown inside it, so it needs a try
        // block of its own.
        try {
            crashReporter().captureException(QStringLiteral("unknown"), kUnknownError, JsonValue());
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Failed to report error to Sentry: ") +
                                      scrubCredentials(QString::fromUtf8(e.what()));
        }
    }
}

void reportMessageToSentry(const QString &message, const QString &tag)
{
    try {
        crashReporter().captureMessage(message, tag, QStringLiteral("info"), {{QStringLiteral("tag"), tag}});
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Failed to report error to Sentry: ") +
                                  scrubCredentials(QString::fromUtf8(e.what()));
    }
}

QColor getPrimaryColor()
{
    // The number is read as alpha, red, green, blue: 0xFF is opaque, then 0x0D, 0x47 and 0xA1.
    return QColor::fromRgba(0xFF0D47A1);
}

QUrl tapSoundUrl()
{
    // The static registers the assets once, at the first call, before an address into them is
    // handed out.
    static const bool registered = (registerAssets(), true);
    Q_UNUSED(registered);
    return QUrl(QStringLiteral("qrc:/assets/ontap.wav"));
}

namespace {

// A short PCM wave: its format and its samples.
struct Wave
{
    QAudioFormat format;
    QByteArray samples;
};

// Walks the chunks after the 12-byte RIFF header, each a four-byte name, a four-byte size and a
// body, until it has a format and then samples. Gives nothing for an unreadable file, a cut-off
// chunk, an unsupported format or an empty data chunk.
std::optional<Wave> readWave(const QUrl &source)
{
    // QFile opens resources by a leading colon: "qrc:/assets/ontap.wav" becomes
    // ":/assets/ontap.wav".
    const QString path =
        source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path() : source.toLocalFile();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(16 * 1024 * 1024);
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    // Numbers are little-endian: the bytes 0x44 0xAC give 0xAC44, or 44100. The quint8 casts keep
    // a negative char from spreading its sign bits.
    const auto u16 = [&](qsizetype at) { return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8); };
    const auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    Wave wave;
    bool haveFormat = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        // Keeps the reads inside the body within the buffer; the format branch also asks for the
        // 16 bytes it uses.
        if (size > bytes.size() - body)
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            const int bits = u16(body + 14);
            // Goes on only with plain PCM (format tag 1) that has at least one channel and a
            // sample rate.
            if (u16(body) != 1 || u16(body + 2) == 0 || u32(body + 4) == 0)
                return std::nullopt;
            wave.format.setChannelCount(u16(body + 2));
            wave.format.setSampleRate(int(u32(body + 4)));
            if (bits == 8)
                wave.format.setSampleFormat(QAudioFormat::UInt8);
            else if (bits == 16)
                wave.format.setSampleFormat(QAudioFormat::Int16);
            else if (bits == 32)
                wave.format.setSampleFormat(QAudioFormat::Int32);
            else
                return std::nullopt;
            // A data chunk met before this point is skipped like an unknown one, as its samples
            // could not be interpreted.
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            wave.samples = bytes.mid(body, size);
            return wave.samples.isEmpty() ? std::nullopt : std::optional<Wave>(wave);
        }
        // Chunks are padded to an even length: a body of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace

// The wave is read here and handed to an audio sink, not to the toolkit's sound effect: that one decodes on a
// thread of a process-wide cache which can hang the program's exit when a sound is still loading.
void playSound(const QUrl &source)
{
    const std::optional<Wave> wave = readWave(source);
    if (!wave) {
        qDebug().noquote() << QStringLiteral("Could not play %1").arg(source.toString());
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return; // no loudspeaker: nothing to play on
    if (!device.isFormatSupported(wave->format)) {
        qDebug().noquote() << QStringLiteral("Could not play %1").arg(source.toString());
        return;
    }
    // The sink has no parent and must free itself. The buffer is its child, so the samples last as
    // long as the sink.
    auto *sink = new QAudioSink(device, wave->format);
    auto *buffer = new QBuffer(sink);
    buffer->setData(wave->samples);
    buffer->open(QIODevice::ReadOnly);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink, source](QAudio::State state) {
        // Going idle is the normal end of the buffer and may come with an underrun error, which is
        // therefore not logged.
        if (state == QAudio::IdleState || state == QAudio::StoppedState) {
            if (sink->error() != QAudio::NoError && sink->error() != QAudio::UnderrunError)
                qDebug().noquote() << QStringLiteral("Could not play %1").arg(source.toString());
            // Deferred, because the sink is still emitting this signal.
            sink->deleteLater();
        }
    });
    // Without a working audio device the sink may never report an end.
    QTimer::singleShot(std::chrono::seconds(10), sink, &QObject::deleteLater);
    // Started last, with the state handler and the time limit in place. The limit also ends a
    // sound that plays longer than ten seconds.
    sink->start(buffer);
}

void playAsset()
{
    try {
        playSound(tapSoundUrl());
    } catch (const std::exception &e) {
        qDebug() << "Could not play the tap sound:" << e.what();
    }
}

QString imageFileFilter()
{
    return QStringLiteral("images (*.jpg *.jpeg *.png *.gif *.bmp *.webp *.tiff *.tif)");
}

QCoro::Task<std::optional<ImageFile>> pickImageFromFiles(QWidget *context)
{
    // The dialog belongs to the context widget and can be destroyed with it during the wait, hence
    // the guarded pointer and the second test after it.
    QPointer<QFileDialog> dialog = new QFileDialog(context);
    dialog->setObjectName(QStringLiteral("imageFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(imageFileFilter());

    const std::optional<int> outcome = co_await openDialogAndWait(dialog);
    if (!outcome || !dialog)
        co_return std::nullopt;
    // The selection is copied before the dialog is given up for deletion, whatever the outcome
    // was.
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (*outcome != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;

    const QString path = files.front();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Unlike a cancelled dialog, which ends silently, a file that cannot be opened is reported
        // to the user.
        handleError(std::runtime_error(
            QStringLiteral("Could not read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()).toStdString()));
        co_return std::nullopt;
    }
    co_return ImageFile{path, QFileInfo(path).fileName(), file.readAll()};
}

} // namespace pos
