// A headless player as a program of its own (the game state is
// process-wide, so each player of a match is a process): joins a server,
// follows its levels and, when told to fight, plays the level's mode as a
// Fighter; told to chase, it only walks at the enemy. Prints what a
// supervisor waits for, one a line:
//   join took <ms>   joined <level>   frags <n>   lost   left
//   score <Finland> <Russia>   (the team numbers of its scoreboard)
//   rates in <B/s> out <B/s> datagrams in <per s>   at <x> <y> ... (with --trace)
//   received <datagrams so far> (with --trace, once a second)
#include "Fighter.h"
#include "HeadlessClient.h"

#include "engine/net/IConnection.h"
#include "game/world/modes/GameMod.h"
#include "game/world/player/Player.h"
#include "game/world/resources/Inventory.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Set only by RequestStop. The main loop checks it once per frame, so SIGTERM or SIGINT lets the
// loop finish and print its rates and "left" instead of ending the process mid-frame.
volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

// Each byte becomes one char16_t code unit, so "ab" becomes u"ab". Names, paths and passwords pass
// through this unchanged.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The reverse of Wide. It keeps the low byte of each code unit, stops at the terminating zero, and
// gives an empty string for a null pointer.
std::string Narrow(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s)
        out += char(*s);
    return out;
}

// Port 0 stands for "not given" and makes Parse fail. A team of 0 means no team change is asked
// for on entering a level.
struct Settings {
    int port = 0;
    std::string name = "Player";
    bool levels = false, fight = false;
    bool chase = false, trace = false;
    int chatMs = 0; // a chat line this often once joined
    int team = 0;
    // All three come from one --login. An empty user means no login is tried.
    std::string user, password, master;
};

// Returns false on any unknown option or on an option missing its value. For example, "--port" as
// the last argument falls through to the else branch. A repeated option overrides the earlier one.
// atoi turns a non-number into 0, so "--port x" fails the final check.
bool Parse(int argc, char** argv, Settings* s)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Guards the options that take the next argument, so argv[++i] never reads past argc;
        // "--login" needs three more and checks that itself.
        bool more = i + 1 < argc;
        if (a == "--port" && more)
            s->port = std::atoi(argv[++i]);
        else if (a == "--name" && more)
            s->name = argv[++i];
        else if (a == "--chat" && more)
            s->chatMs = std::atoi(argv[++i]);
        else if (a == "--team" && more)
            s->team = std::atoi(argv[++i]);
        else if (a == "--levels")
            s->levels = true;
        else if (a == "--fight")
            s->fight = true;
        else if (a == "--chase")
            s->chase = true;
        else if (a == "--trace")
            s->trace = true;
        else if (a == "--login" && i + 3 < argc)
            s->user = argv[i + 1], s->password = argv[i + 2], s->master = argv[i + 3], i += 3;
        else
            return false;
    }
    return s->port > 0;
}

// Flushes after every line, so a supervisor reading through a pipe sees each line at once rather
// than when the buffer fills.
void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

