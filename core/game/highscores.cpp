/*
 * Keeps the player's records and progress in one in-memory store, which start() fills from disk
 * and each change writes back whole. Queries read the store afresh and drop or neutralise damaged
 * values, so nothing is cached beside it. Setters change the store first and then call _save(),
 * which an open Batch turns into a mere note that a save is due. start() has to run before the
 * first change, because it empties the store before reading. If a damaged file cannot be copied
 * aside, saving stays blocked while the store in memory goes on working.
 */
#include "core/game/highscores.h"

#include "core/game/game.h"
#include "core/text/utf8.h"
#include "engine/core/date_time.h"
#include "engine/core/log.h"
#include "engine/core/rng.h"
#include "engine/io/damaged_copy.h"
#include "engine/io/files.h"
#include "engine/io/user_data.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Zero-padded to fixed width, for example 2026-03-01, so stored dates compare correctly as plain
// text.
std::string today() {
    DateTime t = DateTime::now();
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

// Local date and time as a file-name stamp: 2026-03-01T18-05-09.
std::string stamp_now() {
    DateTime t = DateTime::now();
    char buf[48];
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02dT%02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

// "<folder>/highscores_<tag>_<stamp>.cfg" beside the records file; a number is added when taken.
std::string sibling_name(const std::string& path, const std::string& tag, const std::string& stamp) {
    fs::path p(path);
    std::string base = p.filename().string();
    // The extension comes off before tag and stamp go on: "highscores.cfg" with tag "sicherung"
    // becomes "highscores_sicherung_<stamp>.cfg", not a name with ".cfg" in the middle.
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".cfg") == 0) base.resize(base.size() - 4);
    std::string name = base + "_" + tag + "_" + stamp;
    fs::path dir = p.parent_path();
    fs::path out = dir / (name + ".cfg");
    std::error_code ec;
    // The first name has no number, so counting starts at 2. An error from exists() reads as "not
    // there" and ends the search.
    for (int n = 2; fs::exists(out, ec) && n < 1000; ++n) out = dir / (name + "-" + std::to_string(n) + ".cfg");
    return out.string();
}

// The keys set here are the ones entries() looks up; rename one only in both places, or the stored
// lists lose that value.
Variant entry_to_variant(const TimeEntry& e) {
    Dictionary d;
    d.set("name", e.name);
    d.set("time", e.time);
    d.set("date", e.date);
    d.set("id", e.id);
    return d;
}

// What reset() clears when the times may stay. A new kind of progress needs its section here, or
// it survives such a reset.
const std::vector<std::string> PROGRESS_SECTIONS = {"geschafft", "medaillen", "pokale", "siege"};

}  // namespace

const std::vector<std::pair<std::string, std::string>> Highscores::KINDS = {
    {"race", "Schnellstes Rennen"},
    {"lap", "Schnellste Runde"},
};

// Built on the first call. The constructor only works out the path; the file is not touched before
// start().
Highscores& Highscores::instance() {
    static Highscores service;
    return service;
}

Highscores::Highscores() : path(UserData::path(std::string("user://") + FILE_NAME)) {}

// Puts the state back to that of a fresh run, then loads. Every branch that finds a damaged file
// goes through _keep_unreadable() before returning, so a later save cannot replace the only copy
// of it.
void Highscores::start() {
    _store.clear();
    _may_write = true;
    _saved = true;
    _writes = 0;
    std::string text;
    switch (Files::read_all(path, text, ConfigFile::MAX_FILE_BYTES)) {
        // A missing file is a normal first run: no backup, and writing stays allowed.
        case Files::ReadResult::MISSING: return;  // no records yet
        case Files::ReadResult::TOO_LARGE: _keep_unreadable("zu groß"); return;
        case Files::ReadResult::FAILED: _keep_unreadable("nicht lesbar"); return;
        case Files::ReadResult::OK: break;
    }
    int skipped = 0;
    if (!_store.parse(text, &skipped)) {
        // Drops whatever the failed parse may have left, so that half-read records are not taken
        // for real ones.
        _store.clear();
        _keep_unreadable("beschädigt");
    } else if (skipped > 0) {
        // What could be read stays; the broken lines live on in the backup.
        _keep_unreadable("teilweise beschädigt (" + std::to_string(skipped) + " Zeilen)");
    }
}

// The lasting effect is _may_write: once cleared here, it stays false until start() runs again.
// start() ignores the return value for that reason. `why` only words the log message.
bool Highscores::_keep_unreadable(const std::string& why) {
    DamagedCopy::Result copy = DamagedCopy::keep(path, "unlesbar");
    if (copy.kept && copy.earlier) {
        // Same damage as at an earlier start: that copy already holds it.
        log_warn("Rekorde: %s ist %s; Sicherung liegt schon vor: %s", path.c_str(), why.c_str(), copy.path.c_str());
    } else if (copy.kept) {
        log_warn("Rekorde: %s ist %s; gesichert als %s", path.c_str(), why.c_str(), copy.path.c_str());
    } else {
        _may_write = false;
        log_error("Rekorde: %s ist %s und lässt sich nicht sichern; Rekorde werden nicht gespeichert", path.c_str(),
                  why.c_str());
    }
    return copy.kept;
}

