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

class ServerProzess {
public:
    // Starts `quimo --server --port=<port>` (a free port when 0) and waits for its start line.
    explicit ServerProzess(int port = 0);
    ~ServerProzess();
    bool laeuft() const { return _gestartet; }
    int port() const { return _port; }
    pid_t pid() const { return _pid; }
    // Reads what the process printed so far (stdout and stderr together).
    const std::string& ausgabe();
    // Waits until the output contains `text`.
    bool warte_auf(const std::string& text, int ms = 5000);
    // Waits for the process to end by itself; its exit code, or -1 when it did not end in time.
    int warte_auf_ende(int ms = 5000);

private:
    pid_t _pid = -1;
    int _fd = -1;
    int _port = 0;
    bool _gestartet = false;
    std::string _ausgabe;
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

// Runs every client's frame until `fertig` holds or the time is up; false on timeout.
bool pumpen(const std::vector<Client*>& clients, const std::function<bool()>& fertig, int ms = 3000);
// Runs the clients' frames for a while.
void laufen(const std::vector<Client*>& clients, int ms);
