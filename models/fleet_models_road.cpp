// FleetModels: the road chassis of the hatchback, the taxi and the SUV.
#include "models/coachwork_details.h"
#include "models/fleet_cabin.h"
#include "models/fleet_models.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

namespace {

// Specs are filled by position in spec_of, so the member order is part of the data: a double
// inserted in the middle would shift later values into the wrong members. Width and axle count
// from the vehicle's centre while length is the full measure, so the hatchback's 3.94 puts its
// ends at z = 1.97 and -1.97.
struct RoadSpec {
    double width, radius, axle, length, top;
    const char *primary, *secondary;
    int style;
    double split, lamp_y, track, tire;
    int wheel_style;
    // Points are (z, y), listed from the rear forwards with +z as the front; the window outlines
    // below use the same axes.
    std::vector<Vec2> roof;
    double cab_base, cab_width, cab_slope;
    Vec4 front_glass, rear_glass;
    bool rear_wiper;
    std::vector<Vec2> front_window, rear_window;
    // Lamps take x and y from here: x is mirrored per side, and the depth follows from length,
    // which is why z stays 0.
    Vec3 head, tail;
    Vec2 head_size, tail_size;
    const char *head_lens, *tail_lens;
};

// The specs are local statics, built on the first call and alive until the program ends, so a
// caller may keep the reference.
const RoadSpec& spec_of(const std::string& id) {
    static const RoadSpec HATCH{0.875, 0.34, 1.18, 3.94, 0.925, "284570", "dfd2a9", 1, 0.59, 0.72, 0.76, 0.25, 0,
                                {{-1.88, 0.925}, {-1.78, 1.23}, {-1.63, 1.48}, {-1.48, 1.525}, {0.15, 1.53}, {0.29, 1.49}, {0.78, 0.925}},
                                0.913, 0.79, 0.3, {0.985, 1.435, 0.7, 0.58}, {1.055, 1.425, 0.68, 0.58}, true,
                                {{0.64, 0.978}, {-0.23, 0.978}, {-0.23, 1.44}, {0.14, 1.44}},
                                {{-0.3, 0.978}, {-1.75, 0.978}, {-1.57, 1.43}, {-0.3, 1.44}},
                                {0.57, 0.72, 0}, {0.59, 0.71, 0}, {0.4, 0.18}, {0.31, 0.19}, "compact_head", "compact_tail"};
    static const RoadSpec TAXI{0.93, 0.36, 1.38, 4.54, 0.985, "efbd27", "dfd2a9", 2, 0.84, 0.78, 0.825, 0.25, 0,
                               {{-1.66, 0.985}, {-1.57, 1.08}, {-1.06, 1.51}, {-0.93, 1.55}, {0.15, 1.56}, {0.27, 1.53}, {0.85, 0.985}},
                               0.973, 0.84, 0.3, {1.045, 1.475, 0.74, 0.63}, {1.045, 1.465, 0.74, 0.63}, false,
                               {{0.7, 1.04}, {-0.25, 1.04}, {-0.25, 1.47}, {0.16, 1.47}},
                               {{-0.32, 1.04}, {-1.49, 1.04}, {-1.01, 1.46}, {-0.32, 1.47}},
                               {0.57, 0.78, 0}, {0.59, 0.73, 0}, {0.4, 0.18}, {0.34, 0.2}, "classic_taxi_head", "classic_taxi_tail"};
    static const RoadSpec SUV{1.0, 0.43, 1.35, 4.4, 1.12, "28553e", "dfd2a9", 3, 0.75, 1.07, 0.89, 0.28, 1,
                              {{-2.0, 1.12}, {-1.94, 1.92}, {-1.8, 2.01}, {-1.67, 2.025}, {0.25, 2.025}, {0.43, 1.97}, {0.84, 1.2}},
                              1.108, 0.91, 0.2, {1.285, 1.885, 0.82, 0.68}, {1.3, 1.87, 0.78, 0.68}, true,
                              {{0.71, 1.27}, {-0.25, 1.21}, {-0.25, 1.91}, {0.3, 1.91}},
                              {{-0.34, 1.21}, {-1.82, 1.21}, {-1.75, 1.91}, {-0.34, 1.91}},
                              {0.64, 1.07, 0}, {0.72, 0.79, 0}, {0.32, 0.32}, {0.17, 0.31}, "classic_suv_head", "utility_tail"};
    if (id == "taxi") return TAXI;
    if (id == "suv") return SUV;
    // Any other id lands here, not just the hatchback. _road still compares with "hatchback" by
    // name, so such an id gets these dimensions but the 0.18 grille.
    return HATCH;
}

// The cast gives null for a null node as well as for one that is not a mesh, so a sign without a
// mesh or an override material is left alone. The taxi's side lettering goes through here, the
// roof sign does not.
void name_wordmark(Node3D* sign) {
    auto* mesh = dynamic_cast<MeshInstance3D*>(sign);
    if (!mesh) return;
    if (auto m = mesh->get_material_override()) m->set_name("ServiceWordmark");
}

}  // namespace

