/*
 * Models one connection end with two byte vectors: the tests fill `inbound` and inspect `sent`
 * directly. Send appends a whole message to `sent` while the state is connected and the length
 * fits sendSpace. Receive, Peek, PeekAt and Skip work on the front of `inbound`. The tests steer
 * behaviour through sendSpace, state and ping. Statistics and client-state getters report zero,
 * and those setters drop their argument; the player object is the only thing kept.
 */
#pragma once

// A connection end whose streams are byte vectors: what the game sends is
// kept in `sent`, what it receives is taken from `inbound`.
#include "engine/net/IConnection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class MemoryConnection : public MPAPI::IConnection {
public:
    std::vector<uint8_t> inbound;
    std::vector<uint8_t> sent;
    // sendSpace is both the limit for each Send and the value GetSendSpace reports. It does not
    // shrink as bytes pile up in `sent`.
    int sendSpace = 13000, state = kConnected;
    int ping = 0;
    MPAPI::Object* player = nullptr;

    int GetState() override { return state; }
    bool SetStreaming(bool) override { return true; }
    // After this, Send fails because the state is no longer kConnected. Bytes still queued in
    // `inbound` can still be read.
    void Disconnect() override { state = kClosed; }
    void ReservedSlot1(int) override {}
    int GetPing() override { return ping; }
    bool IsValid() override { return true; }
    uint32_t GetRemoteAddress() override { return 0; }
    int GetRemotePort() override { return 0; }
    void GetDebugText(char16_t* buffer, int size) override
    {
        if (buffer && size > 0)
            buffer[0] = 0;
    }
    bool ToggleDebug() override { return false; }
    int GetPacketsSent() override { return 0; }
    int GetPacketsReceived() override { return 0; }
    float GetBytesOutPerSecond() override { return 0; }
    float GetBytesInPerSecond() override { return 0; }
    float GetPacketLoss() override { return 0; }
    int ReservedSlot2() override { return 0; }
    void SetClientFlags(int) override {}
    int GetClientFlags() override { return 0; }
    float GetClientX() override { return 0; }
    float GetClientY() override { return 0; }
    void SetClientValue(float) override {}
    float GetClientValue() override { return 0; }
    void SetClientIntA(int) override {}
    int GetClientIntA() override { return 0; }
    void SetClientIntB(int) override {}
    int GetClientIntB() override { return 0; }
    void SetClientPoint(float, float) override {}
    // Both pointers are written unconditionally, so callers must pass non-null outputs.
    void GetClientPoint(float* u, float* v) override { *u = *v = 0; }
    void SetPlayerObject(MPAPI::Object* object) override { player = object; }
    MPAPI::Object* GetPlayerObject() override { return player; }
    bool Send(const void* data, int length) override
    {
        // A message that fails these checks is rejected whole. Nothing is appended, so a caller
        // can retry the same bytes later.
        if (length < 0 || length > sendSpace || state != kConnected)
            return false;
        const uint8_t* b = static_cast<const uint8_t*>(data);
        sent.insert(sent.end(), b, b + length);
        return true;
    }
    int GetSendSpace() override { return sendSpace; }
    int Receive(void* buffer, int length) override
    {
        // Receive is all-or-nothing. With 4 bytes queued, Receive(buffer, 6) returns 0 and leaves
        // all 4 in place.
        if (Peek(buffer, length) != length)
            return 0;
        inbound.erase(inbound.begin(), inbound.begin() + length);
        return length;
    }
    int PeekAt(void* buffer, int offset, int length) override
    {
        // The sum is taken in size_t, so a large offset plus length cannot overflow int and slip
        // past the bound.
        if (offset < 0 || length < 0 || size_t(offset) + size_t(length) > inbound.size())
            return 0;
        std::memcpy(buffer, inbound.data() + offset, size_t(length));
        return length;
    }
    int Peek(void* buffer, int length) override { return PeekAt(buffer, 0, length); }
    bool Skip(int length) override
    {
        // An over-long skip is refused whole and discards nothing.
        if (length < 0 || size_t(length) > inbound.size())
            return false;
        inbound.erase(inbound.begin(), inbound.begin() + length);
        return true;
    }
    int GetReceivedSize() override { return int(inbound.size()); }
};
