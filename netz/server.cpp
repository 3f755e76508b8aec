/*
 * Claims a UDP port for a scene node and holds it until the node is destroyed. _ready settles the
 * port from the options, binds it and only then installs the signal handlers; a failure on the way
 * asks the tree to quit with code 1. A signal asks the main loop to quit with code 0. The
 * destructor undoes both steps, closing the socket and putting back the earlier handlers, which
 * live at file level.
 */
#include "netz/server.h"

#include "engine/core/log.h"
#include "engine/scene/main_loop.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "netz/kern/optionen.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

const std::array<std::string, 1> Server::SPIELE = {"rennen"};

namespace {

struct sigaction vorher_int, vorher_term;

void beim_signal(int) { MainLoop::quit_from_signal_handler(0); }

std::string spiele_liste() {
    std::string out;
    for (const std::string& key : Server::SPIELE) out += (out.empty() ? "" : ", ") + key;
    return out;
}

}  // namespace

Server::Server() : Node("Server") {}

Server::~Server() {
    if (_socket >= 0) ::close(_socket);
    // Without this flag, handlers that were never saved would be put back as zeroed structs.
    if (_signale) {
        sigaction(SIGINT, &vorher_int, nullptr);
        sigaction(SIGTERM, &vorher_term, nullptr);
    }
}

void Server::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::make_unique<Server>(); });
}

bool Server::_port_oeffnen() {
    // The port must be a real UDP port; the transport host comes later, the bind holds it meanwhile.
    int fehler = EINVAL;
    // Must precede the cast to uint16_t below: 65536 would turn into 0, which lets the system pick
    // a port.
    if (port < 1 || port > 65535) {
        log_error("Server: UDP-Port %d lässt sich nicht öffnen (erlaubt sind 1 bis 65535)", port);
        return false;
    }
    {
        _socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (_socket >= 0) {
            sockaddr_in adresse{};
            adresse.sin_family = AF_INET;
            adresse.sin_addr.s_addr = htonl(INADDR_ANY);
            adresse.sin_port = htons(uint16_t(port));
            if (::bind(_socket, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)) == 0) return true;
        }
        // Read before close(), which may overwrite errno.
        fehler = errno;
        if (_socket >= 0) ::close(_socket);
        _socket = -1;
    }
    if (fehler == EADDRINUSE)
        log_error("Server: UDP-Port %d lässt sich nicht öffnen (Fehler %d). Läuft schon ein Server?", port, fehler);
    else
        log_error("Server: UDP-Port %d lässt sich nicht öffnen (Fehler %d: %s)", port, fehler, std::strerror(fehler));
    return false;
}

void Server::_ready() {
    Optionen optionen = Optionen::lesen();
    if (optionen.has("port")) {
        std::optional<int64_t> wert = optionen.ganzzahl("port");
        // A guessed port would leave clients knocking on the wrong door.
        if (!wert) {
            // A bare --port arrives as a bool and gets its own message.
            if (optionen.werte().get("port", Variant()).is_bool())
                log_error("Server: --port braucht einen Wert: eine ganze Zahl von 1 bis 65535");
            else
                log_error("Server: ungültiger Port \"%s\": erlaubt ist eine ganze Zahl von 1 bis 65535",
                          optionen.get_text("port", "").c_str());
            get_tree()->quit(1);
            return;
        }
        // Checked while still 64 bits wide; narrowed to int first, 4294975073 would pass as 7777.
        if (*wert < 1 || *wert > 65535) {
            log_error("Server: UDP-Port %lld lässt sich nicht öffnen (erlaubt sind 1 bis 65535)", (long long)*wert);
            get_tree()->quit(1);
            return;
        }
        port = int(*wert);
    }
    if (!_port_oeffnen()) {
        get_tree()->quit(1);
        return;
    }
    struct sigaction neu {};
    neu.sa_handler = beim_signal;
    sigemptyset(&neu.sa_mask);
    sigaction(SIGINT, &neu, &vorher_int);
    sigaction(SIGTERM, &neu, &vorher_term);
    _signale = true;
    log_info("Server läuft: UDP-Port %d, Protokoll %d, Spiele: %s", port, PROTOKOLL_VERSION, spiele_liste().c_str());
    // Buffered output would otherwise hold back the start message when stdout is a pipe or file.
    std::fflush(stdout);
}
