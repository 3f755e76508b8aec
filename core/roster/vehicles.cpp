/*
 * Holds the fixed catalogue of cars with their five stats, tuning values and trait texts, and
 * turns a row into driving parameters. make_list builds the list once during static
 * initialisation; index_of and find look a row up by id, trait fetches the texts for a trait key,
 * and apply converts the stats into a CarParams. The lookups scan in written order, so a row's
 * place in make_list is its index.
 */
#include "core/roster/vehicles.h"

namespace {

std::string car_kit(const char* name) { return std::string("assets/car-kit/models/") + name + ".glb"; }
std::string racing_kit(const char* name) { return std::string("assets/racing-kit/models/") + name + ".glb"; }

const std::array<std::string, 2> CAR_KIT_WHEELS = {"wheel-front-left", "wheel-front-right"};
const std::array<std::string, 2> RACING_KIT_WHEELS = {"wheelFrontLeft", "wheelFrontRight"};

// The brace lists in make_list fill these by position, so the field order fixes what each number
// means: {4, 10, 10, 2, 4} is speed 4, accel 10, grip 10, weight 2, offroad 4.
struct Stats {
    int speed, accel, grip, weight, offroad;
};

VehicleRow row(const char* id, const char* name, std::string model, double length,
               const std::array<std::string, 2>& wheels, Stats s, const char* special, const char* trait) {
    // Fields without an argument here, such as launch, pull or engine, keep VehicleRow's own
    // defaults until make_list overrides them.
    VehicleRow r;
    r.id = id;
    r.name = name;
    r.model = std::move(model);
    r.length = length;
    r.wheels = wheels;
    r.speed = s.speed;
    r.accel = s.accel;
    r.grip = s.grip;
    r.weight = s.weight;
    r.offroad = s.offroad;
    r.special = special;
    r.trait = trait;
    return r;
}

// Order matters: index_of returns positions and falls back to index 1, the second row pushed here.
// Inserting a car ahead of that row changes which car an unknown id gives.
std::vector<VehicleRow> make_list() {
    std::vector<VehicleRow> list;
    VehicleRow r;

    r = row("kart", "Kart", car_kit("kart-oodi"), 2.0, CAR_KIT_WHEELS, {4, 10, 10, 2, 4}, "sprungfeder", "drift_ass");
    r.launch = 1.35; r.pull = 0.75; r.high_steer = 0.9;
    r.engine = 1.45; r.gears = 3;
    list.push_back(r);

    // Assigning a whole new row drops the tuning of the car before, so r can be reused without
    // values leaking from one car into the next.
    r = row("racecar", "Rennwagen", racing_kit("raceCarRed"), 3.85, RACING_KIT_WHEELS, {10, 5, 6, 4, 2}, "turbo", "windschatten");
    r.launch = 0.8; r.pull = 1.15; r.downforce = 1.15;
    r.engine = 1.25; r.engine_recording = "honda"; r.engine_response = 1.25; r.gears = 6;
    list.push_back(r);

    r = row("racecar_green", "Rennwagen Grün", racing_kit("raceCarGreen"), 3.85, RACING_KIT_WHEELS, {10, 6, 5, 4, 2}, "oelspur", "abtrieb");
    r.launch = 0.85; r.pull = 1.1; r.downforce = 1.35;
    r.engine = 1.18; r.engine_recording = "honda"; r.engine_response = 1.25; r.gears = 6;
    list.push_back(r);

    r = row("future", "Zukunfts-Renner", car_kit("race-future"), 3.8, CAR_KIT_WHEELS, {10, 8, 5, 4, 2}, "emp", "turbo_akku");
    r.pull = 1.1;
    r.engine = 1.3; r.gears = 6;
    list.push_back(r);

    r = row("sports", "Sportwagen", car_kit("race"), 3.7, CAR_KIT_WHEELS, {8, 8, 7, 4, 2}, "qualm", "drift_profi");
    r.high_steer = 0.78;
    r.engine = 1.06; r.engine_recording = "honda"; r.gears = 5;
    list.push_back(r);

    r = row("sedan_sports", "Sport-Limousine", car_kit("sedan-sports"), 4.1, CAR_KIT_WHEELS, {8, 6, 6, 6, 4}, "korken", "stabil");
    r.downforce = 1.1;
    r.engine = 0.98; r.engine_recording = "honda"; r.gears = 5;
    list.push_back(r);

    r = row("hatchback", "Kompaktwagen", car_kit("hatchback-sports"), 3.85, CAR_KIT_WHEELS, {6, 9, 8, 5, 4}, "haken", "stehauf");
    r.launch = 1.15; r.pull = 0.9; r.high_steer = 0.85;
    r.engine = 1.08; r.engine_recording = "boxer"; r.gears = 5;
    list.push_back(r);

    r = row("taxi", "Taxi", car_kit("taxi"), 4.0, CAR_KIT_WHEELS, {6, 7, 7, 6, 5}, "hupkonzert", "ortskenntnis");
    r.launch = 1.1;
    r.engine = 0.92; r.engine_recording = "boxer"; r.gears = 5;
    list.push_back(r);

    // Sets no handling multipliers, so launch, pull, high_steer and downforce stay at the row's
    // defaults.
    r = row("police", "Polizei", car_kit("police"), 4.5, CAR_KIT_WHEELS, {8, 7, 6, 6, 4}, "blitzer", "dienstwagen");
    r.engine = 0.94; r.engine_recording = "honda"; r.gears = 5;
    list.push_back(r);

    r = row("suv", "SUV", car_kit("suv"), 4.2, CAR_KIT_WHEELS, {6, 6, 5, 8, 10}, "kuhfaenger", "allrad");
    r.launch = 1.1; r.high_steer = 0.7;
    r.engine = 0.86; r.engine_recording = "boxer"; r.engine_response = 0.85; r.gears = 5;
    list.push_back(r);

    r = row("delivery", "Lieferwagen", car_kit("delivery"), 5.0, CAR_KIT_WHEELS, {4, 6, 5, 9, 8}, "probierboxen", "paketdienst");
    r.launch = 1.2; r.pull = 0.9; r.high_steer = 0.75;
    r.engine = 0.94; r.engine_recording = "diesel"; r.engine_response = 0.76; r.gears = 4;
    list.push_back(r);

    r = row("firetruck", "Feuerwehr", car_kit("firetruck"), 5.8, CAR_KIT_WHEELS, {4, 5, 5, 10, 8}, "wasserwerfer", "unaufhaltsam");
    r.launch = 1.25; r.pull = 0.9; r.high_steer = 0.72;
    r.engine = 0.78; r.engine_recording = "diesel"; r.engine_response = 0.62; r.gears = 4;
    list.push_back(r);

    r = row("tractor", "Traktor", car_kit("tractor"), 3.6, CAR_KIT_WHEELS, {3, 6, 6, 9, 10}, "heuballen", "ackergaul");
    r.launch = 1.3; r.pull = 0.8; r.high_steer = 0.75;
    r.engine = 0.88; r.engine_recording = "diesel"; r.engine_response = 0.65; r.gears = 3;
    r.unlock = 0;
    list.push_back(r);

    r = row("monstertruck", "Monstertruck", "assets/custom/monstertruck.glb", 4.4, CAR_KIT_WHEELS, {6, 6, 5, 10, 9}, "plattmacher", "riesenraeder");
    r.launch = 1.15; r.high_steer = 0.75;
    r.engine = 0.73; r.engine_recording = "boxer"; r.engine_response = 0.84; r.gears = 4;
    r.unlock = 1;
    list.push_back(r);

    // The wheel array has two entries, so the same node name fills both. The negative tilt set
    // below makes the body lean into the bend.
    r = row("motorrad", "Motorrad", "assets/custom/motorrad.glb", 2.5, {"wheel-front-left", "wheel-front-left"}, {9, 9, 7, 1, 3}, "wheelie", "schraeglage");
    r.launch = 1.2; r.high_steer = 1.0; r.tilt = -24.0;
    r.engine = 1.4; r.engine_recording = "motorcycle"; r.engine_response = 1.35; r.engine_mix_db = -2.5; r.gears = 6;
    r.unlock = 2;
    list.push_back(r);

    // Uses the kart's model file again, with a length of 2.9 instead of 2.0.
    r = row("buggy", "Wüstenbuggy", car_kit("kart-oodi"), 2.9, CAR_KIT_WHEELS, {7, 7, 6, 3, 9}, "sandfontaene", "duenenfloh");
    r.launch = 1.2; r.high_steer = 0.75;
    r.engine = 1.02; r.engine_recording = "boxer"; r.gears = 5;
    r.unlock_race = UnlockRace{"wueste", 2};
    list.push_back(r);

    return list;
}

}  // namespace

