/*
 * Starts the program as a child process, collects its output through a pipe and drives in-process
 * clients against it. The child's state rests on `_pid`: it is positive until `_abholen` has
 * reaped the child, and signalling, waiting and the destructor all check it first. Output is read
 * only when a caller asks for it, so the waiting methods keep draining the pipe while they poll.
 * `pumpen` does the same job for clients, which advance only while it runs.
 */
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

QuimoProzess::QuimoProzess(const std::vector<std::string>& argumente, const std::vector<std::string>& umgebung,
                           const std::string& programm) {
    const std::string pfad = programm.empty() ? std::string(QUIMO_BINARY_DIR "/app/quimo") : programm;
    // Everything the child needs is built before the fork: after it only exec-safe calls.
    std::vector<std::string> args = {"quimo"};
    args.insert(args.end(), argumente.begin(), argumente.end());
    std::vector<std::string> env = umgebung;
    // Inherited entries whose name the caller sets are left out, so no name is passed twice: with
    // "SDL_AUDIODRIVER=dummy" given, an inherited "SDL_AUDIODRIVER=x" is dropped.
    for (char** e = environ; *e; ++e) {
        const std::string eintrag = *e;
        const std::string name = eintrag.substr(0, eintrag.find('='));
        bool ersetzt = false;
        for (const std::string& u : umgebung) ersetzt = ersetzt || u.substr(0, u.find('=')) == name;
        if (!ersetzt) env.push_back(eintrag);
    }
    // The pointers lead into the strings themselves, so `args` and `env` must not change between
    // here and execve. The closing null marks the end of the list.
    auto zeiger = [](std::vector<std::string>& v) {
        std::vector<char*> out;
        for (std::string& a : v) out.push_back(a.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char*> argv = zeiger(args), envp = zeiger(env);
    int rohr[2];
    // Without a pipe nothing is started: `_pid` and `_fd` stay -1, and the object acts like a
    // process that has already ended.
    if (::pipe(rohr) != 0) return;
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(rohr[1], 1);
        ::dup2(rohr[1], 2);
        ::close(rohr[0]);
        ::close(rohr[1]);
        ::execve(pfad.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(rohr[1]);
    _fd = rohr[0];
    ::fcntl(_fd, F_SETFL, O_NONBLOCK);
}

QuimoProzess::~QuimoProzess() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        _abholen(true);
    }
    if (_fd >= 0) ::close(_fd);
}

bool QuimoProzess::_abholen(bool warten) {
    if (_pid <= 0) return true;
    int status = 0;
    if (::waitpid(_pid, &status, warten ? 0 : WNOHANG) != _pid) return false;
    // Once reaped, the pid may be given to another process, so it is forgotten here and no later
    // kill can hit it.
    _pid = -1;
    _status = status;
    return true;
}

bool QuimoProzess::laeuft() { return !_abholen(false); }

const std::string& QuimoProzess::ausgabe() {
    char buf[8192];
    while (_fd >= 0) {
        ssize_t n = ::read(_fd, buf, sizeof(buf));
        // Zero means the write end is closed, a negative value usually that nothing is waiting.
        if (n <= 0) break;
        _ausgabe.append(buf, size_t(n));
    }
    return _ausgabe;
}

bool QuimoProzess::warte_auf(const std::string& text, int ms) {
    auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < ende) {
        if (ausgabe().find(text) != std::string::npos) return true;
        pollfd p{_fd, POLLIN, 0};
        ::poll(&p, 1, 20);
    }
    return ausgabe().find(text) != std::string::npos;
}

int QuimoProzess::warte_auf_ende(int ms) {
    auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!_abholen(false)) {
        if (std::chrono::steady_clock::now() >= ende) return -1;
        ausgabe();  // the pipe must never fill, or the process would block on it
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ausgabe();
    // If no child was ever reaped, `_status` is still -1, which does not count as a normal exit,
    // so the result is -1 too.
    return WIFEXITED(_status) ? WEXITSTATUS(_status) : -1;
}

int QuimoProzess::beenden(int ms) {
    if (_pid > 0) ::kill(_pid, SIGTERM);
    const int code = warte_auf_ende(ms);
    // A code of -1 may also mean death by signal; only a `_pid` still set shows that the time ran
    // out.
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        _abholen(true);
        return -1;
    }
    return code;
}

// `_port` is declared before `_prozess`, so it is settled before the argument list uses it.
ServerProzess::ServerProzess(int port)
    : _port(port ? port : freier_udp_port()),
      _prozess({"--server", "--port=" + std::to_string(_port)}, {"SDL_AUDIODRIVER=dummy"}) {
    // A server that cannot start says so at once.
    warte_auf("Server", 10000);
    warte_auf("\n", 1000);
    _gestartet = ausgabe().find("Server läuft") != std::string::npos;
}

Client::Client() {
    // The handlers hold `this`, so a Client must stay at its address while `v` can fire.
    v.verbunden.connect([this] { verbunden = true; });
    v.getrennt.connect([this](const std::string& g) { getrennt = g; });
    v.fehler.connect([this](const std::string& t) { fehler.push_back(t); });
    v.raum_geaendert.connect([this](const Dictionary& d) { raeume.push_back(d); });
    v.spiel_nachricht.connect([this](const VariantArray& m) { nachrichten.push_back(m); });
}

void Client::verbinden(int port, const std::string& name) { v.verbinden("127.0.0.1", port, name); }

const Dictionary& Client::raum() const {
    static const Dictionary leer;
    // The reference points into `raeume` and may dangle after the next room update.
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
