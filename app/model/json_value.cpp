#include "model/json_value.h"

#include "model/json.h"

#include <utility>

namespace pos {

JsonValue::JsonValue()
    : m_value(std::make_unique<Json>())
{
}

JsonValue::JsonValue(const Json &value)
    : m_value(std::make_unique<Json>(value))
{
}

JsonValue::JsonValue(Json &&value)
    : m_value(std::make_unique<Json>(std::move(value)))
{
}

JsonValue::JsonValue(const JsonValue &other)
    : m_value(std::make_unique<Json>(*other.m_value))
{
}

JsonValue::JsonValue(JsonValue &&other) noexcept
    : m_value(std::move(other.m_value))
{
    other.m_value = std::make_unique<Json>();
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
    return JsonValue(Json::object());
}

const Json &JsonValue::get() const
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
