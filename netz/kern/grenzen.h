#pragma once
// Every limit the dedicated server holds its peers to, in one place, each with the reason for its
// value. The server reads them from here; the bounds of the byte form of a message are shared with
// the client and stay with the codec (engine/net/wire_codec.h), named here so that the whole list
// can be read in one file.
//
// A request over a rate is dropped unanswered and counted by its reason (the "STAT Abgelehnt" line
// of the server): answering would hand a flooder an amplifier.
#include "engine/net/wire_codec.h"

#include <cstddef>
#include <cstdint>

namespace Grenzen {

// --- Connections

// Connections the server keeps: eight full eight-seat rooms. One more is turned away at once.
constexpr int VERBINDUNGEN = 64;
// Connections from one IPv4 address, half-open ones included. A household or a LAN party behind
// one router fits; a single machine cannot take every slot and lock the others out.
constexpr int VERBINDUNGEN_JE_ADRESSE = 16;
// A half-open peer: ENet answered its connect, the handshake's last step has not come. An honest
// one finishes within a round trip; a forged sender never does, and each holds a slot and draws
// ENet's repeated answers. Beyond these counts the oldest go (beyond the count per address only
// after a first round trip's grace, so machines behind one router may connect at the same moment),
// and none waits longer than HALBOFFEN_MS: ENet repeats its answer after 0.5 s and next after
// 1.5 s, so a stranger gets two answers, no more, and a client whose answers were both lost gets in
// with its own repeated connect at 1.5 s, which finds the slot free again.
constexpr int HALBOFFEN = 64;
constexpr int HALBOFFEN_JE_ADRESSE = 4;
constexpr uint32_t HALBOFFEN_GNADE_MS = 500;
constexpr uint32_t HALBOFFEN_MS = 1200;
// ENet slots of the host: the connections, the half-open peers, and one batch of 256 datagrams
// full of new connects that ENet takes in before the server looks again. So a burst never fills
// the table, and an honest connect finds a free slot. A slot costs a peer record only.
constexpr int ENET_PLAETZE = VERBINDUNGEN + HALBOFFEN + 256 + 128;
// A connection that has not greeted by then gives its slot back. Greeting is one round trip right
// after connecting; 3 s covers a slow mobile link, and a silent peer holds a slot no longer.
constexpr uint64_t HALLO_FRIST_MS = 3000;
// A peer that stops acknowledging is dropped within these bounds: long enough for a short radio
// gap, short enough that a vanished player's car does not stand on the track for long.
constexpr uint32_t TIMEOUT_MIN_MS = 5000;
constexpr uint32_t TIMEOUT_MAX_MS = 10000;
// Most characters of a player name: what fits above a car and in a results row.
constexpr int NAME_LAENGE = 16;
// Echoed request texts ("Raum %s gibt es nicht.") are cut to this many characters, so an answer
// is never larger than its question.
constexpr size_t ECHO_LAENGE = 24;
// Bytes the server sends a connection that has not greeted, or whose greeting it refused: a
// handful of pongs and the refusal text fit, a stream of answers to a forged sender does not.
constexpr size_t UNBEGRUESST_BYTES = 2048;

// --- Rooms

// Rooms whose host comes from one IPv4 address: a LAN party's few rooms fit, one machine cannot
// open a room per connection and fill the server with bots.
constexpr int RAEUME_JE_ADRESSE = 4;
// Rooms racing at once (countdown to result). A room with seven bots costs about a fiftieth of a
// core; this many keep the server's one thread at its 60 ticks a second with room to spare.
constexpr int RENNEN_GLEICHZEITIG = 16;

// --- Datagrams

// Largest datagram ENet reassembles and the codec reads: a snapshot of eight cars with items and
// objects fits several times over; anything larger is dropped by the transport before it is read.
constexpr size_t DATAGRAMM_BYTES = WireCodec::MAX_BYTES;
// Bytes ENet may hold for one peer waiting for the application (ENet counts per peer: out-of-order
// reliable packets and fragments not yet complete). Beyond it ENet drops what the peer sends
// unacknowledged, so the peer repeats it and, if it never drains, times out. Eight of the largest
// datagrams: far above honest traffic, which the server takes every tick. All peers together may
// hold VERBINDUNGEN times this, 16 MB (half-open peers hold none).
constexpr size_t WARTEND_BYTES = 256 * 1024;
// Receive buffer of the socket: 40,000 small datagrams a second are 14 Mbit/s, and the kernel
// charges each small one about a kilobyte, so 4 MB carry a tick's worth of such a flood several
// times over. The system may grant less (net.core.rmem_max); the server says so at start.
constexpr size_t EMPFANGSPUFFER_BYTES = 4 * 1024 * 1024;
// Each tick the server reads until the socket is empty, for at most this long: a quarter of a
// physics tick, so a flood slows the rooms' ticks but never stops them.
constexpr uint64_t LESEN_US = 4000;
// Nesting, elements per list, text and key lengths of one message: WireCodec::MAX_DEPTH,
// MAX_ELEMENTS, MAX_TEXT, MAX_KEY. They bound the work of decoding one datagram.

// --- Rates per kind of message: a token bucket per connection (burst, tokens per second)

struct Rate {
    double burst;
    double pro_sekunde;
};
// Clients ping twice a second; twice that leaves room for a burst after a stall.
constexpr Rate PING{8, 4};
// A client greets once; a repeat is allowed (it renames), a stream of them is not.
constexpr Rate HALLO{3, 0.5};
// "erstellen" and "beitreten" per connection: a person clicks, a script guesses codes.
constexpr Rate ANFRAGE{5, 1};
// The same requests per remote address, so that 16 connections from one machine cannot guess
// codes 16 times as fast.
constexpr Rate ADRESSE{20, 2};
// Room messages ("s"): a racing client sends one "ein" every physics tick (60 per second) plus a
// few events; twice that absorbs the catch-up after a frame stall. A flood beyond it would only
// burn the server's parse time.
constexpr Rate SPIEL{120, 120};
// Refused datagrams per connection (unreadable, over a rate, before greeting, after a refused
// greeting, unknown): an honest client has a few after a stall, an over-eager one pings a few
// dozen times a second; a flood is refused a thousand times a second. Once the bucket is half
// empty the connection's datagrams are dropped unread, so the honest ones' are what the server
// parses; once it is empty the connection is cut off.
constexpr Rate VERWEIGERT{240, 40};

// --- Inside a race room (the race game's server holds every player's reported pose to these)

// Fastest believable car: above any car's top speed with a boost and a downhill, so an honest pose
// is never refused; a reported speed over 1.5 times it is refused outright.
constexpr double LAGE_TEMPO_MAX = 90.0;
// Metres a pose may lie beyond what that speed covers since the last one: a jump's arc, a
// physics push, rounding.
constexpr double PLAUSIBEL_ZUGABE = 4.0;
// A gap between poses counts for at most two seconds of driving, so that a client cannot go
// quiet and then appear anywhere.
constexpr int64_t PLAUSIBEL_TICKS_MAX = 120;
// After this many refused poses in a row (half a second) the client is believed: its car really
// was moved (a reset, a respawn it judged itself), and a puppet must not stay stuck behind it.
// Single far-off poses between honest ones never get there.
constexpr int UNPLAUSIBEL_GRENZE = 30;
// A benched pose counts only this close to the spot the server would put the car back on: the
// client judged "last progress" on its own car, a few metres from the puppet.
constexpr double RUECKHOL_TOLERANZ = 15.0;
// Inputs kept per player: one second of ticks, enough to bridge a stall.
constexpr int MAX_EINGABEN_WARTEND = 60;
// A player's own projectiles shown to the others: more than any item hands out at once.
constexpr int MAX_OBJEKTE = 12;
// A reported ping beyond this is cut: it only shifts how far copies are carried forward.
constexpr double PING_MAX = 500.0;
// An item box is taken only this close to the player's puppet, so a client cannot empty a row
// from across the track.
constexpr double KAPSEL_REICHWEITE = 25.0;
// Field bounds of the room messages themselves (inputs per "ein", effect arguments, blast
// strength, key lengths) are part of the message layouts: netz/nachrichten.h. The effect relay's
// bounds, causes and rates per sender and target follow the items' own values: netz/relais.h.

}  // namespace Grenzen
