/*
** Small text and list helpers shared by the library's source files (not installed).
*/
#pragma once

#include "kestrel/types.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

inline std::string join(const std::vector<std::string> &parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

inline void add_once(std::vector<std::string> &list, const std::string &value) {
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

/* The string elements of the array detail[key]; anything else counts as empty. */
inline std::vector<std::string> detail_list(const Json &detail, const char *key) {
    std::vector<std::string> out;
    if (!detail.is_object())
        return out;
    auto it = detail.find(key);
    if (it == detail.end() || !it->is_array())
        return out;
    for (const auto &item : *it)
        if (item.is_string())
            out.push_back(item.get<std::string>());
    return out;
}

} // namespace kestrel
