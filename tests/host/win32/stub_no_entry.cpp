// A library that loads but offers no engine entry.
extern "C" __declspec(dllexport) int pos_something_else()
{
    return 0;
}
