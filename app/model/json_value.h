#pragma once

// A JSON value held as it came ("map, as held" keys: device details, metadata), so record headers need not pull
// in the JSON library.

#include "model/json_fwd.h"

#include <memory>

namespace pos {

class JsonValue
{
public:
    JsonValue();                  // null
    JsonValue(const Json &value); // NOLINT: a JSON value converts implicitly
    JsonValue(Json &&value);      // NOLINT: takes the value over without copying it
    JsonValue(const JsonValue &other);
    JsonValue(JsonValue &&other) noexcept;
    JsonValue &operator=(const JsonValue &other);
    JsonValue &operator=(JsonValue &&other) noexcept;
    ~JsonValue();

    static JsonValue emptyObject();

    const Json &get() const;
    bool isNull() const;

    bool operator==(const JsonValue &other) const;

private:
    std::unique_ptr<Json> m_value; // never null
};

} // namespace pos
