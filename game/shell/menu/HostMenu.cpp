/*
 * Builds the host-game form from the game's server options, keeps it in step with the chosen game
 * mode, and writes it back into those options. Build creates every control and must run before
 * Frame, which reads their clicked and selected state. Each frame, FillLevels first rebuilds the
 * level list if the mode changed, then the buttons are handled, and the form is drawn with any
 * refusal message on top. Apply joins Check and Write: the first failing check becomes the message
 * and nothing is stored.
 */
#include "game/shell/menu/HostMenu.h"

#include "engine/core/StringKit.h"
#include "engine/render/IRenderer.h"
#include "engine/render/ITexture.h"
#include "game/shell/menu/IMenuHost.h"
#include "game/shell/menu/LeadingNumber.h"
#include "game/shell/menu/MenuButton.h"
#include "game/shell/menu/MenuDraw.h"
#include "game/shell/menu/MenuDropdown.h"
#include "game/shell/menu/MenuEdit.h"
#include "game/world/geometry/Quad.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/system/GameSystem.h"
#include "platform/os/StopSignals.h"

namespace {

// Index of the third game-mode item added in Build; that mode has no frag or team frag limits.
constexpr int kKingOfTheHill = 2;

const MenuDraw::Faces kTallFaces = {{0, 36}, {74, 111}, {111, 148}};
const MenuDraw::Faces kSmallFaces = {{0, 28}, {28, 56}, {56, 84}};

// A limit field that holds no number from 0 to the largest limit.
bool BadLimit(const MenuEdit* field)
{
    // The value starts at 0, and LeadingNumber's result decides whether any number was found; a
    // found value above kMaxLimit also makes the field bad.
    int value = 0;
    return !LeadingNumber(field->GetText(), &value) || value > HostMenu::kMaxLimit;
}

int NumberOf(const MenuEdit* field)
{
    // The parse result is ignored, so a field holding no number reads as 0.
    int value = 0;
    LeadingNumber(field->GetText(), &value);
    return value;
}

void SetNumber(MenuEdit* field, int value) { field->SetText(Util::IntToString16(value).c_str()); }

} // namespace

HostMenu::HostMenu(IMenuHost* host, const ScreenContext& context) : MenuSystem(host), context_(context) {}

HostMenu::~HostMenu() = default;

void HostMenu::Build()
{
    GameSystem* game = context_.game;
    // The level list is refreshed before the mode and level dropdowns read it.
    game->RefreshLevelList();
    quit = AddButton(890, 21, 118, 36);
    joinTab = AddButton(14, 148, 187, 37);
    hostTab = AddButton(201, 148, 204, 37);
    name = AddEdit(175, 200, 250, 17);
    gameMode = AddDropdown(175, 225);
    level = AddDropdown(175, 250);
    lighting = AddDropdown(175, 275);
    maxPlayers = AddEdit(175, 300, 80, 17);
    balancing = AddCheckBox(427, 303);
    fragLimit = AddEdit(175, 325, 80, 17);
    teamFragLimit = AddEdit(175, 350, 80, 17);
    timeLimit = AddEdit(175, 375, 80, 17);
    passwordOn = AddCheckBox(111, 403);
    password = AddEdit(256, 400, 250, 17);
    start = AddButton(602, 710, 91, 28);

    IGameOptions& options = game->Options();
    gameMode->AddItem(u"Team Deathmatch", 0);
    gameMode->AddItem(u"Capture the Flag", 0);
    gameMode->AddItem(u"King of the Hill", 0);
    // Mode 0 unless a known level's path equals the configured server level; if several match, the
    // last one found sets the mode.
    gameMode->selected = 0;
    for (int i = 0; i < game->GetLevelCount(); ++i) {
        const GameSystem::LevelInfo* info = game->GetLevel(i);
        if (info && info->path == options.GetServerLevel())
            gameMode->selected = info->gameMode;
    }
    // lastGameMode_ starts at -1, so this first call always fills the level list and sets the
    // limit fields' enabled state.
    FillLevels();
    lighting->AddItem(u"Noon", 0);
    lighting->AddItem(u"Evening", 0);
    lighting->selected = options.GetServerLighting();

    name->SetText(options.GetServerName());
    SetNumber(maxPlayers, options.GetServerMaxPlayers());
    SetNumber(fragLimit, options.GetServerFragLimit());
    SetNumber(teamFragLimit, options.GetServerTeamFragLimit());
    SetNumber(timeLimit, options.GetServerTimeLimit());
    balancing->checked = options.GetServerBalanced();
    // The stored password is loaded only when the server is set to locked.
    if (options.GetServerLocked()) {
        passwordOn->checked = true;
        password->SetText(options.GetServerPassword());
    }
}

