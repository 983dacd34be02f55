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
    // Never null. Shared between copies: the value is never changed in place, so a record copied with its held
    // JSON (a cart line's product and batch) costs a count, not a copy of the tree.
    std::shared_ptr<const Json> m_value;
};

} // namespace pos
