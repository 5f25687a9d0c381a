/*
 * Keeps one fixed table of the 37 key bindings, reachable only by index through GetKeyBindingInfo,
 * and a separate order in which the bindings are written out. Entries that give just a name and a
 * key take the struct's defaults: no fallback and a value of 0.
 */
#include "game/world/settings/KeyBindingTable.h"

namespace {

using K = KeyBindingInfo;

// Two entries start at -1: selectfivebutton and zoombutton. While a binding is -1,
// selectfivebutton still has input action 22 as its fallback, but zoombutton has none.
const KeyBindingInfo kTable[kKeyBindingCount] = {
    {u"throwgrenadebutton", 1002, K::MouseButton, 1},
    {u"chatbutton", 116, K::InputAction, 47},
    {u"teamchatbutton", 121, K::InputAction, 52},
    {u"shootbutton", 1000, K::MouseButton, 0},
    {u"remotebutton", 99, K::InputAction, 30},
    {u"lightbutton", 102, K::InputAction, 33},
    {u"pickbutton", 113, K::InputAction, 44},
    {u"selectexplosivebutton", 49, K::InputAction, 18},
    {u"selectsmallbutton", 50, K::InputAction, 19},
    {u"selectmainbutton", 51, K::InputAction, 20},
    {u"selectgrenadebutton", 52, K::InputAction, 21},
    {u"selectfivebutton", -1, K::InputAction, 22},
    {u"zoombutton", -1},
    {u"usebutton", 101, K::InputAction, 32},
    {u"reloadbutton", 114, K::InputAction, 45},
    {u"dropbutton", 103, K::InputAction, 34},
    {u"moveupbutton", 119, K::InputAction, 50},
    {u"movedownbutton", 115, K::InputAction, 46},
    {u"moverightbutton", 100, K::InputAction, 31},
    {u"moveleftbutton", 97, K::InputAction, 28},
    {u"aimingbutton", 308},
    {u"sprintbutton", 304},
    {u"crouchbutton", 306},
    {u"mapbutton", 109},
    {u"scoresbutton", 9},
    {u"changeteambutton", 111},
    {u"brightdownbutton", 286},
    {u"brightupbutton", 287},
    {u"volumedownbutton", 288},
    {u"volumeupbutton", 289},
    {u"quittomenubutton", 27},
    {u"kickplayerbutton", 282},
    {u"balanceteamsbutton", 283},
    {u"changemapbutton", 284},
    {u"executeadminbutton", 13},
    {u"exitadminbutton", 27},
    {u"screenshotbutton", 292},
};

} // namespace

// The 36 entries name every table index once except 12. The movement bindings 16, 19, 17 and 18
// come right after the two chat bindings, ahead of index 3.
const int kKeyBindingWriteOrder[kKeyBindingCount - 1] = {
    0,  1,  2,  16, 19, 17, 18, 3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14,
    15, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
};

const KeyBindingInfo* GetKeyBindingInfo(int index)
{
    // A negative index, or one of 37 or more, gives null instead of reading past the table.
    return index >= 0 && index < kKeyBindingCount ? &kTable[index] : nullptr;
}
