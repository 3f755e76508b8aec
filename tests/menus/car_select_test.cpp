// The vehicle select: rows of every kind, browsing and changing, input per device with the stick
// guard and key repeats, confirming and taking it back, what is written into Game, the camera
// framing, the stat bars and the layout fit.
#include "core/game/tuning.h"
#include "engine/input/key_codes.h"
#include "engine/render/camera_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "menus/stat_pips.h"
#include "models/paint_jobs.h"
#include "tests/menus/car_select_fixture.h"
#include "toolkit/kit.h"
#include "vehicle/specials.h"

#include <cmath>

namespace {

// All state and helpers come from the fixture. Its open() overwrites `cs` without freeing the
// previous screen, which is why several tests call queue_free() and settle() before they open the
// next one.
class CarSelectTest : public CarSelectFixture {};

constexpr double DEG = PI / 180.0;

// --- Rows

TEST_F(CarSelectTest, RowsFollowTheVehicleItsPlacesAndTheProgress) {
    // The kinds are compared as whole lists, so their order counts too. A tuning kind ends in its
    // zero-based place, whether it is open or locked.
    const struct {
        const char* vehicle;
        bool progress;
        int difficulty;
        std::vector<std::string> kinds;
    } cases[] = {
        // No tuning places: the line says so and offers nothing.
        {"racecar", false, 1, {"vehicle", "paint", "special"}},
        // Places the vehicle has but the progress has not opened: locked rows, still in the list.
        {"kart", false, 0, {"vehicle", "paint", "special", "tune_locked0", "tune_locked1", "tune_locked2"}},
        // The difficulty limits the usable places: one on "Mittel", all on "Schwer".
        {"kart", true, 1, {"vehicle", "paint", "special", "tune0", "tune_locked1", "tune_locked2"}},
        {"kart", true, 2, {"vehicle", "paint", "special", "tune0", "tune1", "tune2"}},
        {"taxi", true, 2, {"vehicle", "paint", "special", "tune0", "tune1"}},
        {"police", true, 2, {"vehicle", "paint", "special", "tune0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vehicle) + (c.progress ? " with progress" : " fresh") + " on " + std::to_string(c.difficulty));
        // The records are a singleton that outlives the screen, so progress from the case before
        // would leak into this one.
        fresh_records();
        if (c.progress) open_everything();
        // The choices have to be in Game before open(), because the screen takes its starting
        // vehicle from there.
        game().difficulty = c.difficulty;
        game().vehicles = {c.vehicle};
        open();
        EXPECT_EQ(slot().vehicle_id(), c.vehicle);
        EXPECT_EQ(kinds(), c.kinds);
        const int usable = Tuning::usable(c.vehicle, c.difficulty);
        // The tuning list holds the usable places and not the locked ones: the kart on difficulty
        // 1 has one entry beside two locked rows. The lookup by place() further down relies on
        // this.
        EXPECT_EQ(int(slot().tuning.size()), usable);
        for (auto* r : slot().rows) {
            // The vehicle, paint and special rows have a negative place and must not be used as an
            // index into the tuning.
            if (r->place() < 0) continue;
            // rfind with position 0 tests for a prefix, so "tune_locked1" matches and "tune1" does
            // not.
            if (r->kind.rfind("tune_locked", 0) == 0) {
                EXPECT_TRUE(r->locked);
                // Places count from zero in the code and from one on the screen: tune_locked1
                // reads "Platz 2".
                EXPECT_EQ(r->value->get_text(), "Platz " + std::to_string(r->place() + 1));
                EXPECT_EQ(cs->info_text(slot(), *r), Tuning::place_hint(c.vehicle, r->place(), c.difficulty));
            } else {
                const TuningPart* part = Tuning::part(slot().tuning[size_t(r->place())]);
                ASSERT_NE(part, nullptr);
                EXPECT_EQ(r->value->get_text(), part->title);
                EXPECT_EQ(cs->info_text(slot(), *r), "Tuning " + std::to_string(r->place() + 1) + ": " + part->text);
            }
        }
        auto* none = slot().rows_box->find_child_as<Label>("KeinTuning");
        // The line depends on the places the vehicle has, not on those that are open. The fresh
        // kart, with all three locked, must not show it.
        EXPECT_EQ(none != nullptr, Tuning::slots_of(c.vehicle) == 0);
        if (none) {
            EXPECT_EQ(none->get_text(), "Kein Tuning nötig – schon ganz vorne mit dabei");
        }
        // The freeing is deferred, so settle() has to run before the next case opens its screen;
        // `cs` dangles until then.
        cs->queue_free();
        settle();
    }
}

TEST_F(CarSelectTest, ALockedVehicleOffersOnlyItsRowWithTheHintAndCannotBeConfirmed) {
    open();
    // Browsing may stop on a locked vehicle so that its hint can be read. A stored choice may not,
    // as the end of this test shows.
    choose_vehicle("buggy");
    const VehicleRow& buggy = Vehicles::find("buggy");
    ASSERT_FALSE(Unlocks::vehicle_open(buggy));
    // kinds() reads `rows`, the ones a player can step through, while row_of() searches `shown`.
    // That is why the paint row is still found below although it is missing from this list.
    EXPECT_EQ(kinds(), std::vector<std::string>{"vehicle"});
    EXPECT_EQ(slot().info->get_text(), Unlocks::vehicle_hint(buggy));
    // The rest is there but faded and empty.
    EXPECT_EQ(row_of("paint")->value->get_text(), "");
    EXPECT_LT(row_of("paint")->get_modulate().a, 0.5f);
    EXPECT_EQ(row_of("special")->counter->get_text(), "");
    EXPECT_NE(slot().preview->get_self_modulate(), Color(1, 1, 1, 1)) << "a dark silhouette";
    key(KEY_ENTER);
    EXPECT_FALSE(slot().confirmed);
    EXPECT_TRUE(scenes.empty());
    // A stored vehicle that is locked now falls back to the racecar.
    cs->queue_free();
    settle();
    game().vehicles = {"buggy"};
    open();
    EXPECT_EQ(slot().vehicle_id(), "racecar");
}

TEST_F(CarSelectTest, BrowsingWrapsAndResetsSpecialAndTuningButPaintKeepsThem) {
    // Full progress opens all four paints, and difficulty 2 opens all three of the kart's places.
    // With less, the stored tuning would not survive the opening and there would be nothing to
    // reset.
    open_everything();
    game().difficulty = 2;
    game().vehicles = {"kart"};
    game().specials = {"emp"};
    game().tunings = {{"fahrwerk", "fahrwerk", "fahrwerk"}};
    open();
    EXPECT_EQ(slot().special, "emp");
    EXPECT_EQ(slot().tuning, (std::vector<std::string>{"fahrwerk", "fahrwerk", "fahrwerk"}));
    EXPECT_EQ(row_of("special")->counter->get_text(), "") << "not the kart's own";
    // The paint: the vehicle, special and tuning stay.
    auto* paint = row_of("paint");
    ASSERT_EQ(PaintJobs::available().size(), 4u);
    EXPECT_EQ(paint->counter->get_text(), "1/4");
    // No paint was stored, so the screen starts on the standard one at 1/4; one step left wraps to
    // 4/4, which is gold.
    cs->_change(slot(), paint, -1);
    EXPECT_EQ(slot().paint, "gold");
    EXPECT_EQ(row_of("paint")->counter->get_text(), "4/4");
    EXPECT_EQ(slot().special, "emp");
    EXPECT_EQ(slot().tuning[0], "fahrwerk");
    // The first vehicle stepped left reaches the sixteenth; its own special and default tuning.
    ASSERT_EQ(slot().index, 0);
    cs->_change(slot(), slot().rows.front(), -1);
    EXPECT_EQ(slot().index, int(Vehicles::LIST.size()) - 1);
    EXPECT_EQ(row_of("vehicle")->counter->get_text(), "16/16");
    // One step right from index 15 wraps to 0. The kart comes back with its own special and
    // default parts, not the stored "emp" and "fahrwerk": a vehicle step resets them and remembers
    // nothing.
    cs->_change(slot(), slot().rows.front(), 1);
    EXPECT_EQ(slot().vehicle_id(), "kart");
    EXPECT_EQ(slot().special, Vehicles::find("kart").special);
    EXPECT_EQ(row_of("special")->counter->get_text(), "★");
    EXPECT_EQ(slot().tuning, Tuning::default_parts(Vehicles::find("kart"), 3));
    // Specials wrap through the whole table: left of the first is the last.
    slot().special = Specials::KEYS.front();
    cs->_change(slot(), row_of("special"), -1);
    EXPECT_EQ(slot().special, Specials::KEYS.back());
    // A tuning place steps through the parts.
    CarSelect::Row* tune = row_of("tune1");
    // Copied first, because the step overwrites the entry.
    const std::string before = slot().tuning[1];
    cs->_change(slot(), tune, 1);
    // The position is looked up so that the test does not depend on which part is the default.
    // From position 2 the next is (2 + 1) % 3 = 0; the 3 has to match the length of ORDER.
    const int at = int(std::find(Tuning::ORDER.begin(), Tuning::ORDER.end(), before) - Tuning::ORDER.begin());
    EXPECT_EQ(slot().tuning[1], Tuning::ORDER[size_t((at + 1) % 3)]);
}

TEST_F(CarSelectTest, WithOnlyTheStandardPaintThePaintRowIsLocked) {
    open();
    auto* paint = row_of("paint");
    // A precondition: with a second paint open the row would not be locked, and the checks below
    // would mean nothing.
    ASSERT_EQ(PaintJobs::available(), std::vector<std::string>{"standard"});
    EXPECT_TRUE(paint->locked);
    EXPECT_EQ(paint->counter->get_text(), "");
    EXPECT_EQ(paint->value->get_text(), PaintJobs::title("racecar", "standard"));
    // A locked row can still be selected, and its info line then tells how to open it. Changing
    // it, as the right arrow tries below, does nothing.
    key(KEY_DOWN);
    EXPECT_EQ(slot().info->get_text(), "Weitere Lackierungen: Grand Prix in Welt 4");
    key(KEY_RIGHT);
    EXPECT_EQ(slot().paint, "standard");
    // A stored paint that is not available now falls back to the standard.
    cs->queue_free();
    settle();
    game().paints = {"gold"};
    open();
    EXPECT_EQ(slot().paint, "standard");
}

TEST_F(CarSelectTest, PaintIconsTakeTheirTwoColours) {
    EXPECT_EQ(CarSelect::paint_icon("kart", "gold").first, Color::html("fbbc46"));
    EXPECT_EQ(CarSelect::paint_icon("kart", "sonder").second, Color(1.0f, 0.76f, 0.18f));
    // Takes whatever vehicle comes first in the table, so a changed colour or entry does not break
    // the test.
    const auto it = PaintJobs::COLORS.begin();
    ASSERT_NE(it, PaintJobs::COLORS.end());
    EXPECT_EQ(CarSelect::paint_icon(it->first, "zweite").first, Color::html(it->second.first));
    // A vehicle without an entry gets a plain grey instead of failing.
    EXPECT_EQ(CarSelect::paint_icon("kein_fahrzeug", "zweite").first, Color::html("dddddd"));
}

// --- Input

TEST_F(CarSelectTest, KeysMoveAndChangeRepeatsMoveButNeverConfirm) {
    open();
    EXPECT_EQ(slot().row, 0);
    key(KEY_DOWN);
    key(KEY_DOWN);
    EXPECT_EQ(slot().row, 2);
    key(KEY_UP, true);  // a repeat of a held key moves too
    EXPECT_EQ(slot().row, 1);
    // Movement follows the driving keys as well as the arrows: S, bound to brake, goes down, and
    // W, bound to accelerate, goes up.
    key(KEY_S, true);
    EXPECT_EQ(slot().row, 2) << "the brake key is down";
    // The fresh racecar has three rows, so 2 is the last index. Rows stop at the ends, whereas the
    // values inside a row wrap around.
    key(KEY_DOWN);
    EXPECT_EQ(slot().row, 2) << "the list ends";
    key(KEY_W);
    key(KEY_W);
    EXPECT_EQ(slot().row, 0);
    key(KEY_D, true);
    // The default racecar stands at index 1, so one step right gives 2. A repeat changes a value
    // as well as moving between rows.
    EXPECT_EQ(slot().vehicle_id(), Vehicles::LIST[2].id);
    for (int k : {KEY_ENTER, KEY_KP_ENTER, KEY_SPACE}) {
        // If repeats confirmed, a key still held down from the menu before would start the race at
        // once.
        key(k, true);
        EXPECT_FALSE(slot().confirmed) << k;
    }
    // A pad event reaches no keyboard player.
    pad_button(0, PAD_BUTTON_DPAD_DOWN);
    EXPECT_EQ(slot().row, 0);
    for (int k : {KEY_ENTER, KEY_KP_ENTER, KEY_SPACE}) {
        key(k);
        EXPECT_TRUE(slot().confirmed) << k;
        EXPECT_EQ(scenes, std::vector<std::string>{CarSelect::RACE_SCENE});
        // Ready refuses moves and changes.
        const int vehicle = slot().index;
        key(KEY_RIGHT);
        EXPECT_EQ(slot().index, vehicle);
        scenes.clear();
        cs->queue_free();
        settle();
        // The list is emptied on both sides of settle(), so nothing noted while the old screen
        // goes away is counted for the next key.
        scenes.clear();
        open();
    }
}

TEST_F(CarSelectTest, TheStickStepsAtMostOnceInItsDelay) {
    open({"pad:0"});
    // Just pushes the event. The delay runs down in the frame() calls, so each waiting time below
    // is set by the test.
    auto axis = [&](int a, double v) { tree.push_input(InputEvent::make_pad_axis(0, a, v)); };
    axis(PAD_AXIS_LEFT_Y, 0.5);
    EXPECT_EQ(slot().row, 0) << "under 0.6 is no step";
    axis(PAD_AXIS_LEFT_Y, 0.9);
    EXPECT_EQ(slot().row, 1);
    axis(PAD_AXIS_LEFT_Y, 1.0);
    EXPECT_EQ(slot().row, 1) << "within the delay";
    // Ten frames make 0.2 s, and the stick is still held off. The 0.03 s further down brings it to
    // 0.23 s and the step goes through, so the delay ends between the two. The stick stays at 1.0
    // throughout: it need not return to the centre before it steps again.
    for (int i = 0; i < 10; ++i) frame(0.02);  // 0.2 s
    axis(PAD_AXIS_LEFT_Y, 1.0);
    EXPECT_EQ(slot().row, 1);
    frame(0.03);
    axis(PAD_AXIS_LEFT_Y, 1.0);
    EXPECT_EQ(slot().row, 2);
    frame(0.3);
    axis(PAD_AXIS_LEFT_Y, -0.8);
    EXPECT_EQ(slot().row, 1);
    frame(0.3);
    axis(PAD_AXIS_LEFT_X, 0.7);  // stepping the paint row (locked: nothing changes)
    EXPECT_EQ(slot().paint, "standard");
    axis(PAD_AXIS_RIGHT_Y, 1.0);
    EXPECT_EQ(slot().row, 1) << "the right stick does nothing";
    // The D-pad steps once per press; confirm and Start confirm.
    pad_button(0, PAD_BUTTON_DPAD_UP);
    // The D-pad does not wait for the stick's delay, although the stick has only just stepped.
    EXPECT_EQ(slot().row, 0);
    pad_button(0, PAD_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(slot().index, 2);
    pad_button(0, PAD_BUTTON_START);
    EXPECT_TRUE(slot().confirmed);
}

TEST_F(CarSelectTest, TwoPlayersFinishWhenTheSecondConfirmsInEitherOrder) {
    for (bool keyboard_first : {true, false}) {
        SCOPED_TRACE(keyboard_first ? "keyboard first" : "pad first");
        scenes.clear();
        // The first round writes "suv" into Game for the second player. Without setting both
        // vehicles again, the second round would start from there and step to a different one.
        game().vehicles = {"racecar", "police"};
        open({"keyboard", "pad:0"});
        ASSERT_EQ(cs->slots().size(), 2u);
        EXPECT_EQ(slot(1).vehicle_id(), "police");
        EXPECT_EQ(slot(1).color, CarSelect::PLAYER_COLORS[1]);
        // The pad player changes their vehicle; the keyboard player's stays.
        pad_button(0, PAD_BUTTON_DPAD_RIGHT);
        EXPECT_EQ(slot(1).vehicle_id(), "suv");
        EXPECT_EQ(slot(0).vehicle_id(), "racecar");
        auto confirm = [&](bool keyboard) {
            if (keyboard) key(KEY_ENTER);
            else pad_button(0, Controls::PAD_CONFIRM);
        };
        confirm(keyboard_first);
        EXPECT_TRUE(slot(keyboard_first ? 0 : 1).confirmed);
        EXPECT_FALSE(slot(keyboard_first ? 1 : 0).confirmed);
        EXPECT_TRUE(slot(keyboard_first ? 0 : 1).ready_badge->is_visible());
        // The first one takes it back with their own back input and confirms again.
        if (keyboard_first) key(KEY_ESCAPE);
        else pad_button(0, Controls::PAD_BACK);
        // For a player who is ready, back undoes the confirmation and the screen stays. The same
        // input from a player who is not ready leaves the screen.
        EXPECT_FALSE(slot(keyboard_first ? 0 : 1).confirmed);
        EXPECT_TRUE(scenes.empty()) << "taking back leaves nobody";
        confirm(keyboard_first);
        // Lets a scene change asked for too early actually happen, so that the empty list proves
        // something.
        settle();
        EXPECT_TRUE(scenes.empty());
        confirm(!keyboard_first);
        settle();
        EXPECT_EQ(scenes, std::vector<std::string>{CarSelect::RACE_SCENE});
        // The lists are ordered by player and not by who confirmed first, so both rounds expect
        // the same result.
        EXPECT_EQ(game().vehicles, (std::vector<std::string>{"racecar", "suv"}));
        EXPECT_EQ(game().specials, (std::vector<std::string>{Vehicles::find("racecar").special, Vehicles::find("suv").special}));
        EXPECT_EQ(game().paints, (std::vector<std::string>{"standard", "standard"}));
        EXPECT_EQ(game().tunings.size(), 2u);
    }
}

TEST_F(CarSelectTest, BackOfAnUnconfirmedPlayerLeavesForBoth) {
    open({"keyboard", "pad:0"});
    key(KEY_ENTER);  // the keyboard player is ready
    // The pad player has not confirmed, so back means leaving, and the other player being ready
    // does not hold the screen.
    pad_button(0, Controls::PAD_BACK);
    settle();
    EXPECT_EQ(scenes, std::vector<std::string>{CarSelect::TRACK_SELECT_SCENE});
}

TEST_F(CarSelectTest, TheFinishStartsAPendingGrandPrixOrTheBattle) {
    open_everything();
    game().gp_pending = true;
    game().gp_world = 1;
    game().difficulty = 2;
    game().vehicles = {"kart"};
    // Four parts are stored, but the kart has three places even with everything open, so the last
    // one has to be dropped.
    game().tunings = {{"motor", "motor", "motor", "motor"}};
    open();
    key(KEY_ENTER);
    settle();
    // The finish turns the pending flag into a running Grand Prix. The world check below shows
    // that it started from gp_world.
    EXPECT_FALSE(game().gp_pending);
    EXPECT_TRUE(game().grand_prix);
    EXPECT_EQ(game().track().world, 1);
    EXPECT_EQ(game().tunings, (std::vector<std::vector<std::string>>{{"motor", "motor", "motor"}})) << "cut to the usable places";
    EXPECT_EQ(scenes, std::vector<std::string>{CarSelect::RACE_SCENE});

    scenes.clear();
    cs->queue_free();
    settle();
    scenes.clear();
    // Drops the running Grand Prix and the stored tuning, so that the mode alone decides which
    // scene follows. The records keep their progress.
    game() = Game();
    game().mode = "battle";
    open();
    key(KEY_ENTER);
    settle();
    EXPECT_EQ(scenes, std::vector<std::string>{CarSelect::BATTLE_SCENE});
}

TEST_F(CarSelectTest, OnlineTheFinishAndTheBackOnlySignal) {
    int chosen = 0, cancelled = 0;
    // Offline, a pending Grand Prix would be started by the finish. Setting it here shows that the
    // online finish leaves it alone.
    game().gp_pending = true;
    // Passed to open(), which runs it before the screen enters the tree, so the online flag and
    // both listeners are in place from the start.
    auto prepare = [&](CarSelect& s) {
        s.online = true;
        s.online_chosen.connect([&] { ++chosen; });
        s.online_cancelled.connect([&] { ++cancelled; });
    };
    open({"keyboard"}, prepare);
    key(KEY_ESCAPE);
    EXPECT_EQ(cancelled, 1);
    // Cancelling only sent its signal, so the screen still takes input. The first Enter confirms;
    // the second meets a player who is already ready and must not signal again.
    key(KEY_ENTER);
    key(KEY_ENTER);
    settle();
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(game().gp_pending);
    EXPECT_FALSE(game().grand_prix);
    EXPECT_TRUE(scenes.empty());
    // The choices are still written into Game, where the listener can pick them up.
    EXPECT_EQ(game().vehicles, std::vector<std::string>{"racecar"});
    EXPECT_EQ(game().specials.size(), 1u);
}

TEST_F(CarSelectTest, TheTouchPlayerHasAReadyButtonAndTheBackButton) {
    open({"touch"});
    ASSERT_NE(slot().ready_button, nullptr);
    EXPECT_EQ(slot().prompts, nullptr);
    EXPECT_TRUE(cs->back_button()->is_visible());
    EXPECT_EQ(cs->footer(), nullptr);
    EXPECT_EQ(slot().ready_button->get_text(), "Los!");
    // The touch device types no keys: the keyboard reaches no player here.
    key(KEY_ENTER);
    EXPECT_FALSE(slot().confirmed);
    // Emitting the signal stands in for a tap, so the button's place on the screen does not
    // matter.
    slot().ready_button->pressed.emit();
    EXPECT_TRUE(slot().confirmed);
    settle();
    EXPECT_EQ(scenes, std::vector<std::string>{CarSelect::RACE_SCENE});
}

TEST_F(CarSelectTest, PromptsOfferChoosingChangingAndGoThenOnlyTakingBack) {
    // Slots follow the order of the devices, so here the pad is player 0 and the keyboard player
    // 1.
    open({"pad:0", "keyboard"});
    EXPECT_FALSE(cs->back_button()->is_visible());
    ASSERT_NE(cs->footer(), nullptr);
    settle();
    EXPECT_EQ(slot(0).prompts->get_child_count(), 3);
    pad_button(0, Controls::PAD_CONFIRM);
    // The deferred work of the frame has to run before the prompts are counted again.
    settle();
    EXPECT_EQ(slot(0).prompts->get_child_count(), 1);
    // Each player has prompts of their own; one being ready changes nothing for the other.
    EXPECT_EQ(slot(1).prompts->get_child_count(), 3);
    EXPECT_LT(slot(0).rows_box->get_modulate().a, 1.0f);
    pad_button(0, Controls::PAD_BACK);
    settle();
    EXPECT_EQ(slot(0).prompts->get_child_count(), 3);
}

// --- Stage

TEST_F(CarSelectTest, CameraFramingFollowsTheFormula) {
    // Both limits of the formula are covered: the height decides the distance in the first and
    // last case, the width in the two between.
    const struct {
        double w, h, radius, height;
    } cases[] = {{420, 240, 1.0, 1.0}, {600, 450, 2.4, 0.8}, {300, 600, 0.6, 1.6}, {1000, 190, 5.5, 3.2}};
    for (const auto& c : cases) {
        // Half of the vertical view angle, the downward tilt of the camera, and the radius with 12
        // percent added.
        const double half_v = 15 * DEG, pitch = 14 * DEG, r = c.radius * 1.12;
        // The horizontal half angle follows from the aspect: at 420 x 240 the tangent grows by
        // 1.75, which turns 15 degrees into about 25.1.
        const double half_h = std::atan(std::tan(half_v) * c.w / c.h);
        // Seen from 14 degrees above, the standing height shrinks by the cosine, while the depth
        // of the footprint adds to it by the sine.
        const double tall = c.height * 0.5 * std::cos(pitch) + r * std::sin(pitch);
        // The larger distance wins, so the vehicle fits both ways, and the 0.95 leaves a margin.
        // For 420 x 240 with radius and height 1 the width needs about 2.64 and the height about
        // 3.09, giving 3.26. For 300 x 600 the width needs about 5.06 against 3.67, giving 5.33.
        const double expected = std::max(r / std::sin(half_h), tall / std::tan(half_v) + r * std::cos(pitch) * 0.25) / 0.95;
        const CarSelect::Framing f = CarSelect::framing(c.w, c.h, c.radius, c.height);
        EXPECT_NEAR(f.distance, expected, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(f.target_y, c.height * 0.42, 1e-12);
    }
    // A long vehicle stands further away than a small one in the same preview.
    EXPECT_GT(CarSelect::framing(420, 240, 4.0, 2.0).distance, CarSelect::framing(420, 240, 1.0, 0.8).distance);
}

TEST_F(CarSelectTest, TheStageIsMeasuredAndTheCameraLooksDownFromTheFront) {
    game().vehicles = {"firetruck"};
    open();
    // The camera is placed from the size of the preview, so the layout has to come to rest before
    // anything is measured.
    settle();
    layout();
    settle();
    CarSelect::Slot& s = slot();
    EXPECT_GT(s.radius, 2.0) << "a long vehicle";
    EXPECT_GT(s.height, 1.5);
    EXPECT_TRUE(s.viewport->is_using_own_world_3d());
    EXPECT_TRUE(s.viewport->has_transparent_background());
    EXPECT_EQ(s.viewport->get_msaa(), SubViewport::Msaa::MSAA_4X);
    const Vec2 size = s.preview->get_size();
    ASSERT_GE(size.y, CarSelect::MIN_PREVIEW_HEIGHT);
    EXPECT_EQ(s.viewport->get_size(), glm::ivec2(int(std::lround(size.x)), int(std::lround(size.y)))) << "real pixels";
    const CarSelect::Framing f = CarSelect::framing(size.x, size.y, s.radius, s.height);
    const Vec3 at = s.camera->get_position();
    EXPECT_NEAR(at.x, 0.0, 1e-9);
    // The camera sits on a circle around the target, raised by 14 degrees: at distance 10 it is
    // about 2.42 above the target and 9.70 in front. The matching tilt of -14 degrees points it
    // back at the target.
    EXPECT_NEAR(at.y, f.target_y + std::sin(14 * DEG) * f.distance, 1e-6);
    EXPECT_NEAR(at.z, std::cos(14 * DEG) * f.distance, 1e-6);
    EXPECT_NEAR(s.camera->get_rotation().x, -14 * DEG, 1e-9);
    // The model stands centred on the plate.
    ASSERT_EQ(s.turntable->get_child_count(), 1);
    // Passing the model's own transform gives the box in the turntable's space. Its lowest corner
    // at y = 0 means the model neither floats nor sinks into the plate.
    const Aabb box = Kit::_bounds(s.turntable->get_child(0), cast<Node3D>(s.turntable->get_child(0))->get_transform());
    EXPECT_NEAR(box.position.y, 0.0, 1e-6);
    EXPECT_NEAR(box.center().x, 0.0, 1e-6);
    EXPECT_NEAR(box.center().z, 0.0, 1e-6);
    // It turns, and the ring pulses harder once ready.
    frame(1.0);
    // The turntable turns 0.7 radians per second of the screen's clock. remainder() folds the
    // angle into -PI to PI: after 5 s, 3.5 becomes about -2.78.
    EXPECT_NEAR(s.turntable->get_rotation().y, std::remainder(0.7 * cs->clock(), 2 * PI), 1e-6);
    s.confirmed = true;  // ready without finishing
    frame(0.1);
    const double pulse = s.ring_material->get_shader_parameter("pulse").as_float();
    // Once ready, the ring swings by 0.6 around 1, so between 0.4 and 1.6.
    EXPECT_NEAR(pulse, 1.0 + 0.6 * std::sin(cs->clock() * 5.0), 1e-5);
}

TEST_F(CarSelectTest, StatBarsShowTheStatAndWhatTheTuningAdds) {
    StatPips pips;
    pips.set_size(Vec2(112, 10));
    // A box is worth two points. A 7 fills three boxes and half of the fourth; with a bonus of 2
    // it is 9, four boxes and half of the fifth. The tuned share includes the base, so 1 + 3 fills
    // two whole boxes.
    const struct {
        int value, bonus;
        std::vector<double> base, tuned;
    } cases[] = {
        {7, 0, {1, 1, 1, 0.5, 0}, {1, 1, 1, 0.5, 0}},
        {7, 2, {1, 1, 1, 0.5, 0}, {1, 1, 1, 1, 0.5}},
        {10, 0, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
        {1, 3, {0.5, 0, 0, 0, 0}, {1, 1, 0, 0, 0}},
    };
    for (const auto& c : cases)
        for (int i = 0; i < StatPips::BOXES; ++i) {
            EXPECT_DOUBLE_EQ(StatPips::base_share(c.value, i), c.base[size_t(i)]) << c.value << " box " << i;
            EXPECT_DOUBLE_EQ(StatPips::tuned_share(c.value, c.bonus, i), c.tuned[size_t(i)]) << c.value << "+" << c.bonus;
        }
    pips.show_value(3, 2);
    const auto pieces = pips.pieces(Vec2(112, 10));
    // Five backgrounds 20 px wide 3 px apart; the fills start at each box's left edge.
    ASSERT_EQ(pieces.size(), 5u + 3u + 2u);
    // Five boxes of 20 and four gaps of 3 make up the 112, so the third box starts at 2 * 23 = 46.
    EXPECT_DOUBLE_EQ(pieces[0].rect.size.x, 20.0);
    EXPECT_EQ(pieces[1].color, StatPips::TUNING_COLOR);
    EXPECT_EQ(pieces[2].color, pips.color);
    // The third box holds half a tuned point: 10 px of tuning colour from its left edge at 46 px.
    EXPECT_EQ(pieces[7].color, StatPips::TUNING_COLOR);
    EXPECT_DOUBLE_EQ(pieces[7].rect.position.x, 46.0);
    EXPECT_DOUBLE_EQ(pieces[7].rect.size.x, 10.0);

    // On the screen: the tuned row minus the base row, capped at 10 by the tuning.
    open_everything();
    game().difficulty = 2;
    game().vehicles = {"firetruck"};
    game().tunings = {{"motor", "motor", "fahrwerk"}};
    open();
    const VehicleRow& base = Vehicles::find("firetruck");
    // The parts must be the same as those stored in Game above, since the bars are checked against
    // this row.
    const VehicleRow tuned = Tuning::tuned(base, {"motor", "motor", "fahrwerk"});
    for (const auto& [key, label] : Vehicles::STAT_NAMES) {
        const StatPips* bar = slot().pips.at(key);
        EXPECT_EQ(bar->value, *base.stat(key)) << label;
        EXPECT_EQ(bar->bonus, *tuned.stat(key) - *base.stat(key)) << label;
        EXPECT_LE(bar->value + bar->bonus, 10) << label;
    }
    // The loop would also pass if tuning changed nothing at all; this makes sure that the motors
    // really add speed.
    EXPECT_GT(slot().pips.at("speed")->bonus, 0);
    cs->_change(slot(), row_of("tune0"), 1);  // motor -> getriebe
    // Computed from the slot's tuning after the step, so it fails if the bars still show the old
    // parts.
    EXPECT_EQ(slot().pips.at("accel")->bonus, *Tuning::tuned(base, slot().tuning).stat("accel") - base.accel);
}

TEST_F(CarSelectTest, TheLayoutFitsTheWindow) {
    // Two players: the same width for both; the preview between its floor and three quarters of it.
    const CarSelect::Fit two = CarSelect::fit(Vec2(1920, 1080), 2, 560, 400);
    EXPECT_DOUBLE_EQ(two.width, std::min((1920 - 64 - 24) / 2.0, std::max(600.0, (1080 * 0.92 - 560) / 0.8)));
    EXPECT_DOUBLE_EQ(two.preview, std::clamp(1080 * 0.92 - 560, 190.0, two.width * 0.75));
    // One player on a tall window may grow past 600.
    const CarSelect::Fit tall = CarSelect::fit(Vec2(1920, 1400), 1, 500, 400);
    // 1400 * 0.92 - 500 leaves 788, and 788 / 0.8 asks for a width of 985.
    EXPECT_GT(tall.width, 600.0);
    // A panel's own minimum width wins.
    EXPECT_DOUBLE_EQ(CarSelect::fit(Vec2(1280, 720), 2, 560, 640).width, 640.0);
    // A short window keeps the preview at its floor (the box is scaled down instead).
    EXPECT_DOUBLE_EQ(CarSelect::fit(Vec2(1280, 400), 1, 560, 400).preview, 190.0);

    canvas(Vec2(1920, 1080));
    open({"keyboard", "pad:0"});
    settle();
    layout();
    settle();
    layout();
    // The two panels must match although the players use different devices.
    EXPECT_DOUBLE_EQ(slot(0).panel->get_size().x, slot(1).panel->get_size().x);
    EXPECT_DOUBLE_EQ(slot(0).preview->get_size().y, slot(1).preview->get_size().y);
    EXPECT_GE(slot(0).preview->get_size().y, CarSelect::MIN_PREVIEW_HEIGHT);
    ASSERT_NE(cs->backdrop(), nullptr);
    EXPECT_EQ(cs->backdrop_path(), "assets/ui/showroom.png");
    EXPECT_EQ(cs->backdrop()->get_index(), 1);
}

}  // namespace
