#pragma once
// A typed uniform value of a shader program: float, int, bool, vec2/3/4, colour, mat4, an array of
// vec4 or a texture. Built implicitly from the usual C++ and engine types, or from a Variant.
#include "engine/core/math.h"
#include "engine/core/variant.h"
#include "engine/render/texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <variant>
#include <vector>

class ShaderParam {
public:
    enum class Type { NONE, FLOAT, INT, BOOL, VEC2, VEC3, VEC4, COLOR, MAT4, VEC4_ARRAY, TEXTURE };

    ShaderParam() = default;
    ShaderParam(float v) : _v(v) {}
    ShaderParam(double v) : _v(float(v)) {}
    ShaderParam(int v) : _v(v) {}
    ShaderParam(int64_t v) : _v(int(v)) {}
    ShaderParam(bool v) : _v(v) {}
    ShaderParam(const glm::vec2& v) : _v(v) {}
    ShaderParam(const glm::vec3& v) : _v(v) {}
    ShaderParam(const glm::vec4& v) : _v(v) {}
    ShaderParam(const Vec2& v) : _v(glm::vec2(v)) {}
    ShaderParam(const Vec3& v) : _v(glm::vec3(v)) {}
    ShaderParam(const Vec4& v) : _v(glm::vec4(v)) {}
    ShaderParam(const Color& v) : _v(v) {}
    ShaderParam(const glm::mat4& v) : _v(v) {}
    ShaderParam(std::vector<glm::vec4> v) : _v(std::move(v)) {}
    ShaderParam(std::shared_ptr<Texture> v) : _v(std::move(v)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Texture, T>>>
    ShaderParam(std::shared_ptr<T> v) : _v(std::shared_ptr<Texture>(std::move(v))) {}
    // Numbers, vectors, colours and arrays of vectors/colours; anything else is NONE.
    ShaderParam(const Variant& v);
    ShaderParam(const char*) = delete;

    Type type() const { return Type(_v.index()); }
    bool is_none() const { return type() == Type::NONE; }
    float as_float() const;
    int as_int() const;
    bool as_bool() const;
    // Vectors and colours read as vec4 with zeros filled in (colour alpha as w).
    glm::vec4 as_vec4() const;
    Color as_color() const;
    const glm::mat4* mat4_ptr() const { return std::get_if<glm::mat4>(&_v); }
    const std::vector<glm::vec4>* array_ptr() const { return std::get_if<std::vector<glm::vec4>>(&_v); }
    std::shared_ptr<Texture> as_texture() const;
    // Back to a Variant for scripts and tests (textures and matrices read as nil).
    Variant to_variant() const;

    bool operator==(const ShaderParam& o) const { return _v == o._v; }
    bool operator!=(const ShaderParam& o) const { return !(*this == o); }

private:
    std::variant<std::monostate, float, int, bool, glm::vec2, glm::vec3, glm::vec4, Color, glm::mat4,
                 std::vector<glm::vec4>, std::shared_ptr<Texture>>
        _v;
};
