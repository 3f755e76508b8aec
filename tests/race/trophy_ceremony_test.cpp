// The trophy ceremony and its fireworks: the podium list, the clamped Game fields and the texts,
// Esc only once "Weiter" shows, the fireworks schedule and salvo targets, quiet shells, gold
// willows, and a node count that stays bounded over a minute of show.
#include "core/ui/awards.h"
#include "core/game/game.h"
#include "core/roster/vehicles.h"
#include "engine/input/input_event.h"
#include "engine/input/key_codes.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/gradient.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/spot_light_3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/scene/scene_registry.h"
#include "race/fireworks.h"
#include "race/race_controller.h"
#include "race/trophy_ceremony.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {
constexpr double DT = 1.0 / 60.0;

// Counts the node itself as well, so a node without children gives 1.
int count_nodes(const Node* n) {
    int total = 1;
    for (Node* c : n->get_children()) total += count_nodes(c);
    return total;
}

// One emission of the fireworks' shot signal, with `at` holding the harness clock in seconds when
// it arrived.
struct Shot {
    Vec3 target;
    std::string kind;
    Color color;
    bool quiet;
    double at;
};

// Runs a ceremony in a tree of its own and records its shells. `before` is called while the scene
// is still outside the tree, so overrides are in place when the ceremony sets itself up. The
// signal is connected only after that, so a shell fired during add_child would not be recorded.
// The connected lambda holds `this`, so an instance must not be copied or moved.
struct Ceremony {
    SceneTree tree;
    TrophyCeremony* c = nullptr;
    std::vector<Shot> shots;
    double clock = 0.0;
    explicit Ceremony(std::function<void(TrophyCeremony&)> before = nullptr) {
        auto scene = std::make_unique<TrophyCeremony>();
        if (before) before(*scene);
        c = static_cast<TrophyCeremony*>(tree.get_root()->add_child(std::move(scene)));
        c->_fireworks->shot.connect([this](Vec3 t, std::string k, Color col, bool q) {
            shots.push_back({t, k, col, q, clock});
        });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves first, so a shell is stamped with the end of the step that fired it:
            // one from frame 96 gets 96 / 60 = 1.6 s, give or take the rounding of the sum.
            clock += DT;
            tree.process_pass(DT);
            tree.end_of_frame();
        }
    }
};

// Game is shared by the whole process and the ceremony reads these fields, so a test sets them
// back before building one. The world counts from 0 and the rank from 1; difficulty 1 is the one
// shown as "Mittel".
void reset_game() {
    Game& g = Game::instance();
    g.ceremony_world = 0;
    g.ceremony_rank = 1;
    g.ceremony_podium.clear();
    g.ceremony_paints.clear();
    g.ceremony_unlocks.clear();
    g.difficulty = 1;
}
}  // namespace

TEST(TrophyCeremony, PodiumFillsAndClamps) {
    Rng rng(3);
    const std::string first = Vehicles::LIST[0].id, second = Vehicles::LIST[1].id;
    struct Case {
        std::vector<std::string> podium, vehicles, expect_prefix;
    };
    // In order: nothing known puts "kart" first; without a podium the player's vehicle leads; a
    // given podium keeps its order; a duplicate in it is kept, not replaced; a fourth entry is
    // dropped.
    for (const Case& k : {Case{{}, {}, {"kart"}}, Case{{}, {second}, {second}}, Case{{first, second}, {}, {first, second}},
                          Case{{first, first}, {}, {first, first}},
                          Case{{first, second, first, second}, {}, {first, second, first}}}) {
        // The free places are drawn at random, so each case is repeated on the same running
        // generator to see several draws.
        for (int round = 0; round < 5; ++round) {
            const std::vector<std::string> ids = TrophyCeremony::podium_ids(k.podium, k.vehicles, rng);
            ASSERT_EQ(ids.size(), 3u);
            for (size_t i = 0; i < k.expect_prefix.size() && i < 3; ++i) EXPECT_EQ(ids[i], k.expect_prefix[i]);
            // Filled places are other catalogue vehicles.
            for (size_t i = k.podium.empty() ? 1 : k.podium.size(); i < 3; ++i) {
                // A count of 1 means the drawn vehicle matches neither a given place nor another
                // drawn one. Only drawn places are held to this, since a given podium may repeat
                // itself.
                EXPECT_EQ(std::count(ids.begin(), ids.end(), ids[i]), 1) << ids[i];
                EXPECT_EQ(Vehicles::find(ids[i]).id, ids[i]);
            }
        }
    }
}

