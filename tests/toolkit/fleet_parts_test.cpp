/*
 * Builds vehicle parts under a bare root node and checks the meshes, materials, names and metadata
 * that result. Shapes are judged by numbers: bounding boxes, triangle counts, signed volumes and
 * counts of faces that point the wrong way. Each test owns its root, so no node carries over to
 * the next one. The tests for joined lamps and shared wheel meshes record the tree first, make one
 * call on its root and then compare what is drawn before and after.
 */
#include "toolkit/fleet_parts.h"

#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/scene/node_3d.h"
#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/asset_images.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The mesh's own box carried through the node's transform, so the result is in the parent's frame
// and the node must have a mesh. For a tilted node it is the box round the tilted box and can be
// larger than the shape.
Aabb box_of(MeshInstance3D* n) { return n->get_mesh()->get_aabb().transformed(n->get_transform()); }

// `eps` is an absolute tolerance on each component, not on the distance between the points.
void expect_vec(const Vec3& a, const Vec3& b, double eps = 1e-4) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(FleetParts, TubesAndCapsulesRunBetweenTheirEnds) {
    Node3D root;
    Vec3 a(1, 0.5, -2), b(-1, 2.5, 1);
    auto* ab = FleetParts::cylinder(&root, a, b, 0.2, nullptr);
    auto* ba = FleetParts::cylinder(&root, b, a, 0.2, nullptr);
    EXPECT_EQ(ab->get_name(), "Tube");
    // The same tube: same middle, same axis line, same length.
    expect_vec(ab->get_position(), ba->get_position());
    // Swapping the ends may turn the local Y axis round, so the absolute value is compared with 1
    // and either sense passes.
    EXPECT_NEAR(std::abs(glm::dot(normalized(ab->get_basis()[1]), normalized(ba->get_basis()[1]))), 1.0, 1e-9);
    // No absolute value here: the Y axis of the first tube has to point from `a` to `b`.
    EXPECT_NEAR(glm::dot(normalized(ab->get_basis()[1]), normalized(b - a)), 1.0, 1e-9);
    // The length lies along the mesh's own Y. b - a is (-2, 2, 3), so both meshes must be
    // sqrt(17), about 4.123, high, whichever end came first.
    EXPECT_NEAR(ab->get_mesh()->get_aabb().size.y, glm::length(b - a), 1e-5);
    EXPECT_NEAR(ba->get_mesh()->get_aabb().size.y, glm::length(b - a), 1e-5);
    auto* cap = FleetParts::capsule(&root, Vec3(0, 1, 0), Vec3(0, 3, 0), 0.25, nullptr);
    EXPECT_EQ(cap->get_name(), "RoundedLimb");
    // The two points are the centres of the round ends, so the capsule reaches one radius past
    // each: 2 between them plus 2 * 0.25 makes 2.5.
    EXPECT_NEAR(box_of(cap).size.y, 2.0 + 0.5, 1e-4);
    EXPECT_NEAR(box_of(cap).center().y, 2.0, 1e-4);
    auto* cap2 = FleetParts::capsule(&root, Vec3(0, 3, 0), Vec3(0, 1, 0), 0.25, nullptr);
    expect_vec(box_of(cap2).size, box_of(cap).size);
    for (MeshInstance3D* n : {ab, cap}) {
        // The triangles are brought into the root's frame, so the node's position can serve as the
        // inside point to judge them from.
        auto tris = triangles_of(*n->get_mesh(), 0, n->get_transform());
        EXPECT_EQ(inward_faces(tris, n->get_position()), 0) << n->get_name();
    }
}

TEST(FleetParts, RingAndEllipsoidHaveTheirSizes) {
    Node3D root;
    auto* ring = FleetParts::ring(&root, Vec3(0, 1, 0), Vec3(0, 0, 1), 0.4, 0.6, nullptr);
    EXPECT_EQ(ring->get_name(), "RoundedRing");
    Aabb rb = box_of(ring);
    // Across the axis the outer radius of 0.6 decides: 2 * 0.6 = 1.2.
    EXPECT_NEAR(rb.size.x, 1.2, 1e-3);
    EXPECT_NEAR(rb.size.y, 1.2, 1e-3);
    EXPECT_NEAR(rb.size.z, 0.2, 1e-3);  // a tube of radius 0.1 round a circle of radius 0.5
    auto* egg = FleetParts::ellipsoid(&root, Vec3(0, 2, 0), Vec3(1, 0.5, 2), nullptr);
    EXPECT_EQ(egg->get_name(), "RoundedPart");
    // The Vec3 passed in holds half sizes, so (1, 0.5, 2) fills a box of (2, 1, 4).
    expect_vec(box_of(egg).size, Vec3(2, 1, 4), 1e-3);
    EXPECT_EQ(inward_faces(triangles_of(*egg->get_mesh(), 0, egg->get_transform()), Vec3(0, 2, 0)), 0);
}

