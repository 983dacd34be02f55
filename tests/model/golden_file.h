#pragma once

// A writer's output compared with its golden file under tests/data/model, text for text (keys, order, integer or
// real, nulls). POS_UPDATE_GOLDENS=1 rewrites the file from the writer instead; review the diff.

#include "model_fixture.h"

#include <QtGlobal>

#include <fstream>

namespace pos::test {

inline void expectGolden(const Json &written, const std::string &golden)
{
    if (qEnvironmentVariableIsSet("POS_UPDATE_GOLDENS")) {
        std::ofstream(modelDataPath(golden)) << written.dump(2) << '\n';
        return;
    }
    EXPECT_EQ(written.dump(2), loadModelJson(golden).dump(2)) << golden;
}

} // namespace pos::test
