/*
 * Translates a car's effect arguments between local instance ids and participant ids, and finds
 * the flame contacts of a tick. melden works outwards, anwenden inwards, so no instance id of an
 * attacker leaves the process. Both rely on the caller's lookup functions and keep the arguments
 * in their order.
 */
#include "netz/wirkung_online.h"

#include "engine/core/object.h"
#include "race/race_rules.h"
#include "vehicle/arcade_car.h"

std::vector<Nachrichten::Argument> WirkungOnline::melden(const std::string& methode, const VariantArray& args,
                                                         const IdVon& id_von) {
    std::vector<Nachrichten::Argument> out;
    for (size_t i = 0; i < args.size(); ++i) {
        Nachrichten::Argument a;
        // Only the first argument of take_hit names a car; the rest travel as plain values.
        if (methode == "take_hit" && i == 0) {
            // The attacker: its instance id, or nil for none.
            ArcadeCar* car = nullptr;
            if (args[0].is_int()) car = dynamic_cast<ArcadeCar*>(Object::from_id(ObjectId{uint64_t(args[0].as_int())}));
            a.ist_auto = true;
            // An attacker that is nil, gone or no car is sent as 0, which anwenden turns back into
            // nil.
            a.auto_id = car && id_von ? id_von(car) : 0;
        } else {
            a.wert = args[i];
        }
        out.push_back(std::move(a));
    }
    return out;
}

bool WirkungOnline::anwenden(ArcadeCar& car, const std::string& methode, const std::vector<Nachrichten::Argument>& args,
                             const AutoVon& auto_von) {
    VariantArray werte;
    for (const Nachrichten::Argument& a : args) {
        if (!a.ist_auto) {
            werte.push_back(a.wert);
            continue;
        }
        ArcadeCar* ref = a.auto_id != 0 && auto_von ? auto_von(a.auto_id) : nullptr;
        werte.push_back(ref ? Variant(int64_t(ref->get_instance_id().value)) : Variant());
    }
    // Checked after the car references are resolved, since the effect receives these values, and
    // before the car is touched.
    if (!CarNetMirror::effect_ok(methode, werte)) return false;
    car.apply_net_effect(methode, werte);
    return true;
}

void WirkungOnline::flammen_pruefen(const std::vector<ArcadeCar*>& autos,
                                    const std::function<bool(ArcadeCar*, ArcadeCar*)>& freunde,
                                    const std::function<void(ArcadeCar*, ArcadeCar*)>& treffen) {
    // Reads the ball without a test, so both loops skip cars without one first.
    auto lage = [](ArcadeCar* c) {
        FlameCar f;
        f.position = c->ball->get_global_position();
        f.visible = c->is_visible();
        f.flames = c->has_flames();
        f.shield = c->has_shield();
        f.spinning = c->is_spinning();
        return f;
    };
    for (ArcadeCar* brennt : autos) {
        if (!brennt || !brennt->ball || !brennt->has_flames() || !brennt->is_visible()) continue;
        // Taken once per burning car, so what `treffen` changes on it does not affect its
        // remaining contacts; the other car is read afresh for each pair.
        const FlameCar b = lage(brennt);
        for (ArcadeCar* anderer : autos) {
            if (!anderer || anderer == brennt || !anderer->ball) continue;
            if (freunde && freunde(brennt, anderer)) continue;
            if (RaceRules::flame_reaches(b, lage(anderer))) treffen(brennt, anderer);
        }
    }
}
