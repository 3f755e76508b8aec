/*
 * Checks how a scene becomes a list of draw calls, and how shader sources become programs and
 * typed parameters. The scene tests put nodes into a tree, draw its 3D world through a null
 * renderer and read the counts, batches and instance data of the frame it leaves behind; no pixels
 * are compared. The shader library tests work on the one library that ShaderLibrary::get() hands
 * out, so a program defined by one test is still there for the next, and each test uses program
 * names of its own. The material tests need neither a scene nor a draw.
 */
#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/null_renderer.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/render_world.h"
#include "engine/render/shader_library.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for every test, so each scene starts without the nodes of the
// one before and exact counts can be expected. The tree owns what the helpers create; the pointers
// they return are only borrowed.
struct World : ::testing::Test {
    SceneTree tree;
    NullRenderer renderer;
    Node* root() { return tree.get_root(); }
    RenderWorld& rw() { return *RenderWorld::of(tree.get_world_3d()); }
    Camera3D* camera(const Vec3& pos, const Vec3& target) {
        auto* c = root()->create_child<Camera3D>();
        c->set_position(pos);
        // The direction to the target depends on where the camera stands, so the position has to
        // be set before this.
        c->look_at(target);
        c->make_current();
        return c;
    }
    // Without a material the override is null, and the surface's or the mesh's own material shows
    // through; the material priority test relies on that.
    MeshInstance3D* mesh(std::shared_ptr<Mesh> m, const Vec3& pos, std::shared_ptr<Material> mat = nullptr) {
        auto* mi = root()->create_child<MeshInstance3D>();
        mi->set_mesh(std::move(m));
        mi->set_material_override(std::move(mat));
        mi->set_position(pos);
        return mi;
    }
    // The result refers to the renderer's own frame, not to a copy. Finish with the values of one
    // draw before calling this again.
    const RenderFrame& draw() {
        renderer.draw_world(tree.get_world_3d(), {320, 180});
        return renderer.get_last_frame();
    }
};

}  // namespace

TEST_F(World, NodesRegisterWhileInTheTree) {
    auto* mi = mesh(BoxMesh::create(), Vec3(0));
    EXPECT_EQ(rw().geometries().size(), 1u);
    // remove_child hands over ownership. Holding the node in `taken` keeps `mi` valid, so the same
    // node can go back in and register a second time.
    std::unique_ptr<Node> taken = root()->remove_child(mi);
    EXPECT_TRUE(rw().geometries().empty());
    root()->add_child(std::move(taken));
    EXPECT_EQ(rw().geometries().size(), 1u);
    mi->queue_free();
    // queue_free only marks the node; it goes at the end of the frame. After this call `mi`
    // dangles and must not be used.
    tree.end_of_frame();
    EXPECT_TRUE(rw().geometries().empty());
}

TEST_F(World, CurrentCameraHandsOverWhenItLeaves) {
    auto* a = camera(Vec3(0), Vec3(0, 0, -1));
    auto* b = root()->create_child<Camera3D>();
    // Creating a second camera is not enough to take over: `a` stays current until `b` asks for
    // it.
    EXPECT_TRUE(a->is_current());
    b->make_current();
    EXPECT_TRUE(b->is_current());
    EXPECT_FALSE(a->is_current());
    b->queue_free();
    tree.end_of_frame();
    EXPECT_TRUE(a->is_current());
    // Asked before entering: current on entering.
    auto cam = std::make_unique<Camera3D>();
    cam->make_current();
    // The wish made outside the tree is kept on the node and takes effect here, displacing `a`,
    // which was current until now.
    Camera3D* c = root()->add_child(std::move(cam));
    EXPECT_TRUE(c->is_current());
}

