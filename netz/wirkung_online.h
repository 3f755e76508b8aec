#pragma once
// The bridge between a car's effect calls and the wire. A car announces an effect with its
// arguments as it holds them (an attacker as the attacker's instance id); on the wire every car
// travels as a car reference ["auto", participant id]. Both directions go through here, on the
// server (a car's announcement broadcast as "wirkung", a player's checked request applied) and
// on the client (an own effect reported as "wirk", a relayed one applied).
#include "netz/nachrichten.h"

#include <functional>
#include <string>
#include <vector>

class ArcadeCar;

class WirkungOnline {
public:
    // Participant id of a car (0 for none or a car of nobody); the car of an id (null for none).
    using IdVon = std::function<int(ArcadeCar*)>;
    using AutoVon = std::function<ArcadeCar*(int)>;

    // The car's announced arguments as wire arguments.
    static std::vector<Nachrichten::Argument> melden(const std::string& methode, const VariantArray& args,
                                                     const IdVon& id_von);
    // Applies wire arguments to a car as a relayed effect (the car does not report it again; a
    // server car still announces it). False, and nothing happens, for a method outside the car's
    // network effects or arguments that do not fit.
    static bool anwenden(ArcadeCar& car, const std::string& methode, const std::vector<Nachrichten::Argument>& args,
                         const AutoVon& auto_von);

    // The flame-coat contacts of one tick: every visible burning car hits every other car within
    // reach that is not spinning and has neither shield nor flames, unless the two are friends.
    // `treffen` is called with (burning car, hit car).
    static void flammen_pruefen(const std::vector<ArcadeCar*>& autos,
                                const std::function<bool(ArcadeCar*, ArcadeCar*)>& freunde,
                                const std::function<void(ArcadeCar*, ArcadeCar*)>& treffen);
};
