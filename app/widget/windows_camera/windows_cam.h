#pragma once

// The camera capture screen: the live picture of one of the computer's cameras, the camera and the capture
// resolution to choose, taking a picture, looking at it, retaking it, and handing it back to the opener ("Done").
// Opened with Navigator::openScreen; its result is the ImageFile on "Done", none when left any other way.

#include "platform/camera_service.h"
#include "platform/storage_upload.h"

#include <QList>
#include <QMetaObject>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pos {

class WindowsCam : public QWidget
{
    Q_OBJECT
public:
    // `service` null: the process's camera service.
    explicit WindowsCam(CameraService *service = nullptr, QWidget *parent = nullptr);
    ~WindowsCam() override;

    const QList<CameraDescription> &cameras() const { return m_cameras; }
    int cameraIndex() const { return m_cameraIndex; }
    int cameraId() const { return m_cameraId; }
    bool isOpen() const { return m_open; }
    std::optional<QSizeF> previewSize() const { return m_previewSize; }
    ResolutionPreset resolutionPreset() const { return m_preset; }
    const std::optional<QString> &picture() const { return m_picture; }
    // Whether the live preview is on screen.
    bool showsPreview() const;
    // The last notice of the message area.
    QString notice() const { return m_notice; }

    // A preset's label: its name split at lower-to-upper changes, each word capitalised ("Very High").
    static QString presetLabel(ResolutionPreset preset);

    QCoro::Task<void> _fetchCameras();
    QCoro::Task<void> _initializeCamera();
    QCoro::Task<void> _disposeCurrentCamera();
    QCoro::Task<void> _switchCamera();
    QCoro::Task<void> _onResolutionChange(ResolutionPreset preset);
    QCoro::Task<void> _takePicture();

private:
    QCoro::Task<void> _onCameraError(int cameraId, QString description);
    void rebuild();
    void done();

    CameraService &m_service;
    QList<CameraDescription> m_cameras;
    int m_cameraIndex = 0;
    int m_cameraId = -1;
    bool m_open = false;
    std::optional<QSizeF> m_previewSize;
    ResolutionPreset m_preset = ResolutionPreset::veryHigh;
    QMetaObject::Connection m_errorSubscription;
    std::optional<QString> m_picture;
    QString m_notice;

    QHBoxLayout *m_actions = nullptr;
    QVBoxLayout *m_body = nullptr;
    QHBoxLayout *m_bottom = nullptr;
    QComboBox *m_resolution = nullptr;
    QLabel *m_message = nullptr;
};

} // namespace pos
