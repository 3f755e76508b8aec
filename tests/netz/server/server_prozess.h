#pragma once
// The real dedicated server as a child process on a free loopback port, and clients that poll
// until something happened.
#include "netz/kern/verbindung.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

int freier_udp_port();

// The real program as a child process: what it prints (stdout and stderr together) is collected.
class QuimoProzess {
public:
    // Starts `quimo <argumente>` (the build's own program unless `programm` names another) with the
    // entries "NAME=wert" of `umgebung` set over our environment.
    QuimoProzess(const std::vector<std::string>& argumente, const std::vector<std::string>& umgebung,
                 const std::string& programm = "");
    // A process still running is ended with SIGTERM.
    ~QuimoProzess();
    QuimoProzess(const QuimoProzess&) = delete;
    QuimoProzess& operator=(const QuimoProzess&) = delete;
    // −1 once the process has ended.
    pid_t pid() const { return _pid; }
    bool laeuft();
    // Reads what the process printed so far.
    const std::string& ausgabe();
    // Waits until the output contains `text`.
    bool warte_auf(const std::string& text, int ms = 5000);
    // Waits for the process to end by itself; its exit code, or -1 when it did not end in time
    // (or ended by a signal).
    int warte_auf_ende(int ms = 5000);
    // SIGTERM, then up to `ms` for the end; a process still running then is killed (-1).
    int beenden(int ms = 10000);

private:
    // Collects the child's end, with its status, when it has ended (or at once when `warten`).
    bool _abholen(bool warten);
    pid_t _pid = -1;
    int _fd = -1;
    int _status = -1;
    std::string _ausgabe;
};

class ServerProzess {
public:
    // Starts `quimo --server --port=<port>` (a free port when 0) and waits for its start line.
    explicit ServerProzess(int port = 0);
    bool laeuft() const { return _gestartet; }
    int port() const { return _port; }
    pid_t pid() const { return _prozess.pid(); }
    const std::string& ausgabe() { return _prozess.ausgabe(); }
    bool warte_auf(const std::string& text, int ms = 5000) { return _prozess.warte_auf(text, ms); }
    int warte_auf_ende(int ms = 5000) { return _prozess.warte_auf_ende(ms); }

private:
    int _port = 0;
    QuimoProzess _prozess;
    bool _gestartet = false;
};

// A client connection with everything it received written down.
struct Client {
    Verbindung v;
    bool verbunden = false;
    std::string getrennt;
    std::vector<std::string> fehler;
    std::vector<Dictionary> raeume;
    std::vector<VariantArray> nachrichten;

    Client();
    void verbinden(int port, const std::string& name = "Tester");
    const Dictionary& raum() const;
};

// Runs every client's frame until `fertig` holds or the time is up; false on timeout. The time is
// only a guard against a hang: a busy machine may keep the server from answering for seconds.
bool pumpen(const std::vector<Client*>& clients, const std::function<bool()>& fertig, int ms = 20000);
// Runs the clients' frames for a while.
void laufen(const std::vector<Client*>& clients, int ms);