void Highscores::_save() {
    // Inside a batch only the wish to save is noted; the closing of the last batch calls this
    // method again with the count at zero.
    if (_batches > 0) {
        _pending = true;
        return;
    }
    _pending = false;
    // The store in memory keeps the change either way; the player must hear that it is not on disk.
    if (!_may_write) {
        _saved = false;
        log_error("Rekorde: nicht gespeichert (%s bleibt unangetastet)", path.c_str());
        return;
    }
    // On a first run the data folder may not exist yet.
    Files::make_folders(Files::folder_of(path));
    _saved = _store.save(path);
    ++_writes;
    if (!_saved) log_error("Rekorde: %s konnte nicht geschrieben werden; nicht gespeichert", path.c_str());
}

// Batches may nest, since they are counted: three changes inside two nested batches lead to one
// save, when the outer one closes. The reference means a batch must not outlive its Highscores.
Highscores::Batch::Batch(Highscores& scores) : _scores(scores) { ++_scores._batches; }

Highscores::Batch::~Batch() {
    if (--_scores._batches == 0 && _scores._pending) _scores._save();
}

// "level1_rev" gives "level1", and "level1" stays as it is. The length test comes first because a
// shorter id would make the subtraction wrap around.
std::string Highscores::track_of(const std::string& board) {
    static const std::string REV = "_rev";
    if (board.size() >= REV.size() && board.compare(board.size() - REV.size(), REV.size(), REV) == 0)
        return board.substr(0, board.size() - REV.size());
    return board;
}

// Keeps times over different race lengths apart. If a track's lap count changes, its old race list
// stays in the store under the old key but is no longer read. Lap times do not depend on race
// length and keep the plain key.
std::string Highscores::list_key(const std::string& board, const std::string& kind) {
    int laps = Game::laps_of_board(board);
    if (kind == "race" && laps != Game::DEFAULT_LAPS) return kind + "_" + std::to_string(laps) + "_runden";
    return kind;
}

// Returns the usable entries in stored order, without sorting or cutting. qualifies() and add()
// count on that order being fastest first, which add() maintains.
std::vector<TimeEntry> Highscores::entries(const std::string& track, const std::string& kind) const {
    std::vector<TimeEntry> out;
    Variant list = _store.get_value(track, list_key(track, kind));
    for (const Variant& v : list.as_array()) {
        // Hand-edited or damaged entries without a real time are no records.
        if (!v.is_dictionary()) continue;
        const Dictionary& d = v.as_dictionary();
        const Variant* t = d.find("time");
        if (!t || !t->is_number() || !std::isfinite(t->as_real()) || t->as_real() <= 0.0) continue;
        TimeEntry e;
        e.time = t->as_real();
        e.name = d.get("name", "").as_string();
        e.date = d.get("date", "").as_string();
        e.id = d.get("id", 0).as_int();
        out.push_back(std::move(e));
    }
    return out;
}

bool Highscores::qualifies(const std::string& track, const std::string& kind, double time) const {
    if (!std::isfinite(time)) return false;
    std::vector<TimeEntry> list = entries(track, kind);
    if (list.size() < size_t(MAX_ENTRIES)) return true;
    // With ten entries the time must beat the tenth: if that is 61.20, another 61.20 does not
    // qualify.
    return time < list[size_t(MAX_ENTRIES) - 1].time;
}

// Inserts the time in order and returns its place, counted from 1. On a full board a time slower
// than all ten gets 11 and is cut off again. The list is written back from entries(), so damaged
// items vanish from the store at this point.
int Highscores::add(const std::string& track, const std::string& kind, const std::string& player_name, double time) {
    std::vector<TimeEntry> list = entries(track, kind);
    TimeEntry e;
    e.name = Utf8::cut(player_name, MAX_NAME_LENGTH);
    e.time = time;
    e.date = today();
    e.id = int64_t(Rng::chance().randi());
    size_t at = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        // Strictly slower, so a tie lands behind the older entry: 62 added to 60, 62, 65 goes in
        // at index 2 and is third.
        if (list[i].time > time) {
            at = i;
            break;
        }
    }
    list.insert(list.begin() + long(at), e);
    if (list.size() > size_t(MAX_ENTRIES)) list.resize(size_t(MAX_ENTRIES));
    VariantArray stored;
    for (const TimeEntry& x : list) stored.push_back(entry_to_variant(x));
    _store.set_value(track, list_key(track, kind), stored);
    _save();
    // Kept in memory only, so this run's new entries can be told from older ones with the same
    // name and time.
    recent_ids.push_back(e.id);
    return int(at) + 1;
}

// Both directions share one mark, as track_of() drops "_rev". A track already marked causes no
// further write.
void Highscores::mark_done(const std::string& track_id) {
    std::string id = track_of(track_id);
    if (_store.get_value("geschafft", id).as_bool()) return;
    _store.set_value("geschafft", id, true);
    _save();
}

