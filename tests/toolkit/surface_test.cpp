/*
 * Checks how scene nodes are restyled: which surfaces receive a shader material as their override,
 * how a second style joins the first, and how names and files decide on detail textures. The
 * helpers build small models whose materials sit on the mesh's surfaces, and the tests read the
 * outcome back from the override slots, the node's "surface_style" metadata and the shader
 * parameters. Tests of the texture lookup first set up a scratch asset folder, because the result
 * depends on which files exist. The material cache and the extra asset folder outlive a single
 * test, so cache sizes are compared relatively and the folder setting is reset.
 */
#include "toolkit/surface.h"

#include "engine/render/image.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node_3d.h"
#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/asset_images.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"

#include <gtest/gtest.h>

namespace {

// A kit-like model: one mesh node whose surfaces carry the kit's own materials.
MeshInstance3D* kit_mesh(Node* parent, const std::string& name,
                         const std::vector<std::shared_ptr<StandardMaterial>>& materials) {
    // One surface is committed per material, in list order, so override slot s in the tests stands
    // for materials[s]. The node itself is given a null material, which leaves the choice to the
    // mesh's surfaces.
    auto mesh = Mesh::create();
    for (auto& m : materials) {
        SurfaceBuilder sb;
        sb.begin();
        VehicleGeometry::triangle(sb, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0));
        sb.set_material(m);
        sb.commit(mesh);
    }
    return VehicleGeometry::mesh_instance(parent, mesh, nullptr, name);
}

std::shared_ptr<StandardMaterial> named(const std::string& name, Color c = Color(0.5f, 0.5f, 0.5f)) {
    auto m = VehicleGeometry::material(c);
    m->set_name(name);
    return m;
}

Dictionary style(std::initializer_list<std::pair<const char*, Variant>> items) {
    Dictionary d;
    for (auto& [k, v] : items) d.set(k, v);
    return d;
}

// Null means either an empty slot or one holding something other than a ShaderMaterial. The
// returned pointer owns nothing; the slot keeps the material alive.
ShaderMaterial* replacement(MeshInstance3D* mi, int s) {
    return dynamic_cast<ShaderMaterial*>(mi->get_surface_override_material(s).get());
}

// Writes the colour (and normal) maps of the detail textures into a scratch asset folder.
struct TextureFiles {
    ScratchFolder dir;
    // An empty list still creates and registers the folder, which gives a test a known place
    // without any maps in it.
    TextureFiles(std::initializer_list<const char*> names) {
        std::filesystem::create_directories(dir.path / "assets/textures");
        for (const char* n : names)
            for (const char* map : {"Color", "NormalGL"})
                Image::create(4, 4, Color(0.5f, 0.5f, 0.5f))->save_png(dir.file(WorldTextures::map_path(n, map)));
        AssetImages::set_extra_folder(dir.path.string(), true);
    }
    // A destructor's body runs before the members are destroyed, so the extra folder setting
    // changes before dir deletes the files.
    ~TextureFiles() { AssetImages::set_extra_folder(""); }
};

}  // namespace

