#include "DialogRig.h"

#include "game/shell/dialogs/UpdateCheck.h"

#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

using namespace DialogRig;
namespace fs = std::filesystem;

namespace {

// The updater as a script: it writes where it was started from and its
// arguments.
const std::string kRecordingUpdater =
    "#!/bin/sh\nprintf '%s\\n%s\\n%s\\n' \"$0\" \"$1\" \"$#\" > \"$VORNHAL_TEST_UPDATER_LOG.part\"\n"
    "mv \"$VORNHAL_TEST_UPDATER_LOG.part\" \"$VORNHAL_TEST_UPDATER_LOG\"\n";

std::string Entry(const std::string& package, const char16_t* name)
{
    FileManager files;
    std::unique_ptr<IFile> f(files.OpenInPackage(name, Util::FromOs(package).c_str()));
    if (!f)
        return "<none>";
    std::string bytes(size_t(f->GetSize()), '\0');
    f->Read(bytes.data(), int(bytes.size()));
    return bytes;
}

int Mode(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Puts a file under the updater's name in the first folder made in the
// watched one. Bounded: an update that fails before its folder is made
// must not leave the test waiting.
void SquatUpdater(int watch, const std::string& watched)
{
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 30000) > 0 && read(watch, event, sizeof event) > 0)
        TestSupport::WriteAll(watched + "/" + reinterpret_cast<inotify_event*>(event)->name + "/vnupd.exe", "", 0);
    close(watch);
}

