#include "model/json.h"

namespace pos {

template struct JsonObjectMap<std::string, Json, std::less<>, std::allocator<std::pair<const std::string, Json>>>;

namespace {

// The text being parsed. A type of this file's own, so the parser made for it belongs to this file alone and is
// built optimised with it (app/CMakeLists.txt): replies of megabytes are parsed on the UI thread, also in debug
// builds.
class TextInput
{
public:
    using char_type = char;

    explicit TextInput(std::string_view text)
        : m_at(text.data())
        , m_end(text.data() + text.size())
    {
    }

    std::char_traits<char>::int_type get_character()
    {
        return m_at != m_end ? std::char_traits<char>::to_int_type(*m_at++) : std::char_traits<char>::eof();
    }

private:
    const char *m_at;
    const char *m_end;
};

// Builds the tree as the library's own builder does (a key given twice keeps its first place and its last value),
// counting how deep it is: the count is checked as each object or list opens, so nothing deeper than the limit is
// ever built.
class DepthLimitedBuilder
{
public:
    DepthLimitedBuilder(Json &root, bool allowExceptions)
        : m_root(root)
        , m_allowExceptions(allowExceptions)
    {
    }

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Json::number_integer_t value) { return add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
    bool number_float(Json::number_float_t value, const Json::string_t &) { return add(value); }
    bool string(Json::string_t &value) { return add(value); }
    bool binary(Json::binary_t &value) { return add(std::move(value)); }

    bool start_object(std::size_t)
    {
        enter();
        m_open.push_back(place(Json(Json::value_t::object)));
        return true;
    }
    bool key(Json::string_t &name)
    {
        m_element = &m_open.back()->get_ref<Json::object_t &>()[name];
        return true;
    }
    bool end_object() { return leave(); }
    bool start_array(std::size_t)
    {
        enter();
        m_open.push_back(place(Json(Json::value_t::array)));
        return true;
    }
    bool end_array() { return leave(); }

    template<class Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &error)
    {
        m_errored = true;
        if (m_allowExceptions)
            throw error;
        return false;
    }
    bool is_errored() const { return m_errored; }

private:
    template<typename Value>
    bool add(Value &&value)
    {
        place(Json(std::forward<Value>(value)));
        return true;
    }

    Json *place(Json &&value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json *container = m_open.back();
        if (container->is_array()) {
            Json::array_t &items = container->get_ref<Json::array_t &>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *m_element = std::move(value);
        return m_element;
    }

    void enter()
    {
        if (m_open.size() >= std::size_t(kMaxJsonDepth))
            throw JsonNestingError();
    }
    bool leave()
    {
        m_open.pop_back();
        return true;
    }

    Json &m_root;
    std::vector<Json *> m_open;
    Json *m_element = nullptr;
    bool m_allowExceptions;
    bool m_errored = false;
};

bool parseInto(std::string_view text, DepthLimitedBuilder &builder)
{
    nlohmann::detail::parser<Json, TextInput> parser(TextInput(text), nullptr, true, false);
    return parser.sax_parse(&builder, true);
}

} // namespace

JsonNestingError::JsonNestingError()
    : std::runtime_error("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels")
{
}

Json parseJson(std::string_view text)
{
    Json result;
    DepthLimitedBuilder builder(result, true);
    parseInto(text, builder);
    return result;
}

Json parseJsonOrDiscarded(std::string_view text)
{
    Json result;
    try {
        DepthLimitedBuilder builder(result, false);
        if (!parseInto(text, builder) || builder.is_errored())
            result = Json(Json::value_t::discarded);
    } catch (const JsonNestingError &) {
        result = Json(Json::value_t::discarded);
    }
    return result;
}

} // namespace pos