TEST(Surface, OnlyPlainOpaqueSurfaceMaterialsAreRestyled) {
    Node3D root;
    auto plain = named("stone");
    auto glass = named("glass");
    glass->transparency = StandardMaterial::Transparency::ALPHA;
    auto cutout = named("leaves");
    cutout->transparency = StandardMaterial::Transparency::ALPHA_SCISSOR;
    auto lamp = named("lamp");
    lamp->emission_enabled = true;
    lamp->emission = Color(1, 0.9f, 0.6f);
    // Emission is switched on here just as for the lamp, so only the strength of the colour (0.01
    // against 1, 0.9 and 0.6) tells the two apart.
    auto dim = named("dim");
    dim->emission_enabled = true;
    dim->emission = Color(0.01f, 0.01f, 0.01f);
    MeshInstance3D* model = kit_mesh(&root, "house", {plain, glass, cutout, lamp, dim});
    // solid sets its material as the node's override, unlike the kit model with its surface
    // materials. Such a node must keep its look and get no style metadata.
    MeshInstance3D* procedural = VehicleGeometry::solid(&root, Vec3(0.0), Vec3(1), named("own"), 0.1);

    Surface::apply(&root, style({{"snow", 0.6}}));

    EXPECT_FALSE(procedural->has_meta("surface_style"));
    EXPECT_EQ(procedural->get_surface_override_material(0), nullptr);
    ASSERT_NE(replacement(model, 0), nullptr);
    EXPECT_EQ(replacement(model, 0)->get_program_name(), "surface");
    EXPECT_NEAR(replacement(model, 0)->get_shader_parameter("snow").as_float(), 0.6, 1e-6);
    EXPECT_EQ(model->get_surface_override_material(1), nullptr);
    EXPECT_EQ(model->get_surface_override_material(2), nullptr);
    EXPECT_EQ(model->get_surface_override_material(3), nullptr);
    EXPECT_NE(replacement(model, 4), nullptr);  // too faint to count as glowing
    EXPECT_TRUE(model->has_meta("surface_style"));
}

TEST(Surface, StylesAddUpAndTheCacheHandsOutTheSameMaterials) {
    Node3D root;
    auto wood = named("wood_dark", Color(0.4f, 0.3f, 0.2f));
    MeshInstance3D* a = kit_mesh(&root, "cabin", {wood});
    auto* other = root.create_child<Node3D>("Zweiter");
    MeshInstance3D* b = kit_mesh(other, "cabin2", {wood});

    Kit::tint(a, Color(1, 0, 0), 0.5);
    // Holding the shared pointer keeps the tinted material alive through the next apply, so a new
    // material cannot turn up at the same address and spoil the comparison.
    auto tinted = a->get_surface_override_material(0);
    size_t cached = Surface::cache_size();
    Kit::tint(b, Color(1, 0, 0), 0.5);
    EXPECT_EQ(b->get_surface_override_material(0), tinted);  // a cache hit: same source, same style
    EXPECT_EQ(Surface::cache_size(), cached);

    // The style recorded on the node is merged with the new one, so the tint survives a call that
    // names only snow. The result must be another object, since b still uses the tinted one.
    Surface::apply(a, style({{"snow", 0.6}}));
    auto* both = replacement(a, 0);
    ASSERT_NE(both, nullptr);
    EXPECT_NE(both, tinted.get());
    EXPECT_NEAR(both->get_shader_parameter("tint_strength").as_float(), 0.5, 1e-6);
    EXPECT_EQ(both->get_shader_parameter("tint_color").as_color(), Color(1, 0, 0));
    EXPECT_NEAR(both->get_shader_parameter("snow").as_float(), 0.6, 1e-6);
    // The base colour is still the wood's own: the tint travels in separate parameters and is not
    // mixed into albedo.
    EXPECT_EQ(both->get_shader_parameter("albedo").as_color(), Color(0.4f, 0.3f, 0.2f));
    Dictionary merged = a->get_meta("surface_style").as_dictionary();
    EXPECT_TRUE(merged.has("tint"));
    EXPECT_TRUE(merged.has("snow"));

    // Whole and fractional numbers of equal value share a key.
    Node3D c_root;
    MeshInstance3D* c = kit_mesh(&c_root, "cabin3", {wood});
    Surface::apply(c, style({{"snow", 1}}));
    MeshInstance3D* d = kit_mesh(&c_root, "cabin4", {wood});
    Surface::apply(d, style({{"snow", 1.0}}));
    EXPECT_EQ(c->get_surface_override_material(0), d->get_surface_override_material(0));
}

