/*
 * Opens font faces through FreeType, draws glyphs on first request into atlas pages kept per size
 * and outline, and answers metrics, kerning and text widths. get_glyph finds the first face with
 * the character, renders it, lets _pack find a place and copies the pixels in. When _pack needs
 * more room, _cover enlarges the page, rescales the uvs of glyphs already there and raises a
 * global layout generation. Text laid out with older uvs is then stale, which is why layouts run
 * through lay_out_stably.
 */
#include "engine/render/font.h"

#include "engine/render/font_table.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_MULTIPLE_MASTERS_H

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// FreeType's library object is shared; faces are made and glyphs drawn under this lock, as the
// loading thread may build labels too.
std::recursive_mutex& ft_lock() {
    // Recursive because methods holding it call others that take it, as with_variation calls load
    // and prepare_glyphs calls get_glyph.
    static std::recursive_mutex m;
    return m;
}

FT_Library library() {
    // Runs once; a failed start is remembered as null, and open_face then returns no face.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            std::fprintf(stderr, "Font: FreeType lässt sich nicht starten\n");
            return FT_Library(nullptr);
        }
        return l;
    }();
    return lib;
}

// A font file's bytes, mapped read-only: FreeType reads them in place, and only the pages it
// touches (the tables, the outlines of glyphs drawn) are ever read in. Read into the heap, every
// face's file stayed there whole (the fallback faces alone 1.5 MB, and rarely asked for a glyph).
class FontFile {
public:
    static std::shared_ptr<FontFile> open(const std::string& file);
    ~FontFile() {
        if (_mapped) munmap(const_cast<uint8_t*>(_data), _size);
    }
    const uint8_t* data() const { return _data; }
    size_t size() const { return _size; }

private:
    const uint8_t* _data = nullptr;
    size_t _size = 0;
    bool _mapped = false;
    std::vector<uint8_t> _read;  // where mapping is refused
};

// Returns null for anything but a readable regular file of 1 byte to 64 MiB. Falls back to reading
// into the heap when mapping fails.
std::shared_ptr<FontFile> FontFile::open(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > 64 * 1024 * 1024) {
        close(fd);
        return nullptr;
    }
    auto f = std::make_shared<FontFile>();
    f->_size = size_t(st.st_size);
    void* at = mmap(nullptr, f->_size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at != MAP_FAILED) {
        f->_data = static_cast<const uint8_t*>(at);
        f->_mapped = true;
    } else {
        f->_read.resize(f->_size);
        size_t got = 0;
        // read may deliver less than asked, so it repeats until the file is complete; a short
        // total counts as failure.
        while (got < f->_size) {
            const ssize_t n = ::read(fd, f->_read.data() + got, f->_size - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        if (got != f->_size) f = nullptr;
        else f->_data = f->_read.data();
    }
    // A mapping outlives its descriptor, so closing here is right in both cases.
    close(fd);
    return f;
}

// One mapping of a file for every face opened from it.
std::shared_ptr<FontFile> file_bytes(const std::string& file) {
    // Weak pointers let the bytes go with the last face using them; the dead entry is replaced on
    // the next open. The map has no lock of its own and relies on ft_lock, which load holds.
    static std::map<std::string, std::weak_ptr<FontFile>> cache;
    auto it = cache.find(file);
    if (it != cache.end())
        if (auto p = it->second.lock()) return p;
    auto bytes = FontFile::open(file);
    if (bytes) cache[file] = bytes;
    return bytes;
}

// Copies share one FT_Face, so this struct frees nothing itself; FaceSet does that once per face.
// The bytes travel with the face because FreeType reads from them until FT_Done_Face.
struct OpenFace {
    FT_Face face = nullptr;
    std::shared_ptr<FontFile> bytes;
    int size = 0;
    void set_size(int s) {
        // Remembers the last size, so drawing many glyphs at one size sets it only once.
        if (face && s != size) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(s));
            size = s;
        }
    }
};

