/*
 * Implements the camera service on Qt Multimedia. createCamera stores an OpenCamera under a new
 * id, and the later calls find it by that id: initializeCamera starts it, takePicture needs it
 * ready, and dispose ends it. The coroutines that wait hold a shared_ptr to the entry, so a
 * dispose during the wait cannot free the objects under them. cameraService() hands out the
 * installed service or a default made on first use.
 */
#include "platform/camera_service.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDir>
#include <QImageCapture>
#include <QMap>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QVideoWidget>

#include <QCoroSignal>

namespace pos {

// what() reads "code: description". The base is initialised first, so the text is built from both
// strings before they are moved into the members.
CameraException::CameraException(QString code_, QString description_)
    : std::runtime_error((code_ + QStringLiteral(": ") + description_).toStdString())
    , code(std::move(code_))
    , description(std::move(description_))
{
}

// Not related to CameraException except through std::runtime_error, so a handler for one does not
// catch the other.
CameraPlatformException::CameraPlatformException(QString code_, QString message_)
    : std::runtime_error((code_ + QStringLiteral(": ") + message_).toStdString())
    , code(std::move(code_))
    , message(std::move(message_))
{
}

QList<ResolutionPreset> resolutionPresets()
{
    return {ResolutionPreset::low,      ResolutionPreset::medium,    ResolutionPreset::high,
            ResolutionPreset::veryHigh, ResolutionPreset::ultraHigh, ResolutionPreset::max};
}

QString resolutionPresetName(ResolutionPreset preset)
{
    switch (preset) {
    case ResolutionPreset::low:
        return QStringLiteral("low");
    case ResolutionPreset::medium:
        return QStringLiteral("medium");
    case ResolutionPreset::high:
        return QStringLiteral("high");
    case ResolutionPreset::veryHigh:
        return QStringLiteral("veryHigh");
    case ResolutionPreset::ultraHigh:
        return QStringLiteral("ultraHigh");
    case ResolutionPreset::max:
        return QStringLiteral("max");
    }
    return {};
}

int resolutionPresetHeight(ResolutionPreset preset)
{
    switch (preset) {
    case ResolutionPreset::low:
        return 240;
    case ResolutionPreset::medium:
        return 480;
    case ResolutionPreset::high:
        return 720;
    case ResolutionPreset::veryHigh:
        return 1080;
    case ResolutionPreset::ultraHigh:
        return 2160;
    case ResolutionPreset::max:
        // No format is this tall, so the nearest one is the tallest the camera offers.
        return std::numeric_limits<int>::max();
    }
    // Reached only for a value outside the enumeration, which is treated like veryHigh.
    return 1080;
}

namespace {

// Returns a reference to the pointer itself, so that setCameraService can assign through it.
CameraService *&installedService()
{
    static CameraService *service = nullptr;
    return service;
}

// Members are destroyed in reverse order, so the session goes before the capture and the camera it
// points to. The preview belongs to its parent widget, and the QPointer turns null if that parent
// deletes it.
struct OpenCamera
{
    std::unique_ptr<QCamera> camera;
    std::unique_ptr<QImageCapture> capture;
    std::unique_ptr<QMediaCaptureSession> session;
    QPointer<QVideoWidget> preview;
};

class MultimediaCameraService : public CameraService
{
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override
    {
        QList<CameraDescription> cameras;
        for (const QCameraDevice &device : QMediaDevices::videoInputs())
            cameras.append({device.description(), device.id()});
        co_return cameras;
    }

    QCoro::Task<int> createCamera(CameraDescription description, ResolutionPreset preset, bool) override
    {
        QCameraDevice device;
        // The description may come from an older listing, so the device is looked up again by id.
        // If it has been unplugged, `device` stays null and the call throws.
        for (const QCameraDevice &candidate : QMediaDevices::videoInputs())
            if (candidate.id() == description.id)
                device = candidate;
        if (device.isNull())
            throw CameraException(QStringLiteral("CameraAccessDenied"), QStringLiteral("The camera is not connected"));
        auto open = std::make_unique<OpenCamera>();
        open->camera = std::make_unique<QCamera>(device);
        // The format whose height is nearest the preset's.
        const int wanted = resolutionPresetHeight(preset);
        QCameraFormat best;
        // For a wanted height of 720, formats of 480 and 1080 are 240 and 360 away, so 480 is
        // chosen. The comparison is strict, so of two equally near formats the one listed first
        // stays. A camera that lists no formats keeps its own default.
        for (const QCameraFormat &format : device.videoFormats()) {
            if (best.isNull() || std::abs(qint64(format.resolution().height()) - wanted) <
                                     std::abs(qint64(best.resolution().height()) - wanted))
                best = format;
        }
        if (!best.isNull())
            open->camera->setCameraFormat(best);
        open->capture = std::make_unique<QImageCapture>();
        open->session = std::make_unique<QMediaCaptureSession>();
        open->session->setCamera(open->camera.get());
        open->session->setImageCapture(open->capture.get());
        // Ids start at 1 and are not reused, so a late call with a disposed id finds no entry
        // instead of somebody else's camera.
        const int id = m_nextId++;
        connect(open->camera.get(), &QCamera::errorOccurred, this,
                [this, id](QCamera::Error, const QString &text) { emit cameraError(id, text); });
        m_cameras.insert(id, std::shared_ptr<OpenCamera>(std::move(open)));
        co_return id;
    }

