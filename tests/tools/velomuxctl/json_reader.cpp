/*
 * Parses a JSON text by recursive descent, in one pass and without a separate token stage.
 * ParseJson builds a Reader over the text, whose Document reads one value and then insists that
 * nothing but white space is left. Nested arrays and objects come from Value calling itself, and
 * one shared position moves forward through the text as each part is taken. Errors are thrown as
 * std::runtime_error from wherever they are met, so no partial value reaches the caller.
 */
#include "json_reader.h"

#include <cstdlib>

namespace velomuxctl_test {
namespace {

class Reader {
  public:
    // Keeps a reference, not a copy, so the text must outlive the Reader. ParseJson meets this by
    // using a temporary Reader within one expression.
    explicit Reader(const std::string& text) : s_(text) {}

    JsonValue Document() {
        JsonValue value = Value();
        Space();
        // For "1 2" the value ends after the 1, and the leftover 2 is refused at offset 2.
        if (i_ != s_.size()) {
            Fail("text after the value");
        }
        return value;
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at " + std::to_string(i_) + " in " + s_);
    }
    void Space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) {
            ++i_;
        }
    }
    // Skips white space even when it returns false, so a caller can try another character next.
    bool Take(char c) {
        Space();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Take(c)) {
            Fail(std::string("expected ") + c);
        }
    }
    bool Word(const char* word) {
        const std::string w = word;
        // Near the end compare uses only what is left, so a cut "tru" does not match, and the
        // position stays put.
        if (s_.compare(i_, w.size(), w) == 0) {
            i_ += w.size();
            return true;
        }
        return false;
    }

    JsonValue Value() {
        Space();
        JsonValue v;
        if (i_ >= s_.size()) {
            Fail("missing value");
        }
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            v.type = JsonValue::Type::Object;
            // An empty object is settled here. After a comma another member is required, so
            // {"a":1,} fails when String meets the brace.
            if (!Take('}')) {
                do {
                    // String does not skip white space itself; it expects to stand on the opening
                    // quote.
                    Space();
                    const std::string key = String();
                    Expect(':');
                    // A repeated key overwrites the earlier value.
                    v.members[key] = Value();
                } while (Take(','));
                Expect('}');
            }
        } else if (c == '[') {
            ++i_;
            v.type = JsonValue::Type::Array;
            if (!Take(']')) {
                do {
                    v.items.push_back(Value());
                } while (Take(','));
                Expect(']');
            }
        } else if (c == '"') {
            v.type = JsonValue::Type::String;
            v.text = String();
        } else if (Word("true")) {
            v.type = JsonValue::Type::Bool;
            v.boolean = true;
        } else if (Word("false")) {
            // The flag is already false by default.
            v.type = JsonValue::Type::Bool;
        } else if (Word("null")) {
            v.type = JsonValue::Type::Null;
        } else {
            char* end = nullptr;
            v.number = std::strtod(s_.c_str() + i_, &end);
            if (end == s_.c_str() + i_) {
                Fail("bad value");
            }
            v.type = JsonValue::Type::Number;
            // The end is measured from the start of the whole text, so the position is set, not
            // added to.
            i_ = static_cast<size_t>(end - s_.c_str());
        }
        return v;
    }

    std::string String() {
        if (i_ >= s_.size() || s_[i_] != '"') {
            Fail("expected a string");
        }
        ++i_;
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            const char c = s_[i_++];
            // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they
            // would count as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                Fail("control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size()) {
                Fail("cut escape");
            }
            const char e = s_[i_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    // substr would quietly return fewer than four characters at the end of the
                    // text.
                    if (i_ + 4 > s_.size()) {
                        Fail("cut \\u escape");
                    }
                    const auto code = std::strtoul(s_.substr(i_, 4).c_str(), nullptr, 16);
                    i_ += 4;
                    if (code < 0x80) {
                        out += static_cast<char>(code);
                    } else if (code < 0x800) {
                        // Two bytes of UTF-8: 0xFF gives 0xC0 | 3 = 0xC3 and 0x80 | 0x3F = 0xBF.
                        out += static_cast<char>(0xC0 | (code >> 6));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (code >> 12));
                        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    }
                    break;
                }
                default:
                    Fail("unknown escape");
            }
        }
        // The loop also stops at the end of the text, so a missing closing quote is told apart
        // here.
        if (i_ >= s_.size()) {
            Fail("unterminated string");
        }
        ++i_;
        return out;
    }

    const std::string& s_;
    size_t i_ = 0;
};

}  // namespace

JsonValue ParseJson(const std::string& text) {
    return Reader(text).Document();
}

}  // namespace velomuxctl_test
