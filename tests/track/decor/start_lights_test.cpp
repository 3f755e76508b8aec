// The gantry: lamps filling from the drivers' left, the display texts, the finish greeting with
// its glow and confetti, the winter look, and the shared materials surviving the merge.
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/start_lights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

StartLights* gantry(SceneTree& tree, bool winter = false) {
    auto g = std::make_unique<StartLights>("RacePortal");
    g->winter = winter;
    return tree.get_root()->add_child(std::move(g));
}

// Which pairs glow red, left to right (x = -2.65, 0, +2.65).
std::string lit(const StartLights* g) {
    std::string out;
    for (int i = 0; i < StartLights::LAMPS; ++i) {
        const auto& m = g->lens_material(i);
        bool red = m->albedo_color == StartLights::LAMP_RED;
        bool green = m->albedo_color == StartLights::LAMP_GREEN;
        bool on = m->emission_energy > 0.0;
        EXPECT_EQ(on, red || green) << i;
        EXPECT_EQ(g->pair_light(i)->get_param_energy(), on ? 0.75 : 0.0) << i;
        EXPECT_EQ(m->emission_energy, on ? 2.4 : 0.0) << i;
        out += green ? 'G' : red ? 'R' : '.';
    }
    return out;
}

std::string shown(const StartLights* g) {
    EXPECT_EQ(g->display(0)->get_text(), g->display(1)->get_text());
    return g->display(0)->get_text();
}

TEST(StartLights, EntersItsGroupBuiltAndReady) {
    SceneTree tree;
    StartLights* g = gantry(tree);
    EXPECT_EQ(tree.get_first_node_in_group("start_lights"), g);
    EXPECT_TRUE(g->is_built());
    EXPECT_EQ(lit(g), "...");
    EXPECT_EQ(shown(g), "BEREIT");
    for (int p = 0; p < 3; ++p) {
        auto* holder = g->get_node_as<Node3D>("SignalPair" + std::to_string(p));
        ASSERT_NE(holder, nullptr);
        // Two lamps, each on both faces.
        EXPECT_EQ(holder->get_child_count(), 4);
        for (Node* lens : holder->get_children()) {
            EXPECT_EQ(lens->get_name().rfind("LampLens", 0), 0u);
            EXPECT_NEAR(cast<Node3D>(lens)->get_position().x, (p - 1) * 2.65, 0.48);
        }
        EXPECT_NEAR(g->pair_light(p)->get_position().x, (p - 1) * 2.65, 1e-9);
        EXPECT_DOUBLE_EQ(g->pair_light(p)->omni_range, 3.4);
    }
}

TEST(StartLights, ItsLabelsShareOneFont) {
    // Front and back say the same: one font holds their glyphs once.
    SceneTree tree;
    StartLights* g = gantry(tree);
    std::vector<const Label3D*> labels;
    std::function<void(const Node*)> find = [&](const Node* n) {
        if (auto* l = dynamic_cast<const Label3D*>(n)) labels.push_back(l);
        for (const Node* c : n->get_children()) find(c);
    };
    find(g);
    ASSERT_EQ(labels.size(), 4u);
    ASSERT_TRUE(labels[0]->get_font());
    for (const Label3D* l : labels) EXPECT_EQ(l->get_font(), labels[0]->get_font()) << l->get_name();
}

TEST(StartLights, CountdownFillsFromTheDriversLeft) {
    struct Case {
        double direction;
        int red;
        bool green;
        const char* lamps;
        const char* text;
    } cases[] = {
        {1.0, 1, false, "R..", "3"},   {1.0, 2, false, "RR.", "2"},   {1.0, 3, false, "RRR", "1"},
        {1.0, 5, false, "RRR", "1"},   {1.0, -2, false, "...", "BEREIT"}, {-1.0, 1, false, "..R", "3"},
        {-1.0, 2, false, ".RR", "2"},  {1.0, 0, true, "GGG", "LOS!"},  {-1.0, 3, true, "GGG", "LOS!"},
    };
    for (const auto& c : cases) {
        SceneTree tree;
        StartLights* g = gantry(tree);
        g->configure(c.direction);
        g->show_count(c.red, c.green);
        EXPECT_EQ(lit(g), c.lamps) << c.direction << " " << c.red;
        EXPECT_EQ(shown(g), c.text) << c.direction << " " << c.red;
        EXPECT_EQ(g->display(0)->get_modulate(), c.green ? StartLights::LAMP_GREEN : StartLights::DISPLAY_COLOR);
    }
}

TEST(StartLights, AfterTheStartTheDisplayShowsTheTeam) {
    SceneTree tree;
    StartLights* g = gantry(tree);
    g->show_count(0);
    EXPECT_EQ(shown(g), "BEREIT");
    g->show_count(0, true);
    g->show_count(0);
    EXPECT_EQ(shown(g), "QUIMO RACING");
    EXPECT_EQ(lit(g), "...");
    // The started flag is never cleared.
    g->configure(-1.0);
    EXPECT_EQ(shown(g), "QUIMO RACING");
    EXPECT_TRUE(g->has_started());
    EXPECT_TRUE(g->is_reversed());
}

