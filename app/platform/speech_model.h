#pragma once

// Where the offline recogniser finds its model, and where PocketSphinx's own log goes: one form a platform,
// speech_model_linux.cpp and speech_model_win32.cpp.

#include <QString>

namespace pos {

// The en-us model's folder (the acoustic model "en-us", "en-us.lm.bin" and "cmudict-en-us.dict" in it): Debian's
// package on Linux; on Windows the copy shipped in the application library's folder.
QString defaultSpeechModelFolder();
// The file that swallows PocketSphinx's log lines: the platform's null device.
const char *speechLogDiscard();

} // namespace pos
