/*
 * Starts a program with its three standard streams tied to the parent, feeds it, gathers both
 * outputs and reaps it. runChild makes three channels, gives the child one end of each through the
 * spawn actions, then closes its own copies of those ends. exchange loops over poll until both
 * outputs reach end of file, filling the result, and waitFor turns the wait status into an exit
 * status. The copies must be closed before exchange, or the outputs would not end.
 */
#include "ChildProgram.h"

#include "Failure.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// The child's input is a socket, so that writing to a child that has quit fails with EPIPE
// (MSG_NOSIGNAL) instead of raising SIGPIPE in the whole program.
enum class Channel { Pipe, Socket };

// Owns both ends of one channel; -1 marks a closed end, so runChild can close an end early and the
// destructor then passes over it. Both kinds are close-on-exec: otherwise the child would inherit
// the input's write end too and not see its own input end.
class Pipe {
public:
    explicit Pipe(Channel channel = Channel::Pipe) {
        const int made = channel == Channel::Pipe
                             ? ::pipe2(ends_, O_CLOEXEC)
                             : ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_);
        if (made != 0) throw Failure::fromErrno(errno, "pipe");
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int read() const noexcept { return ends_[0]; }
    int write() const noexcept { return ends_[1]; }
    void closeRead() noexcept { closeEnd(ends_[0]); }
    void closeWrite() noexcept { closeEnd(ends_[1]); }

private:
    static void closeEnd(int& fd) noexcept {
        if (fd >= 0) ::close(std::exchange(fd, -1));
    }
    int ends_[2] = {-1, -1};
};

// The pointers borrow the strings' storage, so the texts must outlive the result and stay
// unchanged. The final null ends the array; an empty list gives that null alone.
std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    void duplicate(int from, int to) { ::posix_spawn_file_actions_adddup2(&actions_, from, to); }
    const posix_spawn_file_actions_t* get() const noexcept { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Writes the input and reads both outputs together, so that no pipe fills while we wait on
// another one.
void exchange(Pipe& input, Pipe& output, Pipe& errors, std::span<const std::uint8_t> bytes,
              ChildResult& result) {
    std::size_t sent = 0;
    if (bytes.empty()) input.closeWrite();
    bool outputOpen = true, errorsOpen = true;
    char buffer[1 << 16];
    while (outputOpen || errorsOpen) {
        pollfd watched[3] = {
            {output.read(), POLLIN, 0}, {errors.read(), POLLIN, 0}, {input.write(), POLLOUT, 0}};
        // An output that has closed stays in the array as -1, which poll ignores, leaving its
        // revents at 0.
        const nfds_t count = input.write() >= 0 ? 3 : 2;
        if (::poll(watched, count, -1) < 0) {
            if (errno == EINTR) continue;
            throw Failure::fromErrno(errno, "poll");
        }
        if (count == 3 && (watched[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t written =
                ::send(input.write(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (written > 0) sent += static_cast<std::size_t>(written);
            // The unsent rest is written off rather than reported: if 40 of 100 bytes went out
            // before EPIPE, sent becomes 100, the input closes, and the loop still collects the
            // outputs.
            if (written < 0 && errno != EINTR && errno != EAGAIN) sent = bytes.size();  // it quit
            if (sent == bytes.size()) input.closeWrite();
        }
        // A hang-up can arrive with data still queued, so any event leads to a read, and the end
        // closes only at end of file or on an error other than EINTR.
        if (watched[0].revents) {
            const ssize_t got = ::read(output.read(), buffer, sizeof buffer);
            if (got > 0) result.output.insert(result.output.end(), buffer, buffer + got);
            if (got == 0 || (got < 0 && errno != EINTR)) outputOpen = false, output.closeRead();
        }
        if (watched[1].revents) {
            const ssize_t got = ::read(errors.read(), buffer, sizeof buffer);
            if (got > 0) result.errors.append(buffer, static_cast<std::size_t>(got));
            if (got == 0 || (got < 0 && errno != EINTR)) errorsOpen = false, errors.closeRead();
        }
    }
}

int waitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ChildResult runChild(const ChildRequest& request) {
    Pipe input(Channel::Socket), output, errors;
    SpawnActions actions;
    actions.duplicate(input.read(), STDIN_FILENO);
    actions.duplicate(output.write(), STDOUT_FILENO);
    actions.duplicate(errors.write(), STDERR_FILENO);
    std::vector<char*> argv = pointersTo(request.arguments);
    std::vector<char*> envp = pointersTo(request.environment);
    pid_t child = -1;
    const int error = ::posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    // posix_spawnp returns its error instead of setting errno. The argument list must not be
    // empty, as its first entry is both the program and the name reported here.
    if (error != 0)
        throw Failure(FailureCode::FileNotFound, request.arguments.front(), std::strerror(error));
    input.closeRead();
    output.closeWrite();
    errors.closeWrite();
    ChildResult result;
    try {
        exchange(input, output, errors, request.input, result);
    } catch (...) {
        ::kill(child, SIGKILL);
        // Collects the killed child, which would otherwise remain as a zombie.
        waitFor(child);
        throw;
    }
    result.exitStatus = waitFor(child);
    return result;
}

}  // namespace platform
