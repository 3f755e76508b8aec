/*
 * Decides who fights whom, what a hit changes, who leads and what the score texts say, without
 * touching the scene. The functions keep no state: they read a list of fighter scores in the
 * caller's order, and a fighter is known only by its index there. Places, draws, the winner and
 * the result order all compare one number, the team rating. Only hit changes the scores it is
 * given, and it reports the consequences for the caller to carry out.
 */
#include "battle/battle_rules.h"

#include <algorithm>
#include <cstdio>
#include <limits>

const std::array<Color, 2> BattleRules::PLAYER_COLORS = {Color(1.0f, 0.35f, 0.3f), Color(0.4f, 0.9f, 0.4f)};
const std::array<Color, 7> BattleRules::AI_COLORS = {
    Color(0.35f, 0.6f, 1.0f), Color(1.0f, 0.6f, 0.15f), Color(0.75f, 0.45f, 1.0f), Color(0.2f, 0.9f, 0.9f),
    Color(1.0f, 0.9f, 0.2f),  Color(1.0f, 0.5f, 0.8f),  Color(0.85f, 0.85f, 0.85f)};
const std::array<Color, 2> BattleRules::TEAM_COLORS = {Color(0.3f, 0.55f, 1.0f), Color(1.0f, 0.3f, 0.25f)};
const std::array<const char*, 2> BattleRules::TEAM_NAMES = {"Team Blau", "Team Rot"};

BattleLineup BattleRules::lineup(std::vector<std::string> devices, int opponents, bool battle_teams,
                                 int max_drivers) {
    BattleLineup l;
    if (devices.empty()) devices.push_back("keyboard");
    // Two screens at most.
    if (devices.size() > 2) devices.resize(2);
    max_drivers = std::max(max_drivers, 2);
    const int n = int(devices.size());
    l.split = n > 1;
    // Team play needs two players: they form team 0 against the AI as team 1.
    l.teams = battle_teams && n == 2;
    opponents = std::max(opponents, 0);
    // A lone player and a player team each need somebody to fight, so they get at least one
    // opponent.
    if ((opponents == 0 && n == 1) || l.teams) opponents = std::max(opponents, 1);
    // The cap comes last and wins over what was asked: 9 opponents for two players with
    // max_drivers 8 become 6.
    opponents = std::min(opponents, max_drivers - n);
    l.opponents = opponents;
    l.devices = devices;
    for (int i = 0; i < opponents; ++i) {
        FighterPlan p;
        p.is_ai = true;
        p.index = i;
        // Without teams each fighter is a team of its own. With two players and three AI the
        // players are 0 and 1, the AI 2, 3 and 4.
        p.team = l.teams ? 1 : n + i;
        p.color = l.teams ? TEAM_COLORS[1] : AI_COLORS[size_t(i) % AI_COLORS.size()];
        p.spawn = int(l.fighters.size());
        l.fighters.push_back(p);
    }
    for (int i = 0; i < n; ++i) {
        FighterPlan p;
        p.index = i;
        p.team = l.teams ? 0 : i;
        p.color = l.teams ? TEAM_COLORS[0] : PLAYER_COLORS[size_t(i)];
        p.spawn = int(l.fighters.size());
        l.fighters.push_back(p);
    }
    return l;
}

int BattleRules::team_score(const std::vector<FighterScore>& fighters, int team, bool balloon_mode) {
    int s = 0;
    for (const FighterScore& f : fighters)
        if (f.team == team) s += balloon_mode ? f.balloons : f.points;
    return s;
}

// Puts a team's standing into one number: score times 100 plus hits, so hits only break ties while
// they stay below 100. In balloon mode a team with someone still in gets 10000 on top. Two
// balloons and 3 hits give 10203, while an eliminated fighter with 7 hits has 7.
int64_t BattleRules::team_rating(const std::vector<FighterScore>& fighters, int team, bool balloon_mode) {
    int64_t r = 0;
    bool in = false;
    for (const FighterScore& f : fighters) {
        if (f.team != team) continue;
        r += int64_t(balloon_mode ? f.balloons : f.points) * 100 + f.hits;
        in = in || !f.out;
    }
    if (balloon_mode && in) r += 10000;
    return r;
}

// Lists each team once, best first. Equal ratings keep the order in which the teams first appear.
std::vector<int> BattleRules::sorted_teams(const std::vector<FighterScore>& fighters, bool balloon_mode) {
    std::vector<int> teams;
    for (const FighterScore& f : fighters)
        if (std::find(teams.begin(), teams.end(), f.team) == teams.end()) teams.push_back(f.team);
    std::vector<int64_t> rating;
    for (int t : teams) rating.push_back(team_rating(fighters, t, balloon_mode));
    std::vector<size_t> order(teams.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rating[a] > rating[b]; });
    std::vector<int> out;
    for (size_t i : order) out.push_back(teams[i]);
    return out;
}

