// Lists the preview pictures the track select shows, one "id scene-file" pair a line: every
// track, every arena, and each world ("welt1".."welt4") pictured by one of its tracks.
#include "core/game/game.h"

#include <cstdio>

int main() {
    for (const TrackRow& t : Game::TRACKS) std::printf("%s %s.json\n", t.id.c_str(), t.scene.c_str());
    for (const ArenaRow& a : Game::ARENAS) std::printf("%s %s.json\n", a.id.c_str(), a.scene.c_str());
    // The track that stands for each world on its grand-prix card.
    static const char* const FACES[4] = {"bauernhof", "vulkan", "hafen", "regenbogen"};
    for (int w = 0; w < 4; ++w)
        for (const TrackRow& t : Game::TRACKS)
            if (t.id == FACES[w] && t.world == w) std::printf("welt%d %s.json\n", w + 1, t.scene.c_str());
    return 0;
}
