#pragma once
// A FreeType font as the game names it ("assets/fonts/Saira.ttf"), resolved through FontTable.
// Glyphs are rasterised on demand into atlas pages per pixel size and outline size; glyphs the
// face lacks come from the fallback fonts. The weight axis "wght" is applied to a variable face;
// for a static family the nearest weight's file is used.
#include "engine/core/math.h"
#include "engine/render/image.h"
#include "engine/render/coverage_texture.h"
#include "engine/render/image_texture.h"
#include "engine/render/resource.h"

#include <glm/glm.hpp>

#include <map>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Font : public Resource {
public:
    struct Glyph {
        int page = -1;          // atlas page, -1 for an empty glyph (space)
        glm::vec2 uv0{0}, uv1{0};
        glm::vec2 offset{0};    // top-left corner relative to the pen on the baseline, +y down, pixels
        glm::vec2 size{0};      // pixels
        float advance = 0;      // pixels
        int face = 0;           // which face drew it (kerning only pairs glyphs of one face)
        uint32_t index = 0;     // glyph index in that face
        bool found = false;     // false: no face has it (drawn as the fallback's missing box)
    };
    struct Metrics {
        float ascent = 0, descent = 0, height = 0;  // pixels; descent positive below the baseline
    };

    static constexpr int MAX_SIZE = 512;
    static constexpr int MAX_OUTLINE = 64;

    // nullptr never: an unreadable font falls back to the fallback font with a line on stderr.
    static std::shared_ptr<Font> load(const std::string& name, int weight = 0);
    ~Font() override;

    // A new font object of the same name with an OpenType variation ("wght" = 780).
    std::shared_ptr<Font> with_variation(const std::string& axis, double value) const;
    const std::string& get_source_name() const { return _source; }
    const std::string& get_file() const { return _file; }
    int get_weight() const { return _weight; }

    Metrics get_metrics(int size);
    float get_ascent(int size) { return get_metrics(size).ascent; }
    float get_descent(int size) { return get_metrics(size).descent; }
    float get_height(int size) { return get_metrics(size).height; }
    // Rasterises on first use. `outline` > 0 gives the glyph grown by that many pixels around
    // (the outline layer drawn behind the glyph).
    const Glyph& get_glyph(char32_t codepoint, int size, int outline = 0);
    float get_kerning(const Glyph& left, const Glyph& right, int size);
    bool has_char(char32_t codepoint);
    // Rasterises these characters (UTF-8) at every size and outline drawn so far, so that text
    // showing them later (a clock's digits) finds them ready.
    void prepare_glyphs(std::string_view utf8);
    // Width of one line (no wrapping) and the line height.
    Vec2 get_string_size(std::string_view utf8, int size);

    int get_page_count(int size, int outline = 0);
    std::shared_ptr<Texture> get_page_texture(int size, int outline, int page);

    // Changes whenever a page of any font grows: the glyphs on it get new uvs, so text built
    // before (a control's cached drawing, a label's mesh) must be laid out again.
    static uint64_t layout_generation();
    // Runs `lay_out` again while glyphs it added grew a page (moving the uvs of those laid out
    // before them); `generation` ends as the layout the result was made with.
    static void lay_out_stably(uint64_t& generation, const std::function<void()>& lay_out);

    // UTF-8 to code points; invalid bytes become U+FFFD.
    static std::u32string decode_utf8(const std::string& text);
    // The code point at byte `i`, moving `i` past it (past one byte when it starts nothing valid).
    static char32_t next_codepoint(std::string_view text, size_t& i);

    // Shared faces by file, for tests.
    static size_t loaded_face_count();

private:
    struct FaceSet;
    struct Atlas;
    Font() = default;
    Atlas& _atlas(int size, int outline);
    bool _pack(Atlas& atlas, int w, int h, int& x, int& y, int& page);
    // Grows the page's picture (powers of two) until it covers `extent` pixels from its corner.
    void _cover(Atlas& atlas, int page, glm::ivec2 extent);

    std::string _source;
    std::string _file;
    int _weight = 400;
    std::map<std::string, double> _variations;
    std::unique_ptr<FaceSet> _faces;
    std::map<std::pair<int, int>, std::unique_ptr<Atlas>> _atlases;
    std::map<int, Metrics> _metrics;
};