TEST(FleetParts, LoftQuadCountsWithAndWithoutCaps) {
    // Two rings along +Z, each running from -X over the top to +X.
    std::vector<std::vector<Vec3>> rings;
    for (double z : {0.0, 2.0})
        rings.push_back({Vec3(-1, -1, z), Vec3(-1, 1, z), Vec3(1, 1, z), Vec3(1, -1, z)});
    Node3D root;
    auto* open = FleetParts::loft(&root, rings, nullptr, false);
    EXPECT_EQ(open->get_name(), "Coachwork");
    // The last point of a ring is not joined to its first: four points give three quads between
    // the two rings, which is six triangles.
    EXPECT_EQ(open->get_mesh()->get_triangle_count(), 6u);
    auto* closed = FleetParts::loft(&root, rings, nullptr, true);
    // With caps the underside is closed too, which makes four quads or 8 triangles round the body,
    // and each end adds two more.
    EXPECT_EQ(closed->get_mesh()->get_triangle_count(), 8u + 4u);
    auto closed_tris = triangles_of(*closed->get_mesh(), 0);
    EXPECT_EQ(inward_faces(closed_tris, Vec3(0, 0, 1)), 0);
    // The sum comes out as 8 just when the body is closed and its faces are wound outwards; a
    // missing or turned face would change it.
    EXPECT_NEAR(signed_volume(closed_tris), 2.0 * 2.0 * 2.0, 1e-5);
    auto tris = triangles_of(*open->get_mesh(), 0);
    EXPECT_EQ(inward_faces(tris, Vec3(0, 0, 1)), 0);
    // The winding alone does not settle the shading, so the stored normals are compared with the
    // faces as well.
    EXPECT_EQ(normals_against_faces(tris), 0);
}

TEST(FleetParts, SignTextPaintsTwoWordsAndLabelsTheRest) {
    Node3D root;
    Node3D* taxi = FleetParts::sign_text(&root, "TAXI", Vec3(0, 1, 0), 0.3, 0.0, Color(1, 0.8f, 0));
    // sign_text returns a plain Node3D because the kind of node depends on the text; the cast
    // shows whether a painted plate or a Label3D was made.
    auto* decal = dynamic_cast<MeshInstance3D*>(taxi);
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(decal->get_name(), "PaintedDecal");
    auto* quad = dynamic_cast<QuadMesh*>(decal->get_mesh().get());
    ASSERT_NE(quad, nullptr);
    // The width follows from the height by a factor that belongs to the word: 0.3 * 2.9 = 0.87
    // here, and 0.2 * 7.65 = 1.53 for "FEUERWEHR" below.
    EXPECT_NEAR(quad->get_size().x, 0.3 * 2.9, 1e-9);
    EXPECT_NEAR(quad->get_size().y, 0.3, 1e-9);
    auto* mat = dynamic_cast<StandardMaterial*>(decal->get_material_override().get());
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->albedo_color, Color(1, 0.8f, 0));
    EXPECT_FALSE(decal->is_casting_shadow());

    auto* fw = dynamic_cast<MeshInstance3D*>(FleetParts::sign_text(&root, "FEUERWEHR", Vec3(0.0), 0.2, 0.0));
    ASSERT_NE(fw, nullptr);
    EXPECT_NEAR(dynamic_cast<QuadMesh*>(fw->get_mesh().get())->get_size().x, 0.2 * 7.65, 1e-9);

    // The match is by exact spelling: "Taxi" is not "TAXI" and so becomes a text label.
    auto* label = dynamic_cast<Label3D*>(FleetParts::sign_text(&root, "Taxi", Vec3(0, 2, 0), 0.5, PI, Color(1, 0, 0)));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_text(), "Taxi");
    EXPECT_EQ(label->get_font_size(), 96);
    // The font size stays at 96 and the wanted height goes into the pixel size: 0.5 / 96 is about
    // 0.0052 units a pixel.
    EXPECT_NEAR(label->get_pixel_size(), 0.5 / 96.0, 1e-12);
    EXPECT_EQ(label->get_modulate(), Color(1, 0, 0));
    auto* other = dynamic_cast<Label3D*>(FleetParts::sign_text(&root, "Start", Vec3(0.0), 1.0, 0.0));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(label->get_font(), other->get_font());
    EXPECT_EQ(label->get_font(), FleetParts::sign_font());
    // Forgotten (the server with no room left), the font goes once its signs have gone; the next
    // sign loads it again, as it was.
    std::weak_ptr<Font> held = FleetParts::sign_font();
    // The file name is copied out while the font is still alive. A shared_ptr kept in a variable
    // here would hold the font itself, and expired() below would stay false.
    const std::string file = held.lock()->get_file();
    FleetParts::forget_sign_font();
    // Resetting the returned owner destroys the label on the spot and with it the label's hold on
    // the font. `label` and `other` must not be used after these two lines.
    root.remove_child(label).reset();
    root.remove_child(other).reset();
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(FleetParts::sign_font()->get_file(), file);
}

