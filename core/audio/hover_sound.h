/*
 * Declares the voice pair, its tuning constants and the state that setup fills and update changes.
 * The decibel constants are offsets that add up on top of the engine's volume, and the pitch
 * constants are the ends of a range that rpm moves through.
 */
#pragma once
// The hover craft's engine: two synthesised loops, a hum and a jet, driven by speed and throttle.
#include "core/audio/engine_sound.h"

class HoverSound : public EngineSound {
public:
    static constexpr double HUM_DB = -8.0;
    static constexpr double JET_DB = -10.0;
    static constexpr double JET_IDLE_DB = -14.0;
    static constexpr double JET_COAST_DB = -5.0;
    static constexpr double JET_PITCH_IDLE = 0.62;
    static constexpr double JET_PITCH_TOP = 1.45;
    static constexpr double HUM_PITCH_IDLE = 0.9;
    static constexpr double HUM_PITCH_TOP = 1.25;

    explicit HoverSound(std::string name = "HoverSound");

    void setup(bool positional, const VehicleRow& vehicle) override;
    void update(double speed_ratio, double throttle, bool on_ground, double delta) override;

    double get_detune() const { return _detune; }
    const PlayerState& get_hum_state() const { return _hum_state; }
    const PlayerState& get_jet_state() const { return _jet_state; }

private:
    // Empty until setup has run.
    std::optional<Voice> _hum, _jet;
    PlayerState _hum_state, _jet_state;
    double _detune = 1.0;
};
