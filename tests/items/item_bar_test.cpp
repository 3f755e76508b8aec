// The item bar: placement over its placeholder, chosen card, the pick-up roll, use counters, the
// power line, its visibility with the car, and the drawn icons when no picture is there.
#include "behaviour_world.h"
#include "engine/render/canvas_list.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "items/item_bar.h"
#include "toolkit/asset_images.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// Puts an item bar in place of a HUD label, ties it to a car and checks what it shows. Items and
// power times are set on the car, and the bar's slots, status text and visibility are read back,
// after some steps where the bar has to follow. Drawing is judged by the number of triangles,
// which exists only after the Gui has built its list.
struct BarWorld : BehaviourWorld {
    Control* hud = nullptr;
    Control* placeholder = nullptr;
    ArcadeCar* car = nullptr;
    ItemBar* bar = nullptr;
    explicit BarWorld(bool small = false) {
        car = add_free_car("racecar", Vec3(0.0));
        seconds(0.1);
        hud = tree.get_root()->create_child<Control>("HUD");
        placeholder = hud->create_child<Label>("Rockets");
        placeholder->set_offset(Control::SIDE_LEFT, 20.0);
        placeholder->set_offset(Control::SIDE_TOP, 62.0);
        bar = ItemBar::replace(placeholder, car, small);
    }
    size_t drawn() {
        // The list is thrown away; building it is what makes the bar fill its own canvas commands,
        // which are then counted.
        CanvasList list;
        Gui::of(tree).build(list);
        return bar->get_canvas_commands().triangle_count();
    }
};

}  // namespace

TEST(ItemBar, ReplacesItsPlaceholder) {
    for (bool small : {false, true}) {
        BarWorld w(small);
        ASSERT_TRUE(w.bar);
        EXPECT_EQ(w.bar->get_parent(), w.hud);
        EXPECT_FALSE(w.placeholder->is_visible());
        EXPECT_EQ(w.bar->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
        EXPECT_DOUBLE_EQ(w.bar->box, small ? 46.0 : 58.0);
        EXPECT_DOUBLE_EQ(w.bar->get_position().x, 20.0);
        EXPECT_DOUBLE_EQ(w.bar->get_position().y, 66.0);
        // Both sizes fit one rule: 3.75 boxes plus 20 in width and 1.3 boxes plus 30 in height, so
        // a box of 58 gives 237.5 by 105.4.
        EXPECT_NEAR(w.bar->get_size().x, small ? 192.5 : 237.5, 1e-9);
        EXPECT_NEAR(w.bar->get_size().y, small ? 89.8 : 105.4, 1e-9);
    }
}

TEST(ItemBar, RollThenIconAndCounters) {
    BarWorld w;
    // Empty: three plain cards, none chosen.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(w.bar->is_chosen(i));
        EXPECT_EQ(w.bar->slot_icon(i), "");
    }
    EXPECT_GT(w.drawn(), 0u);

    ASSERT_TRUE(w.car->give_item("rocket3"));
    ASSERT_TRUE(w.car->give_item("turbo5"));
    ASSERT_TRUE(w.car->give_item("shield"));
    EXPECT_TRUE(w.bar->is_chosen(0));
    // Mid-roll: 14 icons a second, neighbouring slots three apart, no numbers.
    std::set<std::string> seen;
    for (int k = 0; k < 8; ++k) {
        // The time is set to the middle of a roll step so that rounding cannot slip into the
        // neighbouring one: for k = 2 it is 2.5 / 14 s, and 14 times that cuts down to 2.
        w.bar->_time = (k + 0.5) / 14.0;
        for (int i = 0; i < 3; ++i) {
            const std::string icon = w.bar->slot_icon(i);
            // For k = 2 the slots show entries 2, 5 and 0; the last wraps round from 8.
            EXPECT_EQ(icon, ItemBar::ROLL_ICONS[size_t((k + 3 * i) % 8)]);
            EXPECT_EQ(w.bar->slot_count(i), "");
        }
        seen.insert(w.bar->slot_icon(0));
    }
    // Eight different icons in eight steps show that the roll table holds no duplicates.
    EXPECT_EQ(seen.size(), 8u);
    // Counts on from the last time set above, about 0.54 s, and takes the bar past the end of its
    // roll.
    w.seconds(1.2);
    EXPECT_EQ(w.bar->slot_icon(0), "rocket");
    EXPECT_EQ(w.bar->slot_count(0), "3");
    // The slot keeps the full item name, and icon_key maps it to the shared turbo picture.
    EXPECT_EQ(w.bar->slot_icon(1), "turbo5");
    EXPECT_EQ(ItemBar::icon_key("turbo5"), "turbo");
    EXPECT_EQ(w.bar->slot_count(1), "5");
    EXPECT_EQ(w.bar->slot_count(2), "") << "one use shows no number";
    EXPECT_GT(w.drawn(), 0u);
}