void FleetModels::_road(Node3D* root, const std::string& id) {
    const RoadSpec& s = spec_of(id);
    const bool suv = id == "suv", taxi = id == "taxi";
    const double L = s.length, W = s.width;
    auto paint = FleetParts::paint(s.primary, s.secondary, s.style, s.split, L);
    auto trim = FleetParts::trim();
    auto alloy = VehicleGeometry::material(Color::html("a6b6bf"), 0.56);
    auto pale = VehicleGeometry::material(Color::html("d6e1db"), 0.62);

    CoachworkDetails::shell(root, id, paint);
    // The cabin object has to outlive the loop below, which sets the windows through it and asks
    // it for the mirror's x.
    FleetCabin cab(root, CoachworkDetails::smooth_roof(s.roof), s.cab_base, s.cab_width, s.cab_slope, paint, trim, true);
    cab.windscreen(true, s.front_glass.x, s.front_glass.y, s.front_glass.z, s.front_glass.w);
    cab.windscreen(false, s.rear_glass.x, s.rear_glass.y, s.rear_glass.z, s.rear_glass.w);
    if (s.rear_wiper) cab.rear_wiper(s.rear_glass.x, s.rear_glass.y, s.rear_glass.z, s.rear_glass.w);

    for (double side : {-1.0, 1.0}) {
        cab.side_window(side, s.front_window);
        cab.side_window(side, s.rear_window);
        // In all three specs one z falls under the front pane and the other under the rear one;
        // the hatchback's panes run from -0.23 to 0.64 and from -1.75 to -0.3. Check these values
        // when the window split moves.
        for (double z : {-0.1, -1.04})
            VehicleGeometry::solid(root, Vec3(side * (W + 0.005), s.top - 0.15, z), Vec3(0.028, 0.033, 0.145), alloy, 0.01);
        // Mirrors are trim on the SUV and body paint on the others; both arms are converted to the
        // base pointer because ?: needs one common type.
        CoachworkDetails::mirror(root, side, cab.x(s.top + 0.11), Vec3(W + 0.08, s.top + 0.12, 0.54),
                                 suv ? std::shared_ptr<Material>(trim) : std::shared_ptr<Material>(paint), trim);
        FleetParts::lamp(root, Vec3(side * s.head.x, s.head.y, L / 2 - 0.053), s.head_size, false, false, s.head_lens);
        FleetParts::lamp(root, Vec3(side * s.tail.x, s.tail.y, -L / 2 + 0.052), s.tail_size, true, false, s.tail_lens);
        // A yaw of 0 faces +z, so side * PI / 2 turns the lettering outwards on either flank,
        // 0.007 beyond the half width.
        if (taxi)
            name_wordmark(FleetParts::sign_text(root, "TAXI", Vec3(side * (W + 0.007), 0.66, -0.2), 0.18, side * PI / 2,
                                                Color::html("202b35")));
        if (suv) VehicleGeometry::solid(root, Vec3(side * 1.02, 0.49, -0.1), Vec3(0.16, 0.09, 1.8), trim, 0.03);
    }

    root->set_meta("headlight_height", s.lamp_y);
    // The backing's front face lies at L / 2 - 0.058, so the grille panel at L / 2 - 0.055 floats
    // 0.003 ahead of it and the two surfaces don't flicker.
    VehicleGeometry::solid(root, Vec3(0, s.lamp_y, L / 2 - 0.078), Vec3(0.69, suv ? 0.24 : 0.18, 0.04), trim, 0.012);
    FleetParts::panel(root, Vec3(0, s.lamp_y, L / 2 - 0.055), Vec2(0.68, id == "hatchback" ? 0.13 : 0.18), "grille");
    if (!suv) VehicleGeometry::solid(root, Vec3(0, 0.45, L / 2 - 0.06), Vec3(0.63, 0.1, 0.04), trim, 0.012);

    auto bumper = taxi ? std::shared_ptr<Material>(trim) : std::shared_ptr<Material>(alloy);
    for (int end : {1, -1}) {
        const bool front = end > 0;
        const double bumper_y = suv ? (front ? 0.62 : 0.48) : 0.35;
        VehicleGeometry::solid(root, Vec3(0, bumper_y, end * (L / 2 + 0.025)), Vec3(W * 1.84, 0.14, 0.12), bumper, 0.04);
        double plate_y = suv ? (front ? 0.65 : 0.51) : (front ? 0.44 : (taxi ? 0.58 : 0.65));
        // A plate mounted on a bumper must clear its outer face at L / 2 + 0.085; with 0.093 and
        // half of the 0.015 thickness, its back sits at 0.0855. The rear plate of hatchback and
        // taxi hangs above the bumper, so it stays closer to the body.
        double plate_out = (!suv && !front) ? 0.025 : 0.093;
        VehicleGeometry::solid(root, Vec3(0, plate_y, end * (L / 2 + plate_out)), Vec3(0.37, 0.08, 0.015), pale, 0.005);
    }
    if (!suv) {
        VehicleGeometry::solid(root, Vec3(0, taxi ? 0.83 : 0.86, -L / 2 - 0.01), Vec3(0.26, 0.035, 0.02), trim, 0.006);
        for (double x : {-0.4, 0.4})
            VehicleGeometry::bar(root, Vec3(x, 0.52, -L / 2 - 0.014), Vec3(x, 0.91, -L / 2 - 0.014), 0.006, trim);
    }
    if (taxi) {
        // The feet span y 1.54 to 1.61: they start inside the roof, about 1.555 high here, and end
        // 0.01 inside the sign box, whose underside is at 1.6.
        for (double x : {-0.25, 0.25}) VehicleGeometry::solid(root, Vec3(x, 1.575, -0.25), Vec3(0.06, 0.07, 0.14), trim, 0.015);
        VehicleGeometry::solid(root, Vec3(0, 1.7, -0.25), Vec3(0.66, 0.2, 0.23), pale, 0.04);
        FleetParts::sign_text(root, "TAXI", Vec3(0, 1.7, -0.25 + 0.117), 0.14, 0.0, Color::html("202a30"));
        FleetParts::sign_text(root, "TAXI", Vec3(0, 1.7, -0.25 - 0.117), 0.14, PI, Color::html("202a30"));
    }
    if (suv) {
        // The rack stacks by height: crossbars top out at 2.1175 and the boxes start at 2.12.
        // Raising the SUV's roof means moving all of these literals together.
        for (double x : {-0.74, 0.74}) VehicleGeometry::solid(root, Vec3(x, 2.08, -0.67), Vec3(0.05, 0.05, 2.15), trim, 0.015);
        for (double z : {-1.49, -0.67, 0.15}) VehicleGeometry::solid(root, Vec3(0, 2.1, z), Vec3(1.48, 0.035, 0.05), alloy, 0.01);
        for (double x : {-0.37, 0.37}) {
            auto box = VehicleGeometry::material(Color::html(x < 0 ? "e38b35" : "e8c449"), 0.6);
            VehicleGeometry::solid(root, Vec3(x, 2.28, -0.82), Vec3(0.67, 0.32, 0.75), box, 0.08);
            // This slab is 0.01 larger than the box on each side, so it shows as a band around it.
            VehicleGeometry::solid(root, Vec3(x, 2.3, -0.82), Vec3(0.69, 0.03, 0.77), trim, 0.01);
        }
        for (double x : {-0.35, 0.35}) {
            auto fog = VehicleGeometry::material(Color::html("e4c25c"), 0.3);
            // These z values are absolute and fit the SUV's half length of 2.2; a new length in
            // the spec won't move them, nor the spare wheel.
            FleetParts::ellipsoid(root, Vec3(x, 0.8, 2.3), Vec3(0.11, 0.11, 0.045), fog);
            VehicleGeometry::bar(root, Vec3(x, 0.6, 2.27), Vec3(x, 0.72, 2.27), 0.035, trim);
        }
        VehicleGeometry::bar(root, Vec3(-0.48, 0.72, 2.27), Vec3(0.48, 0.72, 2.27), 0.05, trim);
    }
    VehicleGeometry::solid(root, Vec3(0, 0.28, 0), Vec3(W * 1.6, 0.12, L - 0.6), trim, 0.03);
    // Wheels and liners are created after this call, so the merge doesn't take them in.
    VehicleGeometry::merge_solids(root);

    for (double side : {-1.0, 1.0}) {
        for (bool front : {true, false}) {
            // The hub height equals the radius, which puts the tyre's lowest point at y = 0.
            Vec3 hub(side * s.track, s.radius, front ? s.axle : -s.axle);
            FleetParts::wheel(root, hub, _wheel_name(front, side, false), s.radius, s.tire, Color::html("a1b0b7"),
                              s.wheel_style);
            CoachworkDetails::wheel_liner(root, side, hub, s.radius + 0.032, s.track - (suv ? 0.35 : 0.27),
                                          id == "hatchback" ? 0.87 : W);
        }
    }
    if (suv) {
        Node3D* spare = FleetParts::wheel(root, Vec3(0, 1.15, -2.23), "wheel-spare", s.radius, 0.25,
                                          Color::html("9caeb7"), 1);
        // A wheel is built with its axle along x; the quarter turn points it along z, so the spare
        // lies flat against the tail.
        spare->rotate_y(PI / 2);
    }
}
