#include "model/json_value.h"

#include <nlohmann/json.hpp>

namespace pos {

JsonValue::JsonValue()
    : m_value(std::make_unique<nlohmann::ordered_json>())
{
}

JsonValue::JsonValue(const nlohmann::ordered_json &value)
    : m_value(std::make_unique<nlohmann::ordered_json>(value))
{
}

JsonValue::JsonValue(const JsonValue &other)
    : m_value(std::make_unique<nlohmann::ordered_json>(*other.m_value))
{
}

JsonValue::JsonValue(JsonValue &&other) noexcept
    : m_value(std::move(other.m_value))
{
    other.m_value = std::make_unique<nlohmann::ordered_json>();
}

JsonValue &JsonValue::operator=(const JsonValue &other)
{
    if (this != &other)
        *m_value = *other.m_value;
    return *this;
}

JsonValue &JsonValue::operator=(JsonValue &&other) noexcept
{
    std::swap(m_value, other.m_value);
    return *this;
}

JsonValue::~JsonValue() = default;

JsonValue JsonValue::emptyObject()
{
    return JsonValue(nlohmann::ordered_json::object());
}

const nlohmann::ordered_json &JsonValue::get() const
{
    return *m_value;
}

bool JsonValue::isNull() const
{
    return m_value->is_null();
}

bool JsonValue::operator==(const JsonValue &other) const
{
    return *m_value == *other.m_value;
}

} // namespace pos
