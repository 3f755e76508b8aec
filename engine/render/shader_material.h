#pragma once
// A material drawn by a named program in materials/ ("materials/fleet_paint" reads
// materials/fleet_paint.glsl) with typed uniforms. A missing or broken program draws as a plain
// lit material, with one line on stderr.
#include "engine/render/material.h"
#include "engine/render/shader_param.h"

#include <map>
#include <memory>
#include <string>

class ShaderMaterial : public Material {
public:
    ShaderMaterial() = default;
    explicit ShaderMaterial(const std::string& shader) { set_shader(shader); }
    static std::shared_ptr<ShaderMaterial> create(const std::string& shader);
    // A material of its own drawn alike: program, parameters, tags and render priority (not the name).
    std::shared_ptr<ShaderMaterial> duplicate() const;
    // Tag (true): both sides are drawn, whatever the program's render modes say.
    static constexpr const char* DOUBLE_SIDED = "double_sided";
    // Tag (true): the program's vertex stage turns the mesh to face the view about the copy's
    // origin, keeping its size, as a standard material's billboard does (the renderer may then
    // tell where a see-through copy lands on screen).
    static constexpr const char* FACES_VIEW = "faces_view";
    Kind kind() const override { return Kind::SHADER; }

    // "materials/name", "materials/name.glsl" or "name" all name materials/name.glsl.
    void set_shader(const std::string& shader);
    const std::string& get_shader() const { return _shader; }
    // The program's name below materials/, without extension ("fleet_paint").
    const std::string& get_program_name() const { return _program; }

    void set_shader_parameter(const std::string& name, const ShaderParam& value);
    ShaderParam get_shader_parameter(const std::string& name) const;
    bool has_shader_parameter(const std::string& name) const { return _params.count(name) > 0; }
    const std::map<std::string, ShaderParam>& get_shader_parameters() const { return _params; }

private:
    std::string _shader;
    std::string _program;
    std::map<std::string, ShaderParam> _params;
};
