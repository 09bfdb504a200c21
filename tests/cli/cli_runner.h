#pragma once
// Runs the built quellmark-cli as a script would: arguments, standard input and environment in,
// exit code, standard output and standard error out. Every run gets its own home and data
// folder, so nothing touches the real one, and TZ=UTC unless a test says otherwise.

#include <simdjson.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qm::clitest {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliRunner
{
public:
    CliRunner();
    ~CliRunner();
    CliRunner(const CliRunner&) = delete;
    CliRunner& operator=(const CliRunner&) = delete;

    RunResult run(const std::vector<std::string>& args, const std::string& input = "") const;

    // The data folder the CLI sees ($XDG_DATA_HOME/Quellmark); created on first use.
    std::filesystem::path dataFolder() const;
    std::filesystem::path scratch() const { return home_; }
    std::map<std::string, std::string>& env() { return env_; }

private:
    std::filesystem::path home_;
    std::map<std::string, std::string> env_;
};

// A fixture file of tests/cli/data.
std::string fixture(const std::string& name);
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text);

// The output parsed as JSON; throws (failing the test) when it is not.
simdjson::dom::element parseJson(simdjson::dom::parser& parser, const std::string& text);

} // namespace qm::clitest
