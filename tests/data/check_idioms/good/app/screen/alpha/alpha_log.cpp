// A coroutine logs through util/logging.h; a qCWarning( in a comment or "qCDebug(" in a text is no breach.
QCoro::Task<void> refreshAlpha()
{
    posWarning(lcAlpha) << "refresh failed, not qCWarning(";
    co_return;
}
