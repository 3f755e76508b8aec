/*
 * Keeps the rumble, squeal and one-shot bookkeeping and drives looping players of either kind,
 * flat or placed, through one interface.
 */
#include "vehicle/car_sound.h"

#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_player_3d.h"

#include <algorithm>
#include <cmath>

bool CarSound::take_rumble(double now, double level, double seconds) {
    // Only a strictly weaker request is refused, and only while the last one runs: at level 0.5, a
    // 0.3 is dropped but another 0.5 restarts the time.
    if (now < rumble_until && level < rumble_level) return false;
    rumble_until = now + seconds;
    rumble_level = level;
    ++rumble_calls;
    return true;
}

void CarSound::count_one_shot(const std::string& sound) {
    ++one_shots;
    last_one_shot = sound;
}

void CarSound::move_squeal(double target, double delta) {
    const double step = 6.0 * delta;
    // min and max stop the level at the target, so a long step cannot overshoot.
    if (squeal_level < target) squeal_level = std::min(squeal_level + step, target);
    else squeal_level = std::max(squeal_level - step, target);
}

bool CarSound::is_playing(Node* player) {
    if (auto* p = dynamic_cast<AudioStreamPlayer*>(player)) return p->is_playing();
    if (auto* p = dynamic_cast<AudioStreamPlayer3D*>(player)) return p->is_playing();
    return false;
}

void CarSound::set_loop(Node* player, double level, double max_db, double pitch) {
    auto* flat_player = dynamic_cast<AudioStreamPlayer*>(player);
    auto* placed = dynamic_cast<AudioStreamPlayer3D*>(player);
    if (!flat_player && !placed) return;
    // Stopping here also keeps zero away from log10, which would give minus infinity.
    if (level < 0.02) {
        if (flat_player) flat_player->stop();
        else placed->stop();
        return;
    }
    // Level 1 plays at max_db, level 0.5 about 6 dB below it.
    const double db = max_db + 20.0 * std::log10(level);
    if (flat_player) {
        flat_player->set_volume_db(db);
        flat_player->set_pitch_scale(pitch);
        if (!flat_player->is_playing() && flat_player->get_stream()) flat_player->play();
    } else {
        placed->set_volume_db(db);
        placed->set_pitch_scale(pitch);
        if (!placed->is_playing() && placed->get_stream()) placed->play();
    }
}
