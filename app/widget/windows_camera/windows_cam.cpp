/*
 * Runs a camera session as a chain of coroutines over a CameraService and redraws the screen from
 * the state they leave. The constructor builds the fixed parts and starts _fetchCameras(), which
 * lists the cameras and goes on to _initializeCamera(); switching, a new resolution and a camera
 * error dispose the open camera and enter that chain again. m_open, m_cameraId and m_previewSize
 * are set together on success and reset together on disposal, and rebuild() must follow, since it
 * turns them into buttons, preview or picture. The widget can be destroyed during a co_await, so
 * the coroutines keep a QPointer to tell whether it still exists.
 */
#include "widget/windows_camera/windows_cam.h"

#include "platform/platform_helpers.h"
#include "route/navigator.h"
#include "widget/clear_layout.h"

#include "util/logging.h"
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pos {

Q_LOGGING_CATEGORY(lcCamera, "pos.camera")

namespace {

// The colour is read on every call, so buttons made by a later rebuild() follow a changed primary
// colour.
QPushButton *barButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 5px; padding: 0 12px; }")
                              .arg(getPrimaryColor().name()));
    return button;
}

} // namespace

QString WindowsCam::presetLabel(ResolutionPreset preset)
{
    // Both assertions are zero-width, so the split loses no letters: "veryHigh" parts between y
    // and H into "very" and "High", and a name without such a change stays one word.
    static const QRegularExpression split(QStringLiteral("(?<=[a-z])(?=[A-Z])"));
    QStringList words = resolutionPresetName(preset).split(split);
    for (QString &word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

WindowsCam::WindowsCam(CameraService *service, QWidget *parent)
    : QWidget(parent)
    , m_service(service ? *service : cameraService())
{
    setObjectName(QStringLiteral("windowsCam"));
    // Without this attribute a plain QWidget subclass does not paint its style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    // Style sheets write the :: of a namespace as --, and naming the class keeps the black off the
    // child widgets.
    setStyleSheet(QStringLiteral("pos--WindowsCam { background: black; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("cameraTopBar"));
    bar->setStyleSheet(QStringLiteral("background: black; color: white;"));
    auto *barRow = new QHBoxLayout(bar);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("back"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { Navigator::closeScreen(this); });
    barRow->addWidget(back);
    auto *title = new QLabel(QStringLiteral("Camera"), bar);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: bold;"));
    barRow->addWidget(title);
    barRow->addStretch();
    auto *resolutionLabel = new QLabel(QStringLiteral("Resolution"), bar);
    resolutionLabel->setStyleSheet(QStringLiteral("color: white;"));
    barRow->addWidget(resolutionLabel);
    m_resolution = new QComboBox(bar);
    m_resolution->setObjectName(QStringLiteral("resolution"));
    m_resolution->setStyleSheet(QStringLiteral("color: black; background: white;"));
    for (ResolutionPreset preset : resolutionPresets())
        m_resolution->addItem(presetLabel(preset), int(preset));
    // Holds only while each preset's number equals its position in resolutionPresets();
    // _onResolutionChange() relies on the same.
    m_resolution->setCurrentIndex(int(m_preset));
    // activated comes from the user's choice alone, so a setCurrentIndex() in code does not
    // restart the camera.
    connect(m_resolution, &QComboBox::activated, this,
            [this](int index) { _onResolutionChange(ResolutionPreset(m_resolution->itemData(index).toInt())); });
    barRow->addWidget(m_resolution);
    // m_actions, m_body and m_bottom are slots that rebuild() empties and refills; what stands
    // around them, such as the resolution box, lasts as long as the screen.
    m_actions = new QHBoxLayout;
    barRow->addLayout(m_actions);
    column->addWidget(bar);

    m_body = new QVBoxLayout;
    column->addLayout(m_body, 1);
    m_bottom = new QHBoxLayout;
    column->addLayout(m_bottom);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("cameraMessage"));
    m_message->setStyleSheet(QStringLiteral("background: #323232; color: white; padding: 10px;"));
    m_message->hide();
    column->addWidget(m_message);

    // The three layouts must exist by now. This first run comes before any camera is known, so the
    // screen starts with its open and recheck buttons; the task started next is not awaited and
    // may finish after the constructor returns.
    rebuild();
    _fetchCameras();
}

WindowsCam::~WindowsCam()
{
    // Cut before dispose(), so that an error reported from there cannot reach a screen that is
    // being destroyed.
    disconnect(m_errorSubscription);
    // Not waited for: the screen is going.
    if (m_cameraId >= 0 && m_open)
        m_service.dispose(m_cameraId);
}

bool WindowsCam::showsPreview() const
{
    // A taken picture hides the preview while the camera stays open, so a retake needs no new
    // initialization.
    return m_open && m_cameraId >= 0 && m_previewSize && !m_picture;
}

QCoro::Task<void> WindowsCam::_fetchCameras()
{
    QPointer<WindowsCam> self(this);
    QList<CameraDescription> cameras;
    int index = 0;
    QString note;
    try {
        cameras = co_await m_service.availableCameras();
        if (!self)
            co_return;
        if (cameras.isEmpty()) {
            note = QStringLiteral("No available cameras");
        } else {
            // The list may have shrunk since the index was chosen: index 2 with two cameras left
            // becomes 0. The empty list is handled first because the modulo needs a size above
            // zero.
            index = m_cameraIndex % int(cameras.size());
            note = QStringLiteral("Found camera: ") + cameras.at(index).name;
        }
    } catch (const CameraPlatformException &error) {
        if (!self)
            co_return;
        cameras.clear();
        note = QStringLiteral("Failed to get cameras: ") + error.code + QStringLiteral(": ") + error.message;
    }
    // A failed or empty listing replaces the old list too, with index 0, and rebuild() then offers
    // the recheck button.
    m_cameras = cameras;
    m_cameraIndex = index;
    posDebug(lcCamera).noquote() << note;
    rebuild();
    co_await _initializeCamera();
}

QCoro::Task<void> WindowsCam::_initializeCamera()
{
    if (m_cameras.isEmpty())
        co_return;
    QPointer<WindowsCam> self(this);
    const int index = m_cameraIndex % int(m_cameras.size());
    int cameraId = -1;
    try {
        cameraId = co_await m_service.createCamera(m_cameras.at(index), m_preset, true);
        if (!self)
            co_return;
        // One subscription at a time, so the previous camera's is dropped. The new one is made
        // before initializeCamera() so that errors during the start are heard, and the id test
        // ignores other cameras of the same service.
        disconnect(m_errorSubscription);
        m_errorSubscription = connect(&m_service, &CameraService::cameraError, this,
                                      [this, cameraId](int id, const QString &description) {
                                          if (id == cameraId)
                                              _onCameraError(id, description);
                                      });
        const QSizeF size = co_await m_service.initializeCamera(cameraId);
        if (!self)
            co_return;
        // The state changes only once the camera is ready, and before rebuild(), which reads it.
        m_previewSize = size;
        m_open = true;
        m_cameraId = cameraId;
        m_cameraIndex = index;
        rebuild();
        co_return;
    } catch (const CameraException &error) {
        posDebug(lcCamera).noquote() << error.what();
    }
    // Opening failed: the camera obtained is let go and the screen shows none.
    if (cameraId >= 0) {
        // An id here means that createCamera() succeeded and a later step failed. A failing
        // dispose is only logged, so the reset below still takes place.
        try {
            co_await m_service.dispose(cameraId);
        } catch (const CameraException &disposeError) {
            posDebug(lcCamera).noquote() << "Failed to dispose camera: " + disposeError.code + ": " +
                                                disposeError.description;
        }
    }
    if (!self)
        co_return;
    m_open = false;
    m_cameraId = -1;
    // The next attempt starts from the first camera again.
    m_cameraIndex = 0;
    m_previewSize.reset();
    rebuild();
}

QCoro::Task<void> WindowsCam::_disposeCurrentCamera()
{
    if (m_cameraId < 0 || !m_open)
        co_return;
    QPointer<WindowsCam> self(this);
    try {
        co_await m_service.dispose(m_cameraId);
    } catch (const CameraException &error) {
        // The state stays as it was: the camera still counts as open and its dispose button
        // remains.
        posDebug(lcCamera).noquote() << error.what();
        co_return;
    }
    if (!self)
        co_return;
    // The picture goes with its camera, so switching or changing the resolution also discards one
    // not yet handed over by done().
    m_picture.reset();
    m_open = false;
    m_cameraId = -1;
    m_previewSize.reset();
    rebuild();
}

QCoro::Task<void> WindowsCam::_switchCamera()
{
    if (m_cameras.isEmpty())
        co_return;
    QPointer<WindowsCam> self(this);
    // Steps round the list: with three cameras, 0, 1, 2 lead to 1, 2, 0. Disposal leaves the index
    // alone, so _fetchCameras() picks the camera chosen here.
    m_cameraIndex = (m_cameraIndex + 1) % int(m_cameras.size());
    if (m_open)
        co_await _disposeCurrentCamera();
    if (!self)
        co_return;
    co_await _fetchCameras();
}

QCoro::Task<void> WindowsCam::_onResolutionChange(ResolutionPreset preset)
{
    // Kept even with no camera open: the next _initializeCamera() passes it to createCamera().
    m_preset = preset;
    m_resolution->setCurrentIndex(int(preset));
    if (!(m_open && m_cameraId >= 0))
        co_return;
    QPointer<WindowsCam> self(this);
    // The preset is handed over only at creation, so the open camera has to be disposed and a new
    // one created.
    co_await _disposeCurrentCamera();
    if (!self)
        co_return;
    co_await _initializeCamera();
}

QCoro::Task<void> WindowsCam::_takePicture()
{
    // One button both takes and retakes: with a picture held, the click only drops it and brings
    // the live preview back, and the next click captures.
    if (m_picture) {
        m_picture.reset();
        rebuild();
        co_return;
    }
    if (!m_open || m_cameraId < 0)
        co_return;
    QPointer<WindowsCam> self(this);
    try {
        const QString path = co_await m_service.takePicture(m_cameraId);
        if (!self)
            co_return;
        m_picture = path;
        rebuild();
    } catch (const CameraException &error) {
        // A failed capture leaves m_picture empty, so the preview stays and the user can try
        // again.
        posDebug(lcCamera).noquote() << error.what();
    }
}

// The description is taken by value so that the coroutine's frame owns the text; a reference would
// be good only while the signal is being delivered.
QCoro::Task<void> WindowsCam::_onCameraError(int, QString description)
{
    QPointer<WindowsCam> self(this);
    m_notice = QStringLiteral("Error: ") + description;
    m_message->setText(m_notice);
    m_message->show();
    // The label is the timer's context, so nothing fires if the screen goes within the four
    // seconds.
    QTimer::singleShot(4000, m_message, &QWidget::hide);
    co_await _disposeCurrentCamera();
    if (!self)
        co_return;
    co_await _fetchCameras();
}

void WindowsCam::done()
{
    if (!m_picture)
        return;
    QFile file(*m_picture);
    ImageFile image{*m_picture, QFileInfo(*m_picture).fileName(), {}};
    // A file that cannot be opened still closes the screen with a result, whose bytes are then
    // empty.
    if (file.open(QIODevice::ReadOnly))
        image.bytes = file.readAll();
    Navigator::closeScreen(this, QVariant::fromValue(image));
}

void WindowsCam::rebuild()
{
    // This can run inside the click of a button it replaces, as on a retake, so the old widgets
    // must not be destroyed on the spot.
    clearLayoutLater(m_actions);
    clearLayoutLater(m_body);
    clearLayoutLater(m_bottom);
    if (m_cameras.size() > 1) {
        QPushButton *switchButton = barButton(QStringLiteral("Switch Camera"), QStringLiteral("switchCamera"), this);
        connect(switchButton, &QPushButton::clicked, this, [this] { _switchCamera(); });
        m_actions->addWidget(switchButton);
    }
    if (m_open) {
        QPushButton *dispose = barButton(QStringLiteral("Dispose Camera"), QStringLiteral("disposeCamera"), this);
        connect(dispose, &QPushButton::clicked, this, [this] { _disposeCurrentCamera(); });
        m_actions->addWidget(dispose);
    } else {
        QPushButton *open = barButton(QStringLiteral("Open Camera"), QStringLiteral("openCamera"), this);
        connect(open, &QPushButton::clicked, this, [this] { _initializeCamera(); });
        m_actions->addWidget(open);
    }
    if (m_cameras.isEmpty()) {
        QPushButton *recheck =
            barButton(QStringLiteral("Recheck Available Cameras"), QStringLiteral("recheckCameras"), this);
        connect(recheck, &QPushButton::clicked, this, [this] { _fetchCameras(); });
        m_actions->addWidget(recheck);
    }

    if (showsPreview()) {
        // Without a widget from the service the body simply stays empty.
        if (QWidget *preview = m_service.buildPreview(m_cameraId, this)) {
            preview->setObjectName(QStringLiteral("cameraPreview"));
            m_body->addWidget(preview, 1);
        }
    } else if (m_picture) {
        auto *shown = new QLabel(this);
        shown->setObjectName(QStringLiteral("cameraPicture"));
        shown->setAlignment(Qt::AlignCenter);
        // A file that is no readable image gives a null pixmap and a blank label. Others are
        // fitted into 960x720 with their proportions kept: 1920x1080 becomes 960x540.
        QPixmap pixmap(*m_picture);
        if (!pixmap.isNull())
            shown->setPixmap(pixmap.scaled(QSize(960, 720), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_body->setContentsMargins(24, 8, 24, 8);
        m_body->addWidget(shown, 1);
    } else {
        m_body->addStretch();
    }

    if (m_previewSize) {
        // The size is rounded to whole pixels, so a width of 1279.6 reads 1280.
        auto *size = new QLabel(QStringLiteral("Preview size: %1x%2")
                                    .arg(qRound64(m_previewSize->width()))
                                    .arg(qRound64(m_previewSize->height())),
                                this);
        size->setObjectName(QStringLiteral("previewSize"));
        size->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        size->setAlignment(Qt::AlignCenter);
        m_bottom->addWidget(size, 1);
        if (m_open) {
            QPushButton *take = barButton(m_picture ? QStringLiteral("Retake Picture") : QStringLiteral("Take Picture"),
                                          QStringLiteral("takePicture"), this);
            connect(take, &QPushButton::clicked, this, [this] { _takePicture(); });
            m_bottom->addWidget(take);
            // Offered only with a picture held, which done() requires.
            if (m_picture) {
                auto *doneButton = new QPushButton(QStringLiteral("DONE"), this);
                doneButton->setObjectName(QStringLiteral("done"));
                doneButton->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
                doneButton->setFixedHeight(40);
                doneButton->setStyleSheet(QStringLiteral(
                    "QPushButton { background: #43a047; color: white; border: none; padding: 0 12px; }"));
                connect(doneButton, &QPushButton::clicked, this, &WindowsCam::done);
                m_bottom->addWidget(doneButton);
            }
        }
    }
}

} // namespace pos
