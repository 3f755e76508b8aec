// The server's status line counts rooms, every connection (greeted or not) and its traffic.
#include "engine/core/command_line.h"
#include "engine/scene/scene_tree.h"
#include "netz/kern/protokoll.h"
#include "netz/kern/server.h"
#include "server_prozess.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ServerStatistik, EveryTenSecondsALineWithRoomsConnectionsAndTraffic) {
    int port = freier_udp_port();
    CommandLine::set_arguments({"--server", "--port=" + std::to_string(port)});
    SceneTree tree;
    testing::internal::CaptureStdout();
    Server* server = tree.get_root()->add_child(std::make_unique<Server>());
    tree.end_of_frame();
    int fehler = 0;
    std::unique_ptr<NetHost> client = NetHost::client(Protokoll::KANAELE, fehler);
    uint32_t ip = 0;
    NetHost::parse_ipv4("127.0.0.1", ip);
    ASSERT_NE(client->connect(ip, port, Protokoll::KANAELE), nullptr);
    for (int i = 0; i < 500 && server->verbindungen() == 0; ++i) {
        NetEvent e;
        while (client->poll(e)) {
        }
        client->flush();
        server->_physics_process(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    server->_process(9.0);
    server->_process(1.0);
    std::string out = testing::internal::GetCapturedStdout();
    CommandLine::set_arguments({});
    // The peer has not greeted yet and still counts.
    EXPECT_NE(out.find("STAT Server: 0 Räume, 1 Verbindungen, "), std::string::npos) << out;
    EXPECT_NE(out.find(" Physik-Takte/s, "), std::string::npos) << out;
    EXPECT_NE(out.find(" kB/s ein, "), std::string::npos) << out;
    EXPECT_EQ(out.find("STAT", out.find("STAT") + 1), std::string::npos) << out;
}
