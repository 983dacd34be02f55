// Shares no file-local name with labels.cpp: a member and a public function of the same names are no clash.
namespace pos {
namespace {
/* QString label(int count) */
QString receiptTitle(const QString &text)
{
    return text;
}
} // namespace

int width(int dots)
{
    return dots;
}
int scaled(int x);
} // namespace pos
