/*
 * Turns queued commands into voice and bus state, then mixes in blocks. Each mix call takes the
 * queue at most once; each block clears the active buses, adds the playing voices into them, and
 * runs the ordered buses through effects and volume into their send or the output. Ended voices
 * and dropped effects go back as events. Voice and bus state belongs to the mixing side alone; the
 * main thread sees it only through events and the atomic positions.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

inline float read_sample(const PcmView& v, int64_t frame, int ch) {
    size_t idx = size_t(frame * v.channels + ch);
    switch (v.format) {
        case PcmView::Format::S16: {
            int16_t s;
            // Copied as bytes, so the data need not be aligned for int16_t.
            std::memcpy(&s, static_cast<const uint8_t*>(v.data) + idx * 2, 2);
            return float(s) * (1.0f / 32768.0f);
        }
        case PcmView::Format::S8: return float(static_cast<const int8_t*>(v.data)[idx]) * (1.0f / 128.0f);
        case PcmView::Format::F32: return static_cast<const float*>(v.data)[idx];
    }
    return 0.0f;
}

inline void read_frame(const PcmView& v, int64_t frame, float& l, float& r) {
    // Interpolation asks for one frame past the end; silence there lets a one-shot's last frame
    // slide to zero.
    if (frame < 0 || frame >= v.frames) {
        l = r = 0.0f;
        return;
    }
    l = read_sample(v, frame, 0);
    r = v.channels == 2 ? read_sample(v, frame, 1) : l;
}

}  // namespace

AudioMixer::AudioMixer(int mix_rate) : _rate(mix_rate) {
    // Both vectors get room because the swap trades their storage.
    _pending.reserve(1024);
    _working.reserve(1024);
    for (auto& p : _positions) p.store(0.0);
    for (auto& b : _buses) b.buffer.assign(size_t(BLOCK) * 2, 0.0f);
    _buses[0].active = true;
    _order[0] = 0;
}

void AudioMixer::push(const Command& c) {
    std::lock_guard<std::mutex> g(_lock);
    _pending.push_back(c);
}

void AudioMixer::push(std::vector<Command>& commands) {
    if (commands.empty()) return;
    std::lock_guard<std::mutex> g(_lock);
    _pending.insert(_pending.end(), commands.begin(), commands.end());
    commands.clear();
}

bool AudioMixer::pop_event(Event& e) {
    size_t tail = _event_tail.load(std::memory_order_relaxed);
    if (tail == _event_head.load(std::memory_order_acquire)) return false;
    e = _events[tail % EVENT_CAPACITY];
    // Published after the copy, so the mixer cannot overwrite the slot while it is being read.
    _event_tail.store(tail + 1, std::memory_order_release);
    return true;
}

bool AudioMixer::post(const Event& e) {
    size_t head = _event_head.load(std::memory_order_relaxed);
    // Head and tail only count up and are reduced modulo the capacity on access: equal means
    // empty, 1024 apart means full.
    if (head - _event_tail.load(std::memory_order_acquire) >= EVENT_CAPACITY) return false;
    _events[head % EVENT_CAPACITY] = e;
    // The release pairs with the acquire in pop_event, so the event's contents are visible before
    // the new head.
    _event_head.store(head + 1, std::memory_order_release);
    return true;
}

// Frees the voice only once its event is in the ring. If the ring is full the voice stays active
// but silent, and mix_block tries again each block.
void AudioMixer::end_voice(int slot, bool finished) {
    Voice& v = _voices[size_t(slot)];
    Event e;
    e.type = Event::Type::VOICE_ENDED;
    e.slot = slot;
    e.generation = v.generation;
    e.finished = finished;
    if (post(e)) {
        v.active = false;
        v.ending = false;
        v.view = PcmView();
    } else {
        v.ending = true;
        v.finished = finished;
    }
}

void AudioMixer::apply_commands() {
    {
        std::unique_lock<std::mutex> g(_lock, std::try_to_lock);
        if (!g.owns_lock()) return;  // the main thread is pushing; take them next time
        // _working was cleared after its last use, so the main thread gets back an empty vector
        // with its capacity.
        std::swap(_pending, _working);
    }
    for (const Command& c : _working) apply(c);
    _working.clear();
}

void AudioMixer::apply(const Command& c) {
    using T = Command::Type;
    switch (c.type) {
        case T::VOICE_START: {
            if (c.slot < 0 || c.slot >= MAX_VOICES || !c.stream) return;
            Voice& v = _voices[size_t(c.slot)];
            v.active = true;
            v.ending = false;
            v.finished = false;
            v.generation = c.generation;
            v.view = c.stream->view();
            v.bus = c.bus;
            v.pitch = c.pitch;
            v.paused = c.flag;
            v.pos = std::max(0.0, c.position);
            // Current gains start at their targets, so nothing ramps from the slot's previous
            // voice.
            v.gain_l = v.cur_l = c.gain_l;
            v.gain_r = v.cur_r = c.gain_r;
            _positions[size_t(c.slot)].store(v.pos / v.view.rate, std::memory_order_relaxed);
            // A start beyond the end of a one-shot ends it at once.
            if (!v.view.loop && v.pos >= double(v.view.frames)) end_voice(c.slot, true);
            break;
        }
        case T::VOICE_SET: {
            if (c.slot < 0 || c.slot >= MAX_VOICES) return;
            Voice& v = _voices[size_t(c.slot)];
            // The generation filters out commands meant for an earlier voice in a reused slot.
            if (!v.active || v.ending || v.generation != c.generation) return;
            v.bus = c.bus;
            v.pitch = c.pitch;
            v.paused = c.flag;
            v.gain_l = c.gain_l;
            v.gain_r = c.gain_r;
            break;
        }
        case T::VOICE_STOP: {
            if (c.slot < 0 || c.slot >= MAX_VOICES) return;
            Voice& v = _voices[size_t(c.slot)];
            if (!v.active || v.ending || v.generation != c.generation) return;
            end_voice(c.slot, false);
            break;
        }
        case T::BUS_SET: {
            if (c.slot < 0 || c.slot >= MAX_BUSES) return;
            Bus& b = _buses[size_t(c.slot)];
            // A bus that just became active starts at its volume instead of ramping from a stale
            // one.
            if (!b.active && c.flag) b.cur_volume = c.gain_l;
            // Bus 0 cannot be switched off, as it is the fallback for voices whose bus is
            // unusable.
            b.active = c.flag || c.slot == 0;
            b.mute = c.mute;
            b.send = c.bus;
            b.volume = c.gain_l;
            break;
        }
        case T::BUS_ORDER: {
            _order_count = std::clamp(c.count, 0, MAX_BUSES);
            // mix_block indexes the buses with these values unchecked, so they must be in range.
            for (int i = 0; i < _order_count; ++i) _order[i] = std::clamp(c.order[i], 0, MAX_BUSES - 1);
            break;
        }
        case T::BUS_CHAIN: {
            if (c.slot < 0 || c.slot >= MAX_BUSES) return;
            Bus& b = _buses[size_t(c.slot)];
            int n = std::clamp(c.count, 0, MAX_EFFECTS);
            for (int i = 0; i < b.chain_count; ++i) {
                AudioEffectInstance* old = b.chain[i];
                // Effects in both chains keep running: going from A, B to B, C retires only A.
                if (std::find(c.chain, c.chain + n, old) != c.chain + n) continue;
                Event e;
                e.type = Event::Type::EFFECT_RETIRED;
                e.effect = old;
                post(e);  // if the ring is full the main thread keeps it until shutdown
            }
            for (int i = 0; i < n; ++i) b.chain[i] = c.chain[i];
            b.chain_count = n;
            break;
        }
        case T::EFFECT_PARAMS:
            if (c.effect) c.effect->set_params(c.params);
            break;
    }
}

void AudioMixer::mix_voice(Voice& v, float* dst, int frames) {
    const PcmView& pv = v.view;
    // Source frames per output frame: a 22050 Hz clip at 48000 Hz and pitch 2 advances by 0.91875.
    double step = pv.rate / double(_rate) * v.pitch;
    // Gain changes are spread over the block to avoid clicks.
    float dl = (v.gain_l - v.cur_l) / float(frames), dr = (v.gain_r - v.cur_r) / float(frames);
    float gl = v.cur_l, gr = v.cur_r;
    double pos = v.pos;
    bool ended = false;
    for (int i = 0; i < frames; ++i) {
        int64_t fi = int64_t(pos);
        float frac = float(pos - double(fi));
        int64_t next = fi + 1;
        // At the loop seam the interpolation leads into the loop's first frame, not the one after
        // its end.
        if (pv.loop && next >= pv.loop_end) next = pv.loop_begin;
        float al, ar, bl, br;
        read_frame(pv, fi, al, ar);
        read_frame(pv, next, bl, br);
        gl += dl;
        gr += dr;
        dst[2 * i] += (al + (bl - al) * frac) * gl;
        dst[2 * i + 1] += (ar + (br - ar) * frac) * gr;
        pos += step;
        if (pv.loop) {
            if (pos >= double(pv.loop_end)) {
                double span = double(pv.loop_end - pv.loop_begin);
                // Keeps the overshoot so the loop stays in time. With a loop of 100..200, 200.5
                // becomes 100.5; fmod also covers steps longer than the loop, so 450 becomes 150.
                pos = double(pv.loop_begin) + std::fmod(pos - double(pv.loop_end), span);
            }
        } else if (pos >= double(pv.frames)) {
            ended = true;
            break;
        }
    }
    v.cur_l = v.gain_l;
    v.cur_r = v.gain_r;
    v.pos = pos;
    // Only flags the end; mix_block clears the flag beforehand and posts the event afterwards.
    if (ended) v.finished = true;
}

void AudioMixer::mix_block(float* out, int frames) {
    size_t n = size_t(frames) * 2;
    for (auto& b : _buses)
        if (b.active) std::fill(b.buffer.begin(), b.buffer.begin() + long(n), 0.0f);
    for (int s = 0; s < MAX_VOICES; ++s) {
        Voice& v = _voices[size_t(s)];
        if (!v.active) continue;
        if (v.ending) {
            end_voice(s, v.finished);
            continue;
        }
        // A paused voice keeps its slot and position and sends no event.
        if (v.paused) continue;
        int bus = v.bus >= 0 && v.bus < MAX_BUSES && _buses[size_t(v.bus)].active ? v.bus : 0;
        v.finished = false;
        mix_voice(v, _buses[size_t(bus)].buffer.data(), frames);
        _positions[size_t(s)].store(v.pos / v.view.rate, std::memory_order_relaxed);
        if (v.finished) end_voice(s, true);
    }
    std::fill(out, out + n, 0.0f);
    for (int k = 0; k < _order_count; ++k) {
        Bus& b = _buses[size_t(_order[k])];
        if (!b.active) continue;
        float* buf = b.buffer.data();
        for (int e = 0; e < b.chain_count; ++e) b.chain[e]->process(buf, frames);
        // Muting ramps to zero within the block, and effects still run, so their tails keep
        // moving.
        float target = b.mute ? 0.0f : b.volume;
        float step = (target - b.cur_volume) / float(frames);
        float g = b.cur_volume;
        float* dst = out;
        // An inactive, invalid or self-directed send goes to the output. A send target must come
        // later in the order: audio added to a bus already handled is wiped when the next block
        // clears the buffers.
        if (b.send >= 0 && b.send < MAX_BUSES && _buses[size_t(b.send)].active && b.send != _order[k])
            dst = _buses[size_t(b.send)].buffer.data();
        for (int i = 0; i < frames; ++i) {
            g += step;
            dst[2 * i] += buf[2 * i] * g;
            dst[2 * i + 1] += buf[2 * i + 1] * g;
        }
        b.cur_volume = target;
    }
}

void AudioMixer::mix(float* out, int frames) {
    apply_commands();
    while (frames > 0) {
        // Bus buffers hold BLOCK frames, so a request for 600 runs as 256, 256 and 88.
        int n = std::min(frames, BLOCK);
        mix_block(out, n);
        out += size_t(n) * 2;
        frames -= n;
    }
}
