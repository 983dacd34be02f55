/*
 * Words the too-large failure from the build's limit: 67108864 bytes reads "64 MB", and a limit
 * not divisible by 1048576 stays in bytes.
 */
#include "util/reply_size_limit.h"

namespace pos {

QString replyTooLargeMessage()
{
    const qint64 limit = config::maxReplyBytes();
    const qint64 mb = 1024 * 1024;
    const QString size =
        limit % mb == 0 ? QStringLiteral("%1 MB").arg(limit / mb) : QStringLiteral("%1 bytes").arg(limit);
    return QStringLiteral("The server's reply is larger than %1 and was not read").arg(size);
}

} // namespace pos
