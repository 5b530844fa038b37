/*
 * Builds and prints JSON for the tool's output. Set and SetFirst grow an object, and Serialize
 * walks the value tree through Append, which adds to one shared string as it recurses. Member
 * names and text values both go through QuoteJson, so no input byte can break the quoting.
 */
#include "json.h"

#include <cstdio>

#include "numbers.h"

namespace velomuxctl {

std::string QuoteJson(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        // Unsigned, because plain char may be negative and bytes from 0x80 up would then fail the
        // range tests.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (const size_t n = c >= 0x80 ? Utf8SequenceLength(text, i) : 0; n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            out += escaped;
            ++i;
        }
    }
    out += '"';
    return out;
}

Json& Json::Set(std::string key, Json value) {
    // On a value that is not an object this does nothing. Names are not compared, so setting one
    // twice writes it twice.
    if (auto* object = std::get_if<Object>(&value_)) {
        object->emplace_back(std::move(key), std::move(value));
    }
    return *this;
}

Json& Json::SetFirst(std::string key, Json value) {
    if (auto* object = std::get_if<Object>(&value_)) {
        object->emplace(object->begin(), std::move(key), std::move(value));
    }
    return *this;
}

std::string Json::Serialize() const {
    std::string out;
    Append(out);
    return out;
}

void Json::Append(std::string& out) const {
    if (const auto* b = std::get_if<bool>(&value_)) {
        out += *b ? "true" : "false";
    } else if (const auto* i = std::get_if<int64_t>(&value_)) {
        out += std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&value_)) {
        char number[32];
        // Six significant digits: 12.3456789 comes out as 12.3457.
        std::snprintf(number, sizeof number, "%.6g", *d);
        out += number;
    } else if (const auto* s = std::get_if<std::string>(&value_)) {
        out += QuoteJson(*s);
    } else if (const auto* a = std::get_if<Array>(&value_)) {
        out += '[';
        for (size_t k = 0; k < a->size(); ++k) {
            if (k > 0) {
                out += ',';
            }
            (*a)[k].Append(out);
        }
        out += ']';
    } else if (const auto* o = std::get_if<Object>(&value_)) {
        out += '{';
        for (size_t k = 0; k < o->size(); ++k) {
            if (k > 0) {
                out += ',';
            }
            out += QuoteJson((*o)[k].first);
            out += ':';
            (*o)[k].second.Append(out);
        }
        out += '}';
    }
}

}  // namespace velomuxctl
