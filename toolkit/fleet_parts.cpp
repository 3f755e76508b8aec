/*
 * Builds vehicle parts as child nodes: solid shapes and lofted skins, then flat quads for
 * pictures, signs and lamps. The builders create a mesh and a material and hand both to
 * VehicleGeometry::mesh_instance, then place the node it returns. Pictures come through
 * AssetImages, and decals and panels fall back to a one-pixel texture when theirs is missing.
 * Lamps and the sign font are cached per thread, while panels look for an equal one among their
 * siblings. join_lamps runs last on a model, since it replaces the meshes and materials that
 * lamp() gave out.
 */
#include "toolkit/fleet_parts.h"

#include "engine/core/features.h"
#include "engine/render/capsule_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/surface_builder.h"
#include "engine/render/torus_mesh.h"
#include "toolkit/asset_images.h"
#include "toolkit/vehicle_geometry.h"

#include <cctype>
#include <map>
#include <tuple>

namespace {

// Pixel width at which the vehicle pictures (SVG) are drawn.
constexpr int DECAL_PIXELS = 512;
// Used for lamp lenses and panels, which are drawn at half the width of a decal.
constexpr int LENS_PIXELS = 256;

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char value other than EOF.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A one-pixel stand-in for a picture that is missing.
std::shared_ptr<ImageTexture> plain_texture(const Color& c) {
    return ImageTexture::create_from_image(Image::create(1, 1, c));
}

// Places a node between two points: at the midpoint, +Y turned onto a -> b.
void place_between(Node3D* node, const Vec3& a, const Vec3& b) {
    if (!node) return;
    node->set_position((a + b) * 0.5);
    // Two equal points give no direction to turn to, so the node then keeps the basis it has.
    if (length_squared(b - a) > 0.0) node->set_basis(VehicleGeometry::basis_from_up(b - a));
}

}  // namespace

MeshInstance3D* FleetParts::ellipsoid(Node* parent, const Vec3& center, const Vec3& semi_axes,
                                      std::shared_ptr<Material> material, const std::string& name) {
    // Radius 1 and height 2 make a unit sphere, so the scale below equals the semi-axes: (0.5,
    // 0.2, 0.8) gives a body 1.0 by 0.4 by 1.6.
    auto mesh = std::make_shared<SphereMesh>(1.0, 2.0, 24, 12);
    MeshInstance3D* node = VehicleGeometry::mesh_instance(parent, mesh, std::move(material), name);
    if (!node) return nullptr;
    node->set_position(center);
    node->set_scale(semi_axes);
    return node;
}

MeshInstance3D* FleetParts::cylinder(Node* parent, const Vec3& a, const Vec3& b, double radius,
                                     std::shared_ptr<Material> material, const std::string& name) {
    auto mesh = std::make_shared<CylinderMesh>(radius, radius, glm::length(b - a), 16, 1, true, true);
    MeshInstance3D* node = VehicleGeometry::mesh_instance(parent, mesh, std::move(material), name);
    place_between(node, a, b);
    return node;
}

MeshInstance3D* FleetParts::capsule(Node* parent, const Vec3& a, const Vec3& b, double radius,
                                    std::shared_ptr<Material> material) {
    // The height counts both round ends, hence the added two radii: points 0.4 apart with radius
    // 0.05 give 0.5. Equal points leave a plain sphere.
    auto mesh = std::make_shared<CapsuleMesh>(radius, glm::length(b - a) + 2.0 * radius, 16, 5);
    MeshInstance3D* node = VehicleGeometry::mesh_instance(parent, mesh, std::move(material), "RoundedLimb");
    place_between(node, a, b);
    return node;
}

MeshInstance3D* FleetParts::ring(Node* parent, const Vec3& center, const Vec3& axis, double inner, double outer,
                                 std::shared_ptr<Material> material, int rings, int ring_segments) {
    auto mesh = std::make_shared<TorusMesh>(inner, outer, rings, ring_segments);
    MeshInstance3D* node = VehicleGeometry::mesh_instance(parent, mesh, std::move(material), "RoundedRing");
    if (!node) return nullptr;
    node->set_position(center);
    // A zero axis has no direction, so the torus then stays as the mesh was built.
    if (length_squared(axis) > 0.0) node->set_basis(VehicleGeometry::basis_from_up(axis));
    return node;
}

