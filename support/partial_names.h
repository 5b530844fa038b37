// The names of a writer's partial files, the same on every platform: "." + the file's name + "." +
// the owner + "-partial-" + ten letters and digits drawn at random. A leftover of a writer that
// died is known by its name alone, and no other name is ever taken for one.
#pragma once

#include <string>
#include <string_view>

namespace support {

// What every partial file of `name` written by `owner` starts with.
std::string PartialPrefix(const std::string& name, std::string_view owner);
// The random part that completes a partial file's name.
std::string RandomTag();
// Whether `entry` is `prefix` followed by a tag.
bool IsPartialName(const std::string& entry, const std::string& prefix);

}  // namespace support