// Names match in any of these spellings, whatever the case: "PLANT" and "leafy" count as plants
// just as "Grass_Green" does.
TEST(Surface, MossStaysOffPlants) {
    const char* no_moss[] = {"Grass_Green", "flower_red", "leafy", "PLANT"};
    for (const char* n : no_moss) EXPECT_FALSE(Surface::filter_style(n, style({{"moss", 0.5}}), false, "x").has("moss")) << n;
    for (const char* n : {"stone", "wood"})
        EXPECT_TRUE(Surface::filter_style(n, style({{"moss", 0.5}}), false, "x").has("moss")) << n;
}

TEST(Surface, DetailTexturesByMaterialAndNodeName) {
    // Grass001 and ScatteredLeaves001 exist although no row below expects them, so an empty result
    // for grass or leaves cannot be put down to those files being absent.
    TextureFiles files({"Bark012", "PalmBark", "Concrete013", "Rock026", "Grass001", "ScatteredLeaves001", "CactusSkin", "PalmFrond"});
    struct Case {
        const char* material;
        bool textured;
        const char* node;
        const char* texture;  // "" for none
    };
    // The node name can outrank the material name: Wood_Dark gives Bark012 on a cabin but PalmBark
    // on PalmTree_2. An already textured material gets no detail, as the two grey rows show.
    const Case cases[] = {
        {"Wood_Dark", false, "cabin", "Bark012"},
        {"Wood_Dark", false, "PalmTree_2", "PalmBark"},
        {"leaf_soft_tree_a", false, "tree", ""},
        {"grey", true, "wall", ""},
        {"grey", false, "wall", "Concrete013"},
        {"rock_moss", false, "cliff", "Rock026"},
        {"grass", true, "tuft", ""},
        {"leaf_green", false, "cactus_big", "CactusSkin"},
        {"Leaf_Palm", false, "palm_small", "PalmFrond"},
    };
    for (const Case& c : cases) {
        Dictionary out = Surface::filter_style(c.material, style({{"textures", 1.0}}), c.textured, c.node);
        // The textures entry is a request that filter_style uses up: it turns into a detail path
        // with settings, or into nothing.
        EXPECT_FALSE(out.has("textures"));
        std::string detail = out.get("detail", "").as_string();
        if (std::string(c.texture).empty())
            EXPECT_EQ(detail, "") << c.material;
        else
            EXPECT_EQ(detail, WorldTextures::map_path(c.texture, "Color")) << c.material << " / " << c.node;
    }
    // Bark's settings come along, and the restyled material gets the loaded image.
    Dictionary bark = Surface::filter_style("bark", style({{"textures", 1.0}}), false, "tree");
    EXPECT_NEAR(bark.get("detail_scale", 0.0).as_real(), 0.9, 1e-9);
    auto m = Surface::restyled(named("bark"), bark);
    EXPECT_TRUE(m->has_shader_parameter("detail_tex"));
    EXPECT_TRUE(m->has_shader_parameter("detail_normal"));
    EXPECT_TRUE(m->get_shader_parameter("detail_normal").as_texture()->is_red_green_only());
    EXPECT_FALSE(m->get_shader_parameter("detail_tex").as_texture()->is_red_green_only());
    EXPECT_NEAR(m->get_shader_parameter("detail_strength").as_float(), 0.5, 1e-6);
}

TEST(Surface, WithoutTheTextureFileNoDetailIsSet) {
    TextureFiles none({});
    Dictionary out = Surface::filter_style("stone", style({{"textures", 1.0}}), false, "wall");
    EXPECT_FALSE(out.has("detail"));
    // This style skips filter_style and names a file that does not exist. restyled must then bring
    // the strength down to 0 despite the 0.7 asked for, so that no unset texture is blended in.
    Dictionary forced = style({{"detail", "assets/textures/Missing_1K-JPG_Color.jpg"}, {"detail_strength", 0.7}});
    auto m = Surface::restyled(named("stone"), forced);
    EXPECT_FALSE(m->has_shader_parameter("detail_tex"));
    EXPECT_NEAR(m->get_shader_parameter("detail_strength").as_float(), 0.0, 1e-9);
}