OpenFace open_face(const std::string& file) {
    OpenFace f;
    if (!library()) return f;
    f.bytes = file_bytes(file);
    if (!f.bytes) return f;
    if (FT_New_Memory_Face(library(), f.bytes->data(), FT_Long(f.bytes->size()), 0, &f.face) != 0) {
        f.face = nullptr;
        f.bytes.reset();
        return f;
    }
    // Glyphs are loaded without embedded bitmaps, so a face lacking scalable outlines could draw
    // nothing.
    if (!FT_IS_SCALABLE(f.face)) {
        FT_Done_Face(f.face);
        f.face = nullptr;
        f.bytes.reset();
    }
    return f;
}

size_t g_face_count = 0;

// Room for about a dozen glyphs a row up to 512 (a 2048 page with its mipmaps holds 38 MB; signs
// in the world use few glyphs, and more pages come when one fills), and always for two rows.
int page_size_for(int size) {
    // Size 12 stays at 256, size 40 gets 512, and size 300 gets 1024 because two rows need 600.
    int s = 256;
    while ((s < size * 12 && s < 512) || s < size * 2) s *= 2;
    return s;
}

// Pages up to this side start small and grow as glyphs arrive; larger ones (huge sizes) are
// drawn halved by the renderer's mipmap limit, so they keep their full side from the start.
constexpr int GROWING_PAGE_MAX = 512;
constexpr int GROWING_PAGE_MIN = 32;

// Shared by all fonts: growth of any page of any font raises it, so a layout may be repeated for a
// page it does not use.
std::atomic<uint64_t> g_layout_generation{0};

// Never below the smallest page side: 5 gives 32, 33 gives 64.
int power_of_two_at_least(int n) {
    int s = GROWING_PAGE_MIN;
    while (s < n) s *= 2;
    return s;
}

}  // namespace

struct Font::FaceSet {
    std::vector<OpenFace> faces;  // primary first, then the fallbacks
    ~FaceSet() {
        std::lock_guard<std::recursive_mutex> guard(ft_lock());
        // Faces are closed here in the body, before the vector releases the file bytes they read
        // from.
        for (OpenFace& f : faces) {
            if (f.face) {
                FT_Done_Face(f.face);
                --g_face_count;
            }
        }
    }
};

// The glyphs of one size and outline width, with the pages they lie on. Callers keep references to
// entries of the glyph map, which stay valid as it grows because unordered_map does not move its
// elements.
struct Font::Atlas {
    int size = 0, outline = 0;
    int page_size = 256;
    std::vector<std::shared_ptr<CoverageTexture>> pages;
    // Glyphs are placed as on a page of `page_size`, but a page's picture only covers the part
    // in use (each side a power of two), so a sign's few glyphs do not hold a whole page.
    std::vector<glm::ivec2> sides;
    // The row being filled on the last page: next free x, top y, and the tallest glyph so far,
    // which decides where the next row starts.
    int shelf_x = 0, shelf_y = 0, shelf_h = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
};

