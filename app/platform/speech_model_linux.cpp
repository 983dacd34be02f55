/*
 * Gives the fixed model folder and log sink used on Linux.
 */
#include "platform/speech_model.h"

namespace pos {

QString defaultSpeechModelFolder()
{
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
}

const char *speechLogDiscard()
{
    return "/dev/null";
}

} // namespace pos
