#pragma once
// A catalogue that lrelease made (.qm), read without Qt for the CLI: the translation of each source
// text by its context. lrelease keeps every message's context and source text beside its
// translation (as long as it is not asked to compress), which is all a lookup needs.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace talveros::i18n {

class QmCatalogue {
public:
    // nullopt when the file cannot be read or is no catalogue; a message the reader cannot make out
    // ends the reading, the messages before it kept.
    static std::optional<QmCatalogue> load(const std::filesystem::path& file);
    static std::optional<QmCatalogue> parse(std::string_view bytes);

    // The translation (UTF-8) of `source` in `context`, when the catalogue has a non-empty one.
    std::optional<std::string> find(std::string_view context, std::string_view source) const;
    std::size_t size() const { return translations_.size(); }

private:
    std::map<std::pair<std::string, std::string>, std::string, std::less<>> translations_;
};

} // namespace talveros::i18n
