#pragma once
// What a child process costs, read from /proc: CPU time and memory.
#include <fstream>
#include <sstream>
#include <string>

#include <sys/types.h>
#include <unistd.h>

// CPU time (user + system) of a process in seconds.
inline double cpu_sekunden(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    if (line.rfind(')') == std::string::npos) return 0.0;
    std::istringstream in(line.substr(line.rfind(')') + 2));
    std::string feld;
    double ticks = 0;
    for (int i = 3; i <= 15 && in >> feld; ++i)
        if (i == 14 || i == 15) ticks += std::stod(feld);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// A memory line of /proc/<pid>/status ("VmRSS", "VmHWM") in MB.
inline double status_mb(pid_t pid, const std::string& key) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0.0;
}
