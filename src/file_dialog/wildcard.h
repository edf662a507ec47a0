#pragma once

#include <string_view>

namespace quarrix {

// DOS file masks: "*" any run of characters, "?" any one, letters in either case;
// "NAME.*" also takes NAME without an extension, so "*.*" takes every name.
bool wildcard_match(std::string_view mask, std::string_view name);

bool has_wildcards(std::string_view mask);

}  // namespace quarrix
