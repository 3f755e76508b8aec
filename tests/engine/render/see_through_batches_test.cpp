// See-through copies drawn out of their sorted order, in one call with an earlier copy of theirs:
// only where nothing they pass shares their pixels. The calls the frame build makes for a table of
// scenes, that no two copies whose footprints meet change places, the pictures with and without
// joining (llvmpipe, offscreen), and where each kind of program really draws a copy against its
// footprint.
#include "engine/render/camera_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_world.h"
#include "engine/render/see_through_batches.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/scene_tree.h"

#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int W = 160, H = 96;

std::shared_ptr<StandardMaterial> glass(const Color& c) {
    auto m = StandardMaterial::create(c);
    m->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    m->transparency = StandardMaterial::Transparency::ALPHA;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

// Boxes of two see-through parts each (a red pane, a blue one just in front of it) and what else
// a case puts among them.
struct Boxes {
    SceneTree tree;
    Camera3D* camera = nullptr;
    std::shared_ptr<Mesh> pane = QuadMesh::create(Vec2(1.2, 1.2));
    std::shared_ptr<StandardMaterial> red = glass(Color(0.9f, 0.2f, 0.1f, 0.5f));
    std::shared_ptr<StandardMaterial> blue = glass(Color(0.1f, 0.3f, 0.9f, 0.5f));
    RenderFrame frame;

    Boxes() {
        camera = add_camera(tree.get_root(), Vec3(0, 0, 8), Vec3(0));
    }
    MeshInstance3D* part(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> m, const Vec3& at) {
        return add_mesh(tree.get_root(), std::move(mesh), at, std::move(m));
    }
    void box(const Vec3& at) {
        part(pane, red, at);
        part(pane, blue, at + Vec3(0, 0, 0.05));
    }
    void row(double z = 0.0) {
        for (double x : {-3.4, -1.4, 0.9, 3.0}) box(Vec3(x, 0, z));
    }
    void build() {
        camera->set_viewport_size(Vec2(W, H));
        FrameBuilder::build(*RenderWorld::of(tree.get_world_3d()), camera, {W, H}, 0.0, frame);
        FrameBuilder::batch(frame);
    }
    // The sorted items in the order the calls draw them (copies told apart by their place).
    std::vector<size_t> drawn_order() const {
        std::vector<size_t> out;
        for (const RenderFrame::Batch& b : frame.transparent_batches)
            for (uint32_t k = 0; k < b.count; ++k) {
                const glm::mat4& m = frame.batched_instances[b.first + k].model;
                for (size_t i = 0; i < frame.transparent.size(); ++i) {
                    const DrawItem& it = frame.transparent[i];
                    if (it.material == b.item->material && frame.instances[it.first_instance].model == m) out.push_back(i);
                }
            }
        return out;
    }
};

struct Case {
    const char* name;
    std::function<void(Boxes&)> scene;
    size_t calls;
};

std::shared_ptr<ShaderMaterial> turning_program(bool tagged) {
    // The item halo's program turns its quad to the view in its vertex stage.
    auto m = ShaderMaterial::create("materials/item_bubble_halo");
    m->set_shader_parameter("tint", Color(0.2f, 0.9f, 0.4f));
    m->set_shader_parameter("pulse_speed", 0.0);
    if (tagged) m->set_meta(ShaderMaterial::FACES_VIEW, true);
    return m;
}

// Ways a copy could come to be drawn before a copy of its call that it covers: calls draw their
// copies coarse lists first.
enum class Behind {
    // A near copy and a far one beside it in one call (neighbours in the sorted order, the near
    // one's bounds far behind it), a pane in `other` off to the side, then a copy in front of the
    // near one that is farther than it but nearer than the far one.
    FAR_NEIGHBOUR,
    // The same with the near and the far copy the two copies of one field, the far one first.
    FIELD,
    // A near copy, a pane in `other` off to the side, a nearer copy that joins the first from
    // afar, then right after that one (its neighbour in the sorted order) a copy in front of the
    // first that is farther than it.
    AFTER_ONE_JOINED,
};

// A pane of four colours with a coarse list (the same triangles) of the given error.
std::shared_ptr<Mesh> listed_pane(float error) {
    SurfaceArrays a;
    a.positions = {{-0.6f, -0.6f, 0}, {0.6f, -0.6f, 0}, {0.6f, 0.6f, 0}, {-0.6f, 0.6f, 0}};
    a.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    a.indices = {0, 1, 2, 0, 2, 3};
    auto pane = Mesh::create();
    pane->add_surface(a);
    pane->surface_set_lods(0, {Mesh::Lod{a.indices, error}});
    return pane;
}

void copies_behind(Boxes& b, Behind how, const std::shared_ptr<Mesh>& pane, const std::shared_ptr<Material>& m,
                   const std::shared_ptr<Material>& other) {
    if (how == Behind::FIELD) {
        auto copies = MultiMesh::create();
        copies->set_mesh(pane);
        copies->set_instance_count(2);
        copies->set_instance_transform(0, Transform3D(Basis(1.0), Vec3(6, 0, -20)));
        copies->set_instance_transform(1, Transform3D(Basis(1.0), Vec3(0, 0, 2)));
        auto* mmi = b.tree.get_root()->create_child<MultiMeshInstance3D>();
        mmi->set_multimesh(copies);
        mmi->set_material_override(m);
    } else {
        b.part(pane, m, Vec3(0, 0, 2))->set_custom_aabb(Aabb(Vec3(-0.6, -0.6, -38.05), Vec3(1.2, 1.2, 0.1)));
        if (how == Behind::FAR_NEIGHBOUR) b.part(pane, m, Vec3(6, 0, -20));
    }
    b.part(b.pane, other, Vec3(-5, 0, how == Behind::FIELD ? -7 : -10));
    if (how == Behind::AFTER_ONE_JOINED) {
        b.part(pane, m, Vec3(2, 0, 3.4));
        // Sorted as 4.9 m away, just after the one before.
        b.part(pane, m, Vec3(0.3, 0.2, -4))->set_custom_aabb(Aabb(Vec3(-0.6, -0.6, 7.05), Vec3(1.2, 1.2, 0.1)));
        return;
    }
    b.part(pane, m, Vec3(0.3, 0.2, -4));
}

// Between the outer and the inner boxes of a row seen from (0, 0, 8).
const Vec3 AMONG(0, 2.5, 0);

const std::vector<Case> CASES = {
    {"side by side, one call per part", [](Boxes& b) { b.row(); }, 2},
    {"one behind the other, every part its own call",
     [](Boxes& b) {
         for (double z : {0.0, -1.5, -3.0, -4.5}) b.box(Vec3(0, 0, z));
     },
     8},
    {"a program that moves vertices where it likes stops copies passing it",
     [](Boxes& b) {
         b.row();
         b.part(b.pane, turning_program(false), AMONG);
     },
     5},
    {"a program tagged as facing the view lets them pass",
     [](Boxes& b) {
         b.row();
         b.part(b.pane, turning_program(true), AMONG);
     },
     3},
    {"a field of copies stops copies passing it",
     [](Boxes& b) {
         b.row();
         auto field = MultiMesh::create();
         field->set_mesh(b.pane);
         field->set_instance_count(2);
         field->set_instance_transform(0, Transform3D(Basis(1.0), Vec3(-0.5, 0, 0)));
         field->set_instance_transform(1, Transform3D(Basis(1.0), Vec3(0.5, 0, 0)));
         auto* mmi = b.tree.get_root()->create_child<MultiMeshInstance3D>();
         mmi->set_multimesh(field);
         mmi->set_material_override(glass(Color(1, 1, 1, 0.3f)));
         mmi->set_position(AMONG);
     },
     5},
    {"a size fixed on screen stops copies passing it",
     [](Boxes& b) {
         b.row();
         auto m = glass(Color(1, 1, 1, 0.3f));
         m->fixed_size = true;
         b.part(b.pane, m, AMONG);
     },
     5},
    {"a depth pre-pass does not join from afar",
     [](Boxes& b) {
         b.red->transparency = StandardMaterial::Transparency::ALPHA_DEPTH_PRE_PASS;
         b.row();
     },
     8},
    {"a copy farther than its call's last does not join it",
     [](Boxes& b) {
         b.box(Vec3(-1, 0, 0));
         // Sorted as near (its bounds in front), drawn with the detail of its far place.
         for (auto& m : {b.red, b.blue})
             b.part(b.pane, m, Vec3(1, 0, -2))->set_custom_aabb(Aabb(Vec3(-0.6, -0.6, 3.0), Vec3(1.2, 1.2, 0.1)));
     },
     4},
    {"a copy farther than the nearest copy of its call does not join it",
     [](Boxes& b) { copies_behind(b, Behind::FAR_NEIGHBOUR, listed_pane(1.0f), b.red, b.blue); },
     3},
    {"a copy farther than the nearest copy of a field does not join it",
     [](Boxes& b) { copies_behind(b, Behind::FIELD, listed_pane(1.0f), b.red, b.blue); },
     3},
    {"a neighbour of a copy joined from afar, farther than the call's nearest, does not join it",
     [](Boxes& b) { copies_behind(b, Behind::AFTER_ONE_JOINED, listed_pane(1.0f), b.red, b.blue); },
     3},
    {"switched off, only neighbours join",
     [](Boxes& b) {
         b.row();
         b.frame.join_see_through = false;
     },
     8},
};

}  // namespace

