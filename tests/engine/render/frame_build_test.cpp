// The frame build in steady state: no heap allocation per frame, and the lights an object gets
// are the nearest of all the frame's lights (the binning that speeds the choice loses none).
#include "tests/support/alloc_counter.h"
#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/cull_planes.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/null_renderer.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/render_world.h"
#include "engine/render/shader_material.h"
#include "engine/render/spot_light_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>

namespace {

constexpr double BOX = 1.0;

struct Field {
    SceneTree tree;
    NullRenderer renderer;
    std::mt19937 rng{7};
    std::vector<MeshInstance3D*> instances;

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

    // Boxes and balls over a square of `extent` metres, lit by omni and spot lights of mixed reach.
    void build(int meshes, int lights, double extent) {
        Node* root = tree.get_root();
        std::shared_ptr<Mesh> box = BoxMesh::create(Vec3(BOX));
        std::shared_ptr<Mesh> ball = SphereMesh::create(0.5, 12, 6);
        std::vector<std::shared_ptr<Material>> materials;
        for (int i = 0; i < 12; ++i) materials.push_back(StandardMaterial::create(Color::from_hsv(i / 12.0, 0.6, 0.9)));
        auto glass = StandardMaterial::create(Color(0.6f, 0.8f, 1.0f, 0.4f));
        glass->transparency = StandardMaterial::Transparency::ALPHA;
        materials.push_back(glass);
        materials.push_back(ShaderMaterial::create("asphalt"));
        for (int i = 0; i < meshes; ++i) {
            auto* mi = root->create_child<MeshInstance3D>();
            mi->set_mesh(i % 5 ? box : ball);
            if (i % 3 == 0)
                mi->set_surface_override_material(0, materials[size_t(i) % materials.size()]);
            else if (i % 3 == 1)
                mi->set_material_override(materials[size_t(i) % materials.size()]);
            const double x = uniform(-extent, extent) * 0.5;
            const double y = uniform(0, 3);
            const double z = -uniform(5, 5 + extent);
            mi->set_position(Vec3(x, y, z));
            instances.push_back(mi);
        }
        auto field = MultiMesh::create();
        field->set_mesh(box);
        field->set_use_colors(true);
        field->set_instance_count(40);
        for (int i = 0; i < 40; ++i) {
            field->set_instance_transform(i, Transform3D(Basis(1.0), Vec3((i % 8) * 2.0, 0, -(i / 8) * 2.0)));
            field->set_instance_color(i, Color::from_hsv(i / 40.0, 0.5, 1.0));
        }
        auto* mmi = root->create_child<MultiMeshInstance3D>();
        mmi->set_multimesh(field);
        mmi->set_position(Vec3(-6, 0, -20));
        auto* sun = root->create_child<DirectionalLight3D>();
        sun->shadow_enabled = true;
        sun->set_rotation(Vec3(-0.9, 0.3, 0));
        for (int i = 0; i < lights; ++i) {
            const double x = uniform(-extent, extent) * 0.5;
            const double y = uniform(0.5, 4);
            const double z = -uniform(0, 10 + extent);
            const Vec3 at(x, y, z);
            if (i % 4 == 3) {
                auto* l = root->create_child<SpotLight3D>();
                l->spot_range = uniform(3, 25);
                l->set_position(at);
                l->set_rotation(Vec3(-1.2, 0, 0));
            } else {
                auto* l = root->create_child<OmniLight3D>();
                l->omni_range = uniform(1, 20);
                l->set_position(at);
            }
        }
        auto* cam = root->create_child<Camera3D>();
        cam->set_position(Vec3(0, 25, 20));
        cam->look_at(Vec3(0, 0, -extent * 0.5));
        cam->set_far(1000);
        cam->make_current();
    }

    const RenderFrame& draw() {
        renderer.draw_frame(tree, {640, 360});
        return renderer.get_last_frame();
    }
};

// A camera 2 m up looking along -Z, and a sun casting shadows.
Camera3D* look_ahead_in_sunlight(SceneTree& tree) {
    auto* camera = tree.get_root()->create_child<Camera3D>();
    camera->look_at_from_position(Vec3(0, 2, 0), Vec3(0, 2, -20));
    camera->make_current();
    auto* sun = tree.get_root()->create_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(-0.9, 0.3, 0));
    return camera;
}

}  // namespace

