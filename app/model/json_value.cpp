/*
 * Keeps a JSON value in one of two forms: a finished shared tree, or an element of parsed text
 * whose tree is built on the first get(). Copies share the form they hold, so one build serves
 * them all. When m_inPlace is set it decides every answer, and m_value is only the shared null.
 */
#include "model/json_value.h"

#include "model/json.h"
#include "model/json_element.h"

#include <mutex>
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

struct JsonValue::InPlace
{
    InPlace(std::shared_ptr<const ParsedJsonText> text, const JsonElement &element)
        : text(std::move(text))
        , element(element)
    {
    }

    // Threads sharing this value may ask at once: one builds the tree while the others wait. If
    // toJson() throws, the flag stays unset and the next call tries again.
    const Json &tree()
    {
        std::call_once(built, [this] { value = element.toJson(); });
        return value;
    }

    // Keeps the storage that `element` reads from alive.
    std::shared_ptr<const ParsedJsonText> text;
    const JsonElement element;
    std::once_flag built;
    Json value;
};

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

JsonValue::JsonValue(std::shared_ptr<const ParsedJsonText> text, const JsonElement &element)
    : m_value(sharedNull())
    , m_inPlace(std::make_shared<InPlace>(std::move(text), element))
{
}

// The source is left with the shared null, not an empty pointer, so its get() still works.
JsonValue::JsonValue(JsonValue &&other) noexcept
    : m_value(std::exchange(other.m_value, sharedNull()))
    , m_inPlace(std::move(other.m_inPlace))
{
}

JsonValue &JsonValue::operator=(const JsonValue &other) = default;

// Swaps, so `other` leaves with this value's former content.
JsonValue &JsonValue::operator=(JsonValue &&other) noexcept
{
    std::swap(m_value, other.m_value);
    std::swap(m_inPlace, other.m_inPlace);
    return *this;
}

JsonValue::~JsonValue() = default;

JsonValue JsonValue::emptyObject()
{
    // Never changed in place, so every empty map shares one: a record made empty costs no allocation.
    static const std::shared_ptr<const Json> empty = std::make_shared<const Json>(Json::object());
    JsonValue value;
    value.m_value = empty;
    return value;
}

const Json &JsonValue::get() const
{
    if (m_inPlace)
        return m_inPlace->tree();
    return *m_value;
}

bool JsonValue::isNull() const
{
    if (m_inPlace)
        return m_inPlace->element.is_null();
    return m_value->is_null();
}

const JsonElement *JsonValue::element() const
{
    return m_inPlace ? &m_inPlace->element : nullptr;
}

bool JsonValue::operator==(const JsonValue &other) const
{
    // One shared holder means equal without a build; otherwise get() builds whichever in-place
    // tree is not yet built.
    if (m_inPlace || other.m_inPlace)
        return m_inPlace == other.m_inPlace || get() == other.get();
    return m_value == other.m_value || *m_value == *other.m_value;
}

} // namespace pos
