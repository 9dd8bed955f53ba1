// FindOrThrow: the engine's lookup in a name-keyed map that fails with the engine's failure
// signal instead of inserting or returning a default.
#pragma once

#include "engine/core/EngineFailure.h"
#include "engine/core/String.h"

#include <map>

template <class V, class Compare, class Alloc>
const V& FindOrThrow(const std::map<String, V, Compare, Alloc>& map, const String& key)
{
    auto it = map.lower_bound(key);
    if (it == map.end() || it->first != key)
        ThrowEngineFailure();
    return it->second;
}

template <class V, class Compare, class Alloc>
V& FindOrThrow(std::map<String, V, Compare, Alloc>& map, const String& key)
{
    const auto& constMap = map;
    return const_cast<V&>(FindOrThrow(constMap, key));
}
