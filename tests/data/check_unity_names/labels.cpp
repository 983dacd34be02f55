// A file-local helper, a static one, and names that are no file-local function.
#include "labels.h"

namespace pos {
namespace {
Q_LOGGING_CATEGORY(lcLabels, "pos.labels")
const QString kBrace = QStringLiteral("not a scope {");
QString label(int count, const QList<int> &extra = {})
{
    return QString::number(count + extra.size());
}
struct Local
{
    int width() const { return 1; }
};
auto scaled = [](int x) { return x * 2; };
} // namespace

static int rounded(double value)
{
    return int(value);
}

int Printer::width(int dots)
{
    return dots / 8;
}
} // namespace pos