TEST(TrophyCeremony, ClampsTheGameFieldsAndWritesItsTexts) {
    reset_game();
    Game& g = Game::instance();
    // Both values lie outside their range on purpose: rank 0 is raised to 1 and world 9 lowered to
    // 3, the index behind "Welt 4".
    g.ceremony_rank = 0;
    g.ceremony_world = 9;
    g.ceremony_unlocks = {"Neues Auto", "Welt 4"};
    {
        Ceremony c;
        EXPECT_EQ(c.c->_rank, 1);
        EXPECT_EQ(c.c->_world, 3);
        ASSERT_TRUE(c.c->_unlocked);
        EXPECT_EQ(c.c->_unlocked->get_text(), "NEU FREIGESCHALTET:  Neues Auto  \u00b7  Welt 4");
        // The ceremony takes the unlocks out of Game when it shows them, so the next one does not
        // announce them again.
        EXPECT_TRUE(g.ceremony_unlocks.empty());
        EXPECT_EQ(c.c->_title->get_text(), "GOLD-POKAL!  \u00b7  MITTEL");
        EXPECT_EQ(c.c->_subtitle->get_text(),
                  "Grand Prix Welt 4: " + Game::WORLDS[3] + "  \u00b7  Mittel  \u00b7  1. Platz in der Gesamtwertung");
        EXPECT_NEAR(c.c->_trophy_low, 4.9, 1e-9);
    }
    g.ceremony_rank = 4;
    g.ceremony_world = -2;
    // The override has to go in through the hook, because the subtitle is written while the scene
    // enters the tree.
    Ceremony low([](TrophyCeremony& t) { t.subtitle_override = "Online-Pokal"; });
    EXPECT_EQ(low.c->_rank, 3);
    EXPECT_EQ(low.c->_world, 0);
    // The unlocks were not set again after the first ceremony emptied them, and with an empty list
    // the label is not created at all. Code that uses _unlocked must allow for null.
    EXPECT_EQ(low.c->_unlocked, nullptr);
    // rfind with position 0 can only match at the start, so this tests the beginning of the title
    // and leaves the rest open.
    EXPECT_EQ(low.c->_title->get_text().rfind("BRONZE-POKAL!", 0), 0u);
    EXPECT_EQ(low.c->_subtitle->get_text(), "Online-Pokal");
    EXPECT_NEAR(low.c->_trophy_low, 3.6, 1e-9);
    EXPECT_NEAR(low.c->_trophy->get_position().x, 5.6, 1e-9);
    reset_game();
}

TEST(TrophyCeremony, SpotlightBeamsAreLightShaftsInTheirLightsColour) {
    reset_game();
    Ceremony c;
    ASSERT_EQ(c.c->_beams.size(), 4u);
    for (size_t i = 0; i < c.c->_beams.size(); ++i) {
        auto* beam = c.c->_beams[i]->find_child_as<MeshInstance3D>("Lichtkegel", false);
        auto* lamp = c.c->_beams[i]->find_child_as<SpotLight3D>("Licht", false);
        ASSERT_TRUE(beam && lamp) << i;
        auto shaft = std::dynamic_pointer_cast<ShaderMaterial>(beam->get_material_override());
        ASSERT_TRUE(shaft) << i;
        EXPECT_EQ(shaft->get_program_name(), "light_shaft");
        EXPECT_EQ(shaft->get_shader_parameter("color").as_color(), lamp->light_color) << i;
        EXPECT_NEAR(shaft->get_shader_parameter("strength").as_float(), 0.2, 1e-6);
        EXPECT_EQ(beam->get_cast_shadows_setting(), GeometryInstance3D::ShadowCasting::OFF);
        // Narrow at the lamp, wide 20 m out along the light's -Z; the shader takes the narrow end
        // to be the mesh's +Y.
        const auto& positions = beam->get_mesh()->surface_get_arrays(0).positions;
        ASSERT_FALSE(positions.empty());
        int at_lamp = 0, far_out = 0;
        for (const glm::vec3& p : positions) {
            const Vec3 q = beam->get_transform().xform(Vec3(p));  // in the lamp's space
            // The distance from the beam's axis. It grows from 0.2 at the lamp to 5.2 at 20 m, a
            // slope of 5 / 20 = 0.25; points between the two ends are checked for depth only.
            const double r = std::hypot(q.x, q.y);
            EXPECT_LE(q.z, 1e-3);
            EXPECT_GE(q.z, -20.0 - 1e-3);
            if (q.z > -0.01) {
                ++at_lamp;
                EXPECT_NEAR(r, 0.2, 1e-3);
                // This reads p, the point in the mesh's own space, and not q: the shader's rule
                // about the narrow end applies before the beam is turned into place.
                EXPECT_GT(p.y, 0.0f);
            } else if (q.z < -19.99) {
                ++far_out;
                EXPECT_NEAR(r, 5.2, 1e-3);
            }
        }
        // Without these counts the radius checks would pass unseen if no point lay at one of the
        // ends.
        EXPECT_GT(at_lamp, 0) << i;
        EXPECT_GT(far_out, 0) << i;
    }
}