TEST(StartLights, FinishArrivalGlowsAndRestartsForEachCar) {
    SceneTree tree;
    StartLights* g = gantry(tree);
    g->show_count(0, true);
    for (int s = 0; s < 2; ++s) EXPECT_DOUBLE_EQ(g->strip_material(s)->emission_energy, 0.12);
    g->finish_arrival(2);
    EXPECT_EQ(shown(g), "ZIEL!  PLATZ 2");
    EXPECT_EQ(g->display(1)->get_modulate(), StartLights::FINISH_COLOR);
    EXPECT_DOUBLE_EQ(g->strip_material(0)->emission_energy, 2.5);
    EXPECT_EQ(g->confetti_bursts(), 0);
    for (int i = 0; i < 10; ++i) tree.process_pass(0.06);  // 0.6 s: halfway down
    EXPECT_NEAR(g->strip_material(1)->emission_energy, 2.5 - 2.38 * 0.5, 1e-6);
    for (int i = 0; i < 11; ++i) tree.process_pass(0.06);  // past 1.2 s the glow rests again
    EXPECT_DOUBLE_EQ(g->strip_material(1)->emission_energy, 0.12);
    EXPECT_EQ(shown(g), "ZIEL!  PLATZ 2");
    // A second car a second later: glow again, its own text for another 2.2 s.
    g->finish_arrival(3);
    EXPECT_DOUBLE_EQ(g->strip_material(0)->emission_energy, 2.5);
    for (int i = 0; i < 21; ++i) tree.process_pass(0.1);
    EXPECT_EQ(shown(g), "ZIEL!  PLATZ 3");
    tree.process_pass(0.2);
    EXPECT_EQ(shown(g), "QUIMO RACING");
    EXPECT_EQ(g->display(0)->get_modulate(), StartLights::DISPLAY_COLOR);
    EXPECT_FALSE(g->is_greeting());
}

TEST(StartLights, TheWinnerGetsConfettiFromBothPillars) {
    SceneTree tree;
    StartLights* g = gantry(tree);
    g->finish_arrival(1);
    EXPECT_EQ(g->confetti_bursts(), 2);
    auto* left = g->get_node_as<Node3D>("KonfettiLinks");
    auto* right = g->get_node_as<Node3D>("KonfettiRechts");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_NEAR(left->get_position().x, -11.4, 1e-9);
    EXPECT_NEAR(right->get_position().x, 11.4, 1e-9);
    // The emitters go when they are done.
    for (int i = 0; i < 40; ++i) {
        tree.process_pass(0.1);
        tree.end_of_frame();
    }
    EXPECT_EQ(g->get_node_or_null("KonfettiLinks"), nullptr);
    EXPECT_EQ(g->get_node_or_null("KonfettiRechts"), nullptr);
}

TEST(StartLights, WinterGantryKeepsLampsTextsAndInterface) {
    SceneTree tree;
    StartLights* g = gantry(tree, true);
    EXPECT_EQ(shown(g), "BEREIT");
    g->show_count(2);
    EXPECT_EQ(lit(g), "RR.");
    EXPECT_NE(g->get_node_or_null("SignalPair2"), nullptr);
    EXPECT_NE(g->get_node_or_null("WinterLichtLinks"), nullptr);
    g->finish_arrival(4);
    EXPECT_EQ(shown(g), "ZIEL!  PLATZ 4");
}

// After the merge the strips and lenses still answer to their shared materials.
TEST(StartLights, MergedPartsKeepTheSharedMaterials) {
    SceneTree tree;
    StartLights* g = gantry(tree);
    auto* merged = g->get_node_as<MeshInstance3D>("BodyAndDetails");
    ASSERT_NE(merged, nullptr);
    int strip_surfaces = 0;
    for (int s = 0; s < merged->get_mesh()->get_surface_count(); ++s) {
        auto m = merged->get_mesh()->surface_get_material(s);
        strip_surfaces += m == g->strip_material(0) || m == g->strip_material(1);
    }
    EXPECT_EQ(strip_surfaces, 2);
    // Lenses stay separate, in their holders; only the labels and lights are other direct children.
    for (Node* c : g->get_children()) {
        bool allowed = c == merged || cast<Label3D>(c) || cast<OmniLight3D>(c) ||
                       c->get_name().rfind("SignalPair", 0) == 0;
        EXPECT_TRUE(allowed) << c->get_name();
    }
}

// The chequered flags and the display's panels lie flat on the beam's faces (|z| 0.61): of each
// square and panel only its face towards the road is drawn, two triangles facing away from the beam
// (no bevels, edges or backs).
TEST(StartLights, PlatesOnTheBeamAreTheirFacesTowardsTheRoadOnly) {
    for (bool winter : {false, true}) {
        SceneTree tree;
        StartLights* g = gantry(tree, winter);
        auto* merged = g->get_node_as<MeshInstance3D>("BodyAndDetails");
        ASSERT_NE(merged, nullptr);
        int on_beam = 0;
        for (int s = 0; s < merged->get_mesh()->get_surface_count(); ++s) {
            const SurfaceArrays& a = merged->get_mesh()->surface_get_arrays(s);
            for (size_t t = 0; t + 2 < a.index_count(); t += 3) {
                auto at = [&](size_t k) { return a.positions[a.indices.empty() ? k : a.indices[k]]; };
                const glm::vec3 p0 = at(t), p1 = at(t + 1), p2 = at(t + 2), mid = (p0 + p1 + p2) / 3.0f;
                // Beyond the yellow strip's face (0.625) and within the squares' (0.63) and panel's
                // (0.635) reach.
                if (std::abs(mid.z) < 0.627f || std::abs(mid.z) > 0.64f || std::abs(mid.x) > 10.0f) continue;
                if (mid.y < 5.6f || mid.y > 6.85f) continue;
                ++on_beam;
                const glm::vec3 facing = glm::cross(p2 - p0, p1 - p0);
                EXPECT_GT(facing.z * mid.z, 0.0f) << "a plate's triangle faces the beam at " << mid.x << ", " << mid.y;
            }
        }
        // Two flags of 3 x 7 squares and a panel on each face, two triangles each.
        EXPECT_EQ(on_beam, 2 * (2 * 21 + 1) * 2) << winter;
    }
}

}  // namespace