// Built from the wheel arrays above, which must stay defined earlier: statics of one source file
// initialise in written order. Static initialisers in other source files cannot count on this list
// being ready.
const std::vector<VehicleRow> Vehicles::LIST = make_list();

const std::vector<std::pair<std::string, std::string>> Vehicles::STAT_NAMES = {
    {"speed", "Tempo"}, {"accel", "Beschleunigung"}, {"grip", "Grip"}, {"weight", "Gewicht"}, {"offroad", "Gelände"},
};

// The keys must equal the trait strings given in make_list; a key without a match makes trait
// return its default entry instead of a text.
const std::vector<std::pair<std::string, Trait>> Vehicles::TRAITS = {
    {"drift_ass", {"Drift-Ass", "Drift lädt viel schneller auf"}},
    {"windschatten", {"Windschatten", "Dicht hinter einem Auto schneller"}},
    {"abtrieb", {"Abtrieb", "Klebt bei hohem Tempo auf der Straße"}},
    {"turbo_akku", {"Turbo-Akku", "Jeder Turbo hält länger"}},
    {"drift_profi", {"Drift-Profi", "Stärkerer Schub nach dem Drift"}},
    {"stabil", {"Spurtreu", "Öl und Rempler bringen ihn kaum aus der Spur"}},
    {"stehauf", {"Stehaufmännchen", "Nach Treffern schnell wieder voll da"}},
    {"ortskenntnis", {"Ortskenntnis", "Findet öfter seine Spezialwaffe im Würfel"}},
    {"dienstwagen", {"Dienstwagen", "Blenden und Bremsen wirken nur halb so lang"}},
    {"allrad", {"Allrad", "Matsch, Schnee und Eis machen fast nichts aus"}},
    {"paketdienst", {"Paketdienst", "Würfel geben oft ein zweites Item"}},
    {"unaufhaltsam", {"Unaufhaltsam", "Treffer bremsen kaum, schleudert kürzer"}},
    {"ackergaul", {"Ackergaul", "Rasen, Sand und Matsch bremsen ihn nicht"}},
    {"riesenraeder", {"Riesenräder", "Springt an Schanzen viel höher, Sprungtricks geben mehr Turbo"}},
    {"schraeglage", {"Schräglage", "Legt sich in die Kurve und lenkt auch bei Vollgas voll ein"}},
    {"duenenfloh", {"Dünenfloh", "Sand und Matsch bremsen nicht, driftet auch im Gelände"}},
};

