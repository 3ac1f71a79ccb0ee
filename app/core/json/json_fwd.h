#pragma once
// The project's JSON type, declared without the JSON library itself. Headers that only name Json
// (a parameter, a return value, a reference) include this; code that builds or reads values
// includes core/json/json_reader.h (or core/json/json.h for the type alone).

#include <nlohmann/json_fwd.hpp>

namespace json_detail {
template <class Key, class T, class IgnoredLess, class Allocator>
struct IndexedMap;
} // namespace json_detail

// Objects keep their keys in order (see core/json/json.h).
using Json = nlohmann::basic_json<json_detail::IndexedMap>;