// Exit codes: 2 for bad usage, 1 when there is no game state or the join fails, 3 when the
// connection closes or times out, 0 after a requested stop.
int main(int argc, char** argv)
{
    Settings s;
    if (!Parse(argc, argv, &s)) {
        std::fprintf(stderr,
                     "usage: %s --port N [--name N] [--levels] [--fight | --chase] [--team 1|2] [--trace] [--chat MS] "
                     "[--login USER PASSWORD MASTER]\n",
                     argv[0]);
        return 2;
    }
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    // With SIGPIPE ignored, printing after the supervisor has closed its end fails with an error
    // instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string dir = std::filesystem::current_path().string();
    // Copies every file from the build's levels folder into a levels folder under the working
    // directory, overwriting older copies. The client is created over that same directory.
    if (s.levels) {
        std::filesystem::create_directories(dir + "/levels");
        for (const auto& e : std::filesystem::directory_iterator(std::string(VORNHAL_BUILD_DIR) + "/levels"))
            std::filesystem::copy_file(e.path(), dir + "/levels/" + e.path().filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    TestGame::HeadlessClient client(dir);
    if (!client.Game().Ok()) {
        Say("no game state");
        return 1;
    }
    client.Game().Game().Options().SetPlayerName(Wide(s.name).c_str());
    // Login is tried only with --login. "login ok" needs both a successful call and a non-empty
    // uid.
    if (!s.user.empty()) {
        Engine& engine = client.Game().GetEngine();
        engine.SetMasterServer(Wide(s.master).c_str());
        int status = 0;
        bool in = engine.Login(Wide(s.user).c_str(), Wide(s.password).c_str(), &status);
        Say(in && engine.GetLoginUid() && *engine.GetLoginUid() ? "login ok" : "login failed");
    }
    const auto joinStart = std::chrono::steady_clock::now();
    if (!client.Join(u"127.0.0.1", s.port)) {
        Say("join failed");
        return 1;
    }
    ClientHandler& handler = client.Handler();
    std::printf("join took %.0f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - joinStart).count());

    using Clock = std::chrono::steady_clock;
    // 1000000 / 30 is 33333 µs, so the sleep at the end of each pass aims at about 30 frames a
    // second.
    const auto frameTime = std::chrono::microseconds(1000000 / 30);
    const Fighter::Role role = s.chase ? Fighter::Role::Chase : Fighter::Role::Fight;
    // Seeding with the process id makes players of one match, each its own process, walk
    // differently.
    Fighter fighter{uint32_t(getpid()), role};
    int shownScore[2] = {-1, -1};
    double inSum = 0.0, outSum = 0.0;
    int datagrams0 = 0, datagrams1 = 0;
    int samples = 0, frags = 0;
    bool wasInLevel = false;
    std::u16string joined;
    auto last = Clock::now(), nextSample = last + std::chrono::seconds(1), nextChat = last;
    int said = 0;
    auto sampleStart = last, sampleEnd = last;
    while (!stopRequested) {
        auto now = Clock::now();
        // A level change mid-play runs through the handler's own messages.
        bool inLevel = handler.IsLevelLoaded() && handler.HasPlayerId();
        // On every entry into a level (the first join or after a level change), the fighter is
        // rebuilt so no plan from the old level survives. The seed adds the frags so far; for
        // example, pid 4000 with 3 frags seeds 4003.
        if (inLevel && !wasInLevel) {
            joined = handler.GetLevelPath();
            fighter = Fighter{uint32_t(getpid()) + frags, role};
            Say("joined " + Narrow(handler.GetLevelPath()));
            if (s.team)
                handler.RequestTeamChange(s.team);
        }
        // Tracks the previous frame's state so the block above runs only on the edge from out to
        // in.
        wasInLevel = inLevel;
        int state = handler.GetConnectionState();
        // A closed or timed-out connection ends the program at once with code 3, without the rate
        // line or "left".
        if (state == MPAPI::IConnection::kClosed || state == MPAPI::IConnection::kTimedOut) {
            Say("lost");
            return 3;
        }
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (s.fight || s.chase)
            fighter.Steer(client, dt);
        // The game step is capped at 0.1 s, so a 0.5 s stall advances the game only 0.1 s, while
        // the fighter still steers with the full dt.
        client.Frame(dt > 0.1f ? 0.1f : dt);
        int own = handler.GetPlayerFrags(handler.GetLocalPlayerId());
        // frags starts at 0, so a first reading of 0 prints nothing; only changes are printed.
        if (own != frags)
            frags = own, Say("frags " + std::to_string(frags));
        // The scoreboard of the level joined, not of one being changed to.
        const bool sameLevel = inLevel && joined == handler.GetLevelPath();
        // Skipped when no game mode exists.
        if (GameMod* mode = sameLevel ? client.Game().Game().GetGameMode() : nullptr) {
            const int score[2] = {mode->GetScoreboardNumber(GameMod::kFinland),
                                  mode->GetScoreboardNumber(GameMod::kRussia)};
            // shownScore starts at -1, so the first scoreboard read always prints.
            if (score[0] != shownScore[0] || score[1] != shownScore[1]) {
                shownScore[0] = score[0], shownScore[1] = score[1];
                Say("score " + std::to_string(score[0]) + " " + std::to_string(score[1]));
            }
        }
        if (s.chatMs > 0 && inLevel && now >= nextChat) {
            handler.SendChat(Wide("line " + std::to_string(++said) + " from " + s.name).c_str(), false);
            nextChat = now + std::chrono::milliseconds(s.chatMs);
        }
        // The trace line reads "at x y", "dead" when not alive, the fighter's description, then
        // each carried weapon as w<type>:<clip>+<ammo>, then each other player as "| x y
        // h<health>".
        if (now >= nextSample && s.trace) {
            Say("received " + std::to_string(handler.GetPacketsReceived()));
            // Where the player is and whom it sees, once a second.
            Player* own = handler.GetOwnPlayer();
            std::string line = own ? "at " + std::to_string(int(own->GetX())) + " " + std::to_string(int(own->GetY())) +
                                         (own->IsAlive() ? "" : " dead")
                                   : "at nowhere";
            if (s.fight || s.chase)
                line += " " + fighter.Describe();
            if (Inventory* inventory = client.Game().Game().GetInventory())
                for (const Inventory::WeaponEntry& e : inventory->GetWeapons()) {
                    int ammo = 0, clip = 0;
                    inventory->GetWeaponAmmo(e.id, &ammo, &clip);
                    line += " w" + std::to_string(e.type) + ":" + std::to_string(clip) + "+" + std::to_string(ammo);
                }
            if (ObjectManager* objects = Services().objects)
                for (Object* p : objects->Players())
                    if (p != own)
                        line += " | " + std::to_string(int(p->GetX())) + " " + std::to_string(int(p->GetY())) + " h" +
                                std::to_string(int(p->GetHealth()));
            Say(line);
        }
        // Sampling runs every second whether or not --trace is given. The first sample fixes the
        // starting datagram count and time; each later one moves the end, so the final rate covers
        // the first sample to the last.
        if (now >= nextSample) {
            if (samples == 0)
                datagrams0 = handler.GetPacketsReceived(), sampleStart = now;
            datagrams1 = handler.GetPacketsReceived(), sampleEnd = now;
            inSum += handler.GetBytesInPerSecond(), outSum += handler.GetBytesOutPerSecond(), ++samples;
            // Advances by exactly one second from the previous mark, not from now. After a long
            // stall, several samples therefore run on consecutive frames.
            nextSample += std::chrono::seconds(1);
        }
        std::this_thread::sleep_until(now + frameTime);
    }
    // For example, 100 datagrams at the first sample and 700 ten seconds later print 60.0 a
    // second. With a single sample, sampled is 0 and 0.0 is printed.
    const double sampled = std::chrono::duration<double>(sampleEnd - sampleStart).count();
    if (samples > 0)
        std::printf("rates in %.0f out %.0f datagrams in %.1f\n", inSum / samples, outSum / samples,
                    sampled > 0 ? double(datagrams1 - datagrams0) / sampled : 0.0);
    client.Leave();
    Say("left");
    return 0;
}
