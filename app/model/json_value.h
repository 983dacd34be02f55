#pragma once

// A JSON value held as it came ("map, as held" keys: device details, metadata), so record headers need not pull
// in the JSON library.

#include <nlohmann/json_fwd.hpp>

#include <memory>

namespace pos {

class JsonValue
{
public:
    JsonValue();                                // null
    JsonValue(const nlohmann::ordered_json &value); // NOLINT: a JSON value converts implicitly
    JsonValue(const JsonValue &other);
    JsonValue(JsonValue &&other) noexcept;
    JsonValue &operator=(const JsonValue &other);
    JsonValue &operator=(JsonValue &&other) noexcept;
    ~JsonValue();

    static JsonValue emptyObject();

    const nlohmann::ordered_json &get() const;
    bool isNull() const;

    bool operator==(const JsonValue &other) const;

private:
    std::unique_ptr<nlohmann::ordered_json> m_value; // never null
};

} // namespace pos
