#pragma once
// The flat test world for the thrown and fired items: still cars that nobody drives, a record of
// the blasts each car takes and who caused them, node counts, and a way to make a car leave.
#include "behaviour_world.h"
#include "vehicle/explosion.h"

#include <map>
#include <vector>

class ProjectileWorld : public BehaviourWorld {
public:
    struct Hit {
        ArcadeCar* car;
        ArcadeCar* attacker;
    };

    // A car standing at `at`, nose towards -Z, that records who hits it.
    ArcadeCar* car_at(const Vec3& at) {
        ArcadeCar* car = add_free_car("racecar", at);
        car->hit_by.connect([this, car](ArcadeCar* attacker) { hits.push_back({car, attacker}); });
        cars.push_back(car);
        return car;
    }
    // Lets the cars settle on the ground.
    void settle() { seconds(0.3); }
    bool was_hit(const ArcadeCar* car) const {
        for (const Hit& h : hits)
            if (h.car == car) return true;
        return false;
    }
    ArcadeCar* attacker_of(const ArcadeCar* car) const {
        for (const Hit& h : hits)
            if (h.car == car) return h.attacker;
        return nullptr;
    }
    // The car leaves the world at once (a player dropping out online).
    void remove(ArcadeCar* car) {
        std::erase(cars, car);
        tree.get_root()->remove_child(car);
    }
    Node* world() { return tree.get_root(); }
    template <class T>
    int count() {
        int n = 0;
        count_in<T>(tree.get_root(), n);
        return n;
    }
    static int nodes(const Node* n) {
        int total = 1;
        for (int i = 0; i < n->get_child_count(); ++i) total += nodes(n->get_child(i));
        return total;
    }

    std::vector<ArcadeCar*> cars;
    std::vector<Hit> hits;

private:
    template <class T>
    static void count_in(Node* n, int& total) {
        if (dynamic_cast<T*>(n) && !n->is_queued_for_deletion()) ++total;
        for (int i = 0; i < n->get_child_count(); ++i) count_in<T>(n->get_child(i), total);
    }
};
