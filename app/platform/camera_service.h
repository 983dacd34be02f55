#pragma once

// The platform's camera service as the camera capture screen uses it: listing cameras, creating, initialising and
// disposing a camera by id, its error events, taking a picture to a file, and a live preview view. Failures throw
// CameraException (a camera failure) or CameraPlatformException (listing failed).

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <stdexcept>

class QWidget;

namespace pos {

struct CameraDescription
{
    QString name;
    QByteArray id;
    bool operator==(const CameraDescription &) const = default;
};

// Capture resolutions, in the order of the screen's drop-down.
enum class ResolutionPreset { low, medium, high, veryHigh, ultraHigh, max };
QList<ResolutionPreset> resolutionPresets();
QString resolutionPresetName(ResolutionPreset preset);
// The height a preset asks for (max: the largest there is).
int resolutionPresetHeight(ResolutionPreset preset);

class CameraException : public std::runtime_error
{
public:
    CameraException(QString code, QString description);
    QString code;
    QString description;
};

class CameraPlatformException : public std::runtime_error
{
public:
    CameraPlatformException(QString code, QString message);
    QString code;
    QString message;
};

class CameraService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<QList<CameraDescription>> availableCameras() = 0;
    // `enableAudio` is the caller's wish; this service never opens a microphone.
    virtual QCoro::Task<int> createCamera(CameraDescription camera, ResolutionPreset preset, bool enableAudio) = 0;
    // Completes with the preview size of the camera's first "initialised" event.
    virtual QCoro::Task<QSizeF> initializeCamera(int cameraId) = 0;
    // The picture's file path.
    virtual QCoro::Task<QString> takePicture(int cameraId) = 0;
    virtual QCoro::Task<void> dispose(int cameraId) = 0;
    // The live picture of an initialised camera; null when there is none.
    virtual QWidget *buildPreview(int cameraId, QWidget *parent) = 0;

signals:
    void cameraError(int cameraId, const QString &description);
};

// The process's camera service: the one installed, else Qt Multimedia's cameras.
CameraService &cameraService();
// Installs `service` (not owned) in place of the default; null puts the default back.
void setCameraService(CameraService *service);
std::unique_ptr<CameraService> multimediaCameraService();

} // namespace pos
