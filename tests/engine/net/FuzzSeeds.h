#pragma once

#include "TestConnection.h"
#include "support/TestSupport.h"

#include <string>

namespace NetTest {

// Datagrams as the fuzz targets read them: records of a 16-bit length and
// the bytes, each behind the given leading bytes.
inline Datagram Records(Datagram seed, const std::vector<Datagram>& datagrams, const Datagram& lead = {})
{
    for (const Datagram& d : datagrams) {
        seed.insert(seed.end(), lead.begin(), lead.end());
        seed.insert(seed.end(), {uint8_t(d.size()), uint8_t(d.size() >> 8)});
        seed.insert(seed.end(), d.begin(), d.end());
    }
    return seed;
}

// Seeds for the datagram fuzz target: a mode byte (bit 0 server side, bits
// 1-2 state, bit 3 object stream on, bit 4 stream queued, bit 5 sequences
// near the wrap), then the records.
inline void WriteDatagramSeed(const std::string& name, const std::vector<Datagram>& datagrams)
{
    for (uint8_t mode : {0x01, 0x08, 0x39, 0x04})
        TestSupport::WriteFuzzSeed("mpapi_datagram", name + "_mode" + std::to_string(mode), Records({mode}, datagrams));
}

} // namespace NetTest