TEST(SeeThroughBatches, CopiesJoinOnlyWhereNothingTheyPassSharesTheirPixels) {
    for (const Case& c : CASES) {
        Boxes b;
        c.scene(b);
        b.build();
        EXPECT_EQ(b.frame.transparent_batches.size(), c.calls) << c.name;
        // Every item drawn once, and no two whose footprints meet in another order than sorted.
        const std::vector<size_t> order = b.drawn_order();
        std::vector<size_t> at(b.frame.transparent.size(), order.size());
        for (size_t p = 0; p < order.size(); ++p) at[order[p]] = p;
        size_t copies = 0, drawn = 0;
        for (const DrawItem& it : b.frame.transparent) copies += it.instance_count;
        for (const RenderFrame::Batch& batch : b.frame.transparent_batches) drawn += batch.count;
        EXPECT_EQ(drawn, copies) << c.name;
        for (size_t i = 0; i < b.frame.transparent.size(); ++i)
            for (size_t j = i + 1; j < b.frame.transparent.size(); ++j) {
                if (at[i] == order.size() || at[j] == order.size()) continue;  // a field's copies
                const auto fi = see_through::footprint(b.frame, b.frame.transparent[i]);
                const auto fj = see_through::footprint(b.frame, b.frame.transparent[j]);
                if (fi.overlaps(fj)) {
                    EXPECT_LT(at[i], at[j]) << c.name << ": " << i << " and " << j;
                }
            }
    }
}

