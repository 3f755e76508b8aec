#include "server_prozess.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

int freier_udp_port() { return NetHost::free_udp_port(); }

ServerProzess::ServerProzess(int port) : _port(port ? port : freier_udp_port()) {
    int rohr[2];
    if (::pipe(rohr) != 0) return;
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(rohr[1], 1);
        ::dup2(rohr[1], 2);
        ::close(rohr[0]);
        ::close(rohr[1]);
        std::string arg = "--port=" + std::to_string(_port);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(QUIMO_BINARY_DIR "/app/quimo", "quimo", "--server", arg.c_str(), (char*)nullptr);
        ::_exit(127);
    }
    ::close(rohr[1]);
    _fd = rohr[0];
    ::fcntl(_fd, F_SETFL, O_NONBLOCK);
    // A server that cannot start says so at once.
    warte_auf("Server", 10000);
    warte_auf("\n", 1000);
    _gestartet = ausgabe().find("Server läuft") != std::string::npos;
}

ServerProzess::~ServerProzess() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    if (_fd >= 0) ::close(_fd);
}

const std::string& ServerProzess::ausgabe() {
    char buf[4096];
    while (_fd >= 0) {
        ssize_t n = ::read(_fd, buf, sizeof(buf));
        if (n <= 0) break;
        _ausgabe.append(buf, size_t(n));
    }
    return _ausgabe;
}

bool ServerProzess::warte_auf(const std::string& text, int ms) {
    auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < ende) {
        if (ausgabe().find(text) != std::string::npos) return true;
        pollfd p{_fd, POLLIN, 0};
        ::poll(&p, 1, 20);
    }
    return ausgabe().find(text) != std::string::npos;
}

int ServerProzess::warte_auf_ende(int ms) {
    auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < ende) {
        int status = 0;
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            ausgabe();
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

Client::Client() {
    v.verbunden.connect([this] { verbunden = true; });
    v.getrennt.connect([this](const std::string& g) { getrennt = g; });
    v.fehler.connect([this](const std::string& t) { fehler.push_back(t); });
    v.raum_geaendert.connect([this](const Dictionary& d) { raeume.push_back(d); });
    v.spiel_nachricht.connect([this](const VariantArray& m) { nachrichten.push_back(m); });
}

void Client::verbinden(int port, const std::string& name) { v.verbinden("127.0.0.1", port, name); }

const Dictionary& Client::raum() const {
    static const Dictionary leer;
    return raeume.empty() ? leer : raeume.back();
}

bool pumpen(const std::vector<Client*>& clients, const std::function<bool()>& fertig, int ms) {
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    auto ende = start + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < ende) {
        auto now = std::chrono::steady_clock::now();
        double delta = std::chrono::duration<double>(now - last).count();
        last = now;
        for (Client* c : clients) c->v.aktualisieren(delta);
        if (fertig()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return fertig();
}

void laufen(const std::vector<Client*>& clients, int ms) {
    pumpen(clients, [] { return false; }, ms);
}
