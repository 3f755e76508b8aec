#include "items/item_capsule.h"

#include "engine/render/font.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"

namespace {

// A cube about the origin that holds the box turned any way about it.
Aabb turning_bounds(const Aabb& box) {
    const Vec3 far = glm::max(glm::abs(box.position), glm::abs(box.end()));
    const double r = glm::length(far);
    return Aabb(Vec3(-r), Vec3(2.0 * r));
}

}  // namespace

std::unique_ptr<Node3D> ItemCapsule::_build(bool trap) {
    auto root = std::make_unique<Node3D>(trap ? "Fallenblase" : "Itemblase");
    const double pulse = trap ? 3.3 : 1.6;

    auto* film = root->create_child<MeshInstance3D>("SoapFilm");
    film->set_mesh(std::make_shared<SphereMesh>(0.74, 1.56, 48, 24));
    auto skin = ShaderMaterial::create(BUBBLE_SHADER);
    skin->set_shader_parameter("tint", Color::html(trap ? "efb8b9" : "bce5d6"));
    skin->set_shader_parameter("pulse_speed", pulse);
    film->set_material_override(skin);
    film->set_cast_shadow(false);

    auto* glow = root->create_child<MeshInstance3D>("InnerGlow");
    glow->set_mesh(QuadMesh::create(Vec2(1.4, 1.4)));
    auto halo = ShaderMaterial::create(HALO_SHADER);
    halo->set_shader_parameter("tint", Color::html(trap ? "e9a1aa" : "8ddab7"));
    halo->set_shader_parameter("pulse_speed", pulse);
    halo->set_meta(ShaderMaterial::FACES_VIEW, true);
    glow->set_material_override(halo);
    glow->set_cast_shadow(false);

    auto* sign = root->create_child<Label3D>("LightSign");
    sign->set_billboard_mode(Label3D::Billboard::ENABLED);
    sign->set_font(Font::load(FONT));
    sign->set_text(trap ? "!" : "?");
    sign->set_font_size(180);
    sign->set_pixel_size(0.0058);
    sign->set_outline_size(18);
    sign->set_modulate(Color::html("fff2df"));
    sign->set_outline_modulate(Color::html(trap ? "885a63" : "49665b"));
    // The glow and the sign turn to the camera: their bounds are a cube about the bubble's
    // centre that holds them turned any way. Then all three parts sort as far away as the
    // centre and draw in one order, film, glow, sign, in every box, so that the same parts of
    // neighbouring boxes can be drawn together.
    for (GeometryInstance3D* part : {static_cast<GeometryInstance3D*>(glow), static_cast<GeometryInstance3D*>(sign)})
        part->set_custom_aabb(turning_bounds(part->get_aabb()));
    return root;
}

const Node3D& ItemCapsule::prototype(bool trap) {
    static std::unique_ptr<Node3D> cache[2];
    std::unique_ptr<Node3D>& slot = cache[trap ? 1 : 0];
    if (!slot) slot = _build(trap);
    return *slot;
}

std::unique_ptr<Node3D> ItemCapsule::create(bool trap) {
    std::unique_ptr<Node> copy = prototype(trap).duplicate();
    return std::unique_ptr<Node3D>(static_cast<Node3D*>(copy.release()));
}
