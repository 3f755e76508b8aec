/*
 * Holds a shader reference as given, the program name derived from it, and the uniform values set
 * for it. An absent map entry is what marks a uniform as unset.
 */
#include "engine/render/shader_material.h"

std::shared_ptr<ShaderMaterial> ShaderMaterial::create(const std::string& shader) {
    return std::make_shared<ShaderMaterial>(shader);
}

std::shared_ptr<ShaderMaterial> ShaderMaterial::duplicate() const {
    auto m = create(_shader);
    m->_params = _params;
    for (const auto& [name, value] : get_metas()) m->set_meta(name, value);
    m->render_priority = render_priority;
    return m;
}

void ShaderMaterial::set_shader(const std::string& shader) {
    _shader = shader;
    std::string name = shader;
    for (const char* prefix : {"res://", "materials/"}) {
        std::string pre = prefix;
        if (name.compare(0, pre.size(), pre) == 0) name = name.substr(pre.size());
    }
    // At most one extension goes, and a name that is nothing but an extension stays whole.
    for (const char* ext : {".glsl", ".gdshader", ".shader"}) {
        std::string e = ext;
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) {
            name.resize(name.size() - e.size());
            break;
        }
    }
    _program = name;
    _changed();
}

void ShaderMaterial::set_shader_parameter(const std::string& name, const ShaderParam& value) {
    if (value.is_none())
        _params.erase(name);
    else
        _params[name] = value;
}

ShaderParam ShaderMaterial::get_shader_parameter(const std::string& name) const {
    auto it = _params.find(name);
    return it == _params.end() ? ShaderParam() : it->second;
}
