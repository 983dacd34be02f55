// The camera capture screen over a scripted camera service, and the real service finding no camera here.

#include "platform/camera_service.h"
#include "route/navigator.h"
#include "support/run_task.h"
#include "widget/windows_camera/windows_cam.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pos {
namespace {

using test::runTask;

// Tests the camera screen against a service that answers from plain fields and logs its calls, so
// a test can compare the exact order of listing, creating, initializing and disposing. Tests set
// the cameras and picture path, drive the screen through its buttons or its coroutines, and wait
// for isOpen() before checking. Camera ids count up from 0 and are not reused, so an id in the log
// tells which opening is meant. The last test asks the real multimedia service instead.
class ScriptedCameraService : public CameraService
{
public:
    // May be changed between calls, which is how a test plugs in a camera before a recheck.
    QList<CameraDescription> cameras;
    // Ids handed out from here on.
    int nextId = 0;
    QString picturePath;
    // Calls are logged as they start, so an entry does not mean that the screen has already dealt
    // with the answer.
    QStringList calls;
    QList<ResolutionPreset> presets;

    QCoro::Task<QList<CameraDescription>> availableCameras() override
    {
        calls.append(QStringLiteral("list"));
        // A copy: co_return of a member moves from it.
        QList<CameraDescription> listed = cameras;
        co_return listed;
    }
    QCoro::Task<int> createCamera(CameraDescription camera, ResolutionPreset preset, bool) override
    {
        calls.append(QStringLiteral("create ") + camera.name);
        presets.append(preset);
        // The first id is 0, which makes a screen that takes 0 for "no camera" fail.
        co_return nextId++;
    }
    QCoro::Task<QSizeF> initializeCamera(int id) override
    {
        calls.append(QStringLiteral("init %1").arg(id));
        co_return QSizeF(1280, 720);
    }
    QCoro::Task<QString> takePicture(int id) override
    {
        calls.append(QStringLiteral("take %1").arg(id));
        // The member has to keep its value, because one test takes several pictures from the same
        // path.
        QString path = picturePath;
        co_return path;
    }
    QCoro::Task<void> dispose(int id) override
    {
        calls.append(QStringLiteral("dispose %1").arg(id));
        // The lone co_return is what makes this body a coroutine; without it the function would
        // have to return a task object itself.
        co_return;
    }
    QWidget *buildPreview(int id, QWidget *parent) override
    {
        auto *view = new QLabel(QStringLiteral("preview %1").arg(id), parent);
        return view;
    }
    void fail(int id) { emit cameraError(id, QStringLiteral("unplugged")); }
};

// The shown button of that name (a rebuilt bar's old ones are hidden until they go).
QPushButton *shownButton(const QWidget &screen, const QString &name)
{
    for (QPushButton *button : screen.findChildren<QPushButton *>(name))
        if (button->isVisibleTo(&screen))
            return button;
    return nullptr;
}

QStringList buttonNames(const WindowsCam &screen)
{
    QStringList names;
    for (QPushButton *button : screen.findChildren<QPushButton *>())
        if (button->isVisibleTo(&screen))
            names.append(button->objectName());
    // Sorting frees the expected lists from layout and creation order; they must be written
    // alphabetically.
    names.sort();
    return names;
}

TEST(WindowsCam, WithoutCamerasOffersOnlyTheRecheck)
{
    ScriptedCameraService service;
    WindowsCam screen(&service);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return service.calls.contains(QStringLiteral("list")); }));
    // The wait ends when the listing has been called; this lets the screen take in the empty
    // answer before its buttons are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(buttonNames(screen), (QStringList{QStringLiteral("openCamera"), QStringLiteral("recheckCameras")}));
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("previewSize")), nullptr);
    shownButton(screen, QStringLiteral("openCamera"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(service.calls, QStringList{QStringLiteral("list")}) << "Open Camera does nothing without cameras";
    // Changing the resolution without a camera only keeps the choice for the next open.
    runTask(screen._onResolutionChange(ResolutionPreset::low));
    EXPECT_EQ(screen.findChild<QComboBox *>(QStringLiteral("resolution"))->currentText(), QStringLiteral("Low"));
    service.cameras = {{QStringLiteral("Desk"), "desk"}};
    shownButton(screen, QStringLiteral("recheckCameras"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen.isOpen(); }));
    // A single entry shows both that the choice made without a camera was kept and that no camera
    // was created before the recheck.
    EXPECT_EQ(service.presets, QList<ResolutionPreset>{ResolutionPreset::low});
}

