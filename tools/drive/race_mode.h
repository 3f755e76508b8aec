#pragma once
// The drive harness's race mode: opens the race scene with the choices given on the command line
// (until the menus can start a race), in a window or headless.
//   drive --race [--track=ID] [--laps=N] [--reverse] [--opponents=N] [--difficulty=0|1|2]
//         [--vehicle=ID] [--players=1|2] [--headless] [--seconds=N] [--seed=N]
//         [--screenshot=bild.png [--screenshot-at=ZEIT,...]] [--size=BxH]
// Headless (or with pictures) the players' cars follow the centre line by themselves; the run
// ends when every car has finished (or after --seconds) and prints places and times. With
// --seed every chance of the race comes from that seed, so a run repeats exactly.
class RaceMode {
public:
    // Whether the command line asks for the race mode ("--race").
    static bool wanted(int argc, char** argv);
    static int run(int argc, char** argv);
};
