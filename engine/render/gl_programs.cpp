/*
 * Turns materials into linked OpenGL programs and fills their uniforms. _scene_program works out
 * which features a draw needs, spells them as a key and looks that up in _programs; on a miss
 * _build_program assembles the GLSL, links it and records where its uniforms and samplers went.
 * Those records drive _upload_frame_uniforms, for values that hold for a whole pass, and
 * _apply_material, for values of one material or node. Both write to the program in use, so it has
 * to be made current before they are called. _unit_tex and _bound mirror the driver's state and
 * must be reset wherever that state is changed directly.
 */
#include "engine/render/gl_renderer_internal.h"

#include "engine/render/environment.h"
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/render_world.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>

using namespace gl_detail;

namespace {

// Blanks a function's body (keeps line numbers), so a stage never compiles code it cannot run.
std::string strip_function(const std::string& code, const char* name) {
    // Matches only the form with an empty parameter list, such as "void fragment()". A program
    // without that function comes back unchanged.
    std::regex re(std::string(R"(void\s+)") + name + R"(\s*\(\s*\))");
    std::smatch m;
    if (!std::regex_search(code, m, re)) return code;
    size_t start = size_t(m.position(0));
    size_t brace = code.find('{', start);
    if (brace == std::string::npos) return code;
    // Braces are counted as plain characters, those in comments included, so a shader's comments
    // have to keep theirs balanced for the right end to be found.
    int depth = 0;
    size_t end = brace;
    for (; end < code.size(); ++end) {
        if (code[end] == '{') ++depth;
        if (code[end] == '}' && --depth == 0) break;
    }
    // The text ended before the braces closed: it is left whole, so the driver reports the mistake
    // in its place.
    if (end >= code.size()) return code;
    std::string out = code;
    for (size_t i = start; i <= end; ++i)
        if (out[i] != '\n') out[i] = ' ';
    return out;
}

std::string first_lines(const std::string& text, int n) {
    std::istringstream in(text);
    std::string line, out;
    for (int i = 0; i < n && std::getline(in, line); ++i) out += "    " + line + "\n";
    return out;
}

glm::mat4 to_f(const glm::dmat4& m) { return glm::mat4(m); }

// The standard material's features, one bit each, in the order of the defines they compile to.
uint32_t standard_bits(const StandardMaterial& sm) {
    // Bit i belongs to names[i] in _scene_program, and the whole value also goes to the shader
    // through U_SWITCHED, so a bit cannot be moved in one place alone. An unshaded, additive
    // material with an albedo texture gives 1 + 32 + 1024 = 1057. Bit 8 is never set without bit
    // 4.
    uint32_t bits = 0;
    if (sm.albedo_texture) bits |= 1;
    if (sm.vertex_color_use_as_albedo) bits |= 2;
    if (sm.emission_enabled) bits |= 4;
    if (sm.emission_enabled && sm.emission_texture) bits |= 8;
    if (sm.normal_enabled && sm.normal_texture) bits |= 16;
    if (sm.shading_mode == StandardMaterial::ShadingMode::UNSHADED) bits |= 32;
    if (sm.transparency == StandardMaterial::Transparency::ALPHA_SCISSOR) bits |= 64;
    if (sm.billboard_mode == StandardMaterial::BillboardMode::ENABLED) bits |= 128;
    if (sm.billboard_mode == StandardMaterial::BillboardMode::FIXED_Y) bits |= 256;
    if (sm.fixed_size) bits |= 512;
    if (sm.blend_mode == StandardMaterial::BlendMode::ADD) bits |= 1024;
    // Coat and rim share one bit; _apply_material sends a strength of zero for whichever of the
    // two is off.
    if (sm.clearcoat_enabled || sm.rim_enabled) bits |= 2048;
    return bits;
}

}  // namespace

