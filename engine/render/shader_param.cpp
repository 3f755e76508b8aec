/*
 * Converts uniform values between Variant and the typed storage, and reads the stored value back
 * as whichever type a caller asks for. The constructor picks the stored alternative from the
 * Variant's type, and the readers test for alternatives without throwing, falling back to zero,
 * false or null. Type is the index of the stored alternative, so the enum and the std::variant
 * list must keep the same order.
 */
#include "engine/render/shader_param.h"

ShaderParam::ShaderParam(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::BOOL: _v = v.as_bool(); break;
        case Variant::Type::INT: _v = int(v.as_int()); break;
        case Variant::Type::REAL: _v = float(v.as_real()); break;
        case Variant::Type::VEC2: _v = glm::vec2(v.as_vec2()); break;
        case Variant::Type::VEC3: _v = glm::vec3(v.as_vec3()); break;
        case Variant::Type::QUAT: {
            Quat q = v.as_quat();
            _v = glm::vec4(float(q.x), float(q.y), float(q.z), float(q.w));
            break;
        }
        case Variant::Type::COLOR: _v = v.as_color(); break;
        // Each element is built by this same constructor and then widened, so a number 2 becomes
        // (2, 0, 0, 0). An element with no vec4 reading, such as a nested array, becomes a zero
        // vector and later elements keep their index.
        case Variant::Type::ARRAY: {
            std::vector<glm::vec4> out;
            for (const Variant& e : v.as_array()) {
                ShaderParam p(e);
                out.push_back(p.as_vec4());
            }
            _v = std::move(out);
            break;
        }
        // The value stays NONE, which ShaderMaterial::set_shader_parameter takes as a request to
        // erase the entry.
        default: break;
    }
}

float ShaderParam::as_float() const {
    if (auto p = std::get_if<float>(&_v)) return *p;
    if (auto p = std::get_if<int>(&_v)) return float(*p);
    if (auto p = std::get_if<bool>(&_v)) return *p ? 1.0f : 0.0f;
    // A vector gives its x and a colour its red, while as_int and as_bool give 0 and false for
    // these.
    return as_vec4().x;
}

int ShaderParam::as_int() const {
    if (auto p = std::get_if<int>(&_v)) return *p;
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto p = std::get_if<float>(&_v)) return int(*p);
    if (auto p = std::get_if<bool>(&_v)) return *p ? 1 : 0;
    return 0;
}

bool ShaderParam::as_bool() const {
    if (auto p = std::get_if<bool>(&_v)) return *p;
    if (auto p = std::get_if<int>(&_v)) return *p != 0;
    if (auto p = std::get_if<float>(&_v)) return *p != 0.0f;
    return false;
}

glm::vec4 ShaderParam::as_vec4() const {
    if (auto p = std::get_if<glm::vec2>(&_v)) return glm::vec4(*p, 0, 0);
    if (auto p = std::get_if<glm::vec3>(&_v)) return glm::vec4(*p, 0);
    if (auto p = std::get_if<glm::vec4>(&_v)) return *p;
    if (auto p = std::get_if<Color>(&_v)) return glm::vec4(p->r, p->g, p->b, p->a);
    if (auto p = std::get_if<float>(&_v)) return glm::vec4(*p, 0, 0, 0);
    if (auto p = std::get_if<int>(&_v)) return glm::vec4(float(*p), 0, 0, 0);
    if (auto p = std::get_if<bool>(&_v)) return glm::vec4(*p ? 1.0f : 0.0f, 0, 0, 0);
    return glm::vec4(0.0f);
}

Color ShaderParam::as_color() const {
    if (auto p = std::get_if<Color>(&_v)) return *p;
    glm::vec4 v = as_vec4();
    // Three components carry no alpha, so the zero filled in by as_vec4 is replaced to make the
    // colour opaque. Other types keep their w: a float 0.5 reads as (0.5, 0, 0, 0).
    if (type() == Type::VEC3) v.w = 1.0f;
    return Color(v.x, v.y, v.z, v.w);
}

std::shared_ptr<Texture> ShaderParam::as_texture() const {
    if (auto p = std::get_if<std::shared_ptr<Texture>>(&_v)) return *p;
    return nullptr;
}

Variant ShaderParam::to_variant() const {
    switch (type()) {
        case Type::FLOAT: return Variant(double(std::get<float>(_v)));
        case Type::INT: return Variant(int64_t(std::get<int>(_v)));
        case Type::BOOL: return Variant(std::get<bool>(_v));
        case Type::VEC2: return Variant(Vec2(std::get<glm::vec2>(_v)));
        case Type::VEC3: return Variant(Vec3(std::get<glm::vec3>(_v)));
        // A vec4 goes out as a colour, so feeding the result back in gives COLOR, not VEC4.
        case Type::VEC4: {
            glm::vec4 v = std::get<glm::vec4>(_v);
            return Variant(Color(v.x, v.y, v.z, v.w));
        }
        case Type::COLOR: return Variant(std::get<Color>(_v));
        case Type::VEC4_ARRAY: {
            VariantArray out;
            for (const glm::vec4& v : std::get<std::vector<glm::vec4>>(_v)) out.push_back(Color(v.x, v.y, v.z, v.w));
            return Variant(std::move(out));
        }
        default: return Variant();
    }
}
