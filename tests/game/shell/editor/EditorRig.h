#pragma once

// The editing interface started the way the editor program starts it: an
// engine in a game folder, a renderer on a plain X window, the game bound
// to both, and a view and a listener of our own that record what the game
// asks of them.

#include "engine/core/Engine.h"
#include "engine/render/IRenderer.h"
#include "game/shell/client/Game.h"
#include "game/shell/editor/IEditorUI.h"
#include "game/shell/editor/IEditorView.h"
#include "game/world/map/World.h"
#include "game/world/objects/Object.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"
#include "support-game/FakeResourceHost.h"
#include "support-game/RendererRig.h"
#include "support/GameFolder.h"
#include "support/GlWindows.h"
#include "support/TestSupport.h"

#include "engine/core/StringKit.h"
#include "platform/ui/Ui.h"
#include "support/Golden.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace EditorTest {

// Records what the game asks of the view as the lines a person would notice
// change: the pointer held or let go, its shape, warps, the tile shown, menus.
struct View : IEditorView {
    explicit View(unsigned long w) : window(w) {}
    unsigned long GetWindowHandle() override { return window; }
    void CaptureMouse() override { Note("capture"); }
    void ReleaseMouse() override { Note("release"); }
    void ShowCursor(bool on) override { Note("show", on); }
    void SetCursorPosition(int x, int y) override { Note("warp", x, y); }
    void SetCursorShape(int shape) override
    {
        if (shape != cursor)
            Note("cursor", cursor = shape);
    }
    void ShowCoordinates(int x, int y) override
    {
        if (coordinates.empty() || coordinates.back() != std::make_pair(x, y))
            Note("tile", x, y);
        coordinates.push_back({x, y});
    }
    // The program's menu is chosen from while the button is still down.
    void ShowLightAreaMenu(int x, int y) override
    {
        Note("area menu", x, y);
        if (areaMenuChoice)
            areaMenuChoice();
    }
    void ShowObjectMenu(int x, int y) override { Note("object menu", x, y); }
    void Note(const char* what, int a = INT32_MIN, int b = INT32_MIN)
    {
        log += what;
        for (int n : {a, b})
            log += n == INT32_MIN ? "" : " " + std::to_string(n);
        log += '\n';
    }

    unsigned long window;
    std::function<void()> areaMenuChoice;
    int cursor = 0; // an arrow (0) or a hand (1)
    std::vector<std::pair<int, int>> coordinates;
    std::string log;
};

// The map cell by cell: '#' a wall, '.' no block, else a letter for the
// block, each with its variant's digit; then, when any cell is in a light
// area, those cells as '+'.
inline std::string MapText(World* world)
{
    std::string text, lit;
    for (int y = 0; y < world->GetHeight(); ++y, text += '\n', lit += '\n')
        for (int x = 0; x < world->GetWidth(); ++x) {
            const uint32_t cell = world->GetCell(x, y);
            const int block = world->GetBlockAt(x, y);
            text += (cell & World::kWall) ? '#' : block < 0 ? '.' : char('a' + block % 26);
            text += char('0' + ((cell & World::kVariantMask) >> World::kVariantShift));
            lit += (cell & World::kInLightBox) ? '+' : '.';
        }
    return lit.find('+') == std::string::npos ? text : text + lit;
}

// Every object of the world, a line each: definition, position, angle.
inline std::string ObjectsText()
{
    std::string text;
    Services().objects->ForEachObject([&](Object* o) {
        char line[80];
        std::snprintf(line, sizeof line, "%d %g %g %g\n", o->GetDefinitionId(), o->GetX(), o->GetY(), o->GetAngle());
        text += line;
    });
    return text;
}

