// A small JSON value for the tool's --json output: ordered objects, arrays, strings, integers,
// numbers with a fraction, booleans.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velomuxctl {

class Json {
  public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() : value_(Object{}) {}
    Json(bool value) : value_(value) {}
    Json(int value) : value_(static_cast<int64_t>(value)) {}
    Json(int64_t value) : value_(value) {}
    Json(double value) : value_(value) {}
    Json(std::string value) : value_(std::move(value)) {}
    Json(const char* value) : value_(std::string(value)) {}
    Json(Array value) : value_(std::move(value)) {}

    // Adds a member to an object (keeps the order of insertion).
    Json& Set(std::string key, Json value);
    // Adds a member to an object before all the others.
    Json& SetFirst(std::string key, Json value);

    // One line, no spaces. Text bytes that are not UTF-8 come out as \u00XX (read as Latin-1).
    std::string Serialize() const;

  private:
    void Append(std::string& out) const;
    std::variant<bool, int64_t, double, std::string, Array, Object> value_;
};

// `text` as a JSON string literal (see Serialize).
std::string QuoteJson(std::string_view text);

}  // namespace velomuxctl