// Writes the file's bytes into the named pipe once its reader opens it.
bool SendThroughPipe(const std::string& pipe, const std::string& file)
{
    int gate = -1;
    for (int i = 0; i < 3000 && gate < 0; ++i)
        if ((gate = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string bytes = TestSupport::ReadText(file);
    const bool sent =
        gate >= 0 && fcntl(gate, F_SETFL, 0) == 0 && write(gate, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    if (gate >= 0)
        close(gate);
    return sent;
}

} // namespace

class UpdateFlow : public Rig {
protected:
    void SetUp() override
    {
        Rig::SetUp();
        WritePackage(game_.File("game.data"), 3, {{"data/a.txt", "a of 3"}, {"data/keep.txt", "kept"}});
        ::setenv("VORNHAL_UI_UPDATE", "notes,yes", 1);
        ::setenv("VORNHAL_TEST_UPDATER_LOG", log_.c_str(), 1);
    }

    // An update list naming files of the stand-in: (version, file, size).
    void List(const std::vector<std::tuple<int, std::string, long long>>& entries)
    {
        std::string xml = "<updates>\n";
        for (const auto& [version, file, size] : entries)
            xml += "<updateFile><name>v" + std::to_string(version) + "</name><notes>n</notes><version>" +
                   std::to_string(version) + "</version><fileUrl>" + Util::ToOs(service_.Url("/" + file)) +
                   "</fileUrl><fileSize>" + std::to_string(size) + "</fileSize></updateFile>\n";
        TestSupport::WriteAll(service_.FilesDir() + "/updates.xml", xml.data(), xml.size());
    }
    std::string Offered(const std::string& file) const { return service_.FilesDir() + "/" + file; }
    int SizeOf(const std::string& file) const { return int(fs::file_size(Offered(file))); }

    std::string log_ = tmp_.File("updater.log");
};

TEST_F(UpdateFlow, TwoNewerVersionsAreMergedInListOrderAndTheNewestsUpdaterStarts)
{
    // No list file: the stand-in offers the packages it has, by version.
    WritePackage(Offered("patch5.data"), 5,
                 {{"data/a.txt", "a of 5"}, {"data/five.txt", "only in 5"}, {"updater.exe", "#!/bin/sh\nexit 3\n"}});
    WritePackage(Offered("patch7.data"), 7, {{"data/a.txt", "a of 7"}, {"updater.exe", kRecordingUpdater}});

    std::unique_ptr<InGame> game = Start();
    testing::internal::CaptureStderr();
    const bool started = RunUpdateCheck(&game->engine);
    // The window's status lines, in the order it showed them.
    const std::string shown = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const size_t seven = shown.find("Downloading patch7\n", shown.find("Downloading patch5\n"));
    EXPECT_NE(shown.find("Patching data file\n", seven), std::string::npos) << shown;

    const std::string merged = game_.File("game_new.data");
    EXPECT_EQ(
        (std::vector<std::string>{std::to_string(TestSupport::PackageVersion(merged)), Entry(merged, u"data/a.txt"),
                                  Entry(merged, u"data/five.txt"), Entry(merged, u"data/keep.txt"),
                                  Entry(game_.File("game.data"), u"data/a.txt")}),
        (std::vector<std::string>{"7", "a of 7", "only in 5", "kept", "a of 3"}));

    // The updater runs on its own; it says when it has.
    for (int i = 0; i < 1000 && !fs::exists(log_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> argv;
    std::istringstream log(ReadText(log_));
    for (std::string line; std::getline(log, line);)
        argv.push_back(line);
    ASSERT_EQ(argv.size(), 3u);
    const fs::path program = argv[0];
    // A private folder of its own, and one argument.
    EXPECT_EQ(std::make_tuple(program.filename(), program.parent_path().parent_path(),
                              Mode(program.parent_path().string()), Mode(program.string()), argv[2]),
              std::make_tuple(fs::path("vnupd.exe"), fs::path(tmp_.Path()), 0700, 0700, std::string("1")));
    EXPECT_EQ(ReadText(program.string()), kRecordingUpdater);
    const size_t bar = argv[1].find('|');
    ASSERT_NE(bar, std::string::npos);
    EXPECT_EQ(argv[1].substr(bar + 1), game_.Path());
    const std::string newest = argv[1].substr(0, bar);
    EXPECT_EQ(fs::path(newest).parent_path(), program.parent_path());
    EXPECT_EQ(ReadText(newest), ReadText(Offered("patch7.data")));
    // Both downloads stay for the updater.
    EXPECT_EQ(std::distance(fs::directory_iterator(program.parent_path()), fs::directory_iterator()), 3);
}

TEST_F(UpdateFlow, EveryFailureAfterYesGoesOnWithTheOldData)
{
    WritePackage(Offered("good5.data"), 5, {{"data/a.txt", "a of 5"}, {"updater.exe", kRecordingUpdater}});
    WritePackage(Offered("bare7.data"), 7, {{"data/a.txt", "a of 7"}});
    // A program of another system: it cannot be started here.
    WritePackage(Offered("foreign7.data"), 7, {{"updater.exe", "MZ: not for this system"}});
    std::map<std::string, std::string> big = {{"updater.exe", kRecordingUpdater}};
    const std::vector<uint8_t> noise = TestSupport::PseudoRandomBytes(400000, 7);
    big["data/big.bin"] = std::string(noise.begin(), noise.end());
    WritePackage(Offered("big7.data"), 7, big);
    TestSupport::WriteAll(Offered("tiny.data"), "sixteen bytes...", 16);

    using Offers = std::vector<std::tuple<int, std::string, long long>>;
    const Offers good5 = {{5, "good5.data", SizeOf("good5.data")}};
    struct Case {
        const char* what;
        Offers list;
        const char* answers;
        const char* download;
        const char* box;
    } cases[] = {
        {"file not found", {{5, "missing.data", 100}}, "yes", nullptr, "Error: Update file could not be downloaded."},
        // Declared as large as an update may be, and fetched short.
        {"truncated", Offers{{5, "good5.data", 1LL << 30}}, "yes", nullptr,
         "Error: Update file could not be downloaded."},
        // Refused before anything is fetched: the download window's first
        // report would press Cancel, and no box would show.
        {"absurd size", Offers{{5, "good5.data", SizeOf("good5.data")}, {7, "big7.data", 9223372036854775807LL}}, "yes",
         "cancel-after:1", "Error: Update file could not be downloaded: the update list gives it no usable size."},
        {"smaller than any package", Offers{{5, "tiny.data", 15}}, "yes", "cancel-after:1",
         "Error: Update file could not be downloaded: the update list gives it no usable size."},
        {"smallest package", Offers{{5, "tiny.data", 16}}, "yes", nullptr,
         "Error: The newest update file holds no updater."},
        {"no updater in the newest",
         Offers{{5, "good5.data", SizeOf("good5.data")}, {7, "bare7.data", SizeOf("bare7.data")}}, "yes", nullptr,
         "Error: The newest update file holds no updater."},
        {"updater cannot start", Offers{{7, "foreign7.data", SizeOf("foreign7.data")}}, "yes", nullptr,
         "Error: The updater could not be started."},
        // Another file took the updater's name in the folder as it was made; the download waits for it.
        {"updater cannot be written", Offers{{5, "gate5.data", SizeOf("good5.data")}}, "yes", nullptr,
         "Error: Destination file could not be opened for writing."},
        // A folder where the merged data file would go.
        {"merge cannot be written", good5, "yes", nullptr, "Error: The data file could not be patched."},
        {"cancelled", Offers{{5, "good5.data", SizeOf("good5.data")}, {7, "big7.data", SizeOf("big7.data")}}, "yes",
         "cancel-after:5", nullptr},
        {"no temporary folder", good5, "yes", nullptr, "Error: No temporary directory"},
        {"no room for a download", good5, "yes", nullptr, "Error: Update file could not be downloaded."},
        {"game folder name too long", good5, "yes", nullptr, "Error: Can't get current directory"},
        {"no", good5, "notes,no", nullptr, nullptr},
        // As new as installed: nothing is asked, so nothing is fetched.
        {"not newer", {{3, "missing.data", 100}}, "yes", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boxes().clear();
        List(c.list);
        ::setenv("VORNHAL_UI_UPDATE", c.answers, 1);
        if (c.download)
            ::setenv("VORNHAL_UI_DOWNLOAD", c.download, 1);
        else
            ::unsetenv("VORNHAL_UI_DOWNLOAD");
        const bool blocked = std::string(c.what) == "merge cannot be written";
        if (blocked)
            fs::create_directory(game_.File("game_new.data"));
        // A folder whose path leaves no room for a name inside it, or for
        // one inside a folder made there.
        std::string deep = game_.File("d");
        const std::string what = c.what;
        const size_t room = what == "no temporary folder" ? 4090 : what == "no room for a download" ? 4075 : 0;
        while (deep.size() + 2 < room)
            deep += "/" + std::string(std::min<size_t>(200, room - 1 - deep.size()), 'd');
        if (deep.size() > 4000) {
            fs::create_directories(deep);
            ::setenv("TMPDIR", deep.c_str(), 1);
        }
        // A game folder whose name is longer than the system gives out,
        // reached through links; the links stay for the rig to remove.
        std::string folder = game_.Path();
        const int links = what == "game folder name too long" ? 17 : 0;
        for (int i = 0; i < links; ++i) {
            const std::string next = folder + "/" + std::string(250, 'g');
            fs::create_directory(next);
            fs::create_symlink(next, folder = game_.File("l" + std::to_string(i)));
        }
        if (links)
            fs::copy_file(game_.File("game.data"), folder + "/game.data");
        std::thread squatter;
        if (what == "updater cannot be written") {
            const int watch = inotify_init1(IN_CLOEXEC);
            inotify_add_watch(watch, tmp_.Path().c_str(), IN_CREATE);
            ASSERT_EQ(mkfifo(Offered("gate5.data").c_str(), 0600), 0);
            // Only once the updater's name is taken is the package sent: the squatter is always first.
            squatter = std::thread([this, watch] {
                SquatUpdater(watch, tmp_.Path());
                EXPECT_TRUE(SendThroughPipe(Offered("gate5.data"), Offered("good5.data")));
            });
        }
        {
            auto game = std::make_unique<InGame>(folder);
            EXPECT_FALSE(RunUpdateCheck(&game->engine)); // the client goes on
        }
        if (squatter.joinable())
            squatter.join(), fs::remove(Offered("gate5.data"));
        for (int i = links; i-- > 0;)
            fs::remove_all(fs::read_symlink(game_.File("l" + std::to_string(i))));
        ::setenv("TMPDIR", tmp_.Path().c_str(), 1);
        fs::remove_all(game_.File("d"));
        if (blocked)
            fs::remove(game_.File("game_new.data"));
        EXPECT_EQ(Boxes(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(game_.File("game_new.data")));
        EXPECT_EQ(Entry(game_.File("game.data"), u"data/a.txt"), "a of 3");
        // Nothing of the update is left in the temporary folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp_.Path()), fs::directory_iterator()), 0);
        EXPECT_FALSE(fs::exists(log_));
    }
}
