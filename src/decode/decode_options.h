#pragma once
// The rules of the decode options dialog: the output name (1 to 100 bytes, one file name the fan can
// store) and the three mode buttons. Choosing a mode is what confirms the dialog; the window binds its
// edit and buttons here.
#include "decode/level_curve.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace talveros {

class DecodeOptions {
public:
    static constexpr std::size_t maxNameBytes = 100;

    // The name field changed (UTF-8 text as typed; it is not trimmed).
    void setFileName(std::string text) { fileName_ = std::move(text); }
    const std::string& fileName() const { return fileName_; }
    // Length of the name in bytes (a non-ASCII character counts as several).
    std::size_t nameLength() const { return fileName_.size(); }
    // A batch names each output after its source: the name field then only says so and is not edited.
    void setNameFromFiles(bool fromFiles) { nameFromFiles_ = fromFiles; }
    bool nameFromFiles() const { return nameFromFiles_; }

    // A mode button was pressed. Accepted: the mode is set, nullopt is returned and the dialog ends.
    // Refused: the message to show is returned and the dialog stays open.
    std::optional<std::string_view> chooseMode(ColourMode mode);

    // The accepted mode; nullopt while none was accepted (the dialog was closed without a mode).
    std::optional<ColourMode> colourMode() const { return colourMode_; }

    // The refusal chooseMode would give for this name, or nullopt when the name is acceptable: not
    // empty, at most 100 bytes, no "/", "\", "..", final ".", or control character, and every
    // character one that code page 936 has (the fan stores names in it).
    static std::optional<std::string_view> checkName(std::string_view name);

private:
    std::string fileName_;
    std::optional<ColourMode> colourMode_;
    bool nameFromFiles_ = false;
};

} // namespace talveros
