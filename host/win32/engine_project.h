#pragma once

// What the host hands to the engine, built once at start and copied into the main window.

#include <string>
#include <vector>

namespace pos::host {

struct EngineProject
{
    std::string assetFolder;
    std::string icuDataFile;
    std::string applicationLibrary;
    std::vector<std::string> entryArguments;
};

// The project for the folder "data" beside the executable.
EngineProject engineProjectForDataFolder();

} // namespace pos::host
