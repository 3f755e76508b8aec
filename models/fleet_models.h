#pragma once
// The procedural models of the fleet: one recipe per vehicle fills a root "Vehicle_<id>"; the
// first build of an id keeps the finished tree as a template and every later build is a copy of
// it that shares its meshes and materials (per-copy looks go through node overrides and
// per-instance shader parameters). Model metres, +Y up, nose +Z, left side +X.
#include "engine/render/material.h"
#include "engine/scene/node_3d.h"
#include "models/model_templates.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class FleetModels {
public:
    static constexpr double LENGTH = 4.5;
    static const std::array<const char*, 14> IDS;

    static bool has(const std::string& id);
    // A new model root the caller owns; null (with an error line) for an id outside IDS.
    static std::unique_ptr<Node3D> build(const std::string& id);
    // Whether the id's template is stored (the next build is a copy).
    static bool is_cached(const std::string& id);

    // Runs the id's recipe on a root of the class `_root_maker` gives (null: a plain Node3D).
    static void _populate(Node3D* root, const std::string& id);
    static ModelTemplates::RootMaker _root_maker(const std::string& id);

    // "wheelFrontLeft" style for the racing cars, "wheel-front-left" for every other vehicle.
    static std::string _wheel_name(bool front, double side, bool racing);
    static void _road(Node3D* root, const std::string& id);
    static void _formula(Node3D* root, const std::string& id);
    static void _delivery(Node3D* root);
    static void _firetruck(Node3D* root);
    // The kart fills a KartExhaust root. A fairing runs through stations (z, half width, bottom y,
    // top y) centred on x; a flame starts hidden at `at` and points along the unit `direction`.
    static void _kart(Node3D* root);
    static void _kart_fairing(Node3D* root, const std::vector<Vec4>& profile, double x, std::shared_ptr<Material> material);
    static void _kart_flame(Node3D* root, const Vec3& at, const Vec3& direction);
};