// Compiles both stages, links them and stores the result under key, replacing what was there. The
// map owns the program and the caller gets a plain pointer, good only while the record lives. A
// failure is reported to the library and stored as null. On success the new program is left
// current in the driver.
GlRenderer::GlProgram* GlRenderer::_build_program(const std::string& key, const std::string& name,
                                                  const ShaderLibrary::Program& src, const std::string& defines,
                                                  bool scene, bool canvas) {
    ++_builds;
    auto compile = [&](GLenum stage, const std::string& text, std::string& log) -> unsigned {
        unsigned sh = glCreateShader(stage);
        const char* p = text.c_str();
        glShaderSource(sh, 1, &p, nullptr);
        glCompileShader(sh);
        int ok = 0;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char buf[4096];
            glGetShaderInfoLog(sh, sizeof buf, nullptr, buf);
            log = buf;
            glDeleteShader(sh);
            return 0;
        }
        return sh;
    };
    std::string vs, fs;
    if (canvas) {
        auto assemble = [&](const char* stage) {
            // The engine's canvas text goes in twice, first for its declarations and then for its
            // main part, with the program's code between them, so that code can use the
            // declarations and main can call the code. The #line marks number the engine's text as
            // source 1 and the program's as source 2, which tells the two apart in driver
            // messages.
            return std::string("#version 330 core\n#define ") + stage + "\n#define QUIMO_CANVAS_DECLS\n#line 1 1\n" +
                   _canvas_source + "\n#undef QUIMO_CANVAS_DECLS\n#line 1 2\n" + src.code +
                   "\n#define QUIMO_CANVAS_MAIN\n#line 1 1\n" + _canvas_source + "\n";
        };
        vs = assemble("VERTEX_STAGE");
        fs = assemble("FRAGMENT_STAGE");
    } else if (scene) {
        // Each stage loses the other's entry function, while uniforms and helper functions stay in
        // both.
        std::string vcode = strip_function(src.code, "fragment");
        std::string fcode = strip_function(src.code, "vertex");
        auto assemble = [&](const char* stage, const std::string& code) {
            return std::string("#version 330 core\n#define ") + stage + "\n" + defines + "#define QUIMO_DECLS\n#line 1 1\n" +
                   _common_source + "\n#undef QUIMO_DECLS\n#line 1 2\n" + code + "\n#define QUIMO_MAIN\n#line 1 1\n" +
                   _common_source + "\n";
        };
        vs = assemble("VERTEX_STAGE", vcode);
        fs = assemble("FRAGMENT_STAGE", fcode);
    } else {
        auto assemble = [&](const char* stage) {
            return std::string("#version 330 core\n#define ") + stage + "\n" + defines + "#define QUIMO_PASS\n#line 1 1\n" +
                   _common_source + "\n#undef QUIMO_PASS\n#line 1 2\n" + src.code;
        };
        vs = assemble("VERTEX_STAGE");
        fs = assemble("FRAGMENT_STAGE");
    }
    std::string log;
    unsigned v = compile(GL_VERTEX_SHADER, vs, log);
    // The fragment stage is not tried after a failed vertex stage, so the log keeps the first
    // error.
    unsigned f = v ? compile(GL_FRAGMENT_SHADER, fs, log) : 0;
    unsigned prog = 0;
    if (v && f) {
        prog = glCreateProgram();
        glAttachShader(prog, v);
        glAttachShader(prog, f);
        glLinkProgram(prog);
        int ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buf[4096];
            glGetProgramInfoLog(prog, sizeof buf, nullptr, buf);
            log = buf;
            glDeleteProgram(prog);
            prog = 0;
        }
    }
    // Detached, the compiled stages are freed now; attached, they would live as long as the program.
    if (prog) {
        glDetachShader(prog, v);
        glDetachShader(prog, f);
    }
    // Runs after failures too: a vertex stage that compiled is freed here even when the fragment
    // stage or the link failed.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    if (!prog) {
        ShaderLibrary::get().report_failure(name, "Übersetzung fehlgeschlagen:\n" + first_lines(log, 12));
        // The null entry marks a known failure. Lookups find it and do not compile the same broken
        // text again for each draw.
        _programs[key] = nullptr;
        return nullptr;
    }
    auto p = std::make_unique<GlProgram>();
    p->id = prog;
    p->wanted = _frame_number;
    for (const char* d : {"HAS_VERTEX_FN", "BILLBOARD_ENABLED", "BILLBOARD_FIXED_Y", "FIXED_SIZE"})
        if (defines.find(d) != std::string::npos) p->moves_vertices = true;
    // Only the address is kept, so the library's record has to stay in place as long as this
    // program does.
    p->source = &src;
    int count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i below writes to the current program, so the new one must be current before its
    // samplers get their units.
    glUseProgram(prog);
    int next_unit = UNIT_USER;
    for (int i = 0; i < count; ++i) {
        char buf[256];
        int len = 0, size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, GLuint(i), sizeof buf, &len, &size, &type, buf);
        std::string uname(buf, size_t(len));
        // Drivers list an array by its first element: "tints[0]" is stored as "tints", the name
        // that parameters use.
        size_t br = uname.find('[');
        if (br != std::string::npos) uname.resize(br);
        int l = glGetUniformLocation(prog, uname.c_str());
        // Members of a uniform block, such as those in Lights, have no location of their own and
        // are passed over.
        if (l < 0) continue;
        p->loc[uname] = l;
        p->type[l] = type;
        // Material values: the engine's own start with "u_"; arrays keep their last values.
        if ((scene || canvas) && size == 1 && uname.compare(0, 2, "u_") != 0) {
            // Right after linking, a uniform still holds the initial value written in the shader.
            // It is read now, before anything overwrites it, because materials share programs:
            // _apply_material puts these values back so that one material's setting does not leak
            // into the next that leaves it unset.
            GlProgram::Start st{l, type};
            switch (type) {
                case GL_FLOAT: case GL_FLOAT_VEC2: case GL_FLOAT_VEC3: case GL_FLOAT_VEC4: case GL_FLOAT_MAT4:
                    glGetUniformfv(prog, l, st.f.data());
                    p->starts.push_back(st);
                    break;
                case GL_INT: case GL_BOOL:
                    glGetUniformiv(prog, l, st.i.data());
                    p->starts.push_back(st);
                    break;
                default: break;
            }
        }
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW || type == GL_SAMPLER_BUFFER) {
            // The engine's named samplers have the same unit in scene programs of all kinds, so a
            // texture already bound there can stay bound when the program changes (see
            // _bind_unit).
            int unit;
            if (canvas && uname == "u_texture")
                unit = 0;
            else if (uname == "u_shadow_map")
                unit = UNIT_SHADOW;
            else if (uname == "u_albedo_tex")
                unit = UNIT_ALBEDO;
            else if (uname == "u_emission_tex")
                unit = UNIT_EMISSION;
            else if (uname == "u_normal_tex")
                unit = UNIT_NORMAL;
            else if (uname == "u_light_grid")
                unit = UNIT_LIGHT_GRID;
            else if (uname == "u_copies")
                unit = UNIT_COPIES;
            else if (!scene)
                unit = next_unit - UNIT_USER, ++next_unit;
            else
                unit = next_unit < MAX_UNITS ? next_unit++ : MAX_UNITS - 1;
            glUniform1i(l, unit);
            // One bit per unit the program samples: unit 3 sets bit 8. _bind_unit skips units
            // outside this mask, and _apply_material does not even look up their standard
            // textures.
            p->units |= 1u << unit;
            if ((scene || canvas) && unit >= UNIT_USER) p->user_samplers.push_back({uname, unit});
        }
    }
    // Locations of the engine's uniforms are kept by index, which spares a lookup by name for each
    // upload. GL ignores writes to location -1, so most uploads need no test for uniforms the
    // shader does not have.
    for (int k = 0; k < KNOWN_COUNT; ++k) p->known[size_t(k)] = p->u(KNOWN_NAMES[k]);
    p->copy_base = p->u("u_copy_base");
    p->copy_vertices = p->u("u_copy_vertices");
    // Programs that declare the block read it from binding point 0; those without it are left
    // alone.
    unsigned block = glGetUniformBlockIndex(prog, "Lights");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(prog, block, 0);
    // The glUseProgram above went past the bookkeeping. Without this reset a later bind could be
    // skipped although another program is current.
    _bound = nullptr;
    GlProgram* raw = p.get();
    _programs[key] = std::move(p);
    return raw;
}

