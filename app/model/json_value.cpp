#include "model/json_value.h"

#include "model/json.h"

#include <utility>

namespace pos {

namespace {

// The null every empty or moved-from value shares.
const std::shared_ptr<const Json> &sharedNull()
{
    static const std::shared_ptr<const Json> null = std::make_shared<const Json>();
    return null;
}

} // namespace

JsonValue::JsonValue()
    : m_value(sharedNull())
{
}

JsonValue::JsonValue(const Json &value)
    : m_value(std::make_shared<const Json>(value))
{
}

JsonValue::JsonValue(Json &&value)
    : m_value(std::make_shared<const Json>(std::move(value)))
{
}

JsonValue::JsonValue(const JsonValue &other) = default;

JsonValue::JsonValue(JsonValue &&other) noexcept
    : m_value(std::exchange(other.m_value, sharedNull()))
{
}

JsonValue &JsonValue::operator=(const JsonValue &other) = default;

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
    return m_value == other.m_value || *m_value == *other.m_value;
}

} // namespace pos
