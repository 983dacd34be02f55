#pragma once

// The project's JSON type, declared for headers: records, replies and documents all travel as `pos::Json`.
// Include model/json.h (only from .cpp files) to use it.

#include <nlohmann/json_fwd.hpp>

namespace pos {

template<class Key, class T, class IgnoredLess, class Allocator>
struct JsonObjectMap;

// Objects keep their keys in insertion order (the writers' key order, and the order a reply came in) and find a key
// by hash; integers and reals stay apart.
using Json = nlohmann::basic_json<JsonObjectMap>;

} // namespace pos
