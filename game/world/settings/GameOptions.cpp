/*
 * Implements GameOptions. Text setters copy the caller's text into owned strings, each cut to a
 * per-field limit. Actions resolve through the binding array, with the table's fallback for
 * unbound ones. The map cycle, ban and operator lists own heap entries, deleted on removal and in
 * the destructor. NextMapCycleLevel walks the map cycle from mapCycleCursor_, which
 * FindMapCycleLevel and SetNextMapCycleLevel position; a level set by SetNextMapCycleLevel is
 * handed out once before the cycle resumes. AddBanEntry splits ban text, and the replaceable
 * resolver turns its address part into a number.
 */
#include "game/world/settings/GameOptions.h"

#include "engine/core/InetAddress.h"
#include "engine/core/StringKit.h"
#include "engine/render/IInput.h"

#include <algorithm>

namespace {

// Copies at most limit characters and stops early at the terminator, so Cut(u"abcdef", 4) gives
// "abcd"; SIZE_MAX means no cut, and null gives an empty string.
std::u16string Cut(const char16_t* text, size_t limit)
{
    if (!text)
        return std::u16string();
    size_t n = 0;
    while (n < limit && text[n])
        ++n;
    return std::u16string(text, n);
}

// The default resolver; the value from GetIP is returned as an unsigned 32-bit address.
uint32_t ResolveWithInetAddress(const char16_t* host)
{
    Util::InetAddress address(host);
    return uint32_t(address.GetIP());
}

// Lets an action bound to either key of a pair fire for both keys.
bool EitherDown(IInput* input, int a, int b) { return input->IsKeyDown(a) || input->IsKeyDown(b); }

// Bounds the colon search in AddBanEntry, so a colon past the first 1024 characters is not seen.
const size_t kBanTextSearch = 1024;

} // namespace

// The name is cut to kShortText characters, like the other short texts.
GameOptions::BanInfo::BanInfo(const char16_t* n, uint32_t a) : name(Cut(n, kShortText)), address(a) {}

// Each binding starts at its table default, and the resolver starts as the InetAddress one.
GameOptions::GameOptions() : resolver_(ResolveWithInetAddress)
{
    for (int i = 0; i < kKeyBindingCount; ++i)
        keyBindings_[i] = GetKeyBindingInfo(i)->defaultKey;
}

GameOptions::~GameOptions()
{
    // The lists own their entries, so each entry is released here.
    mapCycle_.DeleteAll();
    bans_.DeleteAll();
    operators_.DeleteAll();
}

void GameOptions::SetAddressResolver(AddressResolver resolver)
{
    // Null restores the default, so resolver_ is never null when AddBanEntry calls it.
    resolver_ = resolver ? resolver : ResolveWithInetAddress;
}

void GameOptions::SetPlayerName(const char16_t* name) { playerName_ = Cut(name, kShortText); }
void GameOptions::SetScreenshotPath(const char16_t* path) { screenshotPath_ = Cut(path, kPathText); }
// The default address and the server info file are copied whole, with no length limit.
void GameOptions::SetDefaultAddress(const char16_t* address) { defaultAddress_ = Cut(address, SIZE_MAX); }
void GameOptions::SetServerName(const char16_t* name) { serverName_ = Cut(name, kShortText); }
void GameOptions::SetServerLevel(const char16_t* path) { serverLevel_ = Cut(path, kShortText); }
void GameOptions::SetServerPassword(const char16_t* password) { serverPassword_ = Cut(password, kShortText); }
void GameOptions::SetServerInfoFile(const char16_t* path) { serverInfoFile_ = Cut(path, SIZE_MAX); }
void GameOptions::SetUpdaterString(const char16_t* host) { masterServer_ = Cut(host, kShortText); }

// Out-of-range ports are pulled to the nearest end: 0 becomes 1, and 70000 becomes 65535.
void GameOptions::SetServerPort(int32_t port) { serverPort_ = std::clamp(port, 1, 65535); }

// Lighting stays in 0..2, so -1 becomes 0 and 5 becomes 2.
void GameOptions::SetServerLighting(int32_t lighting) { serverLighting_ = std::clamp(lighting, 0, 2); }

// ---- key bindings ----

