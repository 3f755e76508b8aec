#pragma once
// The four paint jobs of every vehicle: which a player may use, their titles, the AI draw that
// keeps drivers of one vehicle apart, and the repaint of a built model (the last step of the
// model chain), which gives every paint surface a livery material of its own.
#include "engine/core/variant.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Rng;

class PaintJobs {
public:
    static constexpr const char* LIVERY_SHADER = "materials/livery";
    static const std::array<const char*, 4> ORDER;
    static const std::map<std::string, std::string> TITLES;
    static const std::array<const char*, 4> PAINT_NAMES;
    static const std::array<const char*, 7> GOLD_RACING;
    static const std::map<std::string, double> AI_WEIGHTS;

    struct ServiceDesign {
        std::string title;
        int pattern;
        const char *primary, *secondary, *ink;
    };
    // "vehicle:key" -> design.
    static const std::map<std::string, ServiceDesign> SERVICE;
    // Primary and secondary of the vehicle's other paint jobs.
    static const std::map<std::string, std::pair<const char*, const char*>> COLORS;
    static constexpr const char* DEFAULT_PRIMARY = "2a5fb8";
    static constexpr const char* DEFAULT_SECONDARY = "f4f1e6";
    static constexpr const char* SPECIAL_PRIMARY = "17161f";
    static constexpr const char* DEFAULT_INK = "1c2630";

    static std::vector<std::string> available();
    static std::string of_player(int index);
    static std::string title(const std::string& vehicle_id, const std::string& paint);
    static void apply(Node3D* root, const std::string& vehicle_id, const std::string& paint);
    // `taken` records "vehicle:key" for every key handed out in this race; the rolls come from the
    // caller's generator (the race's, the room's).
    static std::string pick_for_ai(const std::string& vehicle_id, Dictionary& taken, Rng& rng);
    // The draw with a given roll in [0, 1], for tests.
    static std::string _pick_with(const std::string& vehicle_id, Dictionary& taken, double roll, double equal_roll);
    static int gold_style(const std::string& vehicle_id);
    // A copy of a standard material (the class itself cannot be copied: resources are unique).
    static std::shared_ptr<StandardMaterial> copy_material(const StandardMaterial& m);
};
