#include "shell/start_up.h"

#include "platform/auto_updater.h"
#include "platform/cloud_auth.h"
#include "platform/speech_recognizer.h"
#include "shell/custom_scroll_behavior.h"
#include "shell/error_hand_off.h"
#include "shell/supported_locales.h"
#include "widget/app_theme.h"
#include "widget/controls/wheel_focus_guard.h"

#include <QApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>

namespace pos {

StartUp::StartUp(QMainWindow *window)
    : QObject(window)
{
    setObjectName(QStringLiteral("startUp"));
}

StartUp::~StartUp()
{
    if (m_reporter) {
        uninstallFrameworkErrorHandler();
        setCrashReporter(nullptr);
    }
    if (m_masksLog)
        uninstallLogMasking();
    if (m_translator && qApp)
        QCoreApplication::removeTranslator(m_translator);
}

QTranslator *installToolkitTranslations(QObject *parent)
{
    const QLocale system = QLocale::system();
    const QString language = QLocale::languageToCode(system.language());
    if (!isSupportedLanguage(language) || language == QLatin1String("en"))
        return nullptr;
    auto *translator = new QTranslator(parent);
    if (!translator->load(system, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

std::unique_ptr<HttpCrashReporter> initCrashReporting(CrashReporterOptions options,
                                                      const std::function<void()> &appRunner)
{
    options.tracesSampleRate = 0.1;
    auto reporter = std::make_unique<HttpCrashReporter>(std::move(options));
    setCrashReporter(reporter.get());
    if (!reporter->isEnabled())
        qDebug() << "crash reporting is off: the build has no crash-report address";
    if (appRunner)
        appRunner();
    return reporter;
}

StartUp *startApplication(QMainWindow *window, StartUpOptions options)
{
    auto *startUp = new StartUp(window);
    // 0. Whatever is logged from here on, by the toolkit or the libraries it loads, goes masked.
    startUp->m_masksLog = !isLogMaskingInstalled();
    installLogMasking();

    // 1. The UI: theme and font, the frame's title, drag scrolling, the toolkit's own texts.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        applyAppTheme(*app);
    window->setWindowTitle(kAppTitle);
    warnWhenSpeechIsPhrases();
    startUp->m_scrolling = new CustomScrollBehavior(startUp);
    new WheelFocusGuard(startUp);
    startUp->m_translator = installToolkitTranslations(startUp);
    startUp->m_steps << QStringLiteral("ui");

    // 2. The cloud platform with the build's options: the sign-in instance starts restoring its kept session.
    CloudAuth &auth = options.services.session.auth ? *options.services.session.auth : CloudAuth::defaultInstance();
    Q_UNUSED(auth);
    startUp->m_steps << QStringLiteral("cloud");

    // 3-5. The updater: the feed, a foreground check now, then one every day.
    AutoUpdater *updater = options.updater ? options.updater : new AutoUpdater(startUp);
    startUp->m_updater = updater;
    configureAutoUpdaterAtStartUp(*updater);
    startUp->m_steps << QStringLiteral("updater");

    // 6. The root.
    AppServices services = options.services;
    startUp->m_root = showRoot(window, services);
    startUp->m_steps << QStringLiteral("root");

    // 7. Crash reporting; its runner shows the root once more, which only builds the root already there.
    startUp->m_reporter =
        initCrashReporting(options.crashReporting ? *options.crashReporting : CrashReporterOptions::fromBuild(), [&] {
            startUp->m_steps << QStringLiteral("crash-reporting");
            startUp->m_root = showRoot(window, services);
            startUp->m_steps << QStringLiteral("root");
        });

    // 8. The toolkit's own errors go to crash reporting from now on.
    installFrameworkErrorHandler();
    startUp->m_steps << QStringLiteral("error-handler");
    return startUp;
}

} // namespace pos