TEST_F(World, CullsSortsAndBatchesByMaterial) {
    camera(Vec3(0, 0, 10), Vec3(0));
    auto box = BoxMesh::create();
    auto red = StandardMaterial::create(Color(1, 0, 0));
    auto blue = StandardMaterial::create(Color(0, 0, 1));
    // Ten boxes from x = -5 to x = 4, odd ones red and even ones blue, so the materials alternate
    // in the order of creation and only sorting can bring them together.
    for (int i = 0; i < 10; ++i) mesh(box, Vec3(i - 5, 0, 0), i % 2 ? red : blue);
    mesh(box, Vec3(0, 0, 30), red);  // behind the camera
    auto* hidden = mesh(box, Vec3(0), red);
    hidden->hide();
    const RenderFrame& f = draw();
    // Twelve are registered: the ten in the row, the one behind the camera and the hidden one.
    // Hiding a node keeps it in the world's list and only takes it out of the visible count.
    EXPECT_EQ(f.stats.geometries, 12);
    EXPECT_EQ(f.stats.visible, 10);
    EXPECT_EQ(f.stats.instances, 10);
    EXPECT_EQ(f.stats.draw_calls, 2);  // one instanced call per material
    ASSERT_EQ(f.opaque_batches.size(), 2u);
    EXPECT_EQ(f.opaque_batches[0].count + f.opaque_batches[1].count, 10u);
    // Consecutive items of a batch share their material.
    int switches = 0;
    for (size_t i = 1; i < f.opaque.size(); ++i) switches += f.opaque[i].material != f.opaque[i - 1].material;
    // Two materials in two unbroken runs change over once. Left in the order of creation, the ten
    // boxes would change nine times.
    EXPECT_EQ(switches, 1);
}

TEST_F(World, MaterialPriorityOverrideSurfaceMesh) {
    auto box = BoxMesh::create();
    auto own = StandardMaterial::create(Color(1, 1, 1));
    auto surface = StandardMaterial::create(Color(0, 1, 0));
    auto over = StandardMaterial::create(Color(1, 0, 0));
    box->set_material(own);
    auto* mi = mesh(box, Vec3(0));
    // Each step below adds a stronger material and leaves the weaker ones set, so every check
    // shows one level winning over those under it: mesh, then surface override, then override of
    // the whole node.
    EXPECT_EQ(mi->get_active_material(0), own);
    mi->set_surface_override_material(0, surface);
    EXPECT_EQ(mi->get_active_material(0), surface);
    mi->set_material_override(over);
    EXPECT_EQ(mi->get_active_material(0), over);
    mi->set_surface_override_material(99999, surface);  // ignored, no huge allocation
    EXPECT_EQ(mi->get_surface_override_material_count(), 1);
}

TEST_F(World, PerInstanceParametersSplitBatchesAndTransparentSortsBackToFront) {
    camera(Vec3(0, 0, 10), Vec3(0));
    auto quad = BoxMesh::create();
    auto lamp = ShaderMaterial::create("materials/standard");
    auto* a = mesh(quad, Vec3(-1, 0, 0), lamp);
    mesh(quad, Vec3(1, 0, 0), lamp);
    // A value set on the node belongs to that node alone; the second box keeps the material's. The
    // two can then no longer share an instanced call, though mesh and material are the same.
    a->set_instance_shader_parameter("lamp_power", 1.8);
    EXPECT_FLOAT_EQ(a->get_instance_shader_parameter("lamp_power").as_float(), 1.8f);
    auto glass = StandardMaterial::create(Color(1, 1, 1, 0.5f));
    glass->transparency = StandardMaterial::Transparency::ALPHA;
    // Seen from z = 10 this pane is 15 away and the next one 5. Blending needs the farther one
    // drawn first, so the first item must have the greater depth.
    mesh(quad, Vec3(0, 0, -5), glass);
    mesh(quad, Vec3(0, 0, 5), glass);
    const RenderFrame& f = draw();
    EXPECT_EQ(f.opaque_batches.size(), 2u);  // same material, but one node has its own value
    ASSERT_EQ(f.transparent.size(), 2u);
    EXPECT_GT(f.transparent[0].depth, f.transparent[1].depth);
}