// Picks the program for a material in one pass. The key has to name everything that changes the
// compiled text, or two different variants would share an entry. A shader material that cannot be
// built, or that casts a plain shadow, falls through to the standard part. An unlit draw may be
// given the lit program; wide asks for the variant without lights even then.
GlRenderer::GlProgram* GlRenderer::_scene_program(Material* m, bool shadow_pass, const GeometryInstance3D* params_node,
                                                  bool lit, bool wide) {
    std::string defines;
    std::string& key = _key;  // keeps its capacity: no allocation per batch
    const ShaderLibrary::Program* src = nullptr;
    bool standard = true;
    // Height fog is compiled in only for a world that has it.
    const Environment* env = _frame.environment;
    const bool height_fog = !shadow_pass && env && env->fog_enabled && env->fog_height_density > 0.0;
    // The empty branch leads to the standard part, where a material that is not a StandardMaterial
    // gets bits 0 and so the key "std:0:s". Opaque standard casters that change no shape end at
    // the same key and share that program.
    if (m->kind() == Material::Kind::SHADER && shadow_pass && _shadow_as_plain(*static_cast<ShaderMaterial*>(m))) {
        // Depth only: the plain caster program does the same work without the colour code.
    } else if (m->kind() == Material::Kind::SHADER) {
        auto* sm = static_cast<ShaderMaterial*>(m);
        const ShaderLibrary::Program& p = ShaderLibrary::get().program(sm->get_program_name());
        // Programs of the same text (fleet_flat and its two-sided twin) share one compiled program:
        // each costs the driver a megabyte or two.
        key.assign("prog:").append(p.compiled_as.empty() ? p.name : p.compiled_as).append(shadow_pass ? ":s" : "");
        // Switches this material (or the node's own values) leaves at zero.
        uint32_t off = 0;
        // The node's own value goes before the material's, and a switch set in neither counts as
        // off. Only numbers can be zero here: a vector or texture leaves its switch on. Shadow
        // programs skip the loop and do not vary by switch.
        for (size_t i = 0; i < p.switches.size() && !shadow_pass; ++i) {
            ShaderParam v = params_node ? params_node->get_instance_shader_parameter(p.switches[i]) : ShaderParam();
            if (v.is_none()) v = sm->get_shader_parameter(p.switches[i]);
            const ShaderParam::Type t = v.type();
            const bool number = t == ShaderParam::Type::FLOAT || t == ShaderParam::Type::INT || t == ShaderParam::Type::BOOL;
            if (v.is_none() || (number && v.as_float() == 0.0f)) off |= 1u << i;
        }
        // With the switches at index 0 and 2 off, the bits are 1 + 4 and the key gains ":o5".
        if (off) key.append(":o").append(std::to_string(off));
        if (height_fog) key.append(":h");
        // Draws that no light reaches take a twin without the light loop (llvmpipe runs its body at
        // least once for every pixel): built only for programs that draw so.
        const bool twins = !shadow_pass && !p.has_mode("unshaded");
        // Asked before ":n" is added, since the held program is the lit one. Lit draws ask in any
        // case, which renews its time stamp; unlit ones ask only when they are not wide.
        if (GlProgram* held = twins && (lit || !wide) ? _held_twin(key, lit) : nullptr) {
            // Several program files can share this program, and one with presets is enough to need
            // them applied. The flag is therefore only ever raised here, not cleared by a file
            // that has none.
            held->presets |= !p.presets.empty();
            return held;
        }
        const bool no_lights = twins && !lit;
        if (no_lights) key.append(":n");
        auto it = _programs.find(key);
        if (it != _programs.end() && it->second) {
            it->second->presets |= !p.presets.empty();
            return _wanted(it->second.get());
        }
        // A null entry is an earlier failure and is not tried again; the draw goes on to the
        // standard material.
        if (p.ok && it == _programs.end()) {
            if (p.has_vertex) defines += "#define HAS_VERTEX_FN\n";
            if (p.has_fragment) defines += "#define HAS_FRAGMENT_FN\n";
            if (p.has_mode("unshaded")) defines += "#define UNSHADED\n";
            if (p.has_mode("blend_add")) defines += "#define BLEND_ADD\n";
            if (shadow_pass) defines += "#define SHADOW_PASS\n";
            if (height_fog) defines += "#define HEIGHT_FOG\n";
            if (no_lights) defines += "#define NO_LIGHTS\n";
            for (size_t i = 0; i < p.switches.size(); ++i)
                if (off & (1u << i)) defines += "#define " + p.switches[i] + "_off\n";
            if (GlProgram* gp = _build_program(key, sm->get_program_name(), p, defines, true)) {
                gp->presets = !p.presets.empty();
                // A lit program now exists, so narrow unlit draws can borrow it and the variant
                // without lights may be let go.
                if (twins && lit) _became_lit(*gp, key);
                return gp;
            }
        }
        // Missing or broken: the plain lit material (reported once by the library).
        defines.clear();
        src = nullptr;
    }
    // Stays null for a shader material that fell through: no feature bits, hence the plain lit
    // program, for which _apply_material supplies its own fallback values.
    const StandardMaterial* sm = m->kind() == Material::Kind::STANDARD ? static_cast<StandardMaterial*>(m) : nullptr;
    uint32_t bits = sm ? standard_bits(*sm) : 0;
    if (shadow_pass) bits &= (1 | 64 | 128 | 256 | 512);  // only what changes shape or coverage
    // An opaque textured caster goes from 1 to 0 here, while a textured one with alpha scissor
    // keeps 1 + 64 = 65.
    if (shadow_pass && !(bits & 64)) bits &= ~1u;  // the texture counts only where alpha cuts the shape
    // Unshaded, the switches that only pick a factor (texture, vertex colour, emission, additive fog)
    // cost next to nothing per pixel: they are uniforms of one program, as each linked program costs
    // the driver a megabyte or two. What moves vertices or cuts the shape stays compiled in.
    const bool switched = !shadow_pass && (bits & 32);
    // Texture, vertex colour and additive blending give 32 + 1 + 2 + 1024 = 1059, which shrinks to
    // 32 and the key "std:32:u". With an emission texture, bits 4 and 8 both stay. The dropped
    // bits still reach the shader through U_SWITCHED.
    if (switched) bits &= ~(1u | 2u | 1024u | ((bits & 8) ? 0u : 4u) | 16u | 2048u);  // no normal map, coat or rim unlit
    // Lit, a plain emission colour is one linear uniform the engine works out (zero for none), so
    // materials with and without it share a program; an emission texture or a coat keeps its own.
    const bool emission_uniform = !shadow_pass && !switched && !(bits & (8u | 2048u));
    // An albedo texture with a plain emission colour goes from 5 to 1, the same "std:1" as without
    // emission; the colour travels in U_EMISSION_LINEAR.
    if (emission_uniform) bits &= ~4u;
    key.assign("std:").append(std::to_string(bits)).append(shadow_pass ? ":s" : "").append(switched ? ":u" : "");
    if (height_fog) key.append(":h");
    const bool twins = !shadow_pass && !(bits & 32);
    if (GlProgram* held = twins && (lit || !wide) ? _held_twin(key, lit) : nullptr) return held;
    const bool no_lights = twins && !lit;
    if (no_lights) key.append(":n");
    auto it = _programs.find(key);
    if (it != _programs.end()) return _wanted(it->second.get());
    // Entry i is the define for bit 1 << i in standard_bits. A new feature needs its bit there,
    // its name here and a larger loop bound below.
    static const char* names[] = {"ALBEDO_TEXTURE", "VERTEX_COLOR_ALBEDO", "EMISSION_ON", "EMISSION_TEXTURE",
                                  "NORMAL_MAP",     "UNSHADED",            "ALPHA_SCISSOR", "BILLBOARD_ENABLED",
                                  "BILLBOARD_FIXED_Y", "FIXED_SIZE",       "BLEND_ADD",     "COAT_RIM"};
    for (int i = 0; i < 12; ++i)
        if (bits & (1u << i)) defines += std::string("#define ") + names[i] + "\n";
    // The shadow map needs the colour code only where alpha cuts the shape.
    if (!shadow_pass || (bits & 64)) defines += "#define HAS_FRAGMENT_FN\n";
    // Neither texture nor vertex colour: the albedo is the uniform, made linear per vertex.
    if (!shadow_pass && !(bits & 3) && !switched) defines += "#define FLAT_ALBEDO\n";
    if (switched) defines += "#define SWITCHED\n";
    if (emission_uniform) defines += "#define EMISSION_LINEAR\n";
    if (shadow_pass) defines += "#define SHADOW_PASS\n";
    if (height_fog) defines += "#define HEIGHT_FOG\n";
    if (no_lights) defines += "#define NO_LIGHTS\n";
    src = &ShaderLibrary::get().program("standard");
    // Nothing is stored under the key in this case, so the next draw asks the library again. The
    // caller has to cope with null.
    if (!src->ok) return nullptr;
    GlProgram* gp = _build_program(key, "standard", *src, defines, true);
    // Also set where a shader material fell back to this program, so that _apply_material goes by
    // the program and not by the kind of material.
    if (gp) gp->standard = standard;
    if (gp && twins && lit) _became_lit(*gp, key);
    return gp;
}

