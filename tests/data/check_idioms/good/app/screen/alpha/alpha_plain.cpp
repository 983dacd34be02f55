// A file without coroutines may log with Qt's macros.
void logAlpha()
{
    qCWarning(lcAlpha) << "plain";
}
