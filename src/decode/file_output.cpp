#include "decode/file_output.h"

#include "decode/pending_file.h"

namespace talveros {

bool writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot write " + path.string() + ": it is a folder";
        return false;
    }
    std::string why;
    auto file = PendingFile::create(path, why);
    if (!file || !file->append(bytes) || !file->commit(why)) {
        error = "cannot write " + (why.empty() ? path.string() + ": write failed" : why);
        return false;
    }
    return true;
}

} // namespace talveros
