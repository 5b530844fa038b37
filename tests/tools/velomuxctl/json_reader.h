// Reads the tool's --json output back, so that tests check values, not spellings.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace velomuxctl_test {

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // Throw std::out_of_range when absent.
    const JsonValue& operator[](const std::string& key) const { return members.at(key); }
    const JsonValue& operator[](size_t index) const { return items.at(index); }
    bool Has(const std::string& key) const { return members.count(key) > 0; }
    long long Int() const { return static_cast<long long>(number); }
};

// Parses exactly one JSON value (surrounding white space allowed); throws std::runtime_error.
JsonValue ParseJson(const std::string& text);

}  // namespace velomuxctl_test
