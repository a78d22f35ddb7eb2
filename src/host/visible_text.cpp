#include "host/visible_text.h"

#include <cstdint>

namespace talveros {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendEscape(std::string& out, std::string_view prefix, std::uint8_t value) {
    out += prefix;
    out += hexDigits[value >> 4];
    out += hexDigits[value & 15];
}

bool continuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of `text`, or 0 when it does not start with
// one (stray continuation bytes, overlong forms, surrogates, code points above U+10FFFF, cut short).
std::size_t sequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t secondMin = 0x80;
    std::uint8_t secondMax = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        secondMin = lead == 0xE0 ? 0xA0 : 0x80;
        secondMax = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        secondMin = lead == 0xF0 ? 0x90 : 0x80;
        secondMax = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < secondMin || byte(1) > secondMax) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!continuation(byte(i))) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string visibleText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const auto lead = static_cast<std::uint8_t>(utf8[0]);
        const std::size_t length = sequenceLength(utf8);
        if (length == 0) {
            appendEscape(out, "\\x", lead);
            utf8.remove_prefix(1);
            continue;
        }
        if (lead == '\t') {
            out += "\\t";
        } else if (lead == '\n') {
            out += "\\n";
        } else if (lead == '\r') {
            out += "\\r";
        } else if (lead < 0x20 || lead == 0x7F) {
            appendEscape(out, "\\x", lead);
        } else if (lead == 0xC2 && static_cast<std::uint8_t>(utf8[1]) < 0xA0) {
            appendEscape(out, "\\u00", static_cast<std::uint8_t>(utf8[1])); // U+0080 to U+009F
        } else {
            out.append(utf8.substr(0, length));
        }
        utf8.remove_prefix(length);
    }
    return out;
}

} // namespace talveros