TEST(FrameBuild, SteadyFramesAllocateNothing) {
    Field field;
    field.build(600, 70, 120);
    field.draw();  // first frame: buffers grow, programs load
    AllocCounter::start();
    auto probe = std::make_unique<int>(1);
    ASSERT_EQ(AllocCounter::stop(), 1) << "the counter counts";

    AllocCounter::start();
    for (int frame = 0; frame < 10; ++frame) {
        // Things move between frames; the lists keep their sizes.
        MeshInstance3D* mi = field.instances[size_t(frame)];
        mi->set_position(mi->get_position() + Vec3(0.1, 0, 0));
        field.draw();
    }
    long allocations = AllocCounter::stop();
    EXPECT_EQ(allocations, 0);
    const RenderFrame& f = field.renderer.get_last_frame();
    EXPECT_GT(f.stats.visible, 300);
    EXPECT_GT(f.stats.lights, 64);  // more than one word of light bits
    EXPECT_FALSE(f.transparent.empty());
    EXPECT_FALSE(f.shadow_casters.empty());
    EXPECT_FALSE(f.light_grid.empty());
}

// Every instance's lights, against choosing among all the frame's lights one by one: those that
// reach its box, nearest relative to their range first, at most eight, ties in list order.
TEST(FrameBuild, ObjectsGetTheNearestOfAllLights) {
    struct Case {
        int lights;
        double extent;
    };
    for (Case c : {Case{40, 30}, Case{200, 400}, Case{256, 60}}) {
        Field field;
        field.build(300, c.lights, c.extent);
        const RenderFrame& f = field.draw();
        ASSERT_GT(f.lights.size(), 0u);
        int checked = 0, lit = 0;
        for (const InstanceData& inst : f.instances) {
            glm::vec3 centre(inst.model[3]);
            glm::vec3 half(glm::length(glm::vec3(inst.model[0])) * BOX * 0.5f);
            // Boxes, balls and the field's boxes all measure BOX across.
            glm::vec3 lo = centre - half, hi = centre + half;
            std::vector<std::pair<float, int>> reach;
            for (size_t i = 0; i < f.lights.size(); ++i) {
                const FrameLight& l = f.lights[i];
                glm::vec3 d = l.position - glm::clamp(l.position, lo, hi);
                double d2 = double(glm::dot(d, d)), r2 = double(l.range) * l.range;
                if (d2 < r2) reach.push_back({float(d2 / r2), int(i)});
            }
            std::stable_sort(reach.begin(), reach.end(), [](auto& a, auto& b) { return a.first < b.first; });
            float want[8];
            for (int k = 0; k < 8; ++k) want[k] = k < int(reach.size()) ? float(reach[size_t(k)].second) : -1.0f;
            float got[8] = {inst.lights[0].x, inst.lights[0].y, inst.lights[0].z, inst.lights[0].w,
                            inst.lights[1].x, inst.lights[1].y, inst.lights[1].z, inst.lights[1].w};
            EXPECT_TRUE(std::equal(want, want + 8, got)) << c.lights << " lights, instance at " << centre.x << "," << centre.y << "," << centre.z;
            ++checked;
            if (want[0] >= 0) ++lit;
        }
        EXPECT_GT(checked, 200) << c.lights;
        EXPECT_GT(lit, 20) << c.lights;
    }
}

TEST(FrameBuild, CopiesWithEqualInstanceValuesDrawAsOneCall) {
    SceneTree tree;
    auto* camera = tree.get_root()->create_child<Camera3D>();
    camera->look_at_from_position(Vec3(0, 2, 10), Vec3(0));
    camera->make_current();
    std::shared_ptr<Mesh> box = BoxMesh::create(Vec3(1));
    auto paint = ShaderMaterial::create("asphalt");
    auto glass = StandardMaterial::create(Color(0.6f, 0.8f, 1.0f, 0.4f));
    glass->transparency = StandardMaterial::Transparency::ALPHA;
    auto add = [&](double x, const std::shared_ptr<Material>& m, double blur) {
        auto* mi = tree.get_root()->create_child<MeshInstance3D>();
        mi->set_mesh(box);
        mi->set_material_override(m);
        mi->set_position(Vec3(x, 0, 0));
        mi->set_instance_shader_parameter("blur", blur);
        return mi;
    };
    // Four wheels of one car at one blur: one call; a fifth at another blur: a second one.
    for (double x : {-3.0, -1.5, 0.0, 1.5}) add(x, paint, 0.4);
    MeshInstance3D* odd = add(3.0, paint, 0.9);
    NullRenderer renderer;
    renderer.draw_world(tree.get_world_3d(), {640, 360});
    EXPECT_EQ(renderer.get_stats().draw_calls, 2);
    EXPECT_EQ(renderer.get_last_frame().opaque_batches.size(), 2u);
    odd->set_instance_shader_parameter("blur", 0.4);
    renderer.draw_world(tree.get_world_3d(), {640, 360});
    EXPECT_EQ(renderer.get_stats().draw_calls, 1);
    // Transparent copies keep their own calls: their order is the depth order.
    add(-2.0, glass, 0.4)->set_position(Vec3(-2, 1, 1));
    add(2.0, glass, 0.4)->set_position(Vec3(2, 1, 2));
    renderer.draw_world(tree.get_world_3d(), {640, 360});
    EXPECT_EQ(renderer.get_last_frame().transparent_batches.size(), 2u);
}

