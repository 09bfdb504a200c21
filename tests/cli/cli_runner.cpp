/*
 * Starts the CLI binary as a child process inside a throwaway home folder and collects what it
 * leaves behind. The constructor prepares the folder and the environment; each run writes the
 * input file, spawns, waits and reads the two output files back; the destructor deletes the
 * folder. The free functions give the tests fixture paths, whole-file reading and writing, and
 * JSON parsing.
 */
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace qm::clitest {

namespace fs = std::filesystem;

CliRunner::CliRunner()
{
    std::string pattern = (fs::temp_directory_path() / "quellmark-cli-test-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so pattern holds the real folder
    // name only after this call.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    home_ = pattern;
    // The child receives this map and nothing of the test process's own environment, so the
    // machine's home and zone variables do not reach it.
    env_["HOME"] = home_.string();
    env_["XDG_DATA_HOME"] = (home_ / "data").string();
    env_["TZ"] = "UTC";
    env_["PATH"] = "/usr/bin:/bin";
}

CliRunner::~CliRunner()
{
    std::error_code ec;
    // The error_code overload keeps a failed deletion from throwing out of the destructor.
    fs::remove_all(home_, ec);
}

fs::path CliRunner::dataFolder() const
{
    const fs::path folder = home_ / "data" / "Quellmark";
    fs::create_directories(folder);
    return folder;
}

RunResult CliRunner::run(const std::vector<std::string>& args, const std::string& input) const
{
    // Standard streams go through files, so that no pipe can fill up and stall either side.
    const fs::path in = home_ / "stdin.txt";
    const fs::path out = home_ / "stdout.txt";
    const fs::path err = home_ / "stderr.txt";
    writeFile(in, input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> argStrings{QM_CLI_BINARY};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once argStrings is complete, since a later insertion could
    // reallocate it and leave them dangling. The environment below follows the same order.
    for (std::string& a : argStrings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : env_) {
        envStrings.push_back(key + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    RunResult result;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, QM_CLI_BINARY, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "could not start " << QM_CLI_BINARY;
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1, the same value as one that could
    // not be started.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

std::string fixture(const std::string& name)
{
    return (fs::path(QM_CLI_DATA_DIR) / name).string();
}

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

simdjson::dom::element parseJson(simdjson::dom::parser& parser, const std::string& text)
{
    simdjson::dom::element root;
    // The element points into the parser's document: the parser must outlive it, and another parse
    // with the same parser invalidates it.
    if (parser.parse(text).get(root) != simdjson::SUCCESS) {
        throw std::runtime_error("not JSON: " + text);
    }
    return root;
}

} // namespace qm::clitest