void HostMenu::FillLevels()
{
    // The list is rebuilt only when the mode changes, so a level the player picks survives the
    // FillLevels call made every frame.
    if (gameMode->selected == lastGameMode_)
        return;
    lastGameMode_ = gameMode->selected;
    const bool fragsCount = lastGameMode_ != kKingOfTheHill;
    fragLimit->enabled = fragsCount;
    teamFragLimit->enabled = fragsCount;
    level->Clear();
    GameSystem* game = context_.game;
    const char16_t* configured = game->Options().GetServerLevel();
    bool found = false;
    for (int i = 0; i < game->GetLevelCount(); ++i) {
        const GameSystem::LevelInfo* info = game->GetLevel(i);
        if (!info || info->gameMode != lastGameMode_)
            continue;
        // Each item's value is the level's index in the game's list, which Write uses to look the
        // level up again.
        level->AddItem(info->name, i);
        if (info->path == configured) {
            level->selected = level->GetItemCount() - 1;
            found = true;
        }
    }
    // When the configured level is not of this mode, or the mode has no levels, the first item is
    // selected.
    if (!found)
        level->selected = 0;
}

const char16_t* HostMenu::Check() const
{
    // Checks run in order and the first failure wins; for example, a 3-unit name with 0 max
    // players reports only the name.
    const int nameLength = name->GetLength();
    if (nameLength < kMinNameUnits)
        return u"Server name must be at least 4 characters";
    if (nameLength > kMaxNameUnits)
        return u"Server name can't be over 64 characters";
    // Text with no number reads as 0 and so fails the range check.
    const int players = NumberOf(maxPlayers);
    if (players < 1 || players > kMaxPlayers)
        return u"Max players must be between 1 and 32";
    // A greyed limit is not this mode's: it is left as it was instead.
    if (fragLimit->enabled && BadLimit(fragLimit))
        return u"Frag limit must be between 0 and 9999";
    if (teamFragLimit->enabled && BadLimit(teamFragLimit))
        return u"Team frag limit must be between 0 and 9999";
    if (BadLimit(timeLimit))
        return u"Time limit must be between 0 and 9999";
    if (passwordOn->checked && password->GetLength() == 0)
        return u"Password must be entered";
    if (passwordOn->checked && password->GetLength() > kMaxPasswordUnits)
        return u"Password can't be over 64 characters";
    return nullptr;
}

void HostMenu::Write()
{
    GameSystem* game = context_.game;
    IGameOptions& options = game->Options();
    options.SetServerName(name->GetText());
    // The level is cleared first, so a missing item or a level with no path stores an empty level
    // rather than leaving the old one.
    options.SetServerLevel(u"");
    options.SetServerMode(gameMode->selected);
    const MenuDropdown::Item* chosen = level->GetItem(level->selected);
    const GameSystem::LevelInfo* info = chosen ? game->GetLevel(int(chosen->value)) : nullptr;
    if (info && !info->path.empty())
        options.SetServerLevel(info->path.c_str());
    options.SetServerLighting(lighting->selected);
    options.SetServerMaxPlayers(NumberOf(maxPlayers));
    options.SetServerBalanced(balancing->checked);
    // Disabled limit fields skip Check, so a bad value there would reach Write; it is not stored
    // and the old setting stays.
    if (!BadLimit(fragLimit))
        options.SetServerFragLimit(NumberOf(fragLimit));
    if (!BadLimit(teamFragLimit))
        options.SetServerTeamFragLimit(NumberOf(teamFragLimit));
    // The time limit is always checked, so it is written without a guard.
    options.SetServerTimeLimit(NumberOf(timeLimit));
    if (passwordOn->checked) {
        options.SetServerLocked(true);
        options.SetServerPassword(password->GetText());
    } else {
        // The stored password is left as it was when the server is unlocked.
        options.SetServerLocked(false);
    }
}

