#pragma once
// Base of the materials a surface is drawn with. Identity matters: parts merge by material object.
#include "engine/core/variant.h"
#include "engine/render/resource.h"

#include <map>
#include <string>

class Material : public Resource {
public:
    enum class Kind { STANDARD, SHADER };
    virtual Kind kind() const = 0;
    // Higher draws later within its pass (transparent things sort by depth first).
    int render_priority = 0;

    // Tags that builders leave on a material for later passes ("world_textures", "ground_texture").
    void set_meta(const std::string& name, Variant value) { _metas[name] = std::move(value); }
    Variant get_meta(const std::string& name, const Variant& fallback = Variant()) const {
        auto it = _metas.find(name);
        return it == _metas.end() ? fallback : it->second;
    }
    bool has_meta(const std::string& name) const { return _metas.count(name) > 0; }
    void remove_meta(const std::string& name) { _metas.erase(name); }
    // Every tag, for a copy of the material.
    const std::map<std::string, Variant>& get_metas() const { return _metas; }

private:
    std::map<std::string, Variant> _metas;
};