namespace {

// The fighter is the first of its team in the list: each team counts once.
bool first_of_team(const std::vector<FighterScore>& fighters, size_t i) {
    for (size_t j = 0; j < i; ++j)
        if (fighters[j].team == fighters[i].team) return false;
    return true;
}

}  // namespace

// Counted over the teams in place (no sorted copy): the HUD asks every frame.
int BattleRules::rank_of(const std::vector<FighterScore>& fighters, int fighter, bool balloon_mode) {
    if (fighter < 0 || fighter >= int(fighters.size())) return 0;
    const int64_t own = team_rating(fighters, fighters[size_t(fighter)].team, balloon_mode);
    // One plus the number of better teams: ratings 500, 500 and 300 give places 1, 1 and 3.
    int rank = 1;
    for (size_t i = 0; i < fighters.size(); ++i)
        if (first_of_team(fighters, i) && team_rating(fighters, fighters[i].team, balloon_mode) > own) ++rank;
    return rank;
}

int BattleRules::rank_count(const std::vector<FighterScore>& fighters) {
    int n = 0;
    for (size_t i = 0; i < fighters.size(); ++i) n += first_of_team(fighters, i) ? 1 : 0;
    return n;
}

int BattleRules::teams_in(const std::vector<FighterScore>& fighters) {
    int n = 0;
    for (size_t i = 0; i < fighters.size(); ++i) {
        if (fighters[i].out) continue;
        bool first = true;
        // Looks only at earlier fighters still in, so a team whose first member is out is still
        // counted through its next one.
        for (size_t j = 0; j < i && first; ++j) first = fighters[j].out || fighters[j].team != fighters[i].team;
        n += first ? 1 : 0;
    }
    return n;
}

bool BattleRules::is_draw(const std::vector<FighterScore>& fighters, bool balloon_mode) {
    const std::vector<int> t = sorted_teams(fighters, balloon_mode);
    // Only the two best teams matter; a single team cannot draw.
    return t.size() > 1 && team_rating(fighters, t[0], balloon_mode) == team_rating(fighters, t[1], balloon_mode);
}

// Applies one hit to the scores in place and says what followed. Each early return leaves the
// scores unchanged and counted false. An attacker of -1 stands for none, as after a fall: it still
// costs a balloon, but in a points battle nobody scores.
HitResult BattleRules::hit(std::vector<FighterScore>& fighters, int attacker, int victim, bool balloon_mode,
                           bool fighting, int points_to_win) {
    HitResult r;
    if (!fighting || victim < 0 || victim >= int(fighters.size())) return r;
    FighterScore& v = fighters[size_t(victim)];
    if (v.out) return r;
    if (attacker >= int(fighters.size())) attacker = -1;
    // Also covers a fighter hitting itself, since it shares its own team.
    if (attacker >= 0 && fighters[size_t(attacker)].team == v.team) return r;
    r.counted = true;
    r.flash_victim = true;
    if (attacker >= 0) {
        fighters[size_t(attacker)].hits += 1;
        r.flash_attacker = true;
    }
    if (balloon_mode) {
        if (v.balloons > 0) r.pop = true;
        v.balloons -= 1;
        if (v.balloons <= 0) {
            v.balloons = std::max(v.balloons, 0);
            v.out = true;
            r.eliminated = true;
            // Counted after the victim is marked out, otherwise its own team would still be
            // included.
            r.ends = teams_in(fighters) <= 1;
        }
    } else if (attacker >= 0) {
        FighterScore& a = fighters[size_t(attacker)];
        a.points += 1;
        // The points of the whole team are added up, so teammates reach the goal together.
        r.ends = team_score(fighters, a.team, false) >= points_to_win;
    }
    return r;
}

// Picks the spot whose nearest neighbour is farthest away. Nearest distances of 4, 9 and 9 give
// index 1, as a tie keeps the earlier one. With no others each distance is infinite and slot 0
// wins; an empty spot list also returns 0.
int BattleRules::respawn_slot(const std::vector<Vec3>& spots, const std::vector<Vec3>& others) {
    int best = 0;
    double best_d = -1.0;
    for (size_t i = 0; i < spots.size(); ++i) {
        double d = std::numeric_limits<double>::infinity();
        for (const Vec3& o : others) d = std::min(d, glm::length(spots[i] - o));
        if (d > best_d) {
            best_d = d;
            best = int(i);
        }
    }
    return best;
}