bool GameOptions::IsActionDown(IInput* input, int32_t action)
{
    // A null info means the action has no table entry; returning here also keeps
    // keyBindings_[action] from being read out of range.
    const KeyBindingInfo* info = GetKeyBindingInfo(action);
    if (!input || !info)
        return false;
    int32_t key = keyBindings_[action];
    // -1 marks an unbound action, which falls through to the table's fallback below.
    if (key != -1) {
        // Each of these three pairs of key codes is treated as one key: a binding to either member
        // counts as down when either is held.
        if (key == 308 || key == 307)
            return EitherDown(input, 308, 307);
        if (key == 306 || key == 305)
            return EitherDown(input, 306, 305);
        if (key == 304 || key == 303)
            return EitherDown(input, 304, 303);
        return input->IsKeyDown(key);
    }
    switch (info->fallback) {
    case KeyBindingInfo::MouseButton:
        return input->IsMouseButtonDown(info->fallbackValue);
    case KeyBindingInfo::InputAction:
        return input->IsActionDown(info->fallbackValue);
    case KeyBindingInfo::None:
        break;
    }
    return false;
}

void GameOptions::SetKeyBinding(int32_t action, int32_t key)
{
    // Out-of-range actions are ignored.
    if (action >= 0 && action < kKeyBindingCount)
        keyBindings_[action] = key;
}

int32_t GameOptions::GetKeyBinding(int32_t action)
{
    // Out-of-range actions give -1, the same value an unbound action holds.
    return action >= 0 && action < kKeyBindingCount ? keyBindings_[action] : -1;
}

bool GameOptions::IsKeyBound(int32_t action, int32_t key)
{
    // Leaving the game and leaving the admin menu may share a key.
    for (int i = 0; i < kKeyBindingCount; ++i) {
        if ((action == 30 && i == 35) || (action == 35 && i == 30))
            continue;
        // The action's own current binding counts as well, so asking about the key it already has
        // returns true.
        if (keyBindings_[i] == key)
            return true;
    }
    return false;
}

// ---- map cycle ----

void GameOptions::AddMapCycleLevel(int32_t mode, const char16_t* path) { mapCycle_.Add(new LevelInfo(mode, path)); }

void GameOptions::RemoveMapCycleMode(int32_t mode)
{
    // Walking backwards keeps the indices of entries not yet visited valid while RemoveAt shifts
    // later ones down.
    for (int i = mapCycle_.GetCount() - 1; i >= 0; --i) {
        if (mapCycle_[i]->mode == mode) {
            delete mapCycle_[i];
            mapCycle_.RemoveAt(i);
        }
    }
}

void GameOptions::ClearMapCycle() { mapCycle_.DeleteAll(); }

int32_t GameOptions::GetMapCycleCount(int32_t mode)
{
    int32_t n = 0;
    for (int i = 0; i < mapCycle_.GetCount(); ++i)
        if (mapCycle_[i]->mode == mode)
            ++n;
    return n;
}

const char16_t* GameOptions::GetMapCycleLevel(int32_t mode, int32_t index)
{
    int32_t n = 0;
    for (int i = 0; i < mapCycle_.GetCount(); ++i) {
        if (mapCycle_[i]->mode != mode)
            continue;
        // The index counts only entries of the given mode: with [A mode 0, B mode 1, C mode 0],
        // index 1 in mode 0 gives C. Past the last match the result is an empty string.
        if (n++ == index)
            return mapCycle_[i]->path.c_str();
    }
    return u"";
}

const char16_t* GameOptions::FindMapCycleLevel(int32_t /*mode*/, const char16_t* path)
{
    // The mode is not compared; the first entry whose path matches exactly, in any mode, is taken.
    for (int i = 0; path && i < mapCycle_.GetCount(); ++i) {
        if (mapCycle_[i]->path == path) {
            // The cursor moves past the match, so the next NextMapCycleLevel continues with the
            // entry after this level.
            mapCycleCursor_ = i + 1;
            return mapCycle_[i]->path.c_str();
        }
    }
    // A miss, or a null path, restarts the cycle from its first entry.
    mapCycleCursor_ = 0;
    return nullptr;
}

void GameOptions::SetNextMapCycleLevel(int32_t mode, const char16_t* path)
{
    // Called only for its cursor move, so the cycle resumes after this level once the pending one
    // is used.
    FindMapCycleLevel(mode, path);
    // A null path cancels any pending level.
    hasPendingLevel_ = path != nullptr;
    pendingLevel_ = path ? path : u"";
}