TEST(TrophyCeremony, TextsFadeInAtTheirTimeAndStayOverTheShow) {
    // At 60 frames a second and at a choppy 15.
    for (double step : {DT, 4 * DT}) {
        reset_game();
        Game::instance().ceremony_unlocks = {"Gold-Lackierung"};
        Ceremony c;
        // A missing label gives -1, which fails the checks below instead of crashing on a null
        // pointer.
        auto alpha = [](Label* l) { return l ? l->get_modulate().a : -1.0f; };
        auto run = [&](double seconds) {
            // Rounding matters, since a quotient that lands a hair under a whole number would lose
            // a step if it were cut. At the coarse step 1.8 s is 27 passes and the run up to frame
            // 200 another 23, so both rates reach the same moment.
            for (int i = 0; i < int(std::lround(seconds / step)); ++i) {
                c.clock += step;
                c.tree.process_pass(step);
                c.tree.end_of_frame();
            }
        };
        run(1.8);
        EXPECT_EQ(alpha(c.c->_title), 0.0f) << "transparent until the cup has nearly landed";
        EXPECT_FALSE(c.c->_button->is_visible());
        run(200 * DT - 1.8);  // frame 200
        for (Label* l : {c.c->_title, c.c->_subtitle}) EXPECT_FLOAT_EQ(alpha(l), 1.0f) << step;
        // The unlock line starts 0.9 s later and takes 0.6 s: nearly there.
        EXPECT_GT(alpha(c.c->_unlocked), 0.9f);
        EXPECT_LT(alpha(c.c->_unlocked), 1.0f);
        EXPECT_TRUE(c.c->_button->is_visible());
        // Focus can only be asked for where the tree has a Gui; without one this check passes.
        EXPECT_TRUE(c.c->_button->has_focus() || !Gui::find(c.tree));
        // A long stretch of show must neither fade the texts out again nor hide them or the
        // button.
        run(20.0);
        for (Label* l : {c.c->_title, c.c->_subtitle, c.c->_unlocked}) {
            EXPECT_FLOAT_EQ(alpha(l), 1.0f) << step;
            EXPECT_TRUE(l->is_visible_in_tree());
        }
        EXPECT_TRUE(c.c->_button->is_visible_in_tree());
    }
}