// The primary face comes from the resolved name or, if unreadable, from the fallback for that
// weight. The remaining fallback files follow, so characters the primary lacks can still be drawn.
// A font is returned even when no face opens.
std::shared_ptr<Font> Font::load(const std::string& name, int weight) {
    std::lock_guard<std::recursive_mutex> guard(ft_lock());
    std::shared_ptr<Font> font(new Font());
    font->_source = name;
    font->_weight = weight > 0 ? weight : FontTable::default_weight(name);
    font->set_name(name);
    font->_faces = std::make_unique<FaceSet>();
    std::string file = FontTable::resolve(name, font->_weight);
    OpenFace primary = open_face(file);
    if (!primary.face) {
        std::fprintf(stderr, "Font: '%s' (%s) ist nicht lesbar, nehme die Ersatzschrift\n", name.c_str(),
                     file.c_str());
        file = FontTable::fallback_file(font->_weight);
        primary = open_face(file);
    }
    font->_file = file;
    if (primary.face) {
        ++g_face_count;
        font->_faces->faces.push_back(primary);
    }
    for (const std::string& fb : FontTable::fallback_files()) {
        // Already in the list as primary, or just found unreadable.
        if (fb == file) continue;
        OpenFace f = open_face(fb);
        if (f.face) {
            ++g_face_count;
            font->_faces->faces.push_back(f);
        }
    }
    if (font->_faces->faces.empty()) {
        // Without any face every text stays invisible: say so once, naming where we looked.
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            std::fprintf(stderr, "Font: keine Schrift lesbar (weder '%s' noch %s); Texte bleiben unsichtbar\n",
                         file.c_str(), FontTable::fallback_files().front().c_str());
    }
    return font;
}

// Defined here because FaceSet and Atlas are complete types only in this file, which destroying
// their unique pointers requires.
Font::~Font() = default;

size_t Font::loaded_face_count() { return g_face_count; }

