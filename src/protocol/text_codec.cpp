#include "protocol/text_codec.h"

#include <cerrno>
#include <iconv.h>

namespace talveros {
namespace {

// One converter per direction and thread, opened at its first use and kept until the thread ends:
// opening one costs far more than converting a name, and a list report brings thousands of them.
class Iconv {
public:
    Iconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid()) {
            iconv_close(handle_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns false at an invalid or unconvertible sequence, leaving
    // `in` at that sequence.
    bool convert(std::string_view& in, std::string& out) {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr); // whatever the last text left behind
        while (!in.empty()) {
            char buffer[256];
            char* inPtr = const_cast<char*>(in.data());
            std::size_t inLeft = in.size();
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t rc = iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            in.remove_prefix(in.size() - inLeft);
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
                iconv(handle_, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t handle_;
};

// ASCII is the same bytes in CP936 and in UTF-8, and most names and every number cell are ASCII.
bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string cp936ToUtf8(std::string_view cp936) {
    if (isAscii(cp936)) {
        return std::string(cp936);
    }
    thread_local Iconv cd("UTF-8", "CP936");
    std::string out;
    if (!cd.valid()) {
        for (const char c : cp936) { // no converter on this system: keep ASCII, mark the rest
            out += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string("\xEF\xBF\xBD");
        }
        return out;
    }
    while (!cd.convert(cp936, out)) {
        out += "\xEF\xBF\xBD";
        cp936.remove_prefix(1);
    }
    return out;
}

std::optional<std::string> utf8ToCp936(std::string_view utf8) {
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    thread_local Iconv cd("CP936", "UTF-8");
    if (!cd.valid()) {
        return std::nullopt;
    }
    std::string out;
    if (!cd.convert(utf8, out)) {
        return std::nullopt;
    }
    return out;
}

} // namespace talveros