MeshInstance3D* FleetParts::loft(Node* parent, const std::vector<std::vector<Vec3>>& rings,
                                 std::shared_ptr<Material> material, bool cap) {
    SurfaceBuilder sb;
    sb.begin();
    size_t count = rings.empty() ? 0 : rings[0].size();
    // An empty list gives count 0 and so fails here, which keeps front() and back() below from
    // being called on it. Rings of unequal length fail too, as the faces pair points by index. In
    // both cases no face is added, but the surface is still committed and handed on.
    bool usable = count >= 2;
    for (const auto& r : rings)
        if (r.size() != count) usable = false;
    if (usable) {
        // A closed ring needs one more face than an open one, from the last point back to point 0:
        // five points give five faces with cap and four without.
        size_t last_k = cap ? count : count - 1;
        for (size_t i = 0; i + 1 < rings.size(); ++i) {
            for (size_t k = 0; k < last_k; ++k) {
                size_t j = (k + 1) % count;
                VehicleGeometry::face(sb, rings[i][k], rings[i + 1][k], rings[i + 1][j], rings[i][j]);
            }
        }
        // Each end is filled by a fan around point 0, so four points give two triangles. The two
        // ends list their points in opposite order because they face opposite ways. The fan suits
        // outlines in which point 0 sees every other point; a deeper notch would be covered over.
        if (cap && count >= 3) {
            const auto& first = rings.front();
            const auto& last = rings.back();
            for (size_t i = 1; i + 1 < count; ++i) {
                VehicleGeometry::triangle(sb, first[0], first[i], first[i + 1]);
                VehicleGeometry::triangle(sb, last[0], last[i + 1], last[i]);
            }
        }
    }
    sb.index();
    sb.generate_normals();
    return VehicleGeometry::mesh_instance(parent, sb.commit(), std::move(material), "Coachwork");
}

MeshInstance3D* FleetParts::_quad(Node* parent, const std::string& name, const Vec2& size,
                                  std::shared_ptr<Material> material, const Vec3& center, double angle) {
    MeshInstance3D* node =
        VehicleGeometry::mesh_instance(parent, std::make_shared<QuadMesh>(size), std::move(material), name);
    if (!node) return nullptr;
    node->set_position(center);
    // The angle is in radians about +Y, so PI turns the quad to face -Z.
    node->set_rotation(Vec3(0.0, angle, 0.0));
    return node;
}

MeshInstance3D* FleetParts::decal(Node* parent, const std::string& image_path, const Vec3& center, const Vec2& size,
                                  double angle) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = Color(1, 1, 1, 1);
    m->albedo_texture = AssetImages::texture(image_path, "FleetParts", DECAL_PIXELS);
    // Without its picture the decal stays clear rather than showing a blank sheet.
    if (!m->albedo_texture) m->albedo_texture = plain_texture(Color(1, 1, 1, 0));
    m->roughness = 0.72;
    m->transparency = StandardMaterial::Transparency::ALPHA_DEPTH_PRE_PASS;
    m->texture_filter = StandardMaterial::TextureFilter::LINEAR_MIPMAP_ANISOTROPIC;
    MeshInstance3D* node = _quad(parent, "PaintedDecal", size, m, center, angle);
    if (node) node->set_cast_shadow(false);
    return node;
}

namespace {

std::shared_ptr<Font>& held_sign_font() {
    // One slot per thread, so threads need no lock to reach their font.
    thread_local std::shared_ptr<Font> font;
    return font;
}

}  // namespace

std::shared_ptr<Font> FleetParts::sign_font() {
    // The reference is to the slot itself, so the assignment below fills it for later calls.
    std::shared_ptr<Font>& font = held_sign_font();
    if (!font) font = Font::load(SIGN_FONT)->with_variation("wght", 780);
    return font;
}

// Drops this thread's share; the font itself lives on while another shared_ptr holds it.
void FleetParts::forget_sign_font() { held_sign_font().reset(); }

Node3D* FleetParts::sign_text(Node* parent, const std::string& text, const Vec3& center, double height,
                              double angle, const Color& color) {
    // The match is exact and case-sensitive, so "Taxi" becomes a text label.
    if (text == "TAXI" || text == "FEUERWEHR") {
        // Width over height of the painted word: at height 0.2, "TAXI" is 0.58 wide and
        // "FEUERWEHR" 1.53.
        double ratio = text == "TAXI" ? 2.9 : 7.65;
        MeshInstance3D* d = decal(parent, std::string(IMAGE_FOLDER) + lower(text) + "_word.svg", center,
                                  Vec2(height * ratio, height), angle);
        if (d) {
            // The cast relies on decal() having set a StandardMaterial as override. It makes a new
            // one on each call, so the tint stays with this sign.
            auto* m = static_cast<StandardMaterial*>(d->get_material_override().get());
            m->albedo_color = color;
        }
        return d;
    }
    auto label = std::make_unique<Label3D>();
    label->set_text(text);
    if (!Features::never_draws()) label->set_font(sign_font());  // nothing lays out its glyphs there
    label->set_font_size(96);
    // Scales the 96-pixel font size to the wanted height: 0.48 gives 0.005 units per pixel.
    label->set_pixel_size(height / 96.0);
    label->set_modulate(color);
    label->set_outline_size(0);
    label->set_shaded(true);
    label->set_double_sided(false);
    label->set_alpha_cut_mode(Label3D::AlphaCut::OPAQUE_PREPASS);
    label->set_texture_filter(StandardMaterial::TextureFilter::LINEAR_MIPMAP_ANISOTROPIC);
    label->set_position(center);
    label->set_rotation(Vec3(0.0, angle, 0.0));
    if (!parent) return nullptr;
    return parent->add_child(std::move(label));
}