// Loads a new font and leaves this one unchanged; axes set earlier carry over to the new one.
std::shared_ptr<Font> Font::with_variation(const std::string& axis, double value) const {
    std::lock_guard<std::recursive_mutex> guard(ft_lock());
    int weight = _weight;
    // Weight also chooses the file, so families with one file per weight respond too.
    if (axis == "wght") weight = int(std::lround(std::clamp(value, 1.0, 1000.0)));
    std::shared_ptr<Font> f = Font::load(_source, weight);
    f->_variations = _variations;
    f->_variations[axis] = value;
    // A variable face takes the axis values directly.
    if (!f->_faces->faces.empty()) {
        // Each font opens its own FT_Face, so the axis values do not reach other fonts sharing the
        // same file bytes. Fallback faces keep their defaults.
        FT_Face face = f->_faces->faces[0].face;
        FT_MM_Var* mm = nullptr;
        if (FT_HAS_MULTIPLE_MASTERS(face) && FT_Get_MM_Var(face, &mm) == 0) {
            std::vector<FT_Fixed> coords(mm->num_axis);
            for (FT_UInt i = 0; i < mm->num_axis; ++i) {
                // FreeType wants one coordinate per axis in the face's order, so axes not asked
                // for get their default.
                coords[i] = mm->axis[i].def;
                FT_ULong tag = mm->axis[i].tag;
                // The tag packs four characters with the first in the top byte; unpacked, it
                // matches the string keys of _variations.
                char t[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
                auto it = f->_variations.find(t);
                if (it != f->_variations.end()) {
                    // Axis values are 16.16 fixed point: 400 becomes 26214400.
                    FT_Fixed v = FT_Fixed(it->second * 65536.0);
                    coords[i] = std::clamp(v, mm->axis[i].minimum, mm->axis[i].maximum);
                }
            }
            FT_Set_Var_Design_Coordinates(face, FT_UInt(coords.size()), coords.data());
            FT_Done_MM_Var(library(), mm);
        }
    }
    return f;
}

Font::Metrics Font::get_metrics(int size) {
    std::lock_guard<std::recursive_mutex> guard(ft_lock());
    size = std::clamp(size, 1, MAX_SIZE);
    auto it = _metrics.find(size);
    if (it != _metrics.end()) return it->second;
    Metrics m;
    if (!_faces->faces.empty()) {
        OpenFace& f = _faces->faces[0];
        f.set_size(size);
        // Face metrics are in 1/64 pixel. FreeType's descender is negative below the baseline, so
        // descent flips it to a positive distance.
        m.ascent = f.face->size->metrics.ascender / 64.0f;
        m.descent = -f.face->size->metrics.descender / 64.0f;
        m.height = f.face->size->metrics.height / 64.0f;
    } else {
        // Without a face, proportions of the size stand in, so layout still works: size 20 gives
        // 16, 4 and 24.
        m.ascent = size * 0.8f;
        m.descent = size * 0.2f;
        m.height = size * 1.2f;
    }
    _metrics[size] = m;
    return m;
}

Font::Atlas& Font::_atlas(int size, int outline) {
    auto key = std::make_pair(size, outline);
    auto it = _atlases.find(key);
    if (it != _atlases.end()) return *it->second;
    auto a = std::make_unique<Atlas>();
    a->size = size;
    a->outline = outline;
    // The stroke widens a glyph on both sides, so size 20 with outline 4 is planned as 28.
    a->page_size = page_size_for(size + outline * 2);
    Atlas& ref = *a;
    _atlases[key] = std::move(a);
    return ref;
}

// Fills rows from left to right, starts a new row when the width runs out and a new page when the
// height does. Space left on earlier pages is not revisited. Returns false, placing nothing, if
// the glyph and its border exceed a whole page.
bool Font::_pack(Atlas& a, int w, int h, int& x, int& y, int& page) {
    const int pad = 2;
    if (w + pad * 2 > a.page_size || h + pad * 2 > a.page_size) return false;
    if (a.pages.empty() || a.shelf_x + w + pad > a.page_size) {
        a.shelf_x = pad;
        a.shelf_y += a.shelf_h + pad;
        a.shelf_h = 0;
    }
    if (a.pages.empty() || a.shelf_y + h + pad > a.page_size) {
        const bool grows = a.page_size <= GROWING_PAGE_MAX;
        const glm::ivec2 side = grows ? glm::ivec2(GROWING_PAGE_MIN) : glm::ivec2(a.page_size);
        a.pages.push_back(std::make_shared<CoverageTexture>(side.x, side.y));
        a.pages.back()->set_name(_source + " glyphs");
        a.sides.push_back(side);
        a.shelf_x = pad;
        a.shelf_y = pad;
        a.shelf_h = 0;
    }
    x = a.shelf_x;
    y = a.shelf_y;
    page = int(a.pages.size()) - 1;
    // One gap serves both neighbours: a glyph 20 wide at x 2 puts the next at 24.
    a.shelf_x += w + pad;
    a.shelf_h = std::max(a.shelf_h, h);
    // The padding beyond the glyph stays inside, so filtering reads the same empty border.
    _cover(a, page, glm::ivec2(x + w + pad, y + h + pad));
    return true;
}

// Makes the page's picture reach at least `extent`, up to the full page size. Sides never shrink,
// and nothing happens if the extent is already covered.
void Font::_cover(Atlas& a, int page, glm::ivec2 extent) {
    const glm::ivec2 old = a.sides[size_t(page)];
    const glm::ivec2 side(std::min(a.page_size, std::max(old.x, power_of_two_at_least(extent.x))),
                          std::min(a.page_size, std::max(old.y, power_of_two_at_least(extent.y))));
    if (side == old) return;
    a.pages[size_t(page)]->grow(side.x, side.y);
    a.sides[size_t(page)] = side;
    // Both sides are powers of two, so the scaled uvs are exact.
    const glm::vec2 k = glm::vec2(old) / glm::vec2(side);
    for (auto& [cp, g] : a.glyphs) {
        if (g.page != page) continue;
        g.uv0 *= k;
        g.uv1 *= k;
    }
    ++g_layout_generation;
}

uint64_t Font::layout_generation() { return g_layout_generation.load(); }

// Repeats the layout until no page grew during a round. On settling, `generation` holds the value
// the layout is valid for, which the caller can later compare with layout_generation.
void Font::lay_out_stably(uint64_t& generation, const std::function<void()>& lay_out) {
    // Pages only grow, so a few rounds always settle.
    for (int tries = 0; tries < 16; ++tries) {
        // Read before laying out, so growth caused by the layout itself is noticed.
        generation = layout_generation();
        lay_out();
        if (generation == layout_generation()) break;
    }
}

// Draws on first request and caches the result, including failures, which keep an advance but no
// picture and are not retried.
const Font::Glyph& Font::get_glyph(char32_t cp, int size, int outline) {
    std::lock_guard<std::recursive_mutex> guard(ft_lock());
    size = std::clamp(size, 1, MAX_SIZE);
    outline = std::clamp(outline, 0, MAX_OUTLINE);
    Atlas& a = _atlas(size, outline);
    auto it = a.glyphs.find(cp);
    if (it != a.glyphs.end()) return it->second;
    Glyph g;
    // The first face that has the glyph draws it; none: the primary's missing-glyph box.
    int face_i = -1;
    FT_UInt index = 0;
    for (size_t i = 0; i < _faces->faces.size(); ++i) {
        index = FT_Get_Char_Index(_faces->faces[i].face, FT_ULong(cp));
        if (index != 0) {
            face_i = int(i);
            break;
        }
    }
    g.found = face_i >= 0;
    // The index is still 0 here, which FreeType reserves for the missing glyph.
    if (face_i < 0) face_i = 0;
    if (_faces->faces.empty()) {
        g.advance = size * 0.5f;
        return a.glyphs.emplace(cp, g).first->second;
    }
    OpenFace& of = _faces->faces[face_i];
    of.set_size(size);
    g.face = face_i;
    g.index = index;
    if (FT_Load_Glyph(of.face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
        g.advance = size * 0.5f;
        return a.glyphs.emplace(cp, g).first->second;
    }
    g.advance = of.face->glyph->advance.x / 64.0f;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(of.face->glyph, &glyph) == 0) {
        if (outline > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Stroker stroker = nullptr;
            if (FT_Stroker_New(library(), &stroker) == 0) {
                // The radius is in 1/64 pixel, so outline 2 passes 128 and adds 2 pixels all
                // round.
                FT_Stroker_Set(stroker, FT_Fixed(outline * 64), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                               0);
                // Takes the outer border only, giving the letter's filled shape widened; the final
                // 1 frees the unstroked glyph it replaces.
                FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
                FT_Stroker_Done(stroker);
            }
        }
        // On success this swaps `glyph` for the bitmap and frees the old one; on failure it stays
        // as it was. Either way one FT_Done_Glyph below suffices.
        if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
            FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
            const FT_Bitmap& bm = bg->bitmap;
            int w = int(bm.width), h = int(bm.rows);
            int x = 0, y = 0, page = 0;
            // A space has no pixels and skips this, leaving just its advance.
            if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY && _pack(a, w, h, x, y, page)) {
                CoverageTexture& tex = *a.pages[page];
                uint8_t* dst = tex.coverage();
                // Pixels and sides must be fetched after _pack, which may have grown the page.
                // This glyph is not in the map yet, so _cover has not scaled it and its uvs use
                // the new side.
                const glm::ivec2 ps = a.sides[size_t(page)];
                // Copied row by row because page and bitmap rows differ in length.
                for (int row = 0; row < h; ++row)
                    std::memcpy(dst + size_t(y + row) * size_t(ps.x) + size_t(x), bm.buffer + ptrdiff_t(row) * bm.pitch,
                                size_t(w));
                tex.changed();
                g.page = page;
                g.uv0 = glm::vec2(float(x) / ps.x, float(y) / ps.y);
                g.uv1 = glm::vec2(float(x + w) / ps.x, float(y + h) / ps.y);
                g.size = glm::vec2(float(w), float(h));
                // FreeType measures the top upwards from the baseline, while y runs down here: a
                // top of 15 becomes -15.
                g.offset = glm::vec2(float(bg->left), float(-bg->top));
            }
        }
        FT_Done_Glyph(glyph);
    }
    return a.glyphs.emplace(cp, g).first->second;
}