    QCoro::Task<QSizeF> initializeCamera(int cameraId) override
    {
        const std::shared_ptr<OpenCamera> open = m_cameras.value(cameraId);
        if (!open)
            throw CameraException(QStringLiteral("CameraNotFound"), QStringLiteral("No such camera"));
        open->camera->start();
        // The camera may already be active when start() returns. Its activeChanged has then been
        // emitted, and waiting for it would only run into the time limit.
        if (!open->camera->isActive()) {
            QPointer<QCamera> camera = open->camera.get();
            co_await qCoro(camera.data(), &QCamera::activeChanged, std::chrono::seconds(10));
            // The wait ends on the signal or after ten seconds without telling which, so the
            // camera's state decides.
            if (!camera || !camera->isActive())
                throw CameraException(QStringLiteral("CameraAccessDenied"), QStringLiteral("The camera did not start"));
        }
        co_return QSizeF(open->camera->cameraFormat().resolution());
    }

    QCoro::Task<QString> takePicture(int cameraId) override
    {
        const std::shared_ptr<OpenCamera> open = m_cameras.value(cameraId);
        if (!open || !open->capture->isReadyForCapture())
            throw CameraException(QStringLiteral("CaptureFailed"), QStringLiteral("The camera is not ready"));
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        const QString path =
            QDir(folder).filePath(QStringLiteral("capture_%1.jpg").arg(QDateTime::currentMSecsSinceEpoch()));
        QPointer<QImageCapture> capture = open->capture.get();
        capture->captureToFile(path);
        // The result is empty if no imageSaved arrives within ten seconds. Otherwise it holds the
        // capture's id and, at index 1, the file name Qt reports, which is what the caller gets.
        const auto saved = co_await qCoro(capture.data(), &QImageCapture::imageSaved, std::chrono::seconds(10));
        if (!saved)
            throw CameraException(QStringLiteral("CaptureFailed"), QStringLiteral("The picture was not saved"));
        co_return std::get<1>(*saved);
    }

    QCoro::Task<void> dispose(int cameraId) override
    {
        // take() removes the entry first, so later calls no longer find the camera. An unknown or
        // already disposed id does nothing.
        if (const std::shared_ptr<OpenCamera> open = m_cameras.take(cameraId)) {
            open->camera->stop();
            // The preview may be gone with its parent already. deleteLater leaves the deletion to
            // the event loop, in case the widget is still handling an event.
            if (open->preview)
                open->preview->deleteLater();
        }
        co_return;
    }

    QWidget *buildPreview(int cameraId, QWidget *parent) override
    {
        const std::shared_ptr<OpenCamera> open = m_cameras.value(cameraId);
        if (!open)
            return nullptr;
        auto *view = new QVideoWidget(parent);
        open->session->setVideoOutput(view);
        // Remembered so that dispose can delete the view; until then it lives as long as its
        // parent.
        open->preview = view;
        return view;
    }

private:
    QMap<int, std::shared_ptr<OpenCamera>> m_cameras;
    int m_nextId = 1;
};

} // namespace

std::unique_ptr<CameraService> multimediaCameraService()
{
    return std::make_unique<MultimediaCameraService>();
}

CameraService &cameraService()
{
    if (CameraService *installed = installedService())
        return *installed;
    // Released from its unique_ptr, so it lasts until the process ends and is not destroyed among
    // the other statics, when the Qt application may be gone.
    static CameraService *fallback = multimediaCameraService().release();
    return *fallback;
}

void setCameraService(CameraService *service)
{
    // Takes effect from the next cameraService() call; a reference fetched earlier still names the
    // previous service. The caller must keep `service` alive while it is installed.
    installedService() = service;
}

} // namespace pos