// Ground spanning the world draws after the solid things standing on it (they hide it, so the
// depth test turns its hidden pixels away unshaded), yet before anything of a later priority; a
// field of copies spread as wide is no backdrop.
TEST(FrameBuild, WideGroundDrawsAfterTheSolidsOfItsPriority) {
    SceneTree tree;
    Node* root = tree.get_root();
    auto* camera = root->create_child<Camera3D>();
    camera->look_at_from_position(Vec3(0, 3, 10), Vec3(0));
    camera->make_current();
    // Made first, so without the rule its material's id would sort it first.
    auto* ground = root->create_child<MeshInstance3D>();
    ground->set_mesh(PlaneMesh::create(Vec2(400.0)));
    ground->set_material_override(StandardMaterial::create(Color(0.3f, 0.5f, 0.2f)));
    auto* box = root->create_child<MeshInstance3D>();
    box->set_mesh(BoxMesh::create(Vec3(1)));
    box->set_material_override(StandardMaterial::create(Color(0.8f, 0.2f, 0.2f)));
    auto late_look = StandardMaterial::create(Color(0.2f, 0.2f, 0.8f));
    late_look->render_priority = 1;
    auto* late = root->create_child<MeshInstance3D>();
    late->set_mesh(BoxMesh::create(Vec3(1)));
    late->set_material_override(late_look);
    late->set_position(Vec3(2, 0, 0));
    auto trees = MultiMesh::create();
    trees->set_mesh(BoxMesh::create(Vec3(1)));
    trees->set_instance_count(2);
    trees->set_instance_transform(0, Transform3D(Basis(1.0), Vec3(-150, 0, -5)));
    trees->set_instance_transform(1, Transform3D(Basis(1.0), Vec3(-1, 0, -5)));
    auto* field = root->create_child<MultiMeshInstance3D>();
    field->set_multimesh(trees);
    field->set_material_override(StandardMaterial::create(Color(0.1f, 0.4f, 0.1f)));
    NullRenderer renderer;
    renderer.draw_world(tree.get_world_3d(), {640, 360});
    std::vector<const GeometryInstance3D*> order;
    for (const DrawItem& it : renderer.get_last_frame().opaque) order.push_back(it.node);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[2], ground);
    EXPECT_EQ(order[3], late);
    EXPECT_NE(std::find(order.begin(), order.begin() + 2, field), order.begin() + 2);
}

