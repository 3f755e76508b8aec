#pragma once
// The drive harness's battle mode: opens the battle scene with the choices given on the command
// line, in a window or headless.
//   drive --battle [--arena=0|1|2] [--points] [--teams] [--opponents=N] [--difficulty=0|1|2]
//         [--players=1|2] [--headless] [--seconds=N] [--screenshot=bild.png [--screenshot-at=ZEIT,...]]
// Headless (or with pictures) the players' cars are driven by the arena autopilot; the run ends
// with the battle (or after --seconds) and prints the score of every fighter.
class BattleMode {
public:
    static bool wanted(int argc, char** argv);
    static int run(int argc, char** argv);
};
