#pragma once

// A JSON value held as it came ("map, as held" keys: device details, metadata), so record headers need not pull
// in the JSON library.

#include "model/json_fwd.h"

#include <memory>

namespace pos {

class JsonElement;
class ParsedJsonText;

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

    // A value of parsed reply text (`element`, which lives in `text`), kept as simdjson read it: the readers that
    // read in place take it as it is (element()), and it is built as `Json` the first time get() is asked for.
    JsonValue(std::shared_ptr<const ParsedJsonText> text, const JsonElement &element);

    static JsonValue emptyObject();

    const Json &get() const;
    bool isNull() const;
    // The value in place, or nullptr when it is held as `Json`. A reader reads a copy of it (model/json_element.h,
    // readValue), so that values shared between threads are only ever read.
    const JsonElement *element() const;

    bool operator==(const JsonValue &other) const;

private:
    // Never null. Shared between copies: the value is never changed in place, so a record copied with its held
    // JSON (a cart line's product and batch) costs a count, not a copy of the tree.
    std::shared_ptr<const Json> m_value;
    // Set for a value in place (m_value is then the shared null); shared between copies with the tree once built.
    struct InPlace;
    std::shared_ptr<InPlace> m_inPlace;
};

} // namespace pos