bool Highscores::is_done(const std::string& track_id) const {
    return _store.get_value("geschafft", track_of(track_id)).as_bool();
}

namespace {
// A stored place outside 1..3 (hand-edited or damaged) counts as none.
int place_value(const Variant& v) {
    // The range is tested in 64 bits before narrowing; 4294967297 would otherwise shrink to 1 and
    // pass as gold.
    int64_t n = v.as_int();
    return n >= 1 && n <= 3 ? int(n) : 0;
}
}  // namespace

int Highscores::medal_of(const std::string& track_id) const {
    return place_value(_store.get_value("medaillen", track_of(track_id)));
}

// A lower place is better, and 0 means no medal yet. With 2 stored, a 3 or another 2 changes
// nothing and gives false, while a 1 replaces it and gives true.
bool Highscores::record_medal(const std::string& track_id, int place) {
    if (place < 1 || place > 3) return false;
    std::string id = track_of(track_id);
    int old = medal_of(id);
    if (old >= 1 && old <= place) return false;
    _store.set_value("medaillen", id, place);
    _save();
    return true;
}

// Each difficulty has its own key, "level1_stufe2" for instance, so a win on 2 does not count as
// one on 0 or 1. record_win() must build the same key.
bool Highscores::has_win(const std::string& track_id, int difficulty) const {
    return _store.get_value("siege", track_of(track_id) + "_stufe" + std::to_string(difficulty)).as_bool();
}

void Highscores::record_win(const std::string& track_id, int difficulty) {
    if (has_win(track_id, difficulty)) return;
    _store.set_value("siege", track_of(track_id) + "_stufe" + std::to_string(difficulty), true);
    _save();
}

// Worlds count from 0 here: the first world's cup on difficulty 1 is under "welt0_stufe1".
int Highscores::cup_of(int world, int difficulty) const {
    return place_value(_store.get_value("pokale", "welt" + std::to_string(world) + "_stufe" + std::to_string(difficulty)));
}

// True only for a first or better cup, by the same rule as record_medal().
bool Highscores::record_cup(int world, int difficulty, int rank) {
    if (rank < 1 || rank > 3) return false;
    int old = cup_of(world, difficulty);
    if (old >= 1 && old <= rank) return false;
    _store.set_value("pokale", "welt" + std::to_string(world) + "_stufe" + std::to_string(difficulty), rank);
    _save();
    return true;
}

int Highscores::best_cup(int world) const {
    // A set key without a difficulty counts as gold, whatever the keys per difficulty say.
    if (_store.get_value("pokale", "welt" + std::to_string(world)).as_bool()) return 1;
    int best = 0;
    for (int d = 0; d < 3; ++d) {
        int c = cup_of(world, d);
        // Zero means no cup and must not win the comparison for the lowest rank: cups 0, 3 and 2
        // give 2.
        if (c > 0 && (best == 0 || c < best)) best = c;
    }
    return best;
}

bool Highscores::has_trophy(int world) const { return best_cup(world) > 0; }

std::string Highscores::last_name(int player_number) const {
    Variant v = _store.get_value("names", "player" + std::to_string(player_number));
    // Cut on reading as well, since a hand-edited file can hold a longer name than remember_name()
    // stores.
    if (v.is_string()) return Utf8::cut(v.as_string(), MAX_NAME_LENGTH);
    return "Spieler " + std::to_string(player_number);
}

void Highscores::remember_name(int player_number, const std::string& player_name) {
    _store.set_value("names", "player" + std::to_string(player_number), Utf8::cut(player_name, MAX_NAME_LENGTH));
    _save();
}

std::string Highscores::format_time(double time) {
    // No clock shows a negative time, and minutes past int's range cannot be printed.
    static const std::string NONE = "\u2013:\u2013\u2013.\u2013\u2013";
    if (!std::isfinite(time) || time < 0.0) return NONE;
    // Rounding comes before the split into minutes and seconds: 59.996 becomes 60.00 and prints as
    // "1:00.00", where splitting first would print "0:60.00".
    double rounded = std::round(time * 100.0) / 100.0;
    double minutes = std::trunc(rounded / 60.0);
    if (minutes > double(INT_MAX)) return NONE;
    double seconds = rounded - minutes * 60.0;
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%d:%05.2f", int(minutes), seconds);
    return buf;
}

// The backup is a copy of the file on disk, so it has to be made before _save() replaces that
// file. With times, every section except "names" goes; without, only the progress sections.
// _may_write is left alone, so a file blocked by start() stays untouched.
void Highscores::reset(bool with_times) {
    std::string backup = sibling_name(path, "sicherung", stamp_now());
    std::error_code ec;
    fs::copy_file(path, backup, fs::copy_options::none, ec);  // no file yet: nothing to keep
    if (with_times) {
        for (const std::string& section : _store.get_sections())
            if (section != "names") _store.erase_section(section);
    } else {
        for (const std::string& section : PROGRESS_SECTIONS) _store.erase_section(section);
    }
    _save();
    recent_ids.clear();
}
