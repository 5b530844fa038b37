/*
 * Builds the names of partial files and recognises them again. PartialPrefix and RandomTag give
 * the two halves, and IsPartialName checks an entry against both; the tag's length and alphabet
 * are shared, so changing either leaves names already on disk unrecognised.
 */
#include "support/partial_names.h"

#include <cstring>
#include <random>

namespace support {
namespace {

constexpr char kPartialInfix[] = "-partial-";
constexpr size_t kTagLength = 10;
constexpr char kTagCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string PartialPrefix(const std::string& name, std::string_view owner) {
    return "." + name + "." + std::string(owner) + kPartialInfix;
}

std::string RandomTag() {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    // The bound is inclusive and sizeof counts the closing NUL: 63 - 2 = 61, the index of the last
    // character.
    std::uniform_int_distribution<size_t> pick(0, sizeof kTagCharacters - 2);
    std::string tag(kTagLength, '\0');
    for (char& c : tag) {
        c = kTagCharacters[pick(engine)];
    }
    return tag;
}

bool IsPartialName(const std::string& entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + kTagLength ||
        entry.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < entry.size(); ++i) {
        if (std::strchr(kTagCharacters, entry[i]) == nullptr) {
            return false;
        }
    }
    return true;
}

}  // namespace support
