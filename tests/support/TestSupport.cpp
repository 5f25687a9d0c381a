/*
 * Test helpers for temporary folders, files, polling and reproducible bytes. Each TempDir is
 * entered in a fixed table of live folders. The first entry installs, once per process, removal of
 * the folders the current process still owns on exit, on the engine's exit hooks, on a sanitizer's
 * death callback and on fatal signals. A TempDir's destructor removes its folder and frees its
 * slot, so the handlers only act on folders left by a process that ends without unwinding.
 */
#include "support/TestSupport.h"

#include "platform/os/ExitHooks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

// Defined by a sanitizer's runtime when one is linked in.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace TestSupport {

namespace {

// The live folders, for a process that ends without unwinding: exit(), the
// engine's fatal error (inside a death test) or a fatal signal. Fixed slots
// and system calls only, so that a signal handler may read them.
struct LiveDir {
    // A slot is claimed by moving 0 to 1, filled, then published as 2 with release ordering, so a
    // reader that loads 2 with acquire sees the whole path.
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 live
    // The pid that made the folder. A forked child inherits the table, and this check keeps it
    // from removing its parent's folders.
    pid_t owner = 0;
    // Holds the mkdtemp pattern used below, 24 characters plus the terminator; longer paths are
    // not tracked.
    char path[32] = {};
};
constexpr int kLiveDirs = 64;
LiveDir g_live[kLiveDirs];
constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// The handlers these replaced, at the same index as their signal in kFatalSignals.
struct sigaction g_previous[sizeof kFatalSignals / sizeof kFatalSignals[0]];

bool IsDotOrDotDot(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

bool RemoveTreeAt(int parent, const char* name)
{
    // O_NOFOLLOW keeps a symbolic link to a directory from being entered; when name is not a
    // directory, openat fails and only the final rmdir is tried.
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // Listed again after each removal: a listing changed while being
        // read may skip entries.
        for (bool removed = true; removed;) {
            removed = false;
            lseek(fd, 0, SEEK_SET);
            char buffer[4096];
            // getdents64 and unlinkat are raw system calls that allocate nothing, so a signal
            // handler can run this; an entry that unlink refuses is treated as a directory and
            // removed depth first.
            for (ssize_t n; (n = getdents64(fd, buffer, sizeof buffer)) > 0;)
                for (ssize_t at = 0; at < n;) {
                    const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                    at += entry->d_reclen;
                    if (!IsDotOrDotDot(entry->d_name) &&
                        (unlinkat(fd, entry->d_name, 0) == 0 || RemoveTreeAt(fd, entry->d_name)))
                        removed = true;
                }
        }
        close(fd);
    }
    // True only when the directory itself is gone.
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

void RemoveLiveDirs()
{
    const pid_t self = getpid();
    // Slots of other processes and slots still being filled are skipped.
    for (LiveDir& d : g_live)
        if (d.state.load(std::memory_order_acquire) == 2 && d.owner == self)
            RemoveTreeAt(AT_FDCWD, d.path);
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    RemoveLiveDirs();
    // The previous handler is restored first, so the next delivery of this signal goes to it.
    for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
        if (kFatalSignals[i] == signal)
            sigaction(signal, &g_previous[i], nullptr);
    // A fault comes again from the same instruction, now to the handler
    // before ours (a sanitizer's report, or the core dump); anything else
    // is sent again.
    const bool fault = signal != SIGABRT && info->si_code > 0;
    if (!fault)
        raise(signal);
}

void WatchProcessEnd()
{
    // The function-local static runs the installation once per process, even when the first
    // TempDirs are made on several threads.
    static const bool watching = [] {
        std::atexit(RemoveLiveDirs);
        // The engine's fatal errors end the process past the exit handlers,
        // and so do the sanitizers' reports.
        Os::AddExitHook(RemoveLiveDirs);
        // The weak symbol's address is null when no sanitizer runtime is linked.
        if (__sanitizer_set_death_callback)
            __sanitizer_set_death_callback(RemoveLiveDirs);
        struct sigaction action {};
        action.sa_sigaction = OnFatalSignal, action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
            sigaction(kFatalSignals[i], &action, &g_previous[i]);
        return true;
    }();
    (void)watching;
}

// The slot the folder is kept in, -1 when there is none.
int Track(const std::string& path)
{
    // The handlers go in before the first folder becomes live, so no folder exists unwatched.
    WatchProcessEnd();
    // A path too long for a slot, or no free slot among the 64, gives -1; that folder is then
    // removed only by its destructor.
    if (path.size() >= sizeof LiveDir::path)
        return -1;
    for (int i = 0; i < kLiveDirs; ++i) {
        int free = 0;
        // On failure compare_exchange_strong overwrites free with the slot's state; declaring free
        // inside the loop tests each slot against 0.
        if (g_live[i].state.compare_exchange_strong(free, 1)) {
            g_live[i].owner = getpid();
            std::memcpy(g_live[i].path, path.c_str(), path.size() + 1);
            g_live[i].state.store(2, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

} // namespace

TempDir::TempDir()
{
    char tmpl[] = "/tmp/vornhal-test-XXXXXX";
    // mkdtemp replaces the six X's in tmpl in place, and tmpl becomes the folder's path.
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl, slot_ = Track(path_);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Errors are swallowed so the destructor never throws; the slot is freed only after the
    // removal, so a fatal signal during it still completes the removal.
    std::filesystem::remove_all(path_, ec);
    if (slot_ >= 0)
        g_live[slot_].state.store(0, std::memory_order_release);
}

ScopedChdir::ScopedChdir(const std::string& dir)
{
    char buf[4096];
    // When getcwd fails, old_ stays empty and the destructor leaves the process in dir.
    if (getcwd(buf, sizeof buf))
        old_ = buf;
    // A throwing constructor runs no destructor, and a failed chdir has not moved the process.
    if (chdir(dir.c_str()) != 0)
        throw std::runtime_error("chdir failed: " + dir);
}

ScopedChdir::~ScopedChdir()
{
    if (!old_.empty() && chdir(old_.c_str()) != 0)
        std::perror("chdir");
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty vector rather than an error.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteAll(const std::string& path, const void* data, size_t size)
{
    // Truncates an existing file; a failed open or write throws.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    WriteAll(path, bytes.data(), bytes.size());
}

void MakeDirs(const std::string& path) { std::filesystem::create_directories(path); }

void WriteFuzzSeed(const std::string& target, const std::string& name, const void* data, size_t size)
{
    const char* root = std::getenv("VORNHAL_FUZZ_SEEDS");
    // Nothing is written unless VORNHAL_FUZZ_SEEDS names a folder; an error making the target's
    // subfolder shows up as WriteAll's throw.
    if (!root || !*root)
        return;
    std::string dir = std::string(root) + "/" + target;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    WriteAll(dir + "/" + name, data, size);
}

void WriteFuzzSeed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    WriteFuzzSeed(target, name, bytes.data(), bytes.size());
}

bool WriteCappedAt(size_t bytes, const std::function<bool()>& write)
{
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit capped = previous;
    // Only the soft limit is lowered, to bytes; with SIGXFSZ ignored, a write past it fails with
    // EFBIG instead of ending the process.
    capped.rlim_cur = bytes;
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    const bool set = setrlimit(RLIMIT_FSIZE, &capped) == 0;
    const bool written = write();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
    // The limit and the signal disposition are both restored first; when the cap could not be set,
    // the result is true whatever write returned.
    return written || !set;
}

bool WaitFor(const std::function<bool()>& done)
{
    // Polls every 2 ms for up to 30 seconds and gives false on timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<uint8_t> PseudoRandomBytes(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    // Xorshift32 with shifts 13, 17 and 5. A zero state would stay zero, so seed 0 runs as 1. Each
    // byte is the state's top eight bits, so one seed always yields the same bytes.
    uint32_t s = seed ? seed : 1;
    for (size_t i = 0; i < n; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        v[i] = uint8_t(s >> 24);
    }
    return v;
}

} // namespace TestSupport
