#pragma once
// The shader programs in materials/, read on the CPU: the program text, its render modes
// (a line "render_mode blend_add, unshaded;"), its switches (a line "switches graffiti;"), its
// presets (lines "preset name = 1.5;"), another program whose code it draws with (a line
// "code_of name;") and whether it defines vertex() / fragment().
// Both renderers use it, so a missing program is reported (once) even in headless runs.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ShaderLibrary {
public:
    struct Program {
        std::string name;  // "fleet_paint"
        std::string path;  // the file it came from
        std::string code;  // the text with the render_mode line blanked
        std::set<std::string, std::less<>> render_modes;
        // Uniforms named on a line "switches a, b;": where a material leaves one at zero, the
        // program is built with "<name>_off" defined, so the work it gates is compiled out
        // (the rasteriser runs both sides of a branch for every pixel).
        std::vector<std::string> switches;
        // Values a line "preset police = true;" gives a uniform before the material's own: files
        // whose code differs only in them share one compiled program and each draws as written.
        std::vector<std::pair<std::string, float>> presets;
        // A line "code_of fleet_glass;": the code is that program's (its switches and modes too,
        // with this file's own modes and presets added), so the two compile as one.
        std::string code_of;
        bool has_vertex = false;
        bool has_fragment = false;
        bool ok = false;
        // The first program read whose text compiles the same (comments, blanks and the render
        // modes that only set the draw state left aside): both draw with one compiled program.
        std::string compiled_as;

        bool has_mode(std::string_view m) const { return render_modes.find(m) != render_modes.end(); }
        bool is_transparent() const { return has_mode("blend_add") || has_mode("blend_mix") || has_mode("blend_mul"); }
        bool is_additive() const { return has_mode("blend_add"); }
    };

    static ShaderLibrary& get();
    // The program named below materials/ ("fleet_paint", "sky"); a missing one is returned with
    // ok = false, and reported on stderr once.
    const Program& program(const std::string& name);
    // Reads a file of materials/ as it is (the common include); empty when missing.
    std::string read_source(const std::string& file);
    // Parses program text (tests and programs built in memory).
    static Program parse(const std::string& name, const std::string& code);
    // Makes a program from text, as if it were materials/<name>.glsl (tools and tests); replaces
    // an earlier one of that name for renderers that have not compiled it yet.
    void define(const std::string& name, const std::string& code);
    // Drops the cache so changed files are read again.
    void clear() {
        _programs.clear();
        _by_text.clear();
    }
    // Names that failed, for tests.
    const std::set<std::string>& failed() const { return _failed; }
    void report_failure(const std::string& name, const std::string& why);

private:
    // Sets `compiled_as` from the programs read before.
    void _share(Program& p);
    // Takes the code of the program a "code_of" line names (which must have code of its own).
    void _take_code(Program& p);

    std::map<std::string, std::unique_ptr<Program>> _programs;
    std::map<std::string, std::string> _by_text;  // what the compiler sees -> the first name
    std::set<std::string> _failed;
};
