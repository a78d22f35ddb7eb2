#include "i18n/qm_catalogue.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace talveros::i18n {
namespace {

constexpr std::array<unsigned char, 16> magic{0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                              0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
constexpr unsigned char messagesBlock = 0x69;

// The fields of one message (Qt's QM format).
enum Tag : unsigned char {
    end = 1,
    sourceText16 = 2,
    translation = 3,
    context16 = 4,
    obsolete1 = 5,
    sourceText = 6,
    context = 7,
    comment = 8,
    obsolete2 = 9,
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool atEnd() const { return at_ >= bytes_.size(); }
    std::optional<std::uint8_t> byte() {
        if (at_ + 1 > bytes_.size()) {
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    std::optional<std::uint32_t> word() {
        if (at_ + 4 > bytes_.size()) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<std::uint8_t>(bytes_[at_++]);
        }
        return value;
    }
    // A length-prefixed field; 0xFFFFFFFF is Qt's null string, read as empty.
    std::optional<std::string_view> field() {
        const auto length = word();
        if (!length) {
            return std::nullopt;
        }
        if (*length == 0xFFFFFFFFu) {
            return std::string_view();
        }
        if (*length > bytes_.size() - at_) {
            return std::nullopt;
        }
        const std::string_view data = bytes_.substr(at_, *length);
        at_ += *length;
        return data;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Translations are UTF-16, big-endian; a lone surrogate becomes U+FFFD.
std::string utf8FromUtf16be(std::string_view data) {
    std::string out;
    const auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>((static_cast<std::uint8_t>(data[i]) << 8) |
                                          static_cast<std::uint8_t>(data[i + 1]));
    };
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        std::uint32_t code = unit(i);
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < data.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        appendUtf8(out, code);
    }
    return out;
}

} // namespace

std::optional<QmCatalogue> QmCatalogue::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse(bytes);
}

std::optional<QmCatalogue> QmCatalogue::parse(std::string_view bytes) {
    if (bytes.size() < magic.size() ||
        !std::equal(magic.begin(), magic.end(), bytes.begin(),
                    [](unsigned char m, char b) { return m == static_cast<unsigned char>(b); })) {
        return std::nullopt;
    }
    QmCatalogue catalogue;
    Reader blocks(bytes.substr(magic.size()));
    while (!blocks.atEnd()) {
        const auto tag = blocks.byte();
        const auto block = blocks.field();
        if (!tag || !block) {
            return std::nullopt;
        }
        if (*tag != messagesBlock) {
            continue;
        }
        Reader messages(*block);
        std::string translated, source, contextName;
        bool hasTranslation = false;
        while (!messages.atEnd()) {
            const auto field = messages.byte();
            if (!field) {
                break;
            }
            if (*field == Tag::end) {
                if (hasTranslation && !translated.empty()) {
                    catalogue.translations_.try_emplace({contextName, source}, translated);
                }
                translated.clear();
                source.clear();
                contextName.clear();
                hasTranslation = false;
                continue;
            }
            if (*field == Tag::obsolete1) {
                if (!messages.word()) {
                    break;
                }
                continue;
            }
            if (*field != Tag::translation && *field != Tag::sourceText && *field != Tag::context &&
                *field != Tag::comment) {
                break; // a field this reader does not know: what follows cannot be made out
            }
            const auto data = messages.field();
            if (!data) {
                break;
            }
            if (*field == Tag::translation && !hasTranslation) {
                translated = utf8FromUtf16be(*data); // the first of plural forms
                hasTranslation = true;
            } else if (*field == Tag::sourceText) {
                source = std::string(*data);
            } else if (*field == Tag::context) {
                contextName = std::string(*data);
            }
        }
    }
    return catalogue;
}

std::optional<std::string> QmCatalogue::find(std::string_view context, std::string_view source) const {
    const auto found = translations_.find(std::pair{std::string(context), std::string(source)});
    if (found == translations_.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace talveros::i18n
