// A library that loads but offers no application entry.
extern "C" int pos_probe_something_else()
{
    return 0;
}
