/*
 * Builds label and slider rows whose changes act at once but are saved later. Each slider move
 * calls the row's apply with save false and marks the row dirty; the end of a drag, hiding the
 * grid, leaving the tree or flush calls apply again with save true. A SettingsSliders node added
 * to the grid holds the rows, so the dirty marks live as long as the grid keeps that child.
 */
#include "menus/settings_sliders.h"

#include "core/input/controls.h"
#include "core/audio/sfx.h"
#include "core/input/touch_input.h"
#include "engine/input/input.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/label.h"

namespace {

// Any bus other than "Master" and BUS_ENGINE gets the effects title.
const char* bus_title(const std::string& bus) {
    if (bus == "Master") return "Lautstärke";
    return bus == Sfx::BUS_ENGINE ? "Motoren" : "Effekte";
}

}  // namespace

void SettingsSliders::build(GridContainer* grid) {
    grid->set_columns(2);
    // The saver goes in last, so the first slider stays the grid's second child.
    auto own = std::make_unique<SettingsSliders>();
    // The object does not move when `own` is handed to the grid at the end, so this pointer stays
    // good for the callbacks that capture it.
    SettingsSliders* saver = own.get();
    auto add_row = [grid, saver](const std::string& title, double start, std::function<void(double, bool)> apply,
                                 std::function<void()> on_release) {
        auto* label = grid->create_child<Label>("Titel", title);
        label->set_font_size(18);
        label->set_vertical_alignment(Label::VALIGN_CENTER);
        auto* slider = grid->create_child<HSlider>(title);
        slider->set_range(0.0, 1.0);
        slider->set_step(0.05);
        // Set without a signal and before the handlers are connected, so the start value is
        // neither applied nor marked dirty.
        slider->set_value_no_signal(start);
        slider->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        slider->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
        slider->set_custom_minimum_size(Vec2(0, 28));
        slider->set_focus_mode(Control::FOCUS_ALL);
        // The callbacks keep an index, not a reference: a later push_back may move the vector's
        // storage and leave references dangling.
        const size_t index = saver->_rows.size();
        saver->_rows.push_back({slider, apply, false});
        slider->value_changed.connect(saver, [saver, index](double v) {
            Row& row = saver->_rows[index];
            row.apply(v, false);
            row.dirty = true;
            // A step by the keys has no drag end: it is written when the grid goes away.
        });
        slider->drag_ended.connect(saver, [saver, index, on_release](bool changed) {
            Row& row = saver->_rows[index];
            // A drag that changed nothing writes nothing. Clearing the mark keeps save_changed
            // from writing the same value again when the grid is hidden.
            if (row.dirty) {
                row.apply(row.slider->get_value(), true);
                row.dirty = false;
            }
            if (changed && on_release) on_release();
        });
    };

    Sfx* sfx = Sfx::instance();
    for (const std::string& bus : Sfx::VOLUME_BUSES) {
        // Start value when there is no Sfx or it holds no volume for this bus.
        double start = 0.8;
        if (sfx && sfx->volumes.count(bus)) start = sfx->volumes.at(bus);
        std::function<void()> release;
        // The engine bus leaves `release` empty, and the drag handler tests for that before
        // calling it; the other buses play a sound at the new volume.
        if (bus != Sfx::BUS_ENGINE)
            release = [] {
                if (Sfx* s = Sfx::instance()) s->play("thud");
            };
        add_row(bus_title(bus), start,
                [bus](double v, bool save) {
                    if (Sfx* s = Sfx::instance()) s->set_volume(bus, v, save);
                },
                release);
    }
    Controls& controls = Controls::instance();
    add_row("Vibration", controls.rumble_strength,
            [](double v, bool save) {
                Controls& c = Controls::instance();
                c.set_rumble_strength(v, save);
                if (save) return;  // the test buzz came with the move already
                // The buzz goes to every connected pad, whether or not a player uses it.
                for (int pad : Input::singleton().connected_pads()) c.rumble(Controls::pad_device(pad), 0.6, 0.8, 0.2);
            },
            nullptr);
    TouchInput& touch = TouchInput::instance();
    if (touch.available())
        add_row("Lenken: ruhig ↔ direkt", touch.steer_sensitivity(),
                [](double v, bool save) { TouchInput::instance().set_steer_sensitivity(v, save); }, nullptr);
    grid->visibility_changed.connect(saver, [grid, saver] {
        // Only a change to hidden saves; being shown again does not.
        if (!grid->is_visible()) saver->save_changed();
    });
    grid->add_child(std::move(own));
}

// Takes the slider's present value and clears the mark, so hiding the grid and then removing it
// writes each change once.
void SettingsSliders::save_changed() {
    for (Row& row : _rows)
        if (row.dirty) {
            row.apply(row.slider->get_value(), true);
            row.dirty = false;
        }
}

// Finds the saver among the grid's direct children by type; a null grid or one without a saver is
// left alone.
void SettingsSliders::flush(GridContainer* grid) {
    if (!grid) return;
    for (Node* c : grid->get_children())
        if (auto* s = dynamic_cast<SettingsSliders*>(c)) s->save_changed();
}
