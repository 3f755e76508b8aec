#pragma once
// Root of the scene "netz/server": the dedicated online server. For now it takes its UDP port,
// announces itself and runs until SIGINT or SIGTERM, which end the program cleanly (exit code 0).
#include "engine/scene/node.h"

#include <array>
#include <string>

class Server : public Node {
public:
    static constexpr const char* SCENE = "netz/server";
    static constexpr int PORT = 7777;
    static constexpr int PROTOKOLL_VERSION = 1;
    // Keys of the game-type table.
    static const std::array<std::string, 1> SPIELE;

    int port = PORT;

    Server();
    ~Server() override;

    void _ready() override;

    static void register_scene();

private:
    int _socket = -1;
    bool _signale = false;

    bool _port_oeffnen();
};