namespace {

struct GlSeeThrough : GlTestContext<W, H> {};

}  // namespace

TEST_F(GlSeeThrough, JoinedCallsDrawTheSamePicture) {
    struct Pose {
        Vec3 eye, target;
    };
    const std::vector<Pose> poses = {{{0, 0, 8}, {0, 0, 0}}, {{6, 2, 6}, {0, 0, -1}}, {{0, 0.5, 9}, {0, 0, -2}},
                                     {{-5, 4, 3}, {0, 0, -1}}};
    for (const Pose& pose : poses) {
        Boxes b;
        add_plain_background(b.tree.get_root(), Color(0, 0, 0));
        b.row();
        b.row(-2.0);
        b.part(b.pane, turning_program(true), Vec3(0, 0.8, -1));
        b.camera->set_position(pose.eye);
        b.camera->look_at(pose.target);
        auto draw = [&](bool join) {
            renderer->set_see_through_joining(join);
            renderer->draw_world(b.tree.get_world_3d(), {W, H});
            return std::make_pair(window->read_pixels(), renderer->get_stats().draw_calls);
        };
        const auto [apart, apart_calls] = draw(false);
        const auto [joined, joined_calls] = draw(true);
        ASSERT_TRUE(apart && joined);
        EXPECT_TRUE(apart->get_data() == joined->get_data()) << "seen from " << pose.eye.x << "," << pose.eye.z;
        EXPECT_LE(joined_calls, apart_calls);
        if (pose.eye == Vec3(0, 0, 8)) {
            EXPECT_LT(joined_calls, apart_calls - 10);
        }
    }
    renderer->set_see_through_joining(true);
}

// A call draws its copies coarse lists first: joined from afar, a copy is still drawn after every
// copy of the call it follows and covers, where the call's last copy is farther than an earlier
// one, where the call is a field's, and where it follows a copy that joined from afar itself.
TEST_F(GlSeeThrough, JoinedCopiesKeepTheirOrderWithCoarseLists) {
    for (const auto& [how, name] : {std::pair{Behind::FAR_NEIGHBOUR, "a far neighbour"},
                                    std::pair{Behind::FIELD, "a field"},
                                    std::pair{Behind::AFTER_ONE_JOINED, "after one joined"}}) {
        Boxes b;
        add_plain_background(b.tree.get_root(), Color(0, 0, 0));
        // The coarse list taken by copies farther than 9 m, between the near copy (6 m) and the
        // one in front of it (12 m).
        b.build();
        const double pixels = b.frame.projection[1][1] * H * 0.5;
        const auto pane = listed_pane(float(9.0 * 6.0 / pixels));
        auto coloured = glass(Color(1, 1, 1, 0.5f));
        coloured->vertex_color_use_as_albedo = true;
        copies_behind(b, how, pane, coloured, b.blue);
        auto draw = [&](bool join) {
            renderer->set_see_through_joining(join);
            renderer->draw_world(b.tree.get_world_3d(), {W, H});
            return window->read_pixels();
        };
        const auto apart = draw(false), joined = draw(true);
        renderer->set_see_through_joining(true);
        ASSERT_TRUE(apart && joined);
        EXPECT_TRUE(apart->get_data() == joined->get_data()) << name;
    }
}