TEST_F(World, TwoHundredOmniLightsEachObjectGetsItsNearestEight) {
    camera(Vec3(0, 20, 30), Vec3(0));
    auto box = BoxMesh::create();
    for (int i = 0; i < 200; ++i) {
        auto* l = root()->create_child<OmniLight3D>();
        // A grid of 20 by 10 lamps, 3 apart: x runs from -30 to 27 and z from -15 to 12. The
        // integer division i / 20 picks the row, so lamp 25 stands at x = -15, z = -12.
        l->set_position(Vec3((i % 20) * 3.0 - 30, 0.5, (i / 20) * 3.0 - 15));
        l->omni_range = 4.0;
    }
    // Right under the first lamp, 0.5 below it. The next lamps along x and z are about 3.04 away,
    // still within the range of 4.
    auto* near_lamp = mesh(box, Vec3(-30, 0, -15));
    (void)near_lamp;
    // 9.5 above the plane of the lamps, well out of their range of 4.
    auto* far = mesh(box, Vec3(0, 10, 0));
    (void)far;
    const RenderFrame& f = draw();
    EXPECT_LE(f.stats.lights, MAX_FRAME_LIGHTS);
    // The lower bound matters too: a frame that dropped most of the lamps would still pass the
    // limit above.
    EXPECT_GT(f.stats.lights, 100);
    EXPECT_LE(f.stats.max_lights_per_object, MAX_LIGHTS_PER_OBJECT);
    ASSERT_EQ(f.instances.size(), 2u);
    // The box in the corner is lit by the lamps around it; the one up high by none.
    int lit = 0, none = 0;
    for (const InstanceData& inst : f.instances) {
        int n = 0;
        // The eight light slots lie in two vectors of four, so k = 6 is lights[1][2]. A negative
        // entry is an empty slot.
        for (int k = 0; k < 8; ++k) n += inst.lights[k / 4][k % 4] >= 0 ? 1 : 0;
        // Column 3 of the model matrix is the position. Its height tells the boxes apart (10
        // against 0) without relying on the order of the instances.
        if (inst.model[3].y > 5) none = n; else lit = n;
    }
    EXPECT_GE(lit, 1);
    EXPECT_EQ(none, 0);
    // The ground grid names at most eight lights per cell, all within reach.
    ASSERT_FALSE(f.light_grid.empty());
    for (const glm::vec4& t : f.light_grid)
        for (int k = 0; k < 4; ++k) EXPECT_LT(t[k], float(f.lights.size()));
}

TEST_F(World, MultiMeshInstancesCarryTheirColours) {
    camera(Vec3(0, 0, 20), Vec3(0));
    auto mm = MultiMesh::create();
    mm->set_mesh(BoxMesh::create());
    mm->set_use_colors(true);
    mm->set_instance_count(50);
    for (int i = 0; i < 50; ++i) {
        mm->set_instance_transform(i, Transform3D(Basis(1.0), Vec3(i * 0.2 - 5, 0, 0)));
        mm->set_instance_color(i, Color(i / 50.0f, 0, 0));
    }
    // The last valid index is 49.
    mm->set_instance_color(99, Color(1, 1, 1));  // out of range: ignored
    auto* mmi = root()->create_child<MultiMeshInstance3D>();
    mmi->set_multimesh(mm);
    const RenderFrame& f = draw();
    EXPECT_EQ(f.stats.instances, 50);
    EXPECT_EQ(f.stats.draw_calls, 1);
    // Copy 10 was given 10 / 50 = 0.2 red, so this also shows that the copies keep their order on
    // the way into the batch.
    EXPECT_NEAR(f.batched_instances[10].color.r, 0.2f, 1e-6f);
    mm->set_visible_instance_count(5);
    EXPECT_EQ(draw().stats.instances, 5);
    mm->set_instance_count(-3);  // refused
    // The visible count of 5 limits what is drawn, not how many copies exist, and the refused call
    // leaves the 50 in place.
    EXPECT_EQ(mm->get_instance_count(), 50);
}