// Finds the lit program under a key without ":n" and returns it only while it is marked as
// standing in for its unlit variant; otherwise null, and the caller looks for the exact variant.
// Only a lit draw renews lit_wanted: borrowing by unlit draws does not make the program count as
// lit for longer.
GlRenderer::GlProgram* GlRenderer::_held_twin(const std::string& key, bool lit) {
    auto it = _programs.find(key);
    GlProgram* p = it != _programs.end() ? it->second.get() : nullptr;
    if (!p || !p->lit_twin) return nullptr;
    // Unlit copies keep drawing with it until the sweep lets it go (_purge).
    if (lit) _became_lit(*p, key);
    return _wanted(p);
}

// Marks a program as lit in this render and retires its variant without lights, unless wide draws
// used that one lately. It runs again for later lit draws, so each step has to bear repeating.
void GlRenderer::_became_lit(GlProgram& p, const std::string& key) {
    // Counted only when the mark is first set, or repeated lit draws would inflate the number.
    if (!p.lit_twin) ++_lit_held;
    p.lit_twin = true;
    p.lit_wanted = _frame_number;
    // Built in a buffer of its own because key may refer to _key, which must not change under the
    // caller.
    _twin_key.assign(key).append(":n");
    auto it = _programs.find(_twin_key);
    if (it == _programs.end() || !it->second) return;
    // Zero means no wide use was noted. Otherwise the variant stays through WIDE_UNLIT_RENDERS
    // renders after its last wide use and can go from the one after that.
    const uint64_t wide = it->second->wide_wanted;
    if (wide && _frame_number - wide <= WIDE_UNLIT_RENDERS) return;
    // Its driver program goes now (once no longer bound); the record stays until the next render.
    if (_bound == it->second.get()) _bound = nullptr;
    glDeleteProgram(it->second->id);
    // Pointers handed out earlier in this render still reach a live record, and the zero id shows
    // that its driver program is gone.
    it->second->id = 0;
    // Moved out before the erase, which would otherwise destroy the record along with its entry.
    _retired.push_back(std::move(it->second));
    _programs.erase(it);
    _trim_after = _frame_number + 1;
}

