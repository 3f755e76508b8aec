#pragma once
// The process's command line, stored once at start-up.
// It is split at the first lone "--": the arguments before it are the platform's own, those after
// it are the user arguments; the separator belongs to neither. Without a lone "--" every argument
// is a user argument, so that `quimo --server` works as typed.
#include <string>
#include <vector>

class CommandLine {
public:
    static void set(int argc, const char* const* argv);  // argv[0] is the program
    static void set_arguments(const std::vector<std::string>& args);  // without the program name
    static const std::string& program();
    // Every argument in command-line order, separator included.
    static const std::vector<std::string>& arguments();
    static const std::vector<std::string>& platform_args();
    static const std::vector<std::string>& user_args();
    // True when the user arguments contain exactly `text`.
    static bool has_user_arg(const std::string& text);
};