MeshInstance3D* FleetParts::lamp(Node* parent, const Vec3& center, const Vec2& size, bool rear, bool round_lens,
                                 const std::string& lens) {
    if (!parent) return nullptr;
    // A named lens wins over round_lens, and round_lens over rear, so a round tail lamp shows
    // "round_lamp" while still counting as rear.
    std::string name = !lens.empty() ? lens : round_lens ? "round_lamp" : rear ? "taillamp" : "headlamp";
    // Lamps of one kind and size share their quad and material (left and right, and every car of
    // a kind), so the renderer draws them together; "lamp_power" stays per lamp. Callers that
    // change a lamp's material give it one of its own first.
    struct Shared {
        std::shared_ptr<Mesh> quad;
        std::shared_ptr<ShaderMaterial> material;
    };
    // The key holds rear beside the name because one picture can serve both ends while "rear_lamp"
    // differs. Sizes are compared exactly, so even a rounding difference makes a separate kind.
    thread_local std::map<std::tuple<double, double, std::string, bool>, Shared> kinds;
    Shared& kind = kinds[{size.x, size.y, name, rear}];
    // Looking up a new key adds an empty entry; the missing material marks it as not yet built.
    if (!kind.material) {
        kind.quad = std::make_shared<QuadMesh>(size);
        kind.material = ShaderMaterial::create(LAMP_SHADER);
        // Without its picture the kind keeps "lens" unset, and join_lamps passes over such lamps.
        if (auto tex = AssetImages::texture(std::string(IMAGE_FOLDER) + name + ".svg", "FleetParts", LENS_PIXELS))
            kind.material->set_shader_parameter("lens", tex);
        kind.material->set_shader_parameter("rear_lamp", rear);
    }
    MeshInstance3D* node =
        VehicleGeometry::mesh_instance(parent, kind.quad, kind.material, rear ? "TailLamp" : "Headlamp");
    if (!node) return nullptr;
    node->set_position(center);
    // The quad faces +Z, so a tail lamp is turned half round to face -Z.
    node->set_rotation(Vec3(0.0, rear ? PI : 0.0, 0.0));
    node->set_meta("vehicle_lamp", true);
    return node;
}