TEST(FleetParts, LampChoosesItsLensAndTagsItself) {
    // `lens` is the name handed to lamp(), where an empty one leaves the choice to `rear` and
    // `round`; `expected` is the picture that must then be looked up.
    struct Case {
        bool rear, round;
        std::string lens, expected;
    };
    // The first three rows let the flags choose. In the last row a given name wins although both
    // flags are set, which would otherwise lead to "round_lamp".
    const Case cases[] = {{false, false, "", "headlamp"},
                          {true, false, "", "taillamp"},
                          {true, true, "", "round_lamp"},
                          {true, true, "police_bar", "police_bar"}};
    for (const Case& c : cases) {
        Node3D root;
        // A new folder for each case, so the picture written for one row cannot satisfy the next.
        ScratchFolder scratch;
        std::filesystem::create_directories(scratch.path / "assets/vehicles/fleet");
        // A tiny picture under the expected name only: the lamp finds a lens exactly when it asks
        // for the right one.
        std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8' fill='#fff'/></svg>";
        FILE* f = std::fopen(scratch.file("assets/vehicles/fleet/" + c.expected + ".svg").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(svg.c_str(), f);
        std::fclose(f);
        AssetImages::set_extra_folder(scratch.path.string(), true);
        MeshInstance3D* lamp = FleetParts::lamp(&root, Vec3(0, 0.6, 2), Vec2(0.3, 0.1), c.rear, c.round, c.lens);
        // The folder setting outlives the test, so it is put back before the next ASSERT can leave
        // the function early.
        AssetImages::set_extra_folder("");
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->get_name(), c.rear ? "TailLamp" : "Headlamp");
        EXPECT_TRUE(lamp->get_meta("vehicle_lamp").as_bool());
        auto* mat = dynamic_cast<ShaderMaterial*>(lamp->get_material_override().get());
        ASSERT_NE(mat, nullptr);
        EXPECT_EQ(mat->get_program_name(), "police_lamp");
        EXPECT_TRUE(mat->has_shader_parameter("lens")) << c.expected;
        EXPECT_EQ(mat->get_shader_parameter("rear_lamp").as_bool(), c.rear);
        // Facing: +Z for the front, -Z for the rear.
        Vec3 facing = lamp->get_basis() * Vec3(0, 0, 1);
        EXPECT_NEAR(facing.z, c.rear ? -1.0 : 1.0, 1e-9);
    }
}

namespace {

// A flat lamp as a model builds one: a quad with the lamp program and its own picture.
MeshInstance3D* lamp_quad(Node3D* parent, const std::shared_ptr<Texture>& picture, bool rear, bool flip, const Vec3& at,
                          double tilt = 0.0) {
    auto m = ShaderMaterial::create(FleetParts::LAMP_SHADER);
    m->set_shader_parameter("lens", picture);
    m->set_shader_parameter("rear_lamp", rear);
    // The parameter is set just for flipped lamps, so on the others it is absent and not merely
    // false.
    if (flip) m->set_shader_parameter("flip_lens", true);
    auto* node = VehicleGeometry::mesh_instance(parent, std::make_shared<QuadMesh>(Vec2(0.4, 0.2)), m,
                                                rear ? "TailLamp" : "Headlamp");
    node->set_position(at);
    // Half a turn about Y makes a tail lamp face -Z; `tilt` leans the lamp about X.
    node->set_rotation(Vec3(tilt, rear ? PI : 0.0, 0.0));
    return node;
}

// The join test compares pictures by pointer, so lamps that are to count as a pair must share the
// result of one call.
std::shared_ptr<Texture> picture(const Color& c) { return ImageTexture::create_from_image(Image::create(2, 2, c)); }

}  // namespace