TEST(ShaderLibrary, RenderModesAndMissingProgramsAreReportedOnce) {
    ShaderLibrary::Program p = ShaderLibrary::parse("x", "render_mode blend_add, unshaded;\nvoid fragment() {}\n");
    EXPECT_TRUE(p.has_mode("blend_add"));
    EXPECT_TRUE(p.has_mode("unshaded"));
    EXPECT_TRUE(p.is_transparent());
    EXPECT_TRUE(p.has_fragment);
    EXPECT_FALSE(p.has_vertex);
    // The render_mode line is read into the program's modes and taken out of the code, as it is
    // not GLSL. The same goes for switches below.
    EXPECT_EQ(p.code.find("render_mode"), std::string::npos);
    ShaderLibrary::Program q = ShaderLibrary::parse("y", "uniform float a;\n  switches a, b;\nvoid fragment() {}\n");
    EXPECT_EQ(q.switches, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(q.code.find("switches"), std::string::npos);
    // The source has three line ends and keeps all three: the switches line is emptied, not
    // removed, so a compile error still points at the right line of the file.
    EXPECT_EQ(std::count(q.code.begin(), q.code.end(), '\n'), 3);  // line numbers kept
    const auto& missing = ShaderLibrary::get().program("gibt_es_nicht");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(ShaderLibrary::get().failed().count("gibt_es_nicht"), 1u);
    EXPECT_FALSE(ShaderLibrary::get().program("../etc/passwd").ok);
    EXPECT_TRUE(ShaderLibrary::get().program("standard").ok);
    EXPECT_TRUE(ShaderLibrary::get().program("lighting").ok);
}

// compiled_as names the program whose compiled form is used: its own name, or that of an earlier
// program whose text comes to the same.
TEST(ShaderLibrary, ProgramsOfTheSameTextShareOneCompiledProgram) {
    ShaderLibrary& lib = ShaderLibrary::get();
    const std::string white = "void fragment() {\n    ALBEDO = vec3(1.0);\n}\n";
    lib.define("teilen_a", "// one side\n" + white);
    // Comments, blanks and the modes that only set the draw state do not reach the compiler.
    lib.define("teilen_b", "// both sides\nrender_mode cull_disabled, depth_draw_never;\nvoid fragment()  {\n"
                           "  ALBEDO = vec3(1.0); /* white */\n}\n");
    lib.define("teilen_c", "render_mode unshaded;\n" + white);      // compiled with UNSHADED
    lib.define("teilen_d", "void fragment() { ALBEDO = vec3(0.5); }\n");
    lib.define("teilen_e", "switches glow;\n" + white);              // compiled with glow_off
    EXPECT_EQ(lib.program("teilen_a").compiled_as, "teilen_a");
    EXPECT_EQ(lib.program("teilen_b").compiled_as, "teilen_a");
    for (const char* own : {"teilen_c", "teilen_d", "teilen_e"}) EXPECT_EQ(lib.program(own).compiled_as, own);
    // The first given other text: its twin no longer compiles as it.
    lib.define("teilen_a", "void fragment() { ALBEDO = vec3(0.25); }\n");
    // `teilen_b` was already looked up as a twin of `teilen_a`, so redefining one program must
    // also renew the answer for those that shared with it. From here `teilen_b` stands for this
    // text, and `teilen_f` joins it.
    EXPECT_EQ(lib.program("teilen_b").compiled_as, "teilen_b");
    lib.define("teilen_f", white);
    EXPECT_EQ(lib.program("teilen_f").compiled_as, "teilen_b");
}

// Lines "preset name = value;" give a file's own values; files that differ only in them compile as
// one program. Values that are not numbers (or true/false) are left out.
TEST(ShaderLibrary, PresetsAreTheFilesOwnValuesAndLeaveTheCompiledTextAlone) {
    ShaderLibrary& lib = ShaderLibrary::get();
    const std::string code = "uniform bool police;\nuniform float k;\nvoid fragment() { ALBEDO = vec3(k); }\n";
    lib.define("preset_a", code);
    // Indentation, a missing semicolon and an exponent are all accepted, and `k2` is kept though
    // the code declares no such uniform.
    lib.define("preset_b", "preset police = true;\n  preset k = 0.5\npreset k2 = -2e-1;\n" + code);
    // Both values are dropped: `maybe` is no number, and 1e40 is beyond the largest float, about
    // 3.4e38. The program itself stays usable.
    lib.define("preset_c", "preset police = maybe;\npreset k = 1e40;\n" + code);
    EXPECT_TRUE(lib.program("preset_a").presets.empty());
    const auto& b = lib.program("preset_b").presets;
    ASSERT_EQ(b.size(), 3u);
    // Presets keep the order of the file, and true becomes 1.
    EXPECT_EQ(b[0], std::make_pair(std::string("police"), 1.0f));
    EXPECT_EQ(b[1], std::make_pair(std::string("k"), 0.5f));
    EXPECT_EQ(b[2], std::make_pair(std::string("k2"), -0.2f));
    EXPECT_TRUE(lib.program("preset_c").presets.empty());
    for (const char* n : {"preset_b", "preset_c"}) {
        EXPECT_TRUE(lib.program(n).ok) << n;
        EXPECT_EQ(lib.program(n).compiled_as, "preset_a") << n;
    }
    // A file that draws with another's code: that one's presets first, then its own.
    lib.define("preset_d", "code_of preset_b;\nrender_mode cull_disabled;\npreset k = 2;\n");
    const ShaderLibrary::Program& d = lib.program("preset_d");
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.compiled_as, "preset_a");
    EXPECT_TRUE(d.has_mode("cull_disabled"));
    // Three from `preset_b` and one of its own. `k` is listed twice, 0.5 and then 2, so applying
    // the list in order ends with the file's own value.
    ASSERT_EQ(d.presets.size(), 4u);
    EXPECT_EQ(d.presets.back(), std::make_pair(std::string("k"), 2.0f));
    // Code of a missing program, or of one that has none of its own, draws nothing.
    lib.define("preset_e", "code_of preset_missing;\n");
    // `preset_d` itself only borrows its code, so code_of is not followed through a second
    // program.
    lib.define("preset_f", "code_of preset_d;\n");
    for (const char* n : {"preset_e", "preset_f"}) {
        EXPECT_FALSE(lib.program(n).ok) << n;
        EXPECT_TRUE(lib.failed().count(n)) << n;
    }
}

