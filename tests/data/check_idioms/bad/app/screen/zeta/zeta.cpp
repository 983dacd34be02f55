// A coroutine's file that logs with Qt's own macro.
QCoro::Task<void> refreshZeta()
{
    qCWarning(lcZeta) << "refresh failed";
    co_return;
}
