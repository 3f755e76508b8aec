#pragma once
// The state-variable filter of the synthesised sounds, used for its band-pass output.
// The cut-off is clamped to 20 Hz .. a fifth of the rate; changing it keeps the filter's state.
class Svf {
public:
    Svf(double cutoff, double damping);
    void set_cutoff(double cutoff);
    double process(double x);

private:
    double _f = 0.0;
    double _q;
    double _low = 0.0;
    double _band = 0.0;
};