TEST(FleetParts, JoinLampsDrawsAHeadAndTailPairAsOneSurface) {
    const auto head = picture(Color(1, 1, 1, 1)), tail = picture(Color(1, 0, 0, 1)), other = picture(Color(0, 0, 1, 1));
    struct Case {
        const char* what;
        // `tilted_heads` leans the head lamps, `third_picture` adds a lamp with a picture used by
        // no other, and `lit_one` gives the last lamp a lamp_power of its own before the join.
        bool tilted_heads, tail_lamps, third_picture, lit_one;
        int joined;  // lamps in the joined surface (0: nothing joins)
    };
    // Joining needs head and tail lamps together. Two pairs give 4 joined quads, a lit lamp drops
    // out and leaves 3, and head lamps by themselves give 0.
    const Case cases[] = {
        {"two pairs", false, true, false, false, 4},
        {"tilted head lamps first: a tail lamp holds them", true, true, false, false, 4},
        {"a third picture keeps its own quad", false, true, true, false, 4},
        {"a lamp lit already stays apart", false, true, false, true, 3},
        {"head lamps only", false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node3D root;
        const double tilt = c.tilted_heads ? -0.45 : 0.0;
        std::vector<MeshInstance3D*> lamps;
        // Side 1 comes first, so lamps[0] and lamps[1] are the head lamps at x = 0.6 and -0.6, and
        // the tail lamps follow as lamps[2] and lamps[3]. Just the head lamp at -0.6 is flipped,
        // which the count of flipped quads below relies on.
        for (double side : {1.0, -1.0}) lamps.push_back(lamp_quad(&root, head, false, side < 0, Vec3(side * 0.6, 0.7, 2.1), tilt));
        if (c.tail_lamps)
            for (double side : {1.0, -1.0}) lamps.push_back(lamp_quad(&root, tail, true, false, Vec3(side * 0.6, 0.8, -2.1)));
        MeshInstance3D* odd = c.third_picture ? lamp_quad(&root, other, false, false, Vec3(0, 0.5, 2.2)) : nullptr;
        // back() is the tail lamp at x = -0.6, since the case that lights a lamp has tail lamps.
        if (c.lit_one) lamps.back()->set_instance_shader_parameter("lamp_power", 1.8);
        // Taken before the join, which replaces the lamps' meshes.
        const Aabb before = Kit::_bounds(&root, Transform3D());

        MeshInstance3D* host = FleetParts::join_lamps(&root);
        if (c.joined == 0) {
            EXPECT_EQ(host, nullptr);
            // A null result must also mean that the tree was left alone, so each lamp still has
            // its quad.
            for (MeshInstance3D* l : lamps) EXPECT_NE(dynamic_cast<QuadMesh*>(l->get_mesh().get()), nullptr);
            continue;
        }
        ASSERT_NE(host, nullptr);
        // Nothing moved: the lamps' box is the same (a tilted holder would blow it up).
        const Aabb after = Kit::_bounds(&root, Transform3D());
        expect_vec(after.position, before.position, 1e-5);
        expect_vec(after.size, before.size, 1e-5);
        // The joined corners are stored in the host's frame, so its orientation matters. Straight
        // head lamps give the basis of lamps[0]; tilted ones must pass the role to lamps[2], the
        // first tail lamp.
        EXPECT_EQ(host->get_basis(), c.tilted_heads ? lamps[2]->get_basis() : lamps[0]->get_basis());
        auto* joined = dynamic_cast<ShaderMaterial*>(host->get_material_override().get());
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(joined->get_program_name(), "police_lamp");
        EXPECT_TRUE(joined->get_shader_parameter("joined_lamps").as_bool());
        // One material now carries both pictures, the head lamps' as `lens` and the tail lamps' as
        // `rear_lens`. The pointers are compared, so an equal copy would fail.
        EXPECT_EQ(joined->get_shader_parameter("lens").as_texture(), head);
        EXPECT_EQ(joined->get_shader_parameter("rear_lens").as_texture(), tail);
        ASSERT_EQ(host->get_mesh()->get_surface_count(), 1);
        const SurfaceArrays& a = host->get_mesh()->surface_get_arrays(0);
        // Four corners per lamp: 16 for four joined lamps, 12 when the lit one stays out. Each
        // corner needs a second UV as well, because that is where tail lamps are marked.
        ASSERT_EQ(a.positions.size(), size_t(4 * c.joined));
        ASSERT_EQ(a.uv2s.size(), a.positions.size());
        // Every lamp stays; all but the host show nothing of their own now.
        int drawing = 0;
        for (MeshInstance3D* l : lamps) {
            const bool apart = c.lit_one && l == lamps.back();
            // A joined lamp keeps its node and a mesh without surfaces. Lamps that still have a
            // surface are the host and, in its own case, the lit lamp.
            drawing += l->get_mesh()->get_surface_count() > 0 ? 1 : 0;
            if (!apart) EXPECT_EQ(l->get_material_override().get(), joined);
        }
        EXPECT_EQ(drawing, c.lit_one ? 2 : 1);
        if (odd) EXPECT_NE(dynamic_cast<QuadMesh*>(odd->get_mesh().get()), nullptr);
        // Per quad (four corners in the host's frame, back in the root frame): tail lamps are
        // marked, and the right-hand head lamp's picture runs the other way across the car.
        const Transform3D to_root = host->get_transform();
        int flipped = 0, rear = 0;
        for (size_t q = 0; q < a.positions.size(); q += 4) {
            double du_dx = 0.0;
            for (size_t k = q + 1; k < q + 4; ++k) {
                const double dx = to_root.xform(Vec3(a.positions[k])).x - to_root.xform(Vec3(a.positions[q])).x;
                // The slope of the picture's u along the car's x, taken from a corner that lies to
                // the side of the first one. Corners straight above or below it have a dx near 0
                // and are passed over, as the division would be meaningless.
                if (std::abs(dx) > 1e-6) du_dx = (a.uvs[k].x - a.uvs[q].x) / dx;
            }
            const bool is_rear = a.uv2s[q].x > 0.5f;
            // The mark has to agree on all four corners, otherwise it would blend from one kind of
            // lamp to the other across the quad.
            for (size_t k = q; k < q + 4; ++k) EXPECT_EQ(a.uv2s[k].x > 0.5f, is_rear);
            rear += is_rear ? 1 : 0;
            // Unmirrored, a front lamp's picture runs with +X, a tail lamp's (turned) against it.
            if ((du_dx > 0.0) != !is_rear) ++flipped;
        }
        EXPECT_EQ(rear, c.lit_one ? 1 : 2);
        // This is the head lamp at x = -0.6, the one built with flip_lens: its mirroring has to
        // survive as turned UVs, since one shared material cannot flip a single quad.
        EXPECT_EQ(flipped, 1);
    }
}

TEST(FleetParts, PanelReturnsNothingButAddsItsNode) {
    Node3D root;
    FleetParts::panel(&root, Vec3(0, 0.5, 2), Vec2(0.8, 0.3), "grille");
    auto* panel = dynamic_cast<MeshInstance3D*>(root.get_node_or_null("DetailPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(dynamic_cast<QuadMesh*>(panel->get_mesh().get()), nullptr);
    // A missing picture still leaves a drawable plate, never a crash.
    auto* mat = dynamic_cast<StandardMaterial*>(panel->get_material_override().get());
    ASSERT_NE(mat, nullptr);
    // The albedo texture must be set even without a picture file for it.
    EXPECT_NE(mat->albedo_texture, nullptr);
}

TEST(FleetParts, VehicleMaterials) {
    auto a = FleetParts::paint("e3a13a", "#102030", 2, 0.9, 4.1);
    auto b = FleetParts::paint("e3a13a", "#102030");
    // Pointers are compared: two calls with the same two colours still give two materials, though
    // both carry the same name.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->get_name(), "FleetPaint");
    EXPECT_EQ(b->get_name(), "FleetPaint");
    EXPECT_EQ(a->get_program_name(), "fleet_paint");
    Color c = a->get_shader_parameter("primary").as_color();
    // The colour is given as hex digits, here without a leading '#': e3 is 227, and 227 / 255 is
    // about 0.89.
    EXPECT_NEAR(c.r, 0xe3 / 255.0, 1e-6);
    EXPECT_NEAR(c.g, 0xa1 / 255.0, 1e-6);
    EXPECT_NEAR(c.b, 0x3a / 255.0, 1e-6);
    EXPECT_EQ(a->get_shader_parameter("body_style").as_int(), 2);
    EXPECT_NEAR(a->get_shader_parameter("lower_split").as_float(), 0.9, 1e-6);
    // `b` leaves out the trailing arguments, so this checks a default.
    EXPECT_NEAR(b->get_shader_parameter("unit_length").as_float(), 4.5, 1e-6);
    EXPECT_EQ(FleetParts::glass()->get_name(), "FleetGlass");
    auto trim = FleetParts::trim();
    EXPECT_EQ(trim->cull_mode, StandardMaterial::CullMode::DISABLED);
    EXPECT_NEAR(trim->roughness, 0.79, 1e-9);
}

TEST(FleetParts, FendersGoIntoOneGroupAndMirror) {
    Node3D root;
    auto mat = VehicleGeometry::material(Color(1, 1, 1));
    FleetParts::arch(&root, 1.0, 1.3, 0.9, 0.35, mat);
    FleetParts::arch(&root, -1.0, 1.3, 0.9, 0.35, mat);
    // Both fenders are looked up in this one group, so the second call must have added to it and
    // not opened another.
    Node* group = root.get_node_or_null("Fenders");
    ASSERT_NE(group, nullptr);
    auto* right = dynamic_cast<MeshInstance3D*>(group->get_node_or_null("IntegratedFender_0"));
    auto* left = dynamic_cast<MeshInstance3D*>(group->get_node_or_null("IntegratedFender_1"));
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(right->get_meta("vehicle_fender").as_bool());
    Aabb rb = right->get_mesh()->get_aabb(), lb = left->get_mesh()->get_aabb();
    // Mirroring in x swaps the ends of the box: the smallest x on one side is minus the largest on
    // the other.
    EXPECT_NEAR(rb.position.x, -lb.end().x, 1e-5);
    EXPECT_NEAR(rb.end().x, -lb.position.x, 1e-5);
    EXPECT_NEAR(rb.size.y, lb.size.y, 1e-5);
    // Both face outwards: the closed lip encloses a positive volume on either side.
    double vr = signed_volume(triangles_of(*right->get_mesh(), 0));
    double vl = signed_volume(triangles_of(*left->get_mesh(), 0));
    EXPECT_GT(vr, 0.0);
    // Mirroring the points alone would turn the winding round and make one volume negative, so
    // equal positive volumes show that the triangles were turned back. The tolerance is relative,
    // with 1e-9 as a floor.
    EXPECT_NEAR(vr, vl, 1e-9 + std::abs(vr) * 1e-4);
    // Smooth normals follow the faces everywhere but at the two tips where the lip melts into one
    // point (a cone tip's normal is the mean of all faces round it).
    for (double side : {1.0, -1.0}) {
        MeshInstance3D* n = side > 0 ? right : left;
        // Both tips lie on a circle of radius 0.395 round y = 0.35, z = 1.3, at 18 and 162
        // degrees. That puts them at a height of about 0.472 and at z of about 1.676 and 0.924.
        double r = 0.35 + 0.045;
        Vec3 tips[2] = {Vec3(side * 0.855, 0.35 + std::sin(deg_to_rad(18.0)) * r, 1.3 + std::cos(deg_to_rad(18.0)) * r),
                        Vec3(side * 0.855, 0.35 + std::sin(deg_to_rad(162.0)) * r, 1.3 + std::cos(deg_to_rad(162.0)) * r)};
        // Counts corners, not triangles: one sliver can add up to three.
        int bad = 0;
        for (const Tri& t : triangles_of(*n->get_mesh(), 0)) {
            // A triangle without area has no front direction to compare a normal with.
            if (t.degenerate()) continue;
            for (int c = 0; c < 3; ++c) {
                if (glm::length(t.p[c] - tips[0]) < 1e-5 || glm::length(t.p[c] - tips[1]) < 1e-5) continue;
                // A product of zero or less means that the corner's normal stands at right angles
                // to its face or points behind it.
                if (glm::dot(t.n[c], t.front()) <= 0.0) ++bad;
            }
        }
        EXPECT_LE(bad, 8) << side;  // a few slivers right next to the tips
    }
}

TEST(FleetParts, RoadFenderArcStartsAtTheSill) {
    Node3D root;
    Vec3 centre(0.85, 0.4, 1.4);
    double R = 0.38;
    // Sill above the axle: the arc starts at axle height, and nothing goes below the sill.
    auto* high = FleetParts::road_fender(&root, 1.0, centre, R, 0.25, 0.95, nullptr, 0.5);
    EXPECT_TRUE(high->get_meta("full_height_radlauf").as_bool());
    EXPECT_TRUE(high->get_meta("vehicle_fender").as_bool());
    // The axle is at 0.4 and the sill at 0.5, so the higher of the two sets the lower edge.
    EXPECT_NEAR(high->get_mesh()->get_aabb().position.y, 0.5, 1e-5);
    // Sill far below: the arc starts at arcsin(-0.9).
    auto* low = FleetParts::road_fender(&root, 1.0, centre, R, 0.25, 0.95, nullptr, -5.0);
    // With the sill out of reach the arc ends 0.9 of its outer radius below the axle: 0.4 - 0.9 *
    // 0.525 = -0.0725.
    EXPECT_NEAR(low->get_mesh()->get_aabb().position.y, centre.y - 0.9 * (R + 0.145), 1e-5);
    // The number counts the fenders in the order they were made and does not tell the side: both
    // calls here pass side 1.0.
    EXPECT_EQ(low->get_name(), "IntegratedFender_1");
}

TEST(FleetParts, CycleFenderSectionsAndCaps) {
    Node3D root;
    auto* plain = FleetParts::cycle_fender(&root, 1.0, Vec3(0.6, 0.3, 1.0), 0.3, 0.2, nullptr);
    // 48 bands of 10 quads and 4 cap quads at each end.
    EXPECT_EQ(plain->get_mesh()->get_triangle_count(), size_t(48 * 10 * 2 + 2 * 4 * 2));
    auto* round = FleetParts::cycle_fender(&root, -1.0, Vec3(-0.6, 0.3, 1.0), 0.3, 0.2, nullptr, Vec2(30, 150), true);
    // The round section has 34 quads in a band and 16 in a cap, which gives 3264 + 64 = 3328
    // triangles against 976 for the plain one.
    EXPECT_EQ(round->get_mesh()->get_triangle_count(), size_t(48 * 34 * 2 + 2 * 16 * 2));
    // The two fenders sit on opposite sides, so a winding that was right for just one side would
    // show as a negative volume.
    EXPECT_GT(signed_volume(triangles_of(*plain->get_mesh(), 0)), 0.0);
    EXPECT_GT(signed_volume(triangles_of(*round->get_mesh(), 0)), 0.0);
    // Centred on the hub across, above the tyre.
    Aabb b = plain->get_mesh()->get_aabb();
    EXPECT_NEAR(b.center().x, 0.6, 1e-5);
    // The hub is at 0.3 and the tyre's radius is 0.3, so the top has to lie above 0.67, more than
    // 0.07 clear of the tyre.
    EXPECT_GT(b.end().y, 0.3 + 0.3 + 0.07);
}

TEST(FleetParts, WheelPartsCarryTheirMaterialsOnTheSurfaces) {
    Node3D root;
    Node3D* pivot = FleetParts::wheel(&root, Vec3(0.8, 0.35, 1.3), "wheel-front-left", 0.35, 0.25, Color(0.8f, 0.8f, 0.8f), 2);
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(pivot->get_name(), "wheel-front-left");
    auto* tire = dynamic_cast<MeshInstance3D*>(pivot->get_node_or_null("Tire"));
    auto* rim = dynamic_cast<MeshInstance3D*>(pivot->get_node_or_null("Rim"));
    ASSERT_NE(tire, nullptr);
    ASSERT_NE(rim, nullptr);
    // An override on the node would hide the materials on the mesh's surfaces, so it has to stay
    // empty on both parts.
    EXPECT_EQ(tire->get_material_override(), nullptr);
    EXPECT_EQ(rim->get_material_override(), nullptr);
    EXPECT_EQ(tire->get_mesh()->surface_get_material(0)->get_name(), "carTire");
    EXPECT_EQ(rim->get_mesh()->surface_get_material(0)->get_name(), "carRim");
    // Seven bands round the tyre with 36 segments each, two triangles a segment: 504.
    EXPECT_EQ(tire->get_mesh()->get_triangle_count(), size_t(7 * 36 * 2));
    Aabb tb = tire->get_mesh()->get_aabb();
    // The axle runs along X, so the size in x is the width and the size in y the diameter, 2 *
    // 0.35 = 0.7.
    EXPECT_NEAR(tb.size.x, 0.25, 1e-5);
    EXPECT_NEAR(tb.size.y, 0.7, 1e-3);
    EXPECT_EQ(inward_faces(triangles_of(*tire->get_mesh(), 0), Vec3(0.0)), 0);
    // Unlike the tyre, the rim is modelled round its own Y, so its box is turned into the wheel's
    // frame before it is measured. It is slightly wider than the tyre, 0.25375 against 0.25, and
    // 0.4655 across.
    Aabb rb = rim->get_mesh()->get_aabb().transformed(rim->get_transform());
    EXPECT_NEAR(rb.size.x, 1.015 * 0.25, 1e-4);
    EXPECT_NEAR(rb.size.y, 2 * 0.665 * 0.35, 1e-3);
    for (MeshInstance3D* part : {tire, rim}) {
        EXPECT_EQ(part->get_meta("vehicle_wheel_shader").as_string(), "materials/fleet_wheel");
        Dictionary p = part->get_meta("wheel_parameters").as_dictionary();
        // The fallback of 0 differs from the expected 2, so a missing entry fails as well.
        EXPECT_EQ(p.get("wheel_style", 0).as_int(), 2);
        EXPECT_EQ(p.get("rim_color", Color()).as_color(), Color(0.8f, 0.8f, 0.8f));
    }
}

// A wheel's first coarse lists step round with fewer corners, each with its drawn side out and
// no hole opened (no edge drawn once that was not drawn once before); every list has fewer
// triangles and a larger error than the one before.
TEST(FleetParts, WheelPartsCoarsenRoundTheirAxisWithoutHoles) {
    Node3D root;
    Node3D* pivot = FleetParts::wheel(&root, Vec3(0.0), "wheel-front-left", 0.35, 0.25, Color(0.8f, 0.8f, 0.8f));
    // Counts the edges that belong to exactly one triangle. Corners are matched by index, so a
    // seam with doubled vertices counts as open even on the full mesh; the coarse lists are
    // therefore compared with the full list and not with 0.
    auto open_edges = [](const std::vector<uint32_t>& indices) {
        std::map<std::pair<uint32_t, uint32_t>, int> uses;
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
            for (int c = 0; c < 3; ++c) {
                uint32_t a = indices[t + size_t(c)], b = indices[t + size_t((c + 1) % 3)];
                // The smaller index goes first, so that (5, 2) and (2, 5), the same edge seen from
                // two triangles, share one key.
                ++uses[{std::min(a, b), std::max(a, b)}];
            }
        int once = 0;
        for (const auto& [edge, n] : uses) once += n == 1;
        return once;
    };
    for (const char* name : {"Tire", "Rim"}) {
        SCOPED_TRACE(name);
        auto* part = dynamic_cast<MeshInstance3D*>(pivot->get_node_or_null(name));
        ASSERT_NE(part, nullptr);
        const Mesh::Surface* s = part->get_mesh()->get_surface(0);
        // The loop below looks at the first two lists, so both must exist for it to test anything.
        ASSERT_GE(s->lods.size(), 2u);
        const int axis = std::string(name) == "Tire" ? 0 : 1;  // the rim's cylinder stands on its Y
        expect_lists_thin_out(*s);
        for (const Mesh::Lod& l : s->lods) {
            // The distance from the start of the vector is the list's index, so lists 0 and 1 are
            // tested and later ones passed over.
            if (&l - s->lods.data() >= 2) continue;  // the renderer's clustered ones, for far wheels
            SurfaceArrays coarse = s->arrays;
            // A coarse list refers to the same vertices as the full one, so a copy of the arrays
            // with other indices is a complete mesh.
            coarse.indices = l.indices;
            auto one = Mesh::create();
            one->add_surface(coarse);
            // Out from the axis (the tyre's tread and walls, the rim's side), or along it (caps).
            int inward = 0;
            for (const Tri& t : triangles_of(*one, 0)) {
                if (t.degenerate()) continue;
                Vec3 out = t.centre();
                // Without its x part the vector points straight away from the axle, whichever wall
                // the triangle is on. The rim keeps the whole vector from its centre, so its flat
                // ends count as outward too.
                if (std::string(name) == "Tire") out[axis] = 0.0;
                inward += glm::dot(t.front(), out) <= 0.0;
            }
            EXPECT_EQ(inward, 0) << l.indices.size() / 3;
            EXPECT_LE(open_edges(l.indices), open_edges(s->arrays.indices)) << l.indices.size() / 3;
        }
    }
}

TEST(FleetParts, WheelsOfOtherSizesShowTheFirstWheelStretched) {
    // A front and a back wheel of other sizes, a spare with another rim colour and a pivot whose
    // mesh is no stretched wheel.
    Node3D root;
    const Color rim(0.8f, 0.7f, 0.3f);
    Node3D* front = FleetParts::wheel(&root, Vec3(0.7, 0.3, 1.2), "wheel-front-left", 0.3, 0.22, rim, 2);
    Node3D* back = FleetParts::wheel(&root, Vec3(0.8, 0.45, -1.1), "wheel-back-left", 0.45, 0.34, rim, 2);
    Node3D* spare = FleetParts::wheel(&root, Vec3(0.0, 1.2, -1.4), "wheel-spare", 0.33, 0.2, Color(0.2f, 0.3f, 0.9f), 1);
    Node3D* odd = root.create_child<Node3D>("wheel-odd");
    VehicleGeometry::solid(odd, Vec3(0.0), Vec3(0.2, 0.5, 0.5), VehicleGeometry::material(Color(1, 0, 0)), 0.02);
    auto part = [](Node3D* pivot, const char* name) { return dynamic_cast<MeshInstance3D*>(pivot->get_node_or_null(name)); };
    // Holding the old mesh by shared_ptr keeps it alive, so no new mesh can turn up at its address
    // and pass the pointer comparisons below.
    struct Seen {
        MeshInstance3D* node;
        std::shared_ptr<Mesh> mesh;
        Aabb box;
    };
    std::vector<Seen> before;
    // The order is front, back, spare with the tyre before the rim, which makes before[5] the
    // spare's rim.
    for (Node3D* pivot : {front, back, spare})
        for (const char* name : {"Tire", "Rim"}) before.push_back({part(pivot, name), part(pivot, name)->get_mesh(), box_of(part(pivot, name))});
    auto* odd_mesh = dynamic_cast<MeshInstance3D*>(odd->get_child(0));
    const auto odd_before = odd_mesh->get_mesh();

    FleetParts::share_wheel_sizes(&root);

    // Every part still fills the box it filled, now showing the front wheel's mesh where it can.
    for (const Seen& s : before) {
        SCOPED_TRACE(s.node->get_parent()->get_name() + "/" + s.node->get_name());
        // A shared mesh fits through the node's scale, which differs by axis: the back tyre needs
        // 0.45 / 0.3 = 1.5 across but 0.34 / 0.22, about 1.545, in width.
        expect_vec(box_of(s.node).position, s.box.position, 1e-5);
        expect_vec(box_of(s.node).size, s.box.size, 1e-5);
    }
    // Pointers again: an equal copy of the mesh would not count as shared.
    EXPECT_EQ(part(back, "Tire")->get_mesh(), part(front, "Tire")->get_mesh());
    EXPECT_EQ(part(back, "Rim")->get_mesh(), part(front, "Rim")->get_mesh());
    // The spare's tyre looks alike and shares too (with the front's wheel settings); its rim of
    // another colour keeps its own mesh and settings.
    EXPECT_EQ(part(spare, "Tire")->get_mesh(), part(front, "Tire")->get_mesh());
    // The spare was built with style 1 and the front wheel with style 2, so equal settings show
    // that they were taken over together with the mesh.
    EXPECT_TRUE(part(spare, "Tire")->get_meta("wheel_parameters") == part(front, "Tire")->get_meta("wheel_parameters"));
    EXPECT_EQ(part(spare, "Rim")->get_mesh(), before[5].mesh);
    EXPECT_FALSE(part(spare, "Rim")->get_meta("wheel_parameters") == part(front, "Rim")->get_meta("wheel_parameters"));
    EXPECT_EQ(odd_mesh->get_mesh(), odd_before);
    // The front wheel supplies the shared mesh, so its own tyre must not be stretched.
    EXPECT_EQ(part(front, "Tire")->get_scale(), Vec3(1.0));
}
