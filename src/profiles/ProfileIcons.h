#pragma once

#include <string_view>
#include <vector>

// The names of the program's 73 profile icons; a profile's IconName is one of them.
namespace ProfileIcons {

const std::vector<std::string_view>& Names();
bool IsIconName(std::string_view name);

}  // namespace ProfileIcons