MeshInstance3D* FleetParts::join_lamps(Node* parent) {
    if (!parent) return nullptr;
    struct Lamp {
        MeshInstance3D* node;
        bool rear, flip;
    };
    std::vector<Lamp> lamps;
    std::shared_ptr<Texture> pictures[2];  // head, tail
    const std::string program = ShaderMaterial(LAMP_SHADER).get_program_name();
    for (Node* c : parent->get_children()) {
        auto* mi = cast<MeshInstance3D>(c);
        // Joining leaves one mesh and one material, so a lamp with settings or surface materials
        // of its own has to stay separate. Checking for QuadMesh also skips lamps joined by an
        // earlier call.
        if (!mi || !dynamic_cast<const QuadMesh*>(mi->get_mesh().get()) || mi->get_mesh()->get_surface_count() != 1 ||
            !mi->get_instance_shader_parameters().empty() || mi->get_surface_override_material_count() > 0)
            continue;
        auto m = std::dynamic_pointer_cast<ShaderMaterial>(mi->get_material_override());
        if (!m || m->get_program_name() != program) continue;
        const bool rear = m->get_shader_parameter("rear_lamp").as_bool();
        const std::shared_ptr<Texture> picture = m->get_shader_parameter("lens").as_texture();
        std::shared_ptr<Texture>& kind = pictures[rear ? 1 : 0];
        // The first picture met for each end becomes that end's picture, and lamps with another
        // one are left alone.
        if (!kind) kind = picture;
        if (!picture || kind != picture) continue;
        // The joined node has a single shadow setting, so lamps that differ from the first one
        // taken stay out.
        if (!lamps.empty() && mi->is_casting_shadow() != lamps.front().node->is_casting_shadow()) continue;
        lamps.push_back({mi, rear, m->get_shader_parameter("flip_lens").as_bool()});
    }
    if (lamps.size() < 2 || !pictures[0] || !pictures[1]) return nullptr;
    // The joined quads go into the frame of a lamp that is not tilted off its parent's axes where
    // there is one, so that the node's box stays as tight as the lamps' own.
    auto square = [](const Basis& b) {
        // Accepts bases whose entries are 0, 1 or -1, such as a tail lamp's half turn. A scaled
        // basis fails as well as a tilted one.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                if (std::abs(b[c][r]) > 1e-9 && std::abs(std::abs(b[c][r]) - 1.0) > 1e-9) return false;
        return true;
    };
    MeshInstance3D* first = lamps.front().node;
    for (const Lamp& lamp : lamps)
        if (square(lamp.node->get_basis())) {
            first = lamp.node;
            break;
        }
    SurfaceArrays all;
    for (const Lamp& lamp : lamps) {
        const Transform3D placed = VehicleGeometry::placement(lamp.node, first);
        // A mirrored or flattened placement would turn the quad's winding or leave it without
        // area. Giving up here is harmless to the model, because no node is changed until the last
        // loop.
        if (glm::determinant(placed.basis) <= 0.0) return nullptr;
        const size_t from = all.positions.size();
        VehicleGeometry::append_placed(all, lamp.node->get_mesh()->surface_get_arrays(0), placed);
        if (all.uvs.size() != all.positions.size()) return nullptr;
        for (size_t i = from; i < all.uvs.size(); ++i)
            if (lamp.flip) all.uvs[i].x = 1.0f - all.uvs[i].x;
        // resize fills just the entries added for this lamp: with four vertices each, a head lamp
        // then a tail lamp give x = 0 for entries 0 to 3 and x = 1 for 4 to 7.
        all.uv2s.resize(all.positions.size(), glm::vec2(lamp.rear ? 1.0f : 0.0f, 0.0f));
    }
    auto joined = ShaderMaterial::create(LAMP_SHADER);
    joined->set_shader_parameter("joined_lamps", true);
    joined->set_shader_parameter("lens", pictures[0]);
    joined->set_shader_parameter("rear_lens", pictures[1]);
    auto mesh = Mesh::create();
    // Copied before add_surface takes the arrays by move.
    std::vector<uint32_t> full = all.indices;
    const int at = mesh->add_surface(std::move(all));
    // The full list as the only coarse one: a few quads have nothing to drop.
    if (at >= 0) mesh->surface_set_lods(at, {{std::move(full), 0.0f}});
    for (const Lamp& lamp : lamps) {
        // The other nodes get empty meshes, as their quads are now part of the first one's and
        // would otherwise be drawn twice.
        lamp.node->set_mesh(lamp.node == first ? mesh : Mesh::create());
        lamp.node->set_material_override(joined);
    }
    return first;
}

void FleetParts::panel(Node* parent, const Vec3& center, const Vec2& size, const std::string& image, double angle) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = Color(1, 1, 1, 1);
    m->albedo_texture = AssetImages::texture(std::string(IMAGE_FOLDER) + image + ".svg", "FleetParts", LENS_PIXELS);
    // A missing picture leaves a dark plate, as a grille or shutter would read from afar.
    if (!m->albedo_texture) m->albedo_texture = plain_texture(Color(0.22f, 0.24f, 0.27f, 1));
    m->roughness = 0.68;
    m->texture_filter = StandardMaterial::TextureFilter::LINEAR_MIPMAP_ANISOTROPIC;
    MeshInstance3D* node = _quad(parent, "DetailPanel", size, m, center, angle);
    // An earlier panel of the same picture and size lends its quad and material, so that the
    // renderer draws all of them at once.
    if (!node || !parent) return;
    for (Node* c : parent->get_children()) {
        auto* other = cast<MeshInstance3D>(c);
        // Stopping at the new node limits the search to panels added before it, so it cannot match
        // itself.
        if (other == node) break;
        // rfind from position 0 tests the start of the name, so a name with a suffix after
        // "DetailPanel" still counts.
        if (!other || other->get_name().rfind("DetailPanel", 0) != 0) continue;
        auto quad = std::dynamic_pointer_cast<QuadMesh>(other->get_mesh());
        auto look = std::dynamic_pointer_cast<StandardMaterial>(other->get_material_override());
        // Textures are compared by pointer, so both panels must hold the very same texture object;
        // equal pixels are not enough.
        if (quad && look && quad->get_size() == size && look->albedo_texture == m->albedo_texture &&
            look->roughness == m->roughness && look->texture_filter == m->texture_filter) {
            node->set_mesh(quad);
            node->set_material_override(look);
            return;
        }
    }
}
