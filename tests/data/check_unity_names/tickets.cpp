// Gives file-local helpers the names labels.cpp uses, with other parameters: in one unity batch they overload.
namespace pos {
namespace {
template<typename T>
QString label(const T &value)
{
    return value.name();
}
} // namespace

static long rounded(long value)
{
    return value;
}
} // namespace pos