TEST(TrophyCeremony, EscContinuesOnlyOnceWeiterShows) {
    reset_game();
    int done = 0;
    // on_done is replaced before the scene enters the tree, so finishing only counts up and the
    // ceremony stays alive for the checks that follow.
    Ceremony c([&done](TrophyCeremony& t) { t.on_done = [&done] { ++done; }; });
    c.frames(60);
    c.tree.push_input(InputEvent::make_key(KEY_ESCAPE, true));
    c.tree.push_input(InputEvent::make_key(KEY_ESCAPE, false));
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(c.c->_button->is_visible());
    // Brings the show to about 2.7 s. The key press at 1 s must have been dropped, not stored
    // until the button appears.
    c.frames(int(1.7 / DT));
    EXPECT_TRUE(c.c->_button->is_visible());
    c.tree.push_input(InputEvent::make_key(KEY_ESCAPE, true));
    c.tree.push_input(InputEvent::make_key(KEY_ESCAPE, false));
    // Press and release were both sent, yet the count rises by one. It does so without another
    // frame, so on_done is called while the input is being handled.
    EXPECT_EQ(done, 1);
    c.c->_button->pressed.emit();
    // The button leads to the same callback, and the first call does not block a second, so an
    // on_done handler has to cope with being called again.
    EXPECT_EQ(done, 2);
}

TEST(TrophyCeremony, FireworksScheduleAndSalvoTargets) {
    reset_game();
    Ceremony c;
    c.frames(int(1.55 / DT));
    EXPECT_TRUE(c.shots.empty()) << "the first shell goes up at 1.6 s";
    c.frames(int(30.0 / DT));
    ASSERT_FALSE(c.shots.empty());
    EXPECT_GE(c.shots.front().at, 1.6 - 1e-9);
    // Loud single shells go to the sky behind the podium.
    int singles = 0;
    // Shells are sorted by loudness alone, so the one loud shell of a salvo is counted here too
    // and must lie in the same depth range, 3 units of scatter included.
    for (const Shot& s : c.shots) {
        if (s.quiet || s.at < 1.6) continue;
        ++singles;
        EXPECT_GE(s.target.z, -40.0 - 3.0);
        EXPECT_LE(s.target.z, -24.0 + 3.0);
    }
    EXPECT_GT(singles, 20);
    // The landing salvo: 7 shells of one kind and colour from left to right, one of them loud.
    std::vector<Shot> landing;
    for (const Shot& s : c.shots)
        if (s.at >= TrophyCeremony::INTRO && s.at < TrophyCeremony::INTRO + 0.6 && s.target.y > 17.0 && s.quiet)
            landing.push_back(s);
    // Seven shells less the loud one leave six. More are allowed, because another quiet shell may
    // fall into the same 0.6 s.
    EXPECT_GE(landing.size(), 6u);
    EXPECT_GT(c.c->_next_salvo, TrophyCeremony::INTRO + 9.0);

    for (int count : {5, 6, 7}) {
        const double width = 44.0;
        const Vec3 center(0, 18, -32);
        // The row is centred, so a width of 44 runs from x = -22 to 22 whatever the count. Its
        // ends stay at the centre's height.
        EXPECT_NEAR(Fireworks::salvo_target(center, width, count, 0).x, -22.0, 1e-9);
        EXPECT_NEAR(Fireworks::salvo_target(center, width, count, count - 1).x, 22.0, 1e-9);
        EXPECT_NEAR(Fireworks::salvo_target(center, width, count, 0).y, 18.0, 1e-9);
        // The row arches by 6 at its middle, from 18 to 24. With 6 shells none stands exactly in
        // the middle, so the peak is checked for odd counts only.
        if (count % 2 == 1) {
            EXPECT_NEAR(Fireworks::salvo_target(center, width, count, count / 2).y, 24.0, 1e-9);
        }
        SceneTree tree;
        auto* fw = tree.get_root()->create_child<Fireworks>();
        std::vector<bool> quiet;
        std::set<std::string> kinds;
        fw->shot.connect([&](Vec3, std::string k, Color, bool q) {
            quiet.push_back(q);
            kinds.insert(k);
        });
        fw->salvo(center, width, count);
        // The shells do not have to leave in the same frame; one second is enough for all 7 of the
        // largest salvo.
        for (int i = 0; i < 60; ++i) tree.process_pass(DT);
        ASSERT_EQ(int(quiet.size()), count);
        EXPECT_EQ(std::count(quiet.begin(), quiet.end(), false), 1);
        // Shells are reported in their order along the row, so the loud one is found by index: 2
        // of 5, 3 of 6 and 3 of 7. With an even count it is the later of the two middle ones.
        EXPECT_FALSE(quiet[size_t(count / 2)]);
        EXPECT_EQ(kinds.size(), 1u);
    }
}

