#pragma once
// What a used special does: the five instant ones (speed-camera flash, horn, EMP pulse, pit-stop
// turbo, wheelie) and the spring jump act here at once; every other key starts a SpecialAction
// under the world. Also the screen tints the race and battle scenes lay over a player's display.
// The table itself (weights, uses, the AI rule) is Specials in the vehicle layer.
#include "engine/core/math.h"

#include <string>
#include <vector>

class ArcadeCar;
class Node;
class RaceTrack;

class SpecialUse {
public:
    static constexpr double FLASH_REACH = 40.0;
    static constexpr double FLASH_CONE = 0.5;
    static constexpr double FLASH_SLOW = 2.5;
    static constexpr double FLASH_BLIND_TIME = 1.2;
    static constexpr double HORN_REACH = 9.0;
    static constexpr double HORN_PUSH = 16.0;
    static constexpr double EMP_REACH = 15.0;
    static constexpr double EMP_SLOW = 2.0;
    static constexpr double TURBO_TIME = 3.5;
    static constexpr double LANDING_REACH = 7.0;
    static constexpr double LANDING_PUSH = 11.0;

    // `car` used `kind`; `cars` may hold the user; `friends` are never affected; effects and
    // actions go under `world`; `track` is null in battles (the tow hook then searches all round).
    // A key outside the table does nothing.
    static void use(const std::string& kind, ArcadeCar* car, const std::vector<ArcadeCar*>& cars,
                    const std::vector<ArcadeCar*>& friends, Node* world, const RaceTrack* track);

    // Lays a screen effect over one player's display node: exactly opaque white blinds (one at a
    // time, restarted), any other colour fades out over `seconds`.
    static void tint(Node* hud, const Color& color, double seconds);

    // The cars of `cars` a special of `user` may affect: not the user, visible, not a friend.
    static std::vector<ArcadeCar*> enemies(const ArcadeCar* user, const std::vector<ArcadeCar*>& cars,
                                           const std::vector<ArcadeCar*>& friends);
    // Pushes every enemy within `reach` (flat, beyond 0.1 m) away from the user's body.
    static void shockwave(ArcadeCar* user, const std::vector<ArcadeCar*>& enemies, Node* world, double reach,
                          double push, const Color& color);
};
