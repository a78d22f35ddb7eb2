// libtalveros_text.so: text shaped by Pango and drawn by Cairo behind the class of text_engine.h. Only
// the entry point is visible outside.
#include "compose/text_engine.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numbers>

namespace talveros::compose {
namespace {

template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)> using Owned = std::unique_ptr<T, Deleter<T, Free>>;
void unrefObject(void* object) {
    g_object_unref(object);
}
using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;
using Context = Owned<cairo_t, cairo_destroy>;
using Path = Owned<cairo_path_t, cairo_path_destroy>;
using FontDescription = Owned<PangoFontDescription, pango_font_description_free>;
using FcPatternOwned = Owned<FcPattern, FcPatternDestroy>;

struct GObjectDeleter {
    void operator()(void* object) const { unrefObject(object); }
};
using Layout = std::unique_ptr<PangoLayout, GObjectDeleter>;

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "U+5927 (大)": a character named so that the user can find it in the text.
std::string characterName(const char* utf8) {
    const gunichar c = g_utf8_get_char_validated(utf8, -1);
    char name[32];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    const char* end = g_utf8_next_char(utf8);
    return std::string(name) + " (" + std::string(utf8, end) + ")";
}

// A line of text shaped for one style, with what shaping found out.
struct Shaped {
    Layout layout;
    PangoRectangle ink{}, logical{}; // pixels, from the layout's origin
    double baseline = 0.0;           // pixels below the logical top
    std::string problem;
    std::vector<std::string> fonts;
};

class PangoTextEngine final : public TextEngine {
public:
    PangoTextEngine()
        : fontMap_(pango_cairo_font_map_new()), context_(pango_font_map_create_context(fontMap_)) {
        // Outlines as the font draws them, unhinted, so that glyphs keep their shapes when bent or
        // turned and their spacing does not snap to whole pixels.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
    }
    PangoTextEngine(const PangoTextEngine&) = delete;
    PangoTextEngine& operator=(const PangoTextEngine&) = delete;
    ~PangoTextEngine() {
        g_object_unref(context_);
        g_object_unref(fontMap_);
    }

    bool hasFontFamily(const std::string& family) const override {
        static const char* const generic[] = {"sans",    "sans-serif", "serif",     "monospace", "mono",
                                              "cursive", "fantasy",    "system-ui", "emoji"};
        const std::string wanted = lowered(family);
        if (std::find(std::begin(generic), std::end(generic), wanted) != std::end(generic)) {
            return true;
        }
        std::lock_guard lock(mutex_);
        FcPatternOwned pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        FcPatternOwned match(FcFontMatch(nullptr, pattern.get(), &result));
        if (!match) {
            return false;
        }
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (lowered(reinterpret_cast<const char*>(name)) == wanted) {
                return true;
            }
        }
        return false;
    }

    double lineHeight(const TextStyle& style) const override {
        std::lock_guard lock(mutex_);
        const Shaped shaped = shape("Ag", style);
        return shaped.logical.height + 2.0 * style.outlinePx;
    }

    DrawnText drawLine(const std::string& text, const TextStyle& style) const override {
        std::lock_guard lock(mutex_);
        Shaped shaped = shape(text, style);
        DrawnText drawn{{}, shaped.problem, shaped.fonts};
        if (!drawn.problem.empty()) {
            return drawn;
        }
        const int pad = static_cast<int>(std::ceil(style.outlinePx)) + 1;
        const int left = std::min(shaped.ink.x, shaped.logical.x) - pad;
        const int top = std::min(shaped.ink.y, shaped.logical.y) - pad;
        const int right =
            std::max(shaped.ink.x + shaped.ink.width, shaped.logical.x + shaped.logical.width) + pad;
        const int bottom =
            std::max(shaped.ink.y + shaped.ink.height, shaped.logical.y + shaped.logical.height) + pad;
        drawn.bgra = cv::Mat::zeros(std::max(1, bottom - top), std::max(1, right - left), CV_8UC4);
        Surface surface(cairo_image_surface_create_for_data(drawn.bgra.data, CAIRO_FORMAT_ARGB32,
                                                            drawn.bgra.cols, drawn.bgra.rows,
                                                            static_cast<int>(drawn.bgra.step)));
        Context cr(cairo_create(surface.get()));
        cairo_translate(cr.get(), -left, -top);
        pango_cairo_layout_path(cr.get(), shaped.layout.get());
        paint(cr.get(), style);
        cairo_surface_flush(surface.get());
        return drawn;
    }

    DrawnText drawRing(const std::string& text, const TextStyle& style, int diameter,
                       double outerRadius) const override {
        std::lock_guard lock(mutex_);
        Shaped shaped = shape(text, style);
        DrawnText drawn{{}, shaped.problem, shaped.fonts};
        if (!drawn.problem.empty()) {
            return drawn;
        }
        const double height = shaped.logical.height + 2.0 * style.outlinePx;
        const double inner = outerRadius - height;
        const double top = outerRadius - style.outlinePx; // the logical top of the line
        const double baseline = top - shaped.baseline;    // where the glyphs' widths are kept
        const double width = shaped.logical.width + 2.0 * style.outlinePx;
        if (inner < 1.0 || baseline <= 0.0) {
            drawn.problem = "the text is taller than the ring's radius";
            return drawn;
        }
        if (width > 2.0 * std::numbers::pi * baseline) {
            drawn.problem = "the text is longer than the ring (" + std::to_string(static_cast<int>(width)) +
                            " pixels round a ring of " +
                            std::to_string(static_cast<int>(2.0 * std::numbers::pi * baseline)) + ")";
            return drawn;
        }

        // The line's outlines, flattened to straight pieces, in the layout's own space.
        // An unbounded surface: Pango leaves out the glyphs that fall outside a surface's extents.
        Surface scratch(cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr));
        Context flat(cairo_create(scratch.get()));
        pango_cairo_layout_path(flat.get(), shaped.layout.get());
        cairo_set_tolerance(flat.get(), 0.05);
        Path path(cairo_copy_path_flat(flat.get()));