// Tells whether a program casts the same shadow as the plain caster, and remembers the answer by
// program name. The search for "discard" is by text, so the word in a comment also counts; that
// only costs the program its place in the shared caster, not a wrong shadow.
bool GlRenderer::_shadow_as_plain(const ShaderMaterial& m) {
    auto it = _plain_shadow.find(m.get_program_name());
    if (it != _plain_shadow.end()) return it->second;
    const ShaderLibrary::Program& p = ShaderLibrary::get().program(m.get_program_name());
    // A program that moves vertices or discards fragments changes the shadow's shape.
    bool plain = p.ok && !p.has_vertex && p.code.find("discard") == std::string::npos;
    _plain_shadow[m.get_program_name()] = plain;
    return plain;
}

namespace {

// Linear light from above and from below. The zero defaults are what a disabled ambient source
// returns.
struct Ambient {
    glm::vec3 sky{0}, ground{0};
};

// Reduces the environment's settings to two linear colours. Without an environment a fixed grey is
// returned at once, with no energy applied.
Ambient ambient_of(const Environment* env) {
    Ambient a;
    if (!env) {
        a.sky = a.ground = FrameBuilder::to_linear(Color(0.3f, 0.3f, 0.3f));
        return a;
    }
    using A = Environment::AmbientSource;
    // Colours are made linear before mixing, so the shares are of light. A top of 0.2 and a
    // horizon of 0.7 in linear terms give 0.2 * 0.6 + 0.7 * 0.4 = 0.4, doubled to 0.8 by a sky
    // energy of 2.
    auto sky = [&] {
        const ProceduralSky& s = env->sky;
        Ambient r;
        r.sky = glm::mix(FrameBuilder::to_linear(s.sky_top_color), FrameBuilder::to_linear(s.sky_horizon_color), 0.4f) *
                float(s.sky_energy);
        r.ground = glm::mix(FrameBuilder::to_linear(s.ground_horizon_color), FrameBuilder::to_linear(s.ground_bottom_color),
                            0.5f) * float(s.sky_energy);
        return r;
    };
    switch (env->ambient_light_source) {
        case A::DISABLED: break;
        case A::COLOR: a.sky = a.ground = FrameBuilder::to_linear(env->ambient_light_color); break;
        case A::SKY: {
            Ambient s = sky();
            glm::vec3 c = FrameBuilder::to_linear(env->ambient_light_color);
            // A share of 0 is the plain ambient colour and 1 the sky alone; at 0.25 three quarters
            // come from the colour.
            float k = float(clampd(env->ambient_light_sky_contribution, 0.0, 1.0));
            a.sky = glm::mix(c, s.sky, k);
            a.ground = glm::mix(c, s.ground, k);
            break;
        }
        case A::BACKGROUND:
            // The ambient colour plays no part for this source: light comes from the sky, the
            // background colour or, for other background modes, a fixed grey.
            if (env->background_mode == Environment::Background::SKY) {
                a = sky();
            } else {
                Color bg = env->background_mode == Environment::Background::COLOR ? env->background_color
                                                                                    : Color(0.3f, 0.3f, 0.3f);
                a.sky = a.ground = FrameBuilder::to_linear(bg);
            }
            break;
    }
    // Comes on top of the sky's own energy: a sky at 2 with ambient energy 0.5 ends at its plain
    // brightness.
    a.sky *= float(env->ambient_light_energy);
    a.ground *= float(env->ambient_light_energy);
    return a;
}

}  // namespace

