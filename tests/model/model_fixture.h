#pragma once

// Fixtures of the record tests: JSON files under tests/data/model and a check that a read fails on a given key.

#include "model/record_read_error.h"
#include "support/test_paths.h"

#include "model/json.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <cstddef>
#include <fstream>
#include <random>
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

// A discarded value: given for a key, the helpers below leave that key out.
inline const Json kAbsent = Json(Json::value_t::discarded);

// `base` with `key` set to `value`, or without `key` when value is kAbsent.
inline Json withOrWithout(const Json &base, const std::string &key, const Json &value)
{
    return value.is_discarded() ? without(base, key) : with(base, key, value);
}

// `base` with each key of `changes` set to its value, or removed when the value is kAbsent.
inline Json withKeys(Json base, const QList<std::pair<const char *, Json>> &changes)
{
    for (const auto &[key, value] : changes) {
        if (value.is_discarded())
            base.erase(key);
        else
            base[key] = value;
    }
    return base;
}

// A case's name: the key and its value, or "absent".
inline std::string describe(const std::string &key, const Json &value)
{
    return key + " " + (value.is_discarded() ? std::string("absent") : value.dump());
}

// `text` with one to three bytes changed, inserted or dropped, drawn from the bytes that matter to a JSON reader
// (structure, escapes, digits, literals' letters, control and UTF-8 lead and continuation bytes).
inline std::string mutatedText(std::string text, std::mt19937 &random)
{
    static const std::string interesting = "{}[]\",:\\u0123456789eE.-+ tfn\x01\x7F\x80\xBF\xC2\xE0\xED\xF0\xF4\xFF";
    for (int edits = 1 + int(random() % 3); edits > 0 && !text.empty(); --edits) {
        const std::size_t at = random() % text.size();
        const char c = interesting[random() % interesting.size()];
        switch (random() % 3) {
        case 0:
            text[at] = c;
            break;
        case 1:
            text.insert(text.begin() + std::ptrdiff_t(at), c);
            break;
        default:
            text.erase(at, 1);
        }
    }
    return text;
}

} // namespace pos::test
