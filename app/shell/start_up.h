#pragma once

// The application's start-up, step by step, each finishing before the next: the UI (theme, font, title, drag
// scrolling, the toolkit's translations), the cloud platform, the auto-updater (feed, a check now, a check every
// day), the root, crash reporting (which shows the root once more) and the hand-off of framework errors to it.

#include "platform/auto_updater.h"
#include "platform/crash_reporter.h"
#include "shell/app.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QMainWindow;
class QTranslator;

namespace pos {

class CustomScrollBehavior;

struct StartUpOptions
{
    AppServices services;
    // None: an updater of the build's, owned by the start-up.
    AutoUpdater *updater = nullptr;
    // None: the build's crash-report address and version.
    std::optional<CrashReporterOptions> crashReporting;
};

// What start-up made; a child of the window, so it lasts as long as the window.
class StartUp : public QObject
{
    Q_OBJECT
public:
    explicit StartUp(QMainWindow *window);
    ~StartUp() override;

    // The steps in the order they finished: "ui", "cloud", "updater", "root", "crash-reporting", "root",
    // "error-handler".
    const QStringList &steps() const { return m_steps; }
    App *root() const { return m_root; }
    AutoUpdater *updater() const { return m_updater; }
    HttpCrashReporter *crashReporter() const { return m_reporter.get(); }

private:
    friend StartUp *startApplication(QMainWindow *window, StartUpOptions options);

    QStringList m_steps;
    QPointer<App> m_root;
    QPointer<AutoUpdater> m_updater;
    std::unique_ptr<HttpCrashReporter> m_reporter;
    // Whether this start installed the log masking (and takes it away again).
    bool m_masksLog = false;
    CustomScrollBehavior *m_scrolling = nullptr;
    QTranslator *m_translator = nullptr;
};

inline const QString kAppTitle = QStringLiteral("Point of Sales - Powered by Kestrune");

// Runs start-up in `window`. The application then runs on the event loop.
StartUp *startApplication(QMainWindow *window, StartUpOptions options = StartUpOptions());

// Initialises crash reporting with `options` (traces sample rate 0.1) and then runs `appRunner`.
std::unique_ptr<HttpCrashReporter> initCrashReporting(CrashReporterOptions options,
                                                      const std::function<void()> &appRunner);

// Loads the toolkit's translations of its standard controls for the system's language when it is supported.
QTranslator *installToolkitTranslations(QObject *parent);

} // namespace pos
