/*
 * Builds and checks audio for the tests: sine signals encoded to Ogg Vorbis in memory, a reference
 * decode through libvorbisfile reading from a byte vector, and setup and parsing of openal-soft's
 * wave-file output. UseWaveDevice only writes a config file and sets environment variables, so it
 * takes effect only if it runs before OpenAL first reads them. WaveFilePath is shared by that
 * config and by callers that read the output back with ReadWave. The file also gives
 * ThreadSanitizer its suppressions for the OpenAL library.
 */
#include "OggTestFiles.h"

#include "support/TestSupport.h"
#include "tools/ogg/OggEncoder.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace AudioTest {

float Sine(int64_t frame, int channel, int rate, float hz, float amplitude)
{
    // Channels differ in pitch so that a swap shows.
    double f = hz * (1.0 + 0.5 * channel);
    return float(amplitude * std::sin(2.0 * 3.141592653589793 * f * double(frame) / rate));
}

std::vector<uint8_t> EncodeOgg(int channels, int rate, int64_t frames, const Signal& signal, float quality)
{
    return OggEncoder::Encode(channels, rate, frames, signal, quality);
}

std::vector<uint8_t> EncodeSine(int channels, int rate, double seconds, float hz, float amplitude)
{
    // The frame count is rounded, so 0.01 s at 8000 Hz is exactly 80 frames.
    int64_t frames = int64_t(std::llround(seconds * rate));
    return EncodeOgg(channels, rate, frames, [=](int64_t f, int c) { return Sine(f, c, rate, hz, amplitude); });
}

namespace {

struct Cursor {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

// This is an fread-style read callback. It copies at most what remains after pos and returns whole
// items. At the end it returns 0, which vorbisfile takes as end of stream. A zero size returns 0
// instead of dividing.
size_t ReadCursor(void* ptr, size_t size, size_t count, void* source)
{
    auto* c = static_cast<Cursor*>(source);
    size_t n = std::min(size * count, c->bytes->size() - c->pos);
    std::memcpy(ptr, c->bytes->data() + c->pos, n);
    c->pos += n;
    return size ? n / size : 0;
}

} // namespace

bool DecodeWithVorbisfile(const std::vector<uint8_t>& bytes, Reference& out)
{
    Cursor cursor{&bytes, 0};
    // With no seek callback, vorbisfile treats the stream as unseekable and reads it front to
    // back.
    ov_callbacks callbacks{&ReadCursor, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&cursor, &vf, nullptr, 0, callbacks) != 0)
        return false;
    // Link -1 asks for the current link's header.
    vorbis_info* vi = ov_info(&vf, -1);
    out.channels = vi->channels, out.rate = int(vi->rate);
    out.samples.clear();
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // ov_read_float returns frames per channel as pcm[channel][frame]; the loop below
        // interleaves them frame by frame.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        // Any error, including a hole in the data, fails the whole reference decode, and ov_clear
        // frees the decoder first.
        if (n < 0) {
            ov_clear(&vf);
            return false;
        }
        if (n == 0)
            break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out.channels; ++c)
                out.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return true;
}

const std::string& WaveFilePath()
{
    // The directory is static, so the path stays the same and stays valid for the whole process.
    static TestSupport::TempDir dir;
    static const std::string path = dir.File("out.wav");
    return path;
}

void UseWaveDevice()
{
    // Guards against a second call, which would write a second config in another directory.
    static bool done = false;
    if (done)
        return;
    done = true;
    static TestSupport::TempDir dir;
    std::string conf = dir.File("alsoft.conf");
    // Stereo 16-bit output matches the only layout ReadWave accepts.
    std::string text = "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                       "[wave]\nfile = " +
                       WaveFilePath() + "\n";
    TestSupport::WriteAll(conf, text.data(), text.size());
    setenv("ALSOFT_CONF", conf.c_str(), 1), setenv("ALSOFT_DRIVERS", "wave", 1), setenv("ALSOFT_LOGLEVEL", "0", 1);
}

namespace {
uint32_t U32(const uint8_t* p)
{
    // Reads a little-endian value, as RIFF stores it.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
} // namespace

bool ReadWave(const std::string& path, std::vector<int16_t>& samples, int& rate)
{
    std::vector<uint8_t> b = TestSupport::ReadAll(path);
    // A RIFF file starts with 12 bytes: the RIFF tag, a size, and the WAVE form type.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t pos = 12;
    int channels = 0, bits = 0;
    samples.clear();
    while (pos + 8 <= b.size()) {
        uint32_t size = U32(b.data() + pos + 4);
        const uint8_t* body = b.data() + pos + 8;
        // avail is clamped to the bytes actually present, so a chunk whose declared size runs past
        // the file end is read only as far as the file goes.
        size_t avail = std::min<size_t>(size, b.size() - pos - 8);
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0 && avail >= 16) {
            channels = U16(body + 2), rate = int(U32(body + 4));
            bits = U16(body + 14);
        } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
            // A data chunk that comes before any fmt chunk fails here, because channels is still
            // 0.
            if (channels != 2 || bits != 16)
                return false;
            samples.resize(avail / 2);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = int16_t(U16(body + 2 * i));
            return true;
        }
        // RIFF pads odd-sized chunks to an even length.
        pos += 8 + size + (size & 1);
    }
    // A file with no data chunk fails.
    return false;
}

} // namespace AudioTest

// The sound library's own threads hand data over in ways ThreadSanitizer
// cannot see in a library built without it; races inside it are not ours.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:libopenal.so.1\n";
}
