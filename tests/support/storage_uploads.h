#pragma once

// The storage service's side of a picture upload, for the tests of screens that upload one.

#include "support/recording_http_server.h"

#include <QByteArray>
#include <QString>

namespace pos::test {

// Scripts `storage` to keep every upload to `objects` ("/v0/b/<bucket>/o"), answering with a download token.
void acceptStorageUploads(RecordingHttpServer &storage, const QString &objects);
// A small picture's bytes (PNG).
QByteArray samplePictureBytes();

} // namespace pos::test