// Shares the const lookup below. Casting const away is valid because this overload only runs on a
// non-const row; null for an unknown key passes through.
int* VehicleRow::stat(const std::string& key) {
    return const_cast<int*>(static_cast<const VehicleRow*>(this)->stat(key));
}

const int* VehicleRow::stat(const std::string& key) const {
    if (key == "speed") return &speed;
    if (key == "accel") return &accel;
    if (key == "grip") return &grip;
    if (key == "weight") return &weight;
    if (key == "offroad") return &offroad;
    // Callers must test for null before using the pointer.
    return nullptr;
}

int Vehicles::index_of(const std::string& id) {
    for (size_t i = 0; i < LIST.size(); ++i)
        if (LIST[i].id == id) return int(i);
    // An unknown id gives the racecar row, so a result of 1 does not tell whether the id was
    // found.
    return 1;
}

// Needs no range check, since index_of returns either a found position or 1, and the list has more
// than two rows. The reference points into LIST itself, not at a copy.
const VehicleRow& Vehicles::find(const std::string& id) { return LIST[size_t(index_of(id))]; }

const Trait& Vehicles::trait(const std::string& key) {
    // Static so that the returned reference stays valid after the call.
    static const Trait NONE;
    for (const auto& [k, t] : TRAITS)
        if (k == key) return t;
    return NONE;
}

// Stats scale linearly from a base value: speed 4 gives 29 m/s and speed 10 gives 36.5. Fields not
// assigned here keep what the car already had.
void Vehicles::apply(const VehicleRow& row, CarParams& car) {
    car.max_speed = 24.0 + 1.25 * row.speed;
    car.acceleration = 38.0 + 2.2 * row.accel;
    // The grip stat feeds three parameters: grip 10 gives 8.4 here, 1.35 while drifting and 150
    // degrees per second of steering.
    car.grip = 4.8 + 0.36 * row.grip;
    car.drift_grip = 0.6 + 0.075 * row.grip;
    car.steering = 116.0 + 3.4 * row.grip;
    // Weight feeds both the ball's mass and the shove weight: 10 gives 16 and 5, while 2 gives 8
    // and 1.
    car.ball_mass = 6.0 + 1.0 * row.weight;
    car.weight = 0.5 * row.weight;
    // An offroad stat of 4 is the neutral point with a factor of 1.0; 2 gives 0.85 and 10 gives
    // 1.45.
    car.offroad_factor = 0.7 + 0.075 * row.offroad;
    car.launch = row.launch_or();
    car.pull = row.pull_or();
    car.high_steer = row.high_steer_or();
    car.downforce = row.downforce_or();
    car.vehicle_trait = row.trait;
    car.body_tilt = row.tilt_or();
}
