#pragma once
// The records file "highscores.cfg" in the per-user data folder: the ten best race and lap times of
// every record board, the player's progress (tracks done, medals, wins, cups) and the names last
// entered. Read once at start, kept in memory, and written whole (atomically) after every change.
#include "engine/io/config_file.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TimeEntry {
    std::string name;
    double time = 0.0;  // seconds
    std::string date;   // local date "YYYY-MM-DD" when stored
    int64_t id = 0;     // random 32-bit number identifying the entry
};

class Highscores {
public:
    static constexpr int MAX_ENTRIES = 10;
    static constexpr const char* FILE_NAME = "highscores.cfg";
    // Longest stored player name, in characters.
    static constexpr size_t MAX_NAME_LENGTH = 16;
    // Board kind → label of the new-record message.
    static const std::vector<std::pair<std::string, std::string>> KINDS;

    // The one service object of the run.
    static Highscores& instance();

    // Path of the records file that every read and write uses.
    std::string path;

    // Only in memory: what the leaderboard shows.
    std::string board_track = "level1";
    std::string board_track_name = "Teststrecke";
    bool from_race = false;
    std::vector<int64_t> recent_ids;

    Highscores();

    // Fills the store from the file once. A file that cannot be read or is partly broken is first kept
    // under a backup name (said on stderr), so the next save never replaces unreadable records.
    void start();

    // Time lists; the board id carries the direction.
    std::vector<TimeEntry> entries(const std::string& track, const std::string& kind) const;
    bool qualifies(const std::string& track, const std::string& kind, double time) const;
    int add(const std::string& track, const std::string& kind, const std::string& player_name, double time);

    // Progress; a trailing "_rev" is dropped first.
    void mark_done(const std::string& track_id);
    bool is_done(const std::string& track_id) const;
    int medal_of(const std::string& track_id) const;
    bool record_medal(const std::string& track_id, int place);
    bool has_win(const std::string& track_id, int difficulty) const;
    void record_win(const std::string& track_id, int difficulty);

    // Cups.
    int cup_of(int world, int difficulty) const;
    bool record_cup(int world, int difficulty, int rank);
    int best_cup(int world) const;
    bool has_trophy(int world) const;

    // Names.
    std::string last_name(int player_number) const;
    void remember_name(int player_number, const std::string& player_name);

    static std::string format_time(double time);
    void reset(bool with_times);

    // Key of a board's list of a kind: "race_7_runden" for a seven-lap track, else the kind.
    static std::string list_key(const std::string& board, const std::string& kind);
    // The track id of a board id (a trailing "_rev" removed).
    static std::string track_of(const std::string& board);

    // The whole store, for inspection.
    const ConfigFile& store() const { return _store; }

    // Changes made while a batch is open are saved once, when the last open batch closes (a race's
    // finish books records, medals and wins together).
    class Batch {
    public:
        explicit Batch(Highscores& scores);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Highscores& _scores;
    };
    // Whether the latest change could be written to the file (true before any change).
    bool saved() const { return _saved; }
    // How often the file has been written since start().
    int writes() const { return _writes; }

private:
    ConfigFile _store;
    // False when the file on disk could not be kept safe; then nothing is ever written over it.
    bool _may_write = true;
    int _batches = 0;
    bool _pending = false;
    bool _saved = true;
    int _writes = 0;

    void _save();
    bool _keep_unreadable(const std::string& why);
};
