#include "platform/library_folder_win32.h"
#include "platform/speech_model.h"

#include <QDir>

namespace pos {

// data\pocketsphinx\model\en-us, shipped beside app.dll (host/windows.cmake).
QString defaultSpeechModelFolder()
{
    const QString folder = applicationLibraryFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("pocketsphinx/model/en-us"));
}

// PocketSphinx refuses to start when it cannot open its log file, and Windows has no /dev/null.
const char *speechLogDiscard()
{
    return "NUL";
}

} // namespace pos
