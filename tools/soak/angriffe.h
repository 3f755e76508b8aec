#pragma once
// One cheap attack beside the soak's load (soak --angriff=NAME), each on loopback only, bounded by
// the soak's time, and each with its own figures:
//   halboffen  every 4 s a burst of 64 raw ENet connects (52 bytes, 8 from each of 8 addresses)
//              that never finish; a probe client connects once a second and must be greeted
//              within a second
//   muell      40,000 small junk datagrams a second from one socket
//   raeume     48 connections from 3 addresses each open a room with 7 bots and start a race
//   flut       48 greeted connections from 3 addresses send 20 refused room messages a tick, and
//              connect again when they are cut off
#include <memory>
#include <string>
#include <vector>

class Zusatzangriff {
public:
    struct Pruefung {
        bool gut;
        std::string was;
    };
    // Null for an unknown name.
    static std::unique_ptr<Zusatzangriff> machen(const std::string& name, int port);
    static const char* NAMEN;
    virtual ~Zusatzangriff() = default;
    // Once per soak tick; `jetzt` in seconds from the start.
    virtual void takt(double jetzt) = 0;
    // Ends what runs on its own (threads), then prints the figures and adds its checks.
    virtual void bericht(double dauer, std::vector<Pruefung>& pruefungen) = 0;
};