std::vector<int> BattleRules::results_order(const std::vector<FighterScore>& fighters, bool balloon_mode) {
    std::vector<int> order(fighters.size());
    std::vector<int64_t> rating(fighters.size());
    for (size_t i = 0; i < fighters.size(); ++i) {
        order[i] = int(i);
        rating[i] = team_rating(fighters, fighters[i].team, balloon_mode);
    }
    // Fighters are ordered by their team's rating, then by their own hits; what is still equal
    // keeps the list order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (rating[size_t(a)] != rating[size_t(b)]) return rating[size_t(a)] > rating[size_t(b)];
        return fighters[size_t(a)].hits > fighters[size_t(b)].hits;
    });
    return order;
}

std::string BattleRules::title(const std::vector<FighterScore>& fighters, bool balloon_mode, bool teams,
                               const std::vector<std::string>& short_names) {
    if (fighters.empty()) return "";
    if (is_draw(fighters, balloon_mode)) return "UNENTSCHIEDEN!";
    const int winner = sorted_teams(fighters, balloon_mode).front();
    std::string name;
    if (teams) {
        name = winner >= 0 && winner < int(TEAM_NAMES.size()) ? TEAM_NAMES[size_t(winner)] : "";
    } else {
        // Without team play the winning team has one member, whose index also finds its short
        // name.
        for (size_t i = 0; i < fighters.size(); ++i)
            if (fighters[i].team == winner) {
                name = i < short_names.size() ? short_names[i] : "";
                break;
            }
    }
    return upper(name) + " GEWINNT!";
}

void BattleRules::balloon_line(std::string& out, int left, int of) {
    out.assign("Ballons: ");
    // Keeps the number of symbols at the total: 1 of 3 gives one filled and two empty, and 5 of 3
    // gives three filled.
    left = std::clamp(left, 0, std::max(of, 0));
    for (int i = 0; i < left; ++i) out += "● ";
    for (int i = left; i < of; ++i) out += "○ ";
}

void BattleRules::points_line(std::string& out, int score, int to_win) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Punkte: %d / %d", score, to_win);
    out.assign(buf);
}

void BattleRules::place_line(std::string& out, int rank, int count) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d. / %d", rank, count);
    out.assign(buf);
}

void BattleRules::time_line(std::string& out, double seconds_left) {
    // Cuts off fractions and stops at zero: 125.7 shows 2:05, 0.9 shows 0:00.
    const int s = seconds_left > 0.0 ? int(seconds_left) : 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    out.assign(buf);
}

void BattleRules::team_line(std::string& out, const std::vector<FighterScore>& fighters, bool balloon_mode) {
    char buf[128];
    // Reads teams 0 and 1 only, so it makes sense just for a battle in team play.
    std::snprintf(buf, sizeof buf, "%s %d  :  %d %s", TEAM_NAMES[0], team_score(fighters, 0, balloon_mode),
                  team_score(fighters, 1, balloon_mode), TEAM_NAMES[1]);
    out.assign(buf);
}

// This and the overloads below return a new string for callers that keep no buffer; the filling
// versions reuse the caller's string.
std::string BattleRules::balloon_line(int left, int of) {
    std::string s;
    balloon_line(s, left, of);
    return s;
}

std::string BattleRules::points_line(int score, int to_win) {
    std::string s;
    points_line(s, score, to_win);
    return s;
}

std::string BattleRules::place_line(int rank, int count) {
    std::string s;
    place_line(s, rank, count);
    return s;
}

std::string BattleRules::time_line(double seconds_left) {
    std::string s;
    time_line(s, seconds_left);
    return s;
}

std::string BattleRules::team_line(const std::vector<FighterScore>& fighters, bool balloon_mode) {
    std::string s;
    team_line(s, fighters, balloon_mode);
    return s;
}

// Raises a to z and the three umlauts in UTF-8 and copies other bytes as they are, so ß stays and
// the length in bytes does not change.
std::string BattleRules::upper(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            out += char(c - 32);
        } else if (c == 0xC3 && i + 1 < text.size()) {
            // ä ö ü (0xA4, 0xB6, 0xBC) to Ä Ö Ü (0x84, 0x96, 0x9C): same lead byte, 0x20 lower.
            const unsigned char d = static_cast<unsigned char>(text[i + 1]);
            out += char(c);
            out += (d == 0xA4 || d == 0xB6 || d == 0xBC) ? char(d - 0x20) : char(d);
            // Skips the second byte, which has just been written with its lead byte.
            ++i;
        } else {
            out += char(c);
        }
    }
    return out;
}
