#pragma once
// The command lines of the developer tools: "--name=value" options, "--name" switches and plain
// words, read against what a tool declares. "--help" (or "-h") prints the tool's usage on stdout;
// anything unknown or malformed prints one error line and the usage on stderr.
#include <functional>
#include <string>
#include <vector>

class ToolOptions {
public:
    enum class Outcome { RUN, HELP, FAILED };

    // `tool` names the error lines ("drive: ..."); `usage` is printed as written.
    ToolOptions(std::string tool, std::string usage);

    // "--name=TEXT", any text (empty too).
    void text(const std::string& name, std::string* out);
    // "--name" alone.
    void flag(const std::string& name, bool* out);
    // "--name=N", a whole number in lo … hi. `what` is the error line for a refused value, with
    // "%s" where the value goes ("ungültige Rundenzahl '%s'"); without "%s" the value is added.
    void whole(const std::string& name, int lo, int hi, int* out, const std::string& what);
    // "--name=X", a finite number in lo … hi.
    void real(const std::string& name, double lo, double hi, double* out, const std::string& what);
    // "--name=BxH", both whole numbers in lo … hi.
    void size(const std::string& name, int lo, int hi, int* width, int* height);
    // "--name=VALUE" read by `read`, which answers false for a value it refuses.
    void custom(const std::string& name, std::function<bool(const std::string&)> read, const std::string& what);
    // Plain words (not starting with "--"), at most `most` of them; without this call none is allowed.
    void words(std::vector<std::string>* out, size_t most);

    // Reads argv[1 …]; the values are written as they are read.
    Outcome parse(int argc, const char* const* argv);
    // The exit code for an outcome that is not RUN: 0 after help, 1 after an error.
    static int exit_code(Outcome o) { return o == Outcome::HELP ? 0 : 1; }

    void print_usage(bool to_error) const;
    // "drive: MESSAGE" on stderr.
    void error(const std::string& message) const;

    // Strict readers, shared with the tools' own value formats.
    static bool read_whole(const std::string& text, long lo, long hi, long* out);
    static bool read_real(const std::string& text, double lo, double hi, double* out);

private:
    struct Option {
        std::string name;
        bool takes_value = true;
        std::function<bool(const std::string&)> read;
        std::string what;  // for the error line; empty: "Wert"
    };
    const Option* _find(const std::string& name) const;

    std::string _tool, _usage;
    std::vector<Option> _options;
    std::vector<std::string>* _words = nullptr;
    size_t _most_words = 0;
};