bool HostMenu::Apply()
{
    if (const char16_t* refusal = Check()) {
        message_ = refusal;
        return false;
    }
    Write();
    return true;
}

void HostMenu::Frame()
{
    // Called every frame to catch a change of the mode dropdown.
    FillLevels();
    IRenderer* r = host->GetMenuRenderer();
    CommonMedia* media = context_.media;
    MenuDraw::Background(r, media ? media->textures[CommonMedia::MenuBackground] : nullptr);
    password->enabled = passwordOn->checked;
    // A stop signal leaves as Quit does, the form's settings kept.
    if (quit->clicked || Os::StopRequested()) {
        quit->clicked = false;
        // Leaving ignores Apply's result: a failing form is just not written, and its refusal
        // becomes the message.
        Apply();
        result = 5;
    }
    if (joinTab->clicked) {
        joinTab->clicked = false;
        Apply();
        result = 0;
    }
    if (start->clicked) {
        start->clicked = false;
        // The old message is cleared first; on failure the timer restarts so the new refusal shows
        // for the full kMessageSeconds.
        message_ = nullptr;
        if (Apply())
            result = 4;
        else
            messageTime_ = 0.0f;
    }
    Draw();
    if (message_) {
        r->DrawText(25, 430, message_, 140, 140, 140);
        // Frame time adds up while the message shows; once it passes kMessageSeconds the message
        // and timer are cleared.
        messageTime_ += host->GetMenuFrameTime();
        if (messageTime_ > kMessageSeconds) {
            message_ = nullptr;
            messageTime_ = 0.0f;
        }
    }
    // Last, so an open list covers the message too.
    gameMode->DrawList(r);
    level->DrawList(r);
    lighting->DrawList(r);
}

void HostMenu::Label(int top, int x, int y)
{
    // Without the HostTexts texture no labels are drawn.
    ITexture* strips = context_.media ? context_.media->textures[CommonMedia::HostTexts] : nullptr;
    if (!strips)
        return;
    IRenderer* r = host->GetMenuRenderer();
    // Each strip is clear right of its words: drawn whole, it shows just them.
    Quad q;
    // Each label is a 10-row band of the strip texture, starting at row top and spanning the
    // texture's full width.
    q.SetFromTextureRect(strips, 0, top, strips->GetWidth(), top + 10);
    q.Translate(float(x), float(y));
    r->SetTexture(0, strips);
    r->SetAlphaBlend();
    r->DrawQuad(&q, 1.0f);
}

void HostMenu::Draw()
{
    IRenderer* r = host->GetMenuRenderer();
    ITexture* const* pictures = context_.media ? context_.media->textures : nullptr;
    // Gives null for every slot when there is no media.
    auto picture = [pictures](CommonMedia::Slot slot) { return pictures ? pictures[slot] : nullptr; };
    ITexture* arrows = host->GetMenuArrows();
    MenuDraw::Button(r, picture(CommonMedia::ExitButton), *quit, kTallFaces);
    MenuDraw::Button(r, picture(CommonMedia::JoinGameTab), *joinTab, kTallFaces);
    // The host tab is drawn as one fixed picture, while the join tab next to it is drawn as a
    // button.
    MenuDraw::Picture(r, picture(CommonMedia::HostGameTab), 0, 38, 204, 74, hostTab->x, hostTab->y);
    Label(0, 25, 205);
    name->Draw(r);
    Label(100, 25, 230);
    gameMode->Draw(r, arrows);
    Label(10, 25, 255);
    level->Draw(r, arrows);
    Label(90, 25, 280);
    lighting->Draw(r, arrows);
    Label(20, 25, 305);
    maxPlayers->Draw(r);
    Label(30, 295, 305);
    balancing->DrawCheckBox(r);
    Label(40, 25, 330);
    fragLimit->Draw(r);
    Label(50, 25, 355);
    teamFragLimit->Draw(r);
    Label(60, 25, 380);
    timeLimit->Draw(r);
    Label(70, 25, 405);
    passwordOn->DrawCheckBox(r);
    Label(80, 175, 406);
    password->Draw(r);
    MenuDraw::Button(r, picture(CommonMedia::HostButton), *start, kSmallFaces);
}
