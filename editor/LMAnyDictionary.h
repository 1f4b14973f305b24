#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>

// A text-keyed dictionary of values of any type: the frame dictionary of an object and the values of undo
// records (fill dictionaries, effect and adjustment snapshots). A key present with an empty value is a key
// that holds none.
using LMAnyDictionary = std::map<std::string, std::any>;

// The value under the key when it holds exactly a T.
template<typename T> std::optional<T> anyValue(const LMAnyDictionary& dictionary, const std::string& key)
{
    auto it = dictionary.find(key);
    if (it == dictionary.end())
        return std::nullopt;
    if (auto* value = std::any_cast<T>(&it->second))
        return *value;
    return std::nullopt;
}

// The value itself when it holds exactly a T.
template<typename T> std::optional<T> anyValue(const std::any& value)
{
    if (auto* typed = std::any_cast<T>(&value))
        return *typed;
    return std::nullopt;
}