TEST(TrophyCeremony, QuietShellsAndGoldWillows) {
    SceneTree tree;
    auto* fw = tree.get_root()->create_child<Fireworks>();
    std::vector<std::string> sounds;
    fw->sounded.connect([&](std::string s) { sounds.push_back(s); });
    std::vector<Color> colors;
    fw->shot.connect([&](Vec3, std::string, Color c, bool) { colors.push_back(c); });
    fw->shoot(Vec3(0, 20, -30), "crackle", Color(0, 0, 0, 0), true);
    // Five seconds cover the climb and the burst, so a sound that came late would be caught as
    // well.
    for (int i = 0; i < 5 * 60; ++i) tree.process_pass(DT), tree.end_of_frame();
    EXPECT_TRUE(sounds.empty());
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_GT(colors[0].a, 0.0f) << "a colour with alpha 0 is drawn at random";
    fw->shoot(Vec3(0, 20, -30), "crackle", Fireworks::COLORS[0], false);
    for (int i = 0; i < 5 * 60; ++i) tree.process_pass(DT), tree.end_of_frame();
    // The quiet shell left the list empty, so these sounds all come from the loud one, and each
    // may be heard only once.
    for (const char* s : {"rocket_whistle", "firework_boom", "crackle"})
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), s), 1) << s;

    // New effects are appended as children, so the count before the burst is the index of the
    // first node it adds. Any frame run in between could remove older effects and shift that
    // index.
    const int first = fw->get_child_count();
    fw->burst(Vec3(0, 20, 0), "willow", Fireworks::COLORS[2], true);
    auto* willow = dynamic_cast<CpuParticles3D*>(fw->get_child(first));
    ASSERT_TRUE(willow);
    // The sparks turn to three times GOLD at 0.55 of the ramp although COLORS[2] was passed in.
    EXPECT_NEAR(willow->get_color_ramp()->sample(0.55).r, 3 * Fireworks::GOLD.r, 1e-5);
    EXPECT_NEAR(willow->get_color_ramp()->sample(0.55).b, 3 * Fireworks::GOLD.b, 1e-5);
    // An unknown kind bursts like a peony: one shell of 140 sparks.
    const int before = fw->get_child_count();
    fw->burst(Vec3(0, 20, 0), "rad", Fireworks::COLORS[2], true);
    auto* peony = dynamic_cast<CpuParticles3D*>(fw->get_child(before));
    ASSERT_TRUE(peony);
    EXPECT_EQ(peony->get_amount(), 140);
    // A fountain without a time runs until stopped.
    CpuParticles3D* f = fw->fountain(Vec3(0), 0.0, 1.0);
    for (int i = 0; i < 10 * 60; ++i) tree.process_pass(DT), tree.end_of_frame();
    EXPECT_TRUE(f->is_emitting());
}

TEST(TrophyCeremony, NodeCountStaysBoundedOverAMinute) {
    reset_game();
    Ceremony c;
    // The baseline is taken well after the landing, when the texts, the button and the running
    // show are already counted.
    c.frames(int(15.0 / DT));
    const int early = count_nodes(c.c);
    int most = 0;
    for (int s = 0; s < 45; ++s) {
        c.frames(60);
        // One sample a second catches growth, not a short peak between two samples.
        most = std::max(most, count_nodes(c.c));
    }
    const int late = count_nodes(c.c);
    // The peak may swing further than the final count because salvos come and go. A leak of 3
    // nodes a second would add 135 over the 45 s and break the limit of 120 below.
    EXPECT_LT(most, early + 200);
    EXPECT_LT(late, early + 120);
    // The fireworks node itself never holds more than a few dozen live effects.
    EXPECT_LT(c.c->_fireworks->get_child_count(), 120);
}

TEST(TrophyCeremony, TheRaceSendsTheGrandPrixToTheCeremony) {
    // Registration comes first because the scene is then looked up by its name. It is only built,
    // not put into a tree, and a null result would fail the cast check as well.
    RaceController::register_scene();
    std::unique_ptr<Node> scene = SceneRegistry::instantiate(RaceController::CEREMONY_SCENE);
    EXPECT_NE(dynamic_cast<TrophyCeremony*>(scene.get()), nullptr);
}