        drawn.bgra = cv::Mat::zeros(diameter, diameter, CV_8UC4);
        Surface surface(cairo_image_surface_create_for_data(drawn.bgra.data, CAIRO_FORMAT_ARGB32, diameter,
                                                            diameter, static_cast<int>(drawn.bgra.step)));
        Context cr(cairo_create(surface.get()));
        // The centre of pixel (d/2, d/2), where the fan's lines meet.
        const double centre = diameter / 2 + 0.5;
        cairo_arc(cr.get(), centre, centre, outerRadius, 0, 2 * std::numbers::pi);
        cairo_new_sub_path(cr.get());
        cairo_arc(cr.get(), centre, centre, inner, 0, 2 * std::numbers::pi);
        cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr.get());
        cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
        cairo_new_path(cr.get());

        const double middle = shaped.logical.x + shaped.logical.width / 2.0;
        const auto place = [&](double x, double y) {
            // Along the line is round the ring (clockwise from the top), down the line is inwards.
            const double angle = -std::numbers::pi / 2 + (x - middle) / baseline;
            const double radius = top - (y - shaped.logical.y);
            return cv::Point2d(centre + radius * std::cos(angle), centre + radius * std::sin(angle));
        };
        cv::Point2d last{};
        cv::Point2d start{};
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t& element = path->data[i];
            if (element.header.type == CAIRO_PATH_MOVE_TO) {
                last = start = {element.header.length > 1 ? path->data[i + 1].point.x : 0.0,
                                element.header.length > 1 ? path->data[i + 1].point.y : 0.0};
                const auto p = place(last.x, last.y);
                cairo_move_to(cr.get(), p.x, p.y);
            } else if (element.header.type == CAIRO_PATH_LINE_TO) {
                const cv::Point2d to{path->data[i + 1].point.x, path->data[i + 1].point.y};
                lineTo(cr.get(), last, to, place);
                last = to;
            } else if (element.header.type == CAIRO_PATH_CLOSE_PATH) {
                lineTo(cr.get(), last, start, place);
                cairo_close_path(cr.get());
                last = start;
            }
        }
        paint(cr.get(), style);
        cairo_surface_flush(surface.get());
        return drawn;
    }

private:
    // A straight piece of an outline, cut short enough that it bends with the ring.
    template <typename Place> static void lineTo(cairo_t* cr, cv::Point2d from, cv::Point2d to, Place place) {
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        const int pieces = std::max(1, static_cast<int>(std::ceil(length / 1.5)));
        for (int k = 1; k <= pieces; ++k) {
            const double f = static_cast<double>(k) / pieces;
            const auto p = place(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f);
            cairo_line_to(cr, p.x, p.y);
        }
    }

    // The black rim first, then the glyphs over it, so the rim lies only outside them.
    static void paint(cairo_t* cr, const TextStyle& style) {
        if (style.outlinePx > 0.0) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, 2.0 * style.outlinePx);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
        }
        cairo_set_source_rgb(cr, style.rgb[0] / 255.0, style.rgb[1] / 255.0, style.rgb[2] / 255.0);
        cairo_fill(cr);
    }

    Shaped shape(const std::string& text, const TextStyle& style) const {
        Shaped shaped;
        shaped.layout.reset(pango_layout_new(context_));
        FontDescription font(pango_font_description_new());
        pango_font_description_set_family(font.get(), style.font.c_str());
        pango_font_description_set_absolute_size(font.get(), style.sizePx * PANGO_SCALE);
        pango_layout_set_font_description(shaped.layout.get(), font.get());
        pango_layout_set_single_paragraph_mode(shaped.layout.get(), TRUE);
        pango_layout_set_text(shaped.layout.get(), text.c_str(), static_cast<int>(text.size()));
        pango_layout_get_pixel_extents(shaped.layout.get(), &shaped.ink, &shaped.logical);
        shaped.baseline =
            pango_layout_get_baseline(shaped.layout.get()) / double(PANGO_SCALE) - shaped.logical.y;

        PangoLayoutIter* iter = pango_layout_get_iter(shaped.layout.get());
        do {
            PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
            if (!run) {
                continue;
            }
            if (FontDescription described(pango_font_describe(run->item->analysis.font)); described) {
                const char* family = pango_font_description_get_family(described.get());
                if (family &&
                    std::find(shaped.fonts.begin(), shaped.fonts.end(), family) == shaped.fonts.end()) {
                    shaped.fonts.emplace_back(family);
                }
            }
            for (int g = 0; g < run->glyphs->num_glyphs && shaped.problem.empty(); ++g) {
                if (run->glyphs->glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
                    const char* at = text.c_str() + run->item->offset + run->glyphs->log_clusters[g];
                    shaped.problem = "no installed font has the character " + characterName(at);
                }
            }
        } while (pango_layout_iter_next_run(iter));
        pango_layout_iter_free(iter);
        return shaped;
    }

    mutable std::mutex mutex_; // Pango's objects are for one thread at a time
    PangoFontMap* fontMap_;
    PangoContext* context_;
};

} // namespace
} // namespace talveros::compose

extern "C" __attribute__((visibility("default"))) const talveros::compose::TextEngine*
talveros_text_engine(int version) {
    static const talveros::compose::PangoTextEngine engine;
    return version == talveros::compose::textEngineVersion ? &engine : nullptr;
}