float Font::get_kerning(const Glyph& left, const Glyph& right, int size) {
    std::lock_guard<std::recursive_mutex> guard(ft_lock());
    // Kerning pairs exist only within one face, and a missing glyph has none.
    if (left.face != right.face || _faces->faces.empty() || left.index == 0 || right.index == 0) return 0.0f;
    OpenFace& f = _faces->faces[size_t(left.face)];
    if (!FT_HAS_KERNING(f.face)) return 0.0f;
    f.set_size(std::clamp(size, 1, MAX_SIZE));
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(f.face, left.index, right.index, FT_KERNING_DEFAULT, &k) != 0) return 0.0f;
    return k.x / 64.0f;
}

bool Font::has_char(char32_t cp) {
    std::lock_guard<std::recursive_mutex> guard(ft_lock());
    for (const OpenFace& f : _faces->faces)
        if (FT_Get_Char_Index(f.face, FT_ULong(cp)) != 0) return true;
    return false;
}

// Measures the text as a single line, whatever characters it holds.
Vec2 Font::get_string_size(std::string_view utf8, int size) {
    double w = 0;
    const Glyph* prev = nullptr;
    for (size_t i = 0; i < utf8.size();) {
        const Glyph& g = get_glyph(next_codepoint(utf8, i), size);
        if (prev) w += get_kerning(*prev, g, size);
        w += g.advance;
        // Stays valid over the next get_glyph, as adding to the glyph map moves no entries.
        prev = &g;
    }
    return Vec2(w, get_height(size));
}