// A field of copies wider than the view: only the copies in view are drawn, and only those that
// may cast into the view go to the shadow map.
TEST(FrameBuild, WideFieldCullsEachCopy) {
    SceneTree tree;
    Camera3D* camera = look_ahead_in_sunlight(tree);
    std::shared_ptr<Mesh> box = BoxMesh::create(Vec3(1));
    auto field = MultiMesh::create();
    field->set_mesh(box);
    field->set_instance_count(41);
    // At 20 m the view is about 27 m wide each side: the copies at -20, 0 and 20 are in it.
    for (int i = 0; i < 41; ++i) field->set_instance_transform(i, Transform3D(Basis(1.0), Vec3((i - 20) * 20.0, 0, 0)));
    auto* copies = tree.get_root()->create_child<MultiMeshInstance3D>();
    copies->set_multimesh(field);
    copies->set_position(Vec3(0, 2, -20));
    NullRenderer renderer;
    renderer.draw_world(tree.get_world_3d(), {1280, 720});
    const RenderFrame& f = renderer.get_last_frame();
    auto copies_in = [&](const std::vector<RenderFrame::Batch>& batches) {
        std::vector<float> xs;
        for (const RenderFrame::Batch& b : batches)
            for (uint32_t k = 0; k < b.count; ++k) xs.push_back(std::round(f.batched_instances[b.first + k].model[3].x));
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    EXPECT_EQ(copies_in(f.opaque_batches), (std::vector<float>{-20, 0, 20}));
    const std::vector<float> casting = copies_in(f.shadow_batches);
    for (float x : {-20.0f, 0.0f, 20.0f}) EXPECT_TRUE(std::binary_search(casting.begin(), casting.end(), x)) << x;
    EXPECT_LT(casting.size(), 41u);
    EXPECT_EQ(f.stats.triangles, 3 * box->get_surface(0)->arrays.index_count() / 3);
    // Turned away from the field, nothing of it is drawn.
    camera->look_at_from_position(Vec3(0, 2, 0), Vec3(0, 2, 20));
    renderer.draw_world(tree.get_world_3d(), {1280, 720});
    EXPECT_TRUE(renderer.get_last_frame().opaque_batches.empty());
}

// Inside the sun's shadow box, only casters whose shadow can fall into the view go to the map:
// one beside the view whose shadow falls into it stays, one whose shadow falls away from the view
// is left out. The same holds for the copies of a field.
TEST(FrameBuild, CastersWhoseShadowMissesTheViewAreLeftOut) {
    SceneTree tree;
    auto* camera = tree.get_root()->create_child<Camera3D>();
    camera->set_fov(70.0);
    camera->look_at_from_position(Vec3(0, 2, 0), Vec3(0, 2, -20));
    camera->make_current();
    auto* sun = tree.get_root()->create_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->shadow_max_distance = 50.0;
    // The light travels towards +X and down at 45 degrees.
    sun->set_transform(Transform3D(basis_looking_at(Vec3(1, -1, 0)), Vec3(0)));
    std::shared_ptr<Mesh> box = BoxMesh::create(Vec3(1));
    struct Case {
        Vec3 at;
        bool casts;
    };
    // At 20 m ahead the view reaches about 25 m to each side and from 12 m below the eye.
    const std::vector<Case> cases = {
        {Vec3(0, 0.5, -20), true},   // in view
        {Vec3(-30, 8, -20), true},   // off to the left, its shadow lands in view
        {Vec3(30, 8, -20), false},   // off to the right, its shadow goes farther right
        {Vec3(75, 0.5, -45), false}, // far right on the ground, out of view
    };
    auto field = MultiMesh::create();
    field->set_mesh(box);
    field->set_instance_count(int(cases.size()));
    std::vector<MeshInstance3D*> singles;
    for (size_t i = 0; i < cases.size(); ++i) {
        auto* mi = tree.get_root()->create_child<MeshInstance3D>();
        mi->set_mesh(box);
        mi->set_position(cases[i].at);
        singles.push_back(mi);
        field->set_instance_transform(int(i), Transform3D(Basis(1.0), cases[i].at + Vec3(0, 0, 0.25)));
    }
    auto* copies = tree.get_root()->create_child<MultiMeshInstance3D>();
    copies->set_multimesh(field);
    NullRenderer renderer;
    renderer.draw_world(tree.get_world_3d(), {1280, 720});
    const RenderFrame& f = renderer.get_last_frame();
    ASSERT_TRUE(f.sun_shadow);
    const CullPlanes shadow_box = frustum_planes(f.shadow_view_projection);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Vec3 at = cases[i].at;
        // Each one lies in the shadow box: only where its shadow falls decides.
        EXPECT_TRUE(box_in(shadow_box, at - Vec3(0.5), at + Vec3(0.5))) << i;
        bool single = false, copy = false;
        for (const RenderFrame::Batch& b : f.shadow_batches)
            for (uint32_t k = 0; k < b.count; ++k) {
                const glm::vec3 p(f.batched_instances[b.first + k].model[3]);
                single |= glm::distance(glm::dvec3(p), at) < 0.01;
                copy |= glm::distance(glm::dvec3(p), at + Vec3(0, 0, 0.25)) < 0.01;
            }
        EXPECT_EQ(single, cases[i].casts) << "node " << i;
        EXPECT_EQ(copy, cases[i].casts) << "copy " << i;
    }
}