TEST(WindowsCam, CameraZeroPreviewsAndAPictureCanBeRetakenAndHandedBack)
{
    // The folder is deleted with this object, so it has to stay until the screen has read the
    // picture's bytes.
    QTemporaryDir folder;
    ScriptedCameraService service;
    service.cameras = {{QStringLiteral("Desk"), "desk"}};
    service.picturePath = folder.filePath(QStringLiteral("shot.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(service.picturePath));

    Navigator navigator;
    navigator.resize(1024, 700);
    auto *base = new QWidget;
    navigator.pushPage(base, QStringLiteral("/"));
    navigator.show();
    auto *screen = new WindowsCam(&service);
    QVariant result;
    bool closed = false;
    // The coroutine reaches its captures through the lambda object, so the lambda is a named local
    // that lives past the last resume. A temporary would leave the references dangling.
    auto opened = [&]() -> QCoro::Task<void> {
        result = co_await Navigator::openScreen(base, screen);
        // Set after the result, so once closed is true the result can be read.
        closed = true;
    };
    // Not awaited: it runs until the screen is open and waiting, and the test then plays the user.
    opened();
    ASSERT_TRUE(test::waitUntil([&] { return screen->isOpen(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->cameraId(), 0);
    EXPECT_TRUE(screen->showsPreview()) << "the first camera's id is 0 and it still previews";
    EXPECT_NE(screen->findChild<QLabel *>(QStringLiteral("cameraPreview")), nullptr);
    QLabel *size = nullptr;
    // Skips labels left hidden by a rebuild; the size comes from the scripted 1280 by 720.
    for (QLabel *label : screen->findChildren<QLabel *>(QStringLiteral("previewSize")))
        if (label->isVisibleTo(screen))
            size = label;
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), QStringLiteral("Preview size: 1280x720"));
    // One camera gives no switch button, and without a picture there is no done button yet.
    EXPECT_EQ(buttonNames(*screen), (QStringList{QStringLiteral("disposeCamera"), QStringLiteral("takePicture")}));

    runTask(screen->_takePicture());
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->showsPreview());
    EXPECT_EQ(shownButton(*screen, QStringLiteral("takePicture"))->text(), QStringLiteral("Retake Picture"));
    // The same call toggles: with a picture held it goes back to the preview, and the third call
    // takes a new picture for done to hand back.
    runTask(screen->_takePicture());
    EXPECT_TRUE(screen->showsPreview());
    runTask(screen->_takePicture());
    QCoreApplication::processEvents();
    shownButton(*screen, QStringLiteral("done"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    ASSERT_TRUE(result.canConvert<ImageFile>());
    const ImageFile file = result.value<ImageFile>();
    EXPECT_EQ(file.path, service.picturePath);
    EXPECT_EQ(file.name, QStringLiteral("shot.png"));
    EXPECT_FALSE(file.bytes.isEmpty());
}

TEST(WindowsCam, SwitchingWrapsChangingResolutionReopensAndAnErrorReopens)
{
    ScriptedCameraService service;
    service.cameras = {{QStringLiteral("Front"), "front"}, {QStringLiteral("Back"), "back"}};
    // No such file exists; this test asks only whether a picture is held, not for its bytes.
    service.picturePath = QStringLiteral("/nonexistent/shot.jpg");
    WindowsCam screen(&service);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.isOpen(); }));
    EXPECT_TRUE(buttonNames(screen).contains(QStringLiteral("switchCamera")));
    runTask(screen._switchCamera());
    // Both conditions are needed, since being open alone could still describe the camera before
    // the switch.
    ASSERT_TRUE(test::waitUntil([&] { return screen.isOpen() && screen.cameraIndex() == 1; }));
    runTask(screen._takePicture());
    ASSERT_TRUE(screen.picture().has_value());
    // Back to the first: the index wraps; the held picture goes with the closed camera.
    runTask(screen._switchCamera());
    ASSERT_TRUE(test::waitUntil([&] { return screen.isOpen() && screen.cameraIndex() == 0; }));
    EXPECT_FALSE(screen.picture().has_value());
    service.calls.clear();
    runTask(screen._onResolutionChange(ResolutionPreset::max));
    // Front was opened as 0, Back as 1 and Front again as 2, so 2 is closed and 3 opened. The
    // cameras are not listed again for a new resolution.
    EXPECT_EQ(service.calls,
              (QStringList{QStringLiteral("dispose 2"), QStringLiteral("create Front"), QStringLiteral("init 3")}));
    EXPECT_EQ(service.presets.last(), ResolutionPreset::max);
    service.calls.clear();
    service.fail(screen.cameraId());
    // The screen may still count as open just after the error, so the wait also asks for the four
    // calls of a full reopening.
    ASSERT_TRUE(test::waitUntil([&] { return service.calls.size() >= 4 && screen.isOpen(); }));
    // Unlike a resolution change, an error lists the cameras again before reopening.
    EXPECT_EQ(service.calls, (QStringList{QStringLiteral("dispose 3"), QStringLiteral("list"),
                                          QStringLiteral("create Front"), QStringLiteral("init 4")}));
    // The message outlasts the successful reopening, so the user can still read why the picture
    // broke off.
    EXPECT_EQ(screen.notice(), QStringLiteral("Error: unplugged"));
}

TEST(WindowsCam, OneCameraHasNoSwitchAndPresetsHaveTheirLabels)
{
    ScriptedCameraService service;
    service.cameras = {{QStringLiteral("Desk"), "desk"}};
    WindowsCam screen(&service);
    // The screen is not shown here: opening the camera does not wait for that.
    ASSERT_TRUE(test::waitUntil([&] { return screen.isOpen(); }));
    EXPECT_FALSE(buttonNames(screen).contains(QStringLiteral("switchCamera")));
    QStringList labels;
    for (ResolutionPreset preset : resolutionPresets())
        labels.append(WindowsCam::presetLabel(preset));
    // Checks the order of the presets along with their labels.
    EXPECT_EQ(labels, (QStringList{"Low", "Medium", "High", "Very High", "Ultra High", "Max"}));
}

TEST(MultimediaCameraService, FindsNoCameraHere)
{
    auto service = multimediaCameraService();
    const QList<CameraDescription> cameras = runTask(service->availableCameras());
    // Holds only on a machine without a camera; with one attached this test fails.
    EXPECT_TRUE(cameras.isEmpty());
}

} // namespace
} // namespace pos
