#pragma once

// Fixtures of the record tests: JSON files under tests/data/model and a check that a read fails on a given key.

#include "model/record_read_error.h"
#include "support/test_paths.h"

#include "model/json.h"

#include <gtest/gtest.h>

#include <QString>

#include <fstream>
#include <string>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace pos::test {

inline std::string modelDataPath(const std::string &name)
{
    return testDataDir().toStdString() + "/model/" + name;
}

inline Json loadModelJson(const std::string &name)
{
    std::ifstream in(modelDataPath(name));
    if (!in)
        throw std::runtime_error("missing fixture " + name);
    return Json::parse(in);
}

// The key a read failed on, or "<no failure>".
template<typename F>
QString failedKey(F &&read)
{
    try {
        (void)read();
    } catch (const RecordReadError &error) {
        return error.key();
    }
    return QStringLiteral("<no failure>");
}

// A copy of `json` with `key` set to `value`, or removed when value is discarded.
inline Json with(Json json, const std::string &key, Json value)
{
    json[key] = std::move(value);
    return json;
}

inline Json without(Json json, const std::string &key)
{
    json.erase(key);
    return json;
}

} // namespace pos::test