// Casters that have stood still for a while go to the kept shadow map, and only on the frames that
// make it anew; whatever moved, changed, went away or has a shadow that moves by itself is drawn
// every frame, and a map that no longer holds what stands there is made anew in that same frame.
TEST(FrameBuild, StillCastersGoToTheKeptMapWhenItIsMadeAnew) {
    SceneTree tree;
    auto* camera = tree.get_root()->create_child<Camera3D>();
    camera->look_at_from_position(Vec3(0, 3, 0), Vec3(0, 0, -20));
    camera->make_current();
    auto* sun = tree.get_root()->create_child<DirectionalLight3D>();
    sun->shadow_enabled = true;
    sun->shadow_max_distance = 80.0;
    sun->set_transform(Transform3D(basis_looking_at(Vec3(0.3, -1, -0.4)), Vec3(0)));
    auto swaying = StandardMaterial::create(Color(0.2f, 0.6f, 0.2f));
    std::map<std::string, const Mesh*> meshes;
    auto add = [&](const std::string& name, const Vec3& at) {
        auto* mi = tree.get_root()->create_child<MeshInstance3D>(name);
        auto m = BoxMesh::create(Vec3(1));
        meshes[name] = m.get();
        mi->set_mesh(m);
        mi->set_position(at);
        return mi;
    };
    MeshInstance3D* still = add("still", Vec3(-2, 0.5, -10));
    MeshInstance3D* mover = add("mover", Vec3(2, 0.5, -12));
    MeshInstance3D* grass = add("grass", Vec3(0, 0.5, -15));
    grass->set_material_override(swaying);
    auto field = MultiMesh::create();
    auto copy = BoxMesh::create(Vec3(0.5));
    meshes["field"] = copy.get();
    field->set_mesh(copy);
    field->set_instance_count(3);
    for (int i = 0; i < 3; ++i) field->set_instance_transform(i, Transform3D(Basis(1.0), Vec3(-4 + i * 4, 0.25, -20)));
    tree.get_root()->create_child<MultiMeshInstance3D>("field")->set_multimesh(field);

    RenderFrame f;
    f.shadow_cache.wanted = true;
    f.shadow_cache.still_material = [&](Material* m, const GeometryInstance3D*) { return m != swaying.get(); };
    RenderWorld& world = *RenderWorld::of(tree.get_world_3d());
    auto names_in = [&](const std::vector<RenderFrame::Batch>& batches) {
        std::set<std::string> out;
        for (const RenderFrame::Batch& b : batches)
            for (const auto& [name, mesh] : meshes)
                if (b.item->mesh == mesh) out.insert(name);
        return out;
    };
    using Names = std::set<std::string>;
    struct Step {
        const char* what;
        std::function<void()> act;
        bool anew;
        Names kept, drawn;  // into the kept map, into this frame's
    };
    auto frame = [&] {
        FrameBuilder::build(world, camera, {1280, 720}, 0.0, f);
        FrameBuilder::batch(f);
    };
    // Just come into the world, nothing counts as still yet.
    frame();
    EXPECT_TRUE(f.shadow_cache.rebuild);
    EXPECT_TRUE(f.still_batches.empty());
    EXPECT_EQ(names_in(f.shadow_batches), (Names{"still", "mover", "grass", "field"}));
    int settling = 0;
    do {
        frame();
        ++settling;
    } while (!f.shadow_cache.rebuild && settling < 1000);
    // Once they have stood long enough, the map is made anew with them.
    EXPECT_GT(settling, 30);
    EXPECT_LT(settling, 300);
    const std::vector<Step> steps = {
        {"settled", [] {}, true, {"still", "mover", "field"}, {"grass"}},
        {"nothing changed", [] {}, false, {}, {"grass"}},
        {"a kept caster moved", [&] { mover->set_position(Vec3(2.2, 0.5, -12)); }, true, {"still", "field"},
         {"mover", "grass"}},
        {"it moves on", [&] { mover->set_position(Vec3(2.4, 0.5, -12)); }, false, {}, {"mover", "grass"}},
        {"a kept caster hidden", [&] { still->set_visible(false); }, true, {"field"}, {"mover", "grass"}},
        {"a copy of the field moved",
         [&] { field->set_instance_transform(0, Transform3D(Basis(1.0), Vec3(-4, 0.25, -21))); }, true, {},
         {"field", "mover", "grass"}},
        {"the camera stepped back far", [&] { camera->look_at_from_position(Vec3(0, 3, 40), Vec3(0, 0, 20)); }, true, {},
         {"field", "mover", "grass"}},
        {"still again", [] {}, false, {}, {"field", "mover", "grass"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (i > 0) {
            s.act();
            frame();
        }
        ASSERT_TRUE(f.shadow_cache.active) << s.what;
        EXPECT_EQ(f.shadow_cache.rebuild, s.anew) << s.what;
        EXPECT_EQ(names_in(f.still_batches), s.kept) << s.what;
        EXPECT_EQ(names_in(f.shadow_batches), s.drawn) << s.what;
        // The frame's box lies inside the kept one and shares its depths.
        EXPECT_TRUE(sun_shadow_box_holds(f.shadow_cache.box, f.shadow_cache.frame_box)) << s.what;
        EXPECT_EQ(f.shadow_cache.box.near, f.shadow_cache.frame_box.near) << s.what;
    }
}

// A field's copies are kept placed in the world from frame to frame: whatever changes the node,
// its copies or their mesh shows in the next frame exactly as a first frame would show it.
TEST(FrameBuild, FieldCopiesFollowEveryChange) {
    struct Scene {
        SceneTree tree;
        std::shared_ptr<BoxMesh> box = std::make_shared<BoxMesh>();
        std::shared_ptr<MultiMesh> field = MultiMesh::create();
        MultiMeshInstance3D* copies = nullptr;
        Scene() {
            look_ahead_in_sunlight(tree);
            field->set_mesh(box);
            field->set_use_colors(true);
            field->set_instance_count(30);
            // A row from well left of the view to well right of it, some copies near its edge.
            for (int i = 0; i < 30; ++i) {
                field->set_instance_transform(i, Transform3D(Basis(1.0), Vec3((i - 15) * 2.2, 0, 0)));
                field->set_instance_color(i, Color::from_hsv(i / 30.0, 0.5, 1.0));
            }
            copies = tree.get_root()->create_child<MultiMeshInstance3D>();
            copies->set_multimesh(field);
            copies->set_position(Vec3(0, 2, -20));
        }
    };
    auto drawn = [](const RenderFrame& f) {
        std::vector<std::pair<glm::mat4, glm::vec4>> out;
        for (const auto* list : {&f.opaque_batches, &f.shadow_batches}) {
            for (const RenderFrame::Batch& b : *list)
                for (uint32_t k = 0; k < b.count; ++k)
                    out.push_back({f.batched_instances[b.first + k].model, f.batched_instances[b.first + k].color});
            out.push_back({glm::mat4(0.0f), glm::vec4(0.0f)});  // between the lists
        }
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
    };
    const std::vector<Case> cases = {
        {"node moved along the row", [](Scene& s) { s.copies->set_position(Vec3(7.3, 2, -20)); }},
        {"node turned", [](Scene& s) { s.copies->set_rotation(Vec3(0, 0.4, 0)); }},
        {"one copy moved into view",
         [](Scene& s) { s.field->set_instance_transform(0, Transform3D(Basis(1.0), Vec3(0.5, 3, 0))); }},
        {"one copy scaled", [](Scene& s) { s.field->set_instance_transform(15, Transform3D(Basis(3.0), Vec3(0))); }},
        {"one copy recoloured", [](Scene& s) { s.field->set_instance_color(16, Color(1, 0, 0)); }},
        {"fewer copies", [](Scene& s) { s.field->set_instance_count(12); }},
        {"fewer shown", [](Scene& s) { s.field->set_visible_instance_count(17); }},
        {"colours off", [](Scene& s) { s.field->set_use_colors(false); }},
        {"mesh grown", [](Scene& s) { s.box->set_size(Vec3(6.0)); }},
        {"other mesh", [](Scene& s) { s.field->set_mesh(SphereMesh::create(3.0, 8, 4)); }},
    };
    for (const Case& c : cases) {
        Scene kept;
        NullRenderer renderer;
        renderer.draw_world(kept.tree.get_world_3d(), {1280, 720});
        const auto before = drawn(renderer.get_last_frame());
        c.change(kept);
        renderer.draw_world(kept.tree.get_world_3d(), {1280, 720});
        const auto after = drawn(renderer.get_last_frame());
        Scene fresh;
        c.change(fresh);
        NullRenderer first;
        first.draw_world(fresh.tree.get_world_3d(), {1280, 720});
        EXPECT_NE(after, before) << c.what << ": the change shows";
        EXPECT_EQ(after, drawn(first.get_last_frame())) << c.what;
    }
}

// A big field seen from several places: exactly the copies whose own spheres pass the view test
// are drawn, and exactly those whose shadow may reach the view are cast, however the copies group.
TEST(FrameBuild, BigFieldKeepsEachCopysOwnAnswer) {
    SceneTree tree;
    auto* camera = look_ahead_in_sunlight(tree);
    camera->set_far(300);
    std::shared_ptr<Mesh> box = BoxMesh::create(Vec3(1, 2, 1));
    auto field = MultiMesh::create();
    field->set_mesh(box);
    field->set_use_colors(true);
    constexpr int SIDE = 60;
    field->set_instance_count(SIDE * SIDE);
    std::mt19937 rng(11);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int i = 0; i < SIDE * SIDE; ++i) {
        const double dx = uniform(-1, 1);
        const double y = uniform(0, 1);
        const double dz = uniform(-1, 1);
        Vec3 at((i % SIDE) * 3.0 - 90 + dx, y, -(i / SIDE) * 3.0 + dz);
        if (i % 97 == 0) {  // strays in a group
            const double far_x = uniform(-150, 150);
            const double far_z = uniform(-150, 150);
            at += Vec3(far_x, 0, far_z);
        }
        field->set_instance_transform(i, Transform3D(Basis(uniform(0.3, 2.5)), at));
        field->set_instance_color(i, Color(float(i), 0, 0));  // tells the copy
    }
    auto* copies = tree.get_root()->create_child<MultiMeshInstance3D>();
    copies->set_multimesh(field);
    copies->set_position(Vec3(0, 0, -5));
    const Aabb local = box->get_aabb();
    NullRenderer renderer;
    const std::vector<std::pair<Vec3, Vec3>> poses = {
        {Vec3(0, 2, 0), Vec3(0, 2, -20)},     {Vec3(-60, 3, -40), Vec3(0, 0, -90)},
        {Vec3(10, 40, 20), Vec3(0, 0, -60)},  {Vec3(-100, 2, -100), Vec3(-80, 2, -100)},
        {Vec3(0, 2, -200), Vec3(0, 2, -230)}, {Vec3(30, 1, -60), Vec3(31, 1, -61)},
    };
    for (size_t pi = 0; pi < poses.size(); ++pi) {
        camera->look_at_from_position(poses[pi].first, poses[pi].second);
        renderer.draw_world(tree.get_world_3d(), {1280, 720});
        const RenderFrame& f = renderer.get_last_frame();
        ASSERT_TRUE(f.sun_shadow);
        const CullPlanes view = frustum_planes(f.projection * f.view);
        const CullPlanes shadow_box = frustum_planes(f.shadow_view_projection);
        std::set<int> want_drawn, want_cast;
        const Transform3D gt = copies->get_global_transform();
        for (int i = 0; i < SIDE * SIDE; ++i) {
            const Transform3D it = gt * field->get_instance_transform(i);
            const double r = glm::length(local.size) * 0.5 *
                             std::max({glm::length(it.basis[0]), glm::length(it.basis[1]), glm::length(it.basis[2])});
            const Vec3 c = it.xform(local.center());
            if (sphere_in(view, c, r)) want_drawn.insert(i);
            if (sphere_in(shadow_box, c, r) && swept_sphere_in(view, c, r + f.shadow_margin, f.shadow_sweep))
                want_cast.insert(i);
        }
        auto copies_in = [&](const std::vector<RenderFrame::Batch>& batches) {
            std::set<int> got;
            for (const RenderFrame::Batch& b : batches)
                if (b.item->node == copies)
                    for (uint32_t k = 0; k < b.count; ++k) got.insert(int(f.batched_instances[b.first + k].color.r));
            return got;
        };
        EXPECT_EQ(copies_in(f.opaque_batches), want_drawn) << "pose " << pi;
        EXPECT_EQ(copies_in(f.shadow_batches), want_cast) << "pose " << pi;
        EXPECT_FALSE(want_drawn.empty() && want_cast.empty()) << "pose " << pi << " sees something";
    }
}
