/*
 * Turns report HTML into PDF bytes by running a separate program and talking to it over two pipes.
 * The helper is located first, then started with the pipes as its standard input and output. The
 * HTML is written in full and its pipe closed before the PDF is read to its end, and the child is
 * then waited for. The result is returned only if every stage succeeded; otherwise Failure is
 * thrown.
 */
#include "cli/pdf_helper.h"

#include "cli/session.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

// Beside this program, then where an installed system keeps helper programs.
fs::path findHelper()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        throw Failure(std::string("cannot find the PDF helper: this program's own path is unknown (") +
                      error.message() + ")");
    }
    const fs::path folder = self.parent_path();
    // For /usr/bin/quellmark-cli this tries /usr/bin first, then /usr/libexec/quellmark; the first
    // executable match wins.
    for (const fs::path& candidate :
         {folder / kPdfHelperName, folder.parent_path() / "libexec" / "quellmark" / kPdfHelperName}) {
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    throw Failure(std::string("cannot write a PDF: the helper ") + kPdfHelperName +
                  " is not installed beside " + self.string());
}

// Owns both descriptors. -1 marks a closed end, so closing twice is harmless and the destructor
// covers whatever an exception left open.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe()
    {
        int fds[2];
        // Close-on-exec keeps these descriptors out of the helper; the duplicates made on its
        // standard streams do not carry the flag. A helper holding its own copy of the input's
        // write end would never see end of input.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            throw Failure(std::string("cannot start the PDF helper: ") + std::strerror(errno));
        }
        read = fds[0];
        write = fds[1];
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (read >= 0) {
            ::close(read);
            read = -1;
        }
    }
    void closeWrite()
    {
        if (write >= 0) {
            ::close(write);
            write = -1;
        }
    }
};

} // namespace

std::string renderPdfWithHelper(const std::string& reportHtml, PaperSize size)
{
    const fs::path helper = findHelper();
    Pipe input;
    Pipe output;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    std::string program = helper.string();
    std::string paperFlag = "--paper";
    std::string paper = size == PaperSize::Letter ? "Letter" : "A4";
    std::vector<char*> argv{program.data(), paperFlag.data(), paper.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        throw Failure("cannot start the PDF helper " + program + ": " + std::strerror(spawned));
    }
    // The parent must drop the helper's ends: with its own copy of the output's write end open,
    // the read loop below would never reach end of file.
    input.closeRead();
    output.closeWrite();

    // The helper reads the whole report before it writes, so writing first cannot block for good.
    // A helper that died early closes its end: no SIGPIPE, an error from write instead.
    struct sigaction ignore {
    };
    struct sigaction previous {
    };
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    bool written = true;
    for (std::size_t at = 0; at < reportHtml.size();) {
        const ssize_t n = ::write(input.write, reportHtml.data() + at, reportHtml.size() - at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            written = false;
            break;
        }
        // A pipe may take less than offered: if 65536 of 100000 bytes go through, the next round
        // offers the remaining 34464.
        at += static_cast<std::size_t>(n);
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
    // Gives the helper its end of input.
    input.closeWrite();

    std::string pdf;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(output.read, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        pdf.append(chunk, static_cast<std::size_t>(n));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit status is meaningful only after a normal exit, so that is tested first. The prefix
    // test also rejects empty output from a helper that reported success.
    if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || pdf.rfind("%PDF", 0) != 0) {
        throw Failure("the PDF helper " + program + " could not draw the report");
    }
    return pdf;
}

} // namespace qm::cli
