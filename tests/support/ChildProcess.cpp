/*
 * Runs a program in a child process, with its input and output on pipes or on one pseudo-terminal,
 * and collects what it prints. Drain appends whatever has arrived to output_. WaitFor calls Drain
 * in 50 ms slices until the text appears after readPos_, then moves readPos_ past the match, so
 * successive waits consume the output in order. Running reaps the child without blocking and
 * caches its exit status; WaitExit and the destructor rely on that cache. The destructor kills a
 * child still running and closes both descriptors.
 */
#include "support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace TestSupport {

namespace {

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Runs only in the forked child. _exit with 120 (folder not entered) or 121 (exec failed) avoids
// running the parent's exit handlers and flushing stdio buffers copied from the parent.
[[noreturn]] void Exec(const std::string& binary, const std::vector<std::string>& args, const std::string& folder)
{
    if (chdir(folder.c_str()) != 0)
        _exit(120);
    // argv[0] is the binary path itself. The const_casts only satisfy execv's signature; the
    // strings live until execv replaces the process.
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(121);
}

} // namespace

ChildProcess::ChildProcess(const std::string& binary, const std::vector<std::string>& args, const std::string& folder,
                           Io io)
{
    // A test that stops typing must not die of a closed pipe.
    signal(SIGPIPE, SIG_IGN);
    if (io == Terminal) {
        // Raw mode, with ISIG, IXON and their control characters turned back on.
        termios mode{};
        cfmakeraw(&mode);
        mode.c_lflag |= ISIG; // Ctrl+C typed on the terminal interrupts
        mode.c_cc[VINTR] = 3;
        mode.c_iflag |= IXON; // and Ctrl+S stops its output, as a terminal starts
        mode.c_cc[VSTOP] = 0x13, mode.c_cc[VSTART] = 0x11;
        int terminal = -1;
        pid_ = forkpty(&terminal, nullptr, &mode, nullptr);
        if (pid_ == 0)
            Exec(binary, args, folder);
        if (pid_ > 0) {
            // Close-on-exec, so children started later do not inherit this terminal's master side.
            fcntl(terminal, F_SETFD, FD_CLOEXEC);
            input_ = outputFd_ = terminal;
        }
        return;
    }
    int in[2], out[2];
    // O_CLOEXEC keeps these ends out of other children; a stray copy of a write end would stop the
    // reader from ever seeing end of file.
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // Standard error shares the output pipe, so both arrive interleaved in output_.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        Exec(binary, args, folder);
    }
    // The parent closes the child's ends. Once the child exits, no write end of the output pipe
    // remains, and a read returns 0.
    close(in[0]);
    close(out[1]);
    // On a failed fork every descriptor is closed and pid_ stays negative, so Started is false.
    if (pid_ < 0) {
        close(in[1]), close(out[0]);
        return;
    }
    input_ = in[1], outputFd_ = out[0];
}

ChildProcess::~ChildProcess()
{
    // SIGKILL cannot be caught, so the 5 s wait only covers reaping; WaitExit also collects any
    // last output.
    if (Running() && kill(pid_, SIGKILL) == 0)
        WaitExit(5000);
    CloseOutput();
    if (input_ >= 0)
        close(input_);
}

void ChildProcess::CloseOutput()
{
    if (outputFd_ < 0)
        return;
    // A terminal's one descriptor carries both ways.
    if (input_ == outputFd_)
        input_ = -1;
    close(outputFd_);
    outputFd_ = -1;
}

void ChildProcess::Type(const std::string& text)
{
    for (size_t done = 0; input_ >= 0 && done < text.size();) {
        ssize_t n = write(input_, text.data() + done, text.size() - done);
        // Stops on a write error, e.g. when the child has closed its input; with SIGPIPE ignored
        // this returns instead of killing the test.
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

void ChildProcess::Drain(int timeoutMs)
{
    // Only the first poll waits timeoutMs. Later passes use 0 and read just what is already there,
    // so one call never waits twice.
    for (int wait = timeoutMs; outputFd_ >= 0; wait = 0) {
        pollfd fd{outputFd_, POLLIN, 0};
        if (poll(&fd, 1, wait) <= 0)
            return;
        char buffer[4096];
        // A terminal whose program has ended reads as an error, not as the end.
        ssize_t n = read(outputFd_, buffer, sizeof buffer);
        if (n <= 0) {
            CloseOutput();
            return;
        }
        output_.append(buffer, size_t(n));
    }
}

bool ChildProcess::WaitFor(const std::string& text, int timeoutMs)
{
    for (int64_t end = NowMs() + timeoutMs;;) {
        size_t at = output_.find(text, readPos_);
        if (at != std::string::npos) {
            readPos_ = at + text.size();
            return true;
        }
        int64_t left = end - NowMs();
        if (left <= 0 || outputFd_ < 0)
            return false;
        // Caps each drain at 50 ms, or at the time left if that is shorter, so the search reruns
        // soon after new bytes arrive.
        Drain(int(left < 50 ? left : 50));
    }
}

int ChildProcess::Count(const std::string& text) const
{
    int n = 0;
    // Counts from the start of the output without overlaps, so "aa" occurs once in "aaa".
    for (size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + text.size()))
        ++n;
    return n;
}

void ChildProcess::Signal(int signal)
{
    if (Running())
        kill(pid_, signal);
}

bool ChildProcess::Running()
{
    // status_ >= 0 means the child was already reaped. waitpid can succeed only once, so the
    // cached status answers every later call.
    if (pid_ <= 0 || status_ >= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // A child killed by SIGKILL (9) gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

int ChildProcess::WaitExit(int timeoutMs)
{
    // Reading the output while waiting keeps a child blocked on a full pipe from never exiting.
    for (int64_t end = NowMs() + timeoutMs; Running() && NowMs() < end;) {
        if (outputFd_ >= 0)
            Drain(20);
        else
            usleep(10000); // output closed: nothing to wait on but the exit
    }
    // Collects output written just before the exit.
    Drain(0);
    return Running() ? -1 : status_;
}

} // namespace TestSupport