// Sends the values shared by all draws of a pass, once per program, as uniforms keep their values
// until written again. The program must be current: the stamp is set before the uploads and would
// otherwise mark values as sent that went elsewhere.
void GlRenderer::_upload_frame_uniforms(GlProgram& p, bool shadow_pass) {
    // The factor 4 leaves two low bits free for the pass: render 10 gives 40 for the normal pass,
    // 41 for shadows, 42 for still drawing and 43 for both.
    uint64_t stamp = _frame_number * 4 + (shadow_pass ? 1 : 0) + (_drawing_still ? 2 : 0);
    if (p.stamp == stamp) return;
    p.stamp = stamp;
    const RenderFrame& f = _frame;
    // The shadow matrix already holds view and projection together, so the view is the identity
    // and the shader's product still comes out right.
    glm::mat4 view = shadow_pass ? glm::mat4(1.0f) : to_f(f.view);
    glm::mat4 proj = shadow_pass ? to_f(f.shadow_view_projection) : to_f(f.projection);
    glUniformMatrix4fv(p.known[U_VIEW], 1, GL_FALSE, &view[0][0]);
    glUniformMatrix4fv(p.known[U_PROJECTION], 1, GL_FALSE, &proj[0][0]);
    glm::vec3 cam(f.camera_position);
    glUniform3fv(p.known[U_CAMERA_POS], 1, &cam[0]);
    glUniform1f(p.known[U_TIME], float(f.time));
    glUniform2f(p.known[U_VIEWPORT_SIZE], float(f.size.x), float(f.size.y));
    if (shadow_pass) return;
    glUniform1i(p.known[U_HAS_SUN], f.has_sun ? 1 : 0);
    glUniform3fv(p.known[U_SUN_DIR], 1, &f.sun_direction[0]);
    glUniform3fv(p.known[U_SUN_COLOR], 1, &f.sun_color[0]);
    glUniform1f(p.known[U_SUN_SPECULAR], f.sun_specular);
    glUniform1i(p.known[U_SHADOW_ENABLED], f.sun_shadow ? 1 : 0);
    glm::mat4 sm = to_f(f.shadow_view_projection);
    glUniformMatrix4fv(p.known[U_SHADOW_MATRIX], 1, GL_FALSE, &sm[0][0]);
    glUniform1f(p.known[U_SHADOW_BIAS], f.sun_shadow_bias);
    glUniform1f(p.known[U_SHADOW_DEPTH_BIAS], f.shadow_depth_bias);
    glUniform1f(p.known[U_SHADOW_TEXEL], 1.0f / SHADOW_MAP_SIZE);
    // The used part of the shadow map as a fraction of its side, so half the texels give 0.5. The
    // lower bound of one texel keeps the scale above zero.
    glm::vec2 used = glm::vec2(glm::clamp(f.shadow_texels, glm::ivec2(1), glm::ivec2(SHADOW_MAP_SIZE))) / float(SHADOW_MAP_SIZE);
    glUniform2f(p.known[U_SHADOW_SCALE], used.x, used.y);
    const glm::vec2 origin = glm::vec2(f.shadow_origin) / float(SHADOW_MAP_SIZE);
    glUniform2f(p.known[U_SHADOW_OFFSET], origin.x, origin.y);
    Ambient a = ambient_of(f.environment);
    glUniform3fv(p.known[U_AMBIENT_SKY], 1, &a.sky[0]);
    glUniform3fv(p.known[U_AMBIENT_GROUND], 1, &a.ground[0]);
    glUniform1i(p.known[U_LIGHT_GRID_ON], f.light_grid.empty() ? 0 : 1);
    glUniform2f(p.known[U_LIGHT_GRID_ORIGIN], float(f.light_grid_origin.x), float(f.light_grid_origin.y));
    glUniform1f(p.known[U_LIGHT_GRID_CELL], float(LIGHT_GRID_CELL_SIZE));
    glUniform1i(p.known[U_LIGHT_GRID_CELLS], LIGHT_GRID_CELLS);
    const Environment* env = f.environment;
    bool fog = env && env->fog_enabled;
    // Sent even when fog is off, because the program would keep an earlier 1. The other fog values
    // are then left as they were and mean nothing while the flag is 0.
    glUniform1i(p.known[U_FOG_ENABLED], fog ? 1 : 0);
    if (fog) {
        glm::vec3 fc = FrameBuilder::to_linear(env->fog_light_color) * float(env->fog_light_energy);
        glUniform3fv(p.known[U_FOG_COLOR], 1, &fc[0]);
        glUniform1f(p.known[U_FOG_DENSITY], float(env->fog_density));
        glUniform1f(p.known[U_FOG_HEIGHT], float(env->fog_height));
        glUniform1f(p.known[U_FOG_HEIGHT_DENSITY], float(env->fog_height_density));
    }
}