TEST(ItemBar, PowerLineAndVisibility) {
    BarWorld w;
    EXPECT_EQ(w.bar->status_text(), "");
    // Seconds are rounded up, 2.3 to 3 and 0.2 to 1, so a power that is still running does not
    // read 0 s. The fire time is left running when the shield is added, to test which line comes
    // first.
    w.car->staged_status().fire_time = 2.3;
    EXPECT_EQ(w.bar->status_text(), "Flammen 3 s");
    w.car->staged_status().shield_time = 0.2;
    EXPECT_EQ(w.bar->status_text(), "Schutz 1 s") << "the shield line wins";

    // Visibility is brought up to date as the world runs, so each change to the car needs a few
    // steps before it is checked.
    w.seconds(0.05);
    EXPECT_TRUE(w.bar->is_visible());
    w.car->hide();
    w.seconds(0.05);
    EXPECT_FALSE(w.bar->is_visible());
    w.car->show();
    w.car->bench(w.car->get_global_transform());
    w.seconds(0.1);
    EXPECT_TRUE(w.car->is_benched());
    EXPECT_TRUE(w.bar->is_visible()) << "a benched car keeps its bar, hidden or not";

    // A bar that was never given a car hides itself.
    auto* lone = w.hud->create_child<ItemBar>();
    w.seconds(0.05);
    EXPECT_FALSE(lone->is_visible());
}

TEST(ItemBar, DrawsEveryKeyOfItsTableWithoutPictures) {
    BarWorld w;
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "itembar_no_pictures";
    std::filesystem::create_directories(empty);
    // The picture lookup is pointed at an empty folder and art already loaded is dropped, so the
    // triangles counted must come from shapes drawn in code.
    AssetImages::set_extra_folder(empty.string(), true);
    ItemBar::forget_art();
    // This bar has no car and would hide itself once the world runs, so no step may be added
    // before the drawing is done.
    auto* painter = w.hud->create_child<ItemBar>();
    painter->set_size(Vec2(30.0, 30.0));
    auto drawn = [&](const std::string& key) {
        painter->only_kind = key;
        // The redraw has to be requested before the build, or the commands of the previous key
        // could be counted again.
        painter->queue_redraw();
        CanvasList list;
        Gui::of(w.tree).build(list);
        return painter->get_canvas_commands().triangle_count();
    };
    for (const char* key : {"rocket", "bomb", "shield", "flames", "probierboxen", "wasserwerfer", "blitzer",
                            "hupkonzert", "sprungfeder", "turbo", "turbo5", "oelspur", "emp", "sandfontaene", "qualm",
                            "korken", "haken", "kuhfaenger"})
        EXPECT_GT(drawn(key), 0u) << key;
    // These keys have no drawn shape. Zero also shows that the triangles of the key before were
    // cleared.
    for (const char* key : {"drohne", "heuballen", "plattmacher", "wheelie", "unbekannt"})
        EXPECT_EQ(drawn(key), 0u) << key;
    // The folder and the art are shared by the whole process, so they are put back for the tests
    // that run afterwards.
    AssetImages::set_extra_folder("", false);
    ItemBar::forget_art();
    AssetImages::clear();
}
