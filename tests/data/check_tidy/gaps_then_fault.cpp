// clang 14 refuses a structured binding captured by a lambda (C++20, which GCC 12 compiles): two errors a function,
// more than clang's default limit of 20 in this file.
#include <cstring>
#include <utility>

int pair0()
{
    auto [a, b] = std::pair<int, int>(1, 0);
    auto read = [a] { return a; };
    return read() + b;
}

int pair1()
{
    auto [a, b] = std::pair<int, int>(1, 1);
    auto read = [a] { return a; };
    return read() + b;
}

int pair2()
{
    auto [a, b] = std::pair<int, int>(1, 2);
    auto read = [a] { return a; };
    return read() + b;
}

int pair3()
{
    auto [a, b] = std::pair<int, int>(1, 3);
    auto read = [a] { return a; };
    return read() + b;
}

int pair4()
{
    auto [a, b] = std::pair<int, int>(1, 4);
    auto read = [a] { return a; };
    return read() + b;
}

int pair5()
{
    auto [a, b] = std::pair<int, int>(1, 5);
    auto read = [a] { return a; };
    return read() + b;
}

int pair6()
{
    auto [a, b] = std::pair<int, int>(1, 6);
    auto read = [a] { return a; };
    return read() + b;
}

int pair7()
{
    auto [a, b] = std::pair<int, int>(1, 7);
    auto read = [a] { return a; };
    return read() + b;
}

int pair8()
{
    auto [a, b] = std::pair<int, int>(1, 8);
    auto read = [a] { return a; };
    return read() + b;
}

int pair9()
{
    auto [a, b] = std::pair<int, int>(1, 9);
    auto read = [a] { return a; };
    return read() + b;
}

int pair10()
{
    auto [a, b] = std::pair<int, int>(1, 10);
    auto read = [a] { return a; };
    return read() + b;
}

int pair11()
{
    auto [a, b] = std::pair<int, int>(1, 11);
    auto read = [a] { return a; };
    return read() + b;
}

// After the errors above: memcmp's result compared with 1, a fault bugprone-suspicious-string-compare finds (in a
// template, seen only where clang goes on to instantiate it).
template<class T>
bool sameAsOne(T value)
{
    int one = 1;
    return memcmp(&value, &one, sizeof(one)) == 1;
}

bool longIsOne()
{
    return sameAsOne(1L);
}