namespace {

// Sets a program's uniform from a parameter, converting to the type the program declares.
void set_uniform(int loc, unsigned type, const ShaderParam& v) {
    if (loc < 0) return;
    glm::vec4 x = v.as_vec4();
    // A three-part colour given to a four-part uniform becomes opaque: (1, 0.5, 0) arrives as (1,
    // 0.5, 0, 1).
    if (v.type() == ShaderParam::Type::VEC3) x.w = 1.0f;
    switch (type) {
        case GL_FLOAT: glUniform1f(loc, v.as_float()); break;
        // Floats are rounded, not cut: 2.6 becomes 3. For a bool, 0.4 therefore counts as false
        // and 0.5 as true.
        case GL_INT:
        case GL_BOOL: glUniform1i(loc, v.type() == ShaderParam::Type::FLOAT ? int(std::lround(v.as_float())) : v.as_int()); break;
        case GL_FLOAT_VEC2: glUniform2f(loc, x.x, x.y); break;
        case GL_FLOAT_VEC3: glUniform3f(loc, x.x, x.y, x.z); break;
        case GL_FLOAT_VEC4: {
            // An array is written from its first element on. An empty one sends nothing, so the
            // uniform keeps its last values.
            if (const auto* a = v.array_ptr()) {
                if (!a->empty()) glUniform4fv(loc, GLsizei(a->size()), &(*a)[0][0]);
            } else {
                glUniform4f(loc, x.x, x.y, x.z, x.w);
            }
            break;
        }
        case GL_FLOAT_MAT4:
            // A parameter that holds no matrix leaves the uniform untouched.
            if (const glm::mat4* m = v.mat4_ptr()) glUniformMatrix4fv(loc, 1, GL_FALSE, &(*m)[0][0]);
            break;
        default: break;
    }
}

}  // namespace

// Binds a texture only if the program samples that unit and the unit does not hold it already.
// This trusts _unit_tex, so code that calls glBindTexture itself has to clear the entry, as the
// canvas drawing does. The active unit may be another one afterwards.
void GlRenderer::_bind_unit(const GlProgram& p, int unit, unsigned id) {
    if (!(p.units & (1u << unit)) || _unit_tex[size_t(unit)] == id) return;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, id);
    _unit_tex[size_t(unit)] = id;
}