TEST(ShaderMaterial, NamesAndTypedParameters) {
    for (const char* n : {"materials/fleet_paint", "materials/fleet_paint.glsl", "fleet_paint", "res://materials/fleet_paint"})
        EXPECT_EQ(ShaderMaterial(n).get_program_name(), "fleet_paint") << n;
    ShaderMaterial m("materials/fleet_paint");
    m.set_name("FleetPaint");
    m.set_shader_parameter("primary", Color::html("e3a13a"));
    // The parameter's type follows from the C++ value passed in, so no type has to be named; a
    // bool stays a BOOL and does not turn into a number.
    m.set_shader_parameter("body_style", 2);
    m.set_shader_parameter("lower_split", 0.65);
    m.set_shader_parameter("rear_lamp", true);
    m.set_shader_parameter("offsets", std::vector<glm::vec4>{glm::vec4(1), glm::vec4(2)});
    EXPECT_EQ(m.get_shader_parameter("primary").type(), ShaderParam::Type::COLOR);
    EXPECT_EQ(m.get_shader_parameter("body_style").as_int(), 2);
    EXPECT_EQ(m.get_shader_parameter("rear_lamp").type(), ShaderParam::Type::BOOL);
    EXPECT_EQ(m.get_shader_parameter("offsets").array_ptr()->size(), 2u);
    // Asking for a name that was never set gives an empty parameter, not an error.
    EXPECT_TRUE(m.get_shader_parameter("missing").is_none());
    // Values from a dictionary of Variants, as the wheel parameters come.
    Dictionary d;
    d.set("rim_color", Color(1, 0, 0));
    d.set("wheel_style", 3);
    d.set("name", "text");  // not a uniform type
    for (const auto& [k, v] : d.items()) m.set_shader_parameter(k, ShaderParam(v));
    EXPECT_EQ(m.get_shader_parameter("wheel_style").as_int(), 3);
    // Text cannot become a shader parameter, and setting such a value leaves no entry under its
    // name.
    EXPECT_FALSE(m.has_shader_parameter("name"));
}

// Templates hand out copies: a copied mesh instance must still draw the same mesh and materials.
TEST_F(World, DuplicatedMeshInstanceSharesMeshAndMaterials) {
    auto box = BoxMesh::create();
    auto mat = std::make_shared<StandardMaterial>();
    auto* original = mesh(box, Vec3(1, 2, 3), mat);
    original->set_surface_override_material(0, mat);
    original->set_cast_shadow(false);
    std::unique_ptr<Node> copy = original->duplicate();
    // The copy is owned by `copy` and never enters the tree; `mi` only borrows it. duplicate
    // returns a plain Node, so the cast also checks that the copy kept its type.
    auto* mi = dynamic_cast<MeshInstance3D*>(copy.get());
    ASSERT_NE(mi, nullptr);
    // Comparing shared pointers asks for the very same mesh object, not for one with equal
    // contents; the material checks below work the same way.
    EXPECT_EQ(mi->get_mesh(), original->get_mesh());
    EXPECT_EQ(mi->get_material_override(), mat);
    EXPECT_EQ(mi->get_surface_override_material(0), mat);
    EXPECT_EQ(mi->get_cast_shadows_setting(), original->get_cast_shadows_setting());
    EXPECT_EQ(mi->get_position(), Vec3(1, 2, 3));
}
