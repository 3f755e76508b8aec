/*
 * Builds and samples keyed tracks. Writes go through _edit, which first detaches key data shared
 * with a duplicate; the samplers get a key index and a blend weight from _locate and mix two
 * neighbouring keys.
 */
#include "engine/render/animation.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<Animation> Animation::duplicate() const {
    auto a = std::make_shared<Animation>();
    a->set_name(get_name());
    a->_tracks = _tracks;
    a->_length = _length;
    a->_loop = _loop;
    return a;
}

std::vector<Animation::Track>& Animation::_edit() {
    if (_tracks.use_count() > 1) _tracks = std::make_shared<std::vector<Track>>(*_tracks);
    _changed();
    return *_tracks;
}

int Animation::add_track(TrackType type, const std::string& path, Interpolation interpolation) {
    auto& tracks = _edit();
    Track t;
    t.type = type;
    t.path = path;
    t.interpolation = interpolation;
    tracks.push_back(std::move(t));
    return int(tracks.size()) - 1;
}

void Animation::track_insert_key(int track, double time, const Vec4& value) {
    if (track < 0 || track >= get_track_count()) return;
    if (!std::isfinite(time) || !std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z) ||
        !std::isfinite(value.w))
        return;
    // Checked on the shared data before _edit, so a dropped key neither copies the tracks nor
    // signals a change. Equal times pass.
    const Track& cur = (*_tracks)[size_t(track)];
    if (!cur.times.empty() && time < cur.times.back()) return;
    Track& t = _edit()[size_t(track)];
    t.times.push_back(time);
    t.values.push_back(value);
}

int Animation::find_track(const std::string& path, TrackType type) const {
    for (size_t i = 0; i < _tracks->size(); ++i)
        if ((*_tracks)[i].type == type && (*_tracks)[i].path == path) return int(i);
    return -1;
}

void Animation::_locate(const Track& t, double time, size_t& i, double& f) {
    f = 0.0;
    // Written as a negation so that a NaN time also lands on the first key.
    if (t.times.size() < 2 || !(time > t.times.front())) {
        i = 0;
        return;
    }
    if (time >= t.times.back()) {
        i = t.times.size() - 1;
        return;
    }
    // With times 0, 1, 3 and time 2 this finds index 2, so i = 1 and f = (2 - 1) / 2 = 0.5. Among
    // keys of equal time the last one wins.
    auto it = std::upper_bound(t.times.begin(), t.times.end(), time);
    i = size_t(it - t.times.begin()) - 1;
    double span = t.times[i + 1] - t.times[i];
    if (t.interpolation == Interpolation::LINEAR && span > 0.0) f = (time - t.times[i]) / span;
}

Vec3 Animation::sample_vec3(int track, double time) const {
    if (track < 0 || track >= get_track_count()) return Vec3(0.0);
    const Track& t = (*_tracks)[size_t(track)];
    if (t.values.empty()) return Vec3(0.0);
    size_t i;
    double f;
    _locate(t, time, i, f);
    Vec3 a(t.values[i]);
    // Also covers the last key, where _locate leaves f at 0 and i + 1 would be out of range.
    if (f <= 0.0) return a;
    return glm::mix(a, Vec3(t.values[i + 1]), f);
}

Quat Animation::sample_rotation(int track, double time) const {
    if (track < 0 || track >= get_track_count()) return Quat(1, 0, 0, 0);
    const Track& t = (*_tracks)[size_t(track)];
    if (t.values.empty()) return Quat(1, 0, 0, 0);
    size_t i;
    double f;
    _locate(t, time, i, f);
    // Keys store w last, while Quat takes it first. Slerp needs unit length; a near-zero key
    // becomes the identity.
    auto q = [&](size_t k) {
        const Vec4& v = t.values[k];
        Quat r(v.w, v.x, v.y, v.z);
        double len = glm::length(r);
        return len > 1e-12 ? r / len : Quat(1, 0, 0, 0);
    };
    if (f <= 0.0) return q(i);
    return glm::slerp(q(i), q(i + 1), f);
}
