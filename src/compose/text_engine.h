#pragma once
// Text shaped and drawn by Pango and Cairo (fontconfig finds the fonts, falls back to another font for
// characters the chosen one lacks, HarfBuzz shapes mixed scripts and kerning), in a library of its own
// (libtalveros_text.so) beside the media library, loaded the first time a text is drawn: the commands
// that draw no text do not pay for the thirty libraries it brings.
#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace talveros::compose {

struct TextStyle {
    std::string font = "Sans"; // a font family fontconfig knows, or one of its generic names
    double sizePx = 32.0;      // the font's em in pixels
    cv::Vec3b rgb{255, 255, 255};
    double outlinePx = 0.0; // a black rim this wide round every glyph
};

// A text drawn, as premultiplied blue-green-red-alpha (CV_8UC4): transparent where no glyph is.
struct DrawnText {
    cv::Mat bgra;
    std::string problem;            // why it could not be drawn; empty when it was
    std::vector<std::string> fonts; // the font families its glyphs came from, in the order met
};

class TextEngine {
public:
    // Whether `family` names an installed font family (any of its names, in any language), or is one
    // of fontconfig's generic names (sans, serif, monospace, ...): fontconfig always matches some font,
    // so the match itself says nothing.
    virtual bool hasFontFamily(const std::string& family) const = 0;

    // The text on one line, in a picture as large as its ink and logical box with the outline round
    // them. A problem when a character has no glyph in any installed font.
    virtual DrawnText drawLine(const std::string& text, const TextStyle& style) const = 0;

    // The text round a ring in a square of `diameter` pixels: the line's top at `outerRadius` from the
    // centre, its bottom `lineHeight` further in, centred at the top and reading clockwise, every
    // glyph bent along the ring with its top outwards. A problem when a character has no glyph, or
    // when the line is longer than the ring or taller than the radius.
    virtual DrawnText drawRing(const std::string& text, const TextStyle& style, int diameter,
                               double outerRadius) const = 0;

    // The height of a line of the style (ascent and descent), in pixels, outline included.
    virtual double lineHeight(const TextStyle& style) const = 0;

protected:
    ~TextEngine() = default;
};

inline constexpr const char* textEngineEntry = "talveros_text_engine";
inline constexpr int textEngineVersion = 1;
using TextEngineEntry = const TextEngine* (*)(int version);

// The engine, loaded at the first call; null when it cannot be, with the reason in `problem`.
const TextEngine* textEngine(std::string& problem);

} // namespace talveros::compose