// Sets the material's uniforms and textures on the current program. For shader materials later
// steps win: initial values, presets, material parameters, then the node's own. If the shader
// starts a value at 1, the material sets 2 and the node 3, the draw sees 3; a node without its own
// value sees 2 after the next call.
void GlRenderer::_apply_material(GlProgram& p, Material* m, const GeometryInstance3D* params_node) {
    glUniform1f(p.known[U_ALPHA_SCISSOR], 0.5f);
    if (p.standard) {
        const StandardMaterial* sm = m->kind() == Material::Kind::STANDARD ? static_cast<StandardMaterial*>(m) : nullptr;
        // Used when a shader material was given the standard program: none of its parameters
        // apply, so a plain light grey is drawn.
        static const std::shared_ptr<StandardMaterial> fallback = StandardMaterial::create(Color(0.8f, 0.8f, 0.8f), 0.8);
        if (!sm) sm = fallback.get();
        glUniform4f(p.known[U_ALBEDO], sm->albedo_color.r, sm->albedo_color.g, sm->albedo_color.b, sm->albedo_color.a);
        if (p.known[U_ALBEDO_LINEAR] >= 0) {
            const glm::vec3 lin = FrameBuilder::to_linear(sm->albedo_color);
            glUniform3f(p.known[U_ALBEDO_LINEAR], lin.r, lin.g, lin.b);
        }
        glUniform1f(p.known[U_ROUGHNESS], float(sm->roughness));
        glUniform1f(p.known[U_METALLIC], float(sm->metallic));
        glUniform1f(p.known[U_SPECULAR], float(sm->specular));
        glUniform3f(p.known[U_EMISSION], sm->emission.r, sm->emission.g, sm->emission.b);
        glUniform1f(p.known[U_EMISSION_ENERGY], float(sm->emission_energy));
        glUniform1f(p.known[U_NORMAL_SCALE], float(sm->normal_scale));
        glUniform3f(p.known[U_UV1_SCALE], float(sm->uv1_scale.x), float(sm->uv1_scale.y), float(sm->uv1_scale.z));
        glUniform3f(p.known[U_UV1_OFFSET], float(sm->uv1_offset.x), float(sm->uv1_offset.y), float(sm->uv1_offset.z));
        glUniform1f(p.known[U_ALPHA_SCISSOR], float(sm->alpha_scissor_threshold));
        // All feature bits go out, including those _scene_program left out of the key; this is how
        // one shared unshaded program tells its materials apart.
        if (p.known[U_SWITCHED] >= 0) glUniform1i(p.known[U_SWITCHED], int(standard_bits(*sm)));
        if (p.known[U_EMISSION_LINEAR] >= 0) {
            // As the shader would add it: nothing unless some channel is above zero.
            const Color& e = sm->emission;
            const bool glows = sm->emission_enabled && (e.r > 0.0f || e.g > 0.0f || e.b > 0.0f);
            const glm::vec3 lin = glows ? FrameBuilder::to_linear(e) * float(sm->emission_energy) : glm::vec3(0.0f);
            glUniform3f(p.known[U_EMISSION_LINEAR], lin.r, lin.g, lin.b);
        }
        glUniform4f(p.known[U_COAT_RIM], sm->clearcoat_enabled ? float(sm->clearcoat) : 0.0f,
                    float(sm->clearcoat_roughness), sm->rim_enabled ? float(sm->rim) : 0.0f, float(sm->rim_tint));
        using F = StandardMaterial::TextureFilter;
        bool mips = sm->texture_filter == F::LINEAR_MIPMAP || sm->texture_filter == F::NEAREST_MIPMAP ||
                    sm->texture_filter == F::LINEAR_MIPMAP_ANISOTROPIC;
        int filter = int(sm->texture_filter);
        // Looked up (and uploaded) only for the units the program reads.
        if (p.units & (1u << UNIT_ALBEDO))
            _bind_unit(p, UNIT_ALBEDO, _texture(sm->albedo_texture.get(), mips, filter, sm->texture_repeat));
        if (p.units & (1u << UNIT_EMISSION))
            _bind_unit(p, UNIT_EMISSION, _texture(sm->emission_texture.get(), mips, filter, sm->texture_repeat));
        if (p.units & (1u << UNIT_NORMAL))
            _bind_unit(p, UNIT_NORMAL, sm->normal_texture ? _texture(sm->normal_texture.get(), mips, filter, sm->texture_repeat)
                                                          : _normal_tex);
    } else if (m->kind() == Material::Kind::SHADER) {
        for (const GlProgram::Start& st : p.starts) {
            switch (st.type) {
                case GL_FLOAT: glUniform1f(st.loc, st.f[0]); break;
                case GL_FLOAT_VEC2: glUniform2fv(st.loc, 1, st.f.data()); break;
                case GL_FLOAT_VEC3: glUniform3fv(st.loc, 1, st.f.data()); break;
                case GL_FLOAT_VEC4: glUniform4fv(st.loc, 1, st.f.data()); break;
                case GL_FLOAT_MAT4: glUniformMatrix4fv(st.loc, 1, GL_FALSE, st.f.data()); break;
                default: glUniform1i(st.loc, st.i[0]); break;
            }
        }
        auto* shm = static_cast<ShaderMaterial*>(m);
        // The file's own presets: programs of the same code are one, their files' values are not.
        if (p.presets) {
            // Looked up by the material's own program name, not through p.source, which is the
            // file the shared program happened to be built from.
            for (const auto& [name, value] : ShaderLibrary::get().program(shm->get_program_name()).presets) {
                const int l = p.u(name);
                if (l >= 0) set_uniform(l, p.type[l], ShaderParam(value));
            }
        }
        const auto& params = shm->get_shader_parameters();
        // Each of these units is set on every call, with white where no texture is given, so the
        // previous material's texture does not remain.
        for (const auto& [name, unit] : p.user_samplers) {
            unsigned id = _white_tex;
            auto it = params.find(name);
            ShaderParam inst = params_node ? params_node->get_instance_shader_parameter(name) : ShaderParam();
            // A node's value hides the material's even if it is no texture; the sampler then gets
            // white.
            const ShaderParam* tp = !inst.is_none() ? &inst : (it != params.end() ? &it->second : nullptr);
            if (tp && tp->as_texture()) id = _texture(tp->as_texture().get(), true, int(StandardMaterial::TextureFilter::LINEAR_MIPMAP), true);
            _bind_unit(p, unit, id);
        }
        // Textures were bound through their units above. A number stored under a sampler's name
        // does no harm to its unit, as set_uniform writes nothing for sampler types.
        for (const auto& [name, value] : params) {
            int l = p.u(name);
            if (l >= 0 && value.type() != ShaderParam::Type::TEXTURE) set_uniform(l, p.type[l], value);
        }
    }
    // Runs for standard programs too, so a node can override any uniform by its name. It has to
    // come last, or the material's values would replace the node's.
    if (params_node) {
        for (const auto& [name, value] : params_node->get_instance_shader_parameters()) {
            int l = p.u(name);
            if (l >= 0 && value.type() != ShaderParam::Type::TEXTURE) set_uniform(l, p.type[l], value);
        }
    }
}