// Draws the text's glyphs for every size and outline this font already has an atlas for; a font
// not yet used prepares nothing.
void Font::prepare_glyphs(std::string_view utf8) {
    std::lock_guard<std::recursive_mutex> guard(ft_lock());
    std::vector<std::pair<int, int>> drawn;
    for (const auto& [key, atlas] : _atlases) drawn.push_back(key);
    for (auto [size, outline] : drawn)
        for (size_t i = 0; i < utf8.size();) get_glyph(next_codepoint(utf8, i), size, outline);
}

// Clamps as get_glyph does, so both reach the same atlas. Asking for an unused size creates an
// empty one and returns 0.
int Font::get_page_count(int size, int outline) {
    std::lock_guard<std::recursive_mutex> guard(ft_lock());
    return int(_atlas(std::clamp(size, 1, MAX_SIZE), std::clamp(outline, 0, MAX_OUTLINE)).pages.size());
}

std::shared_ptr<Texture> Font::get_page_texture(int size, int outline, int page) {
    std::lock_guard<std::recursive_mutex> guard(ft_lock());
    Atlas& a = _atlas(std::clamp(size, 1, MAX_SIZE), std::clamp(outline, 0, MAX_OUTLINE));
    if (page < 0 || page >= int(a.pages.size())) return nullptr;
    return a.pages[page];
}

// Decodes one character at `i`, which must be below the size, and moves `i` past it. It advances
// at least one byte even on bad input, so loops over a string always end. Bytes C3 A4 give 3 << 6
// | 0x24, which is U+00E4.
char32_t Font::next_codepoint(std::string_view s, size_t& i) {
    const size_t n = s.size();
    uint8_t c = uint8_t(s[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) {
        cp = c;
        extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        extra = 3;
    } else {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= n || (uint8_t(s[i + k]) & 0xC0) != 0x80) {
            // Skips the lead byte alone, so a valid character right after a cut-off sequence is
            // still read.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
    }
    i += size_t(extra) + 1;
    // Overlong forms, surrogates and values past Unicode are invalid.
    static const char32_t min_for[4] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum of 0x80, and becomes U+FFFD with both bytes
    // consumed.
    if (cp < min_for[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    return cp;
}

std::u32string Font::decode_utf8(const std::string& s) {
    std::u32string out;
    // Each character takes at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(next_codepoint(s, i));
    return out;
}