namespace {

// A pane off its node's origin (as glyphs are), for the billboards.
std::shared_ptr<Mesh> off_centre_pane() {
    SurfaceBuilder sb;
    sb.begin();
    const Vec3 lo(0.2, -0.1, 0), hi(1.4, 0.7, 0);
    for (const Vec3& p : {Vec3(lo.x, lo.y, 0), Vec3(hi.x, lo.y, 0), Vec3(hi.x, hi.y, 0), Vec3(lo.x, lo.y, 0),
                          Vec3(hi.x, hi.y, 0), Vec3(lo.x, hi.y, 0)}) {
        sb.set_uv(Vec2((p.x - lo.x) / (hi.x - lo.x), (p.y - lo.y) / (hi.y - lo.y)));
        sb.add_vertex(p);
    }
    sb.generate_normals();
    return sb.commit();
}

}  // namespace

TEST_F(GlSeeThrough, EveryPixelACopyDrawsLiesInItsFootprint) {
    struct Kind {
        const char* name;
        std::function<std::shared_ptr<Material>()> material;
        std::shared_ptr<Mesh> mesh;
        // The node's parent stretched along one axis: the copy's placing then shears the mesh.
        Vec3 parent_scale{1.0};
        Vec3 rotation{0.4, 1.1, 0.2};
    };
    auto billboard = [](StandardMaterial::BillboardMode mode) {
        return [mode] {
            auto m = glass(Color(1, 1, 1, 1));
            m->billboard_mode = mode;
            return std::shared_ptr<Material>(m);
        };
    };
    const std::vector<Kind> kinds = {
        {"as placed", [] { return std::shared_ptr<Material>(glass(Color(1, 1, 1, 1))); }, off_centre_pane()},
        {"as placed under a stretched parent", [] { return std::shared_ptr<Material>(glass(Color(1, 1, 1, 1))); },
         off_centre_pane(), Vec3(5.0, 1.0, 1.0), Vec3(0.0, 0.0, 1.0)},
        {"facing the view", billboard(StandardMaterial::BillboardMode::ENABLED), off_centre_pane()},
        {"upright", billboard(StandardMaterial::BillboardMode::FIXED_Y), off_centre_pane()},
        {"a program tagged as facing the view", [] { return std::shared_ptr<Material>(turning_program(true)); },
         QuadMesh::create(Vec2(1.6, 1.0))},
    };
    // Placed turned away from the camera (a billboard's own plane seen edge-on) and scaled.
    const std::vector<std::pair<Vec3, Vec3>> eyes = {{{0, 0, 6}, {0, 0, 0}}, {{3, 4, 4}, {0, 0, 0}},
                                                     {{-4, 1, 2}, {0.5, 0, 0}}};
    for (const Kind& k : kinds)
        for (const auto& [eye, target] : eyes) {
            Boxes b;
            add_plain_background(b.tree.get_root(), Color(0, 0, 0));
            auto* parent = b.tree.get_root()->create_child<Node3D>();
            parent->set_scale(k.parent_scale);
            MeshInstance3D* mi = add_mesh(parent, k.mesh, Vec3(0.3, 0.2, 0), k.material());
            mi->set_rotation(k.rotation);
            mi->set_scale(Vec3(1.3, 0.8, 1.1));
            b.camera->set_position(eye);
            b.camera->look_at(target);
            renderer->draw_world(b.tree.get_world_3d(), {W, H});
            const auto img = window->read_pixels();
            b.build();
            ASSERT_EQ(b.frame.transparent.size(), 1u) << k.name;
            const see_through::Footprint f = see_through::footprint(b.frame, b.frame.transparent[0]);
            ASSERT_FALSE(f.everywhere) << k.name;
            // The footprint in pixels (rows from the top), one pixel more for the last pass's edge filter.
            const double px = b.frame.projection[0][0] * W * 0.5, py = b.frame.projection[1][1] * H * 0.5;
            const double x0 = (1.0 + f.x0 * b.frame.projection[0][0]) * W * 0.5 - 1.5;
            const double x1 = x0 + (f.x1 - f.x0) * px + 3.0;
            const double y0 = (1.0 - f.y1 * b.frame.projection[1][1]) * H * 0.5 - 1.5;
            const double y1 = y0 + (f.y1 - f.y0) * py + 3.0;
            int lit = 0, outside = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const Color c = img->get_pixel(x, y);
                    if (c.r + c.g + c.b < 0.02f) continue;
                    ++lit;
                    if (x + 0.5 < x0 || x + 0.5 > x1 || y + 0.5 < y0 || y + 0.5 > y1) ++outside;
                }
            EXPECT_GT(lit, 20) << k.name;
            EXPECT_EQ(outside, 0) << k.name << " from " << eye.x << "," << eye.y << "," << eye.z;
        }
}
