// Writes the host's launch arguments, one a line, hex-encoded (so empty and non-ASCII ones survive), to standard
// output: the tests start it with command lines of their own.

#include "start_up.h"

#include <cstdio>

int main()
{
    const std::vector<std::string> arguments = pos::host::CollectLaunchArguments();
    std::printf("argc:%zu\n", arguments.size());
    for (const std::string &argument : arguments) {
        std::printf("arg:");
        for (unsigned char c : argument)
            std::printf("%02x", c);
        std::printf("\n");
    }
    return 0;
}