const char16_t* GameOptions::NextMapCycleLevel(int32_t mode)
{
    if (hasPendingLevel_) {
        hasPendingLevel_ = false;
        // Swapping moves the pending text into returnedLevel_, which stays alive until the next
        // call. Clearing the flag first means the pending level is returned only once.
        returnedLevel_.swap(pendingLevel_);
        pendingLevel_.clear();
        return returnedLevel_.c_str();
    }
    int count = mapCycle_.GetCount();
    // Walks at most one full lap from the cursor, wrapping to 0 past the end. With modes [0, 1,
    // 1], cursor 2 and mode 0: entry 2 is skipped, the cursor wraps, and entry 0 is returned,
    // leaving the cursor at 1.
    for (int step = 0; step < count; ++step) {
        if (mapCycleCursor_ < 0 || mapCycleCursor_ >= count)
            mapCycleCursor_ = 0;
        LevelInfo* entry = mapCycle_[mapCycleCursor_++];
        if (entry->mode == mode)
            return entry->path.c_str();
    }
    // An empty cycle, or one with no entry in this mode, falls back to the server level.
    return serverLevel_.c_str();
}

// ---- bans ----

void GameOptions::AddBan(const char16_t* name, uint32_t address) { bans_.Add(new BanInfo(name, address)); }

void GameOptions::AddBanEntry(const char16_t* text)
{
    if (!text)
        return;
    // The last colon splits, so a name holding colons survives the file;
    // an IPv4 address text holds none.
    size_t colon = SIZE_MAX;
    for (size_t i = 0; i < kBanTextSearch && text[i]; ++i)
        if (text[i] == u':')
            colon = i;
    std::u16string name;
    const char16_t* address = text;
    if (colon != SIZE_MAX) {
        name.assign(text, colon < kShortText ? colon : kShortText);
        address = text + colon + 1;
    }
    // The resolver's 0 for a failed lookup is stored as the address unchanged.
    AddBan(name.c_str(), resolver_(address));
}

void GameOptions::RemoveBan(const char16_t* name)
{
    if (!name)
        return;
    // The match ignores case, and every matching ban is removed; walking backwards keeps RemoveAt
    // from skipping entries.
    for (int i = bans_.GetCount() - 1; i >= 0; --i) {
        if (Util::StrCompareNoCase(bans_[i]->name.c_str(), name) == 0) {
            delete bans_[i];
            bans_.RemoveAt(i);
        }
    }
}

const char16_t* GameOptions::GetBanName(int32_t i)
{
    BanInfo* ban = bans_.Get(i);
    // An index for which Get yields no entry gives an empty name.
    return ban ? ban->name.c_str() : u"";
}

uint32_t GameOptions::GetBanAddress(int32_t i)
{
    BanInfo* ban = bans_.Get(i);
    // An index for which Get yields no entry gives address 0.
    return ban ? ban->address : 0;
}

// ---- operators ----

void GameOptions::AddOperator(const char16_t* name) { operators_.Add(new OperatorEntry{name ? name : u"", 0}); }

void GameOptions::RemoveOperator(const char16_t* name)
{
    // Only the first exact, case-sensitive match is removed, unlike RemoveBan.
    for (int i = 0; name && i < operators_.GetCount(); ++i) {
        if (operators_[i]->name == name) {
            delete operators_[i];
            operators_.RemoveAt(i);
            return;
        }
    }
}

bool GameOptions::IsOperator(const char16_t* name)
{
    // Case-sensitive, unlike the name match in IsOperatorAccount.
    for (int i = 0; name && i < operators_.GetCount(); ++i)
        if (operators_[i]->name == name)
            return true;
    return false;
}

void GameOptions::SetOperatorAccount(int32_t i, int32_t account)
{
    // A negative account is stored as 0, which IsOperatorAccount never accepts.
    if (OperatorEntry* e = operators_.Get(i))
        e->account = account < 0 ? 0 : account;
}

int32_t GameOptions::GetOperatorAccount(int32_t i)
{
    OperatorEntry* e = operators_.Get(i);
    return e ? e->account : 0;
}

bool GameOptions::IsOperatorAccount(const char16_t* name, int32_t account)
{
    // A name anybody may join under proves nothing; only a confirmed account
    // does. The name, as "op" was typed, is matched as player names are.
    if (account <= 0)
        return false;
    // The account and the name must both match the same entry.
    for (int i = 0; name && i < operators_.GetCount(); ++i)
        if (operators_[i]->account == account && Util::StrCompareNoCase(operators_[i]->name.c_str(), name) == 0)
            return true;
    return false;
}

const char16_t* GameOptions::GetOperator(int32_t i)
{
    // An index for which Get yields no entry gives an empty name.
    OperatorEntry* e = operators_.Get(i);
    return e ? e->name.c_str() : u"";
}
