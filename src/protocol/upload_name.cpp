#include "protocol/upload_name.h"

namespace talveros {
namespace {

bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Applies `perChar` to each single-byte character; double-byte characters pass unchanged.
template <typename F> std::string mapSingleBytes(std::string_view text, F perChar) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c) && i + 1 < text.size()) {
            out += text[i];
            out += text[++i];
        } else {
            perChar(out, static_cast<char>(c));
        }
    }
    return out;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string folded(std::string_view text) {
    return mapSingleBytes(text, [](std::string& out, char c) { out += upper(c); });
}

} // namespace

std::string uploadBaseName(std::string_view uploadFileName) {
    return std::string(uploadFileName.substr(0, uploadFileName.size() >= 4 ? uploadFileName.size() - 4 : 0));
}

std::string shortUploadName(std::string_view base) {
    std::string out = mapSingleBytes(base, [](std::string& o, char c) {
        if (std::string_view(" +,.;=[]").find(c) == std::string_view::npos) {
            o += upper(c);
        }
    });
    if (out.size() > 8) {
        out.resize(8);
    }
    return out;
}

bool matchesUploadName(std::string_view listedName, std::string_view uploadFileName) {
    const std::string base = uploadBaseName(uploadFileName);
    const std::string listed = folded(listedName);
    return listed == folded(base) || listed == folded(shortUploadName(base));
}

} // namespace talveros