// One editing session, in a game of its own as each Editor run has: the
// world's services are process-wide, so one at a time.
struct Session {
    // A game folder laid out at folder and everything up to IEditorUI::Start
    // on a 1024 x 768 view; false and why when a step fails.
    bool Open(const std::string& folder, std::string* why)
    {
        TestSupport::LayOutGameFolder(folder);
        engine.reset(NewEngineIn(folder));
        window = windows.Make(1024, 768);
        if (!window)
            return *why = "no GLX window", false;
        if (!engine->Init())
            return *why = "engine", false;
        renderer = engine->CreateRenderer(2), ui = game->GetEditorUI();
        if (!renderer || !ui)
            return *why = "renderer or editor interface", false;
        ui->SetListener(&palette);
        if (!renderer->InitForWindow(1024, 768, window))
            return *why = "renderer on the window", false;
        if (ui->AttachInput(window))
            return *why = "input taken before the game has an engine", false;
        game->Init(engine.get());
        game->SetRenderer(renderer);
        ui->SetViewSize(1024, 768);
        view = std::make_unique<View>(window);
        // Input before the start does nothing.
        if (ui->LeftButtonDown(view.get(), 5, 5) || ui->MouseMove(view.get(), 9, 9) || ui->KeyDown(view.get(), 'B') ||
            ui->KeyUp(view.get(), 'B'))
            return *why = "a press before the start", false;
        ui->Start(window);
        return true;
    }
    ~Session()
    {
        if (ui)
            ui->Shutdown();
    }
    // The palette's entry, chosen as a click on it chooses it.
    IResource* Pick(const char16_t* page, const char16_t* name)
    {
        IResource* r = palette.Find(page, name);
        EXPECT_NE(r, nullptr) << Util::Narrow(name);
        if (r)
            r->SelectInManager();
        return r;
    }

    GlWindows windows;
    std::unique_ptr<Engine> engine;
    IRenderer* renderer = nullptr;
    std::unique_ptr<Game> game = std::make_unique<Game>();
    IEditorUI* ui = nullptr;
    RecordingListener palette;
    unsigned long window = 0;
    std::unique_ptr<View> view;
};

// What message boxes said, once RecordBox is the message backend.
inline std::vector<std::u16string> boxes;
inline Ui::Answer RecordBox(const char16_t* title, const char16_t* text, Ui::Icon, Ui::Buttons)
{
    boxes.push_back(std::u16string(title) + u": " + text);
    return Ui::Answer::Ok;
}

// The file through a descriptor, as the editor's document opens it.
inline bool SaveTo(IEditorUI* ui, const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    const bool saved = fd >= 0 && ui->SaveLevel(fd);
    if (fd >= 0)
        ::close(fd);
    return saved;
}

struct Driver {
    IEditorUI* ui;
    EditorTest::View* view;
    void Click(float x, float y)
    {
        ui->MouseMove(view, x, y);
        ui->LeftButtonDown(view, x, y);
        ui->LeftButtonUp(view, x, y);
    }
    void Drag(float x0, float y0, float x1, float y1)
    {
        ui->MouseMove(view, x0, y0);
        ui->LeftButtonDown(view, x0, y0);
        ui->MouseMove(view, x1, y1);
        ui->LeftButtonUp(view, x1, y1);
    }
    void Key(unsigned key, const std::function<void()>& held = {})
    {
        ui->KeyDown(view, key);
        if (held)
            held();
        ui->KeyUp(view, key);
    }
};

// The view's next frame, drawn as soon as the 20 ms pace lets it, or what
// `draw` presents: 0xAABBGGRR, rows top down.
inline std::vector<uint32_t> NextFrame(Session& s, const std::string& dir, int* w, int* h,
                                       const std::function<void()>& draw = {})
{
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    s.renderer->SaveScreenshot(Util::Widen(dir.c_str()).c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string file;
    while (file.empty() && std::chrono::steady_clock::now() < deadline) {
        draw ? draw() : s.ui->Draw(s.window);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            file = entry.path().string();
    }
    std::vector<uint32_t> pixels;
    if (!TestSupport::ReadPng(file, w, h, &pixels))
        return {};
    for (uint32_t& p : pixels)
        p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    return pixels;
}

} // namespace EditorTest
