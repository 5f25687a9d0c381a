/*
 * Builds reference package images by hand to compare with what the FileManager writes, reads whole
 * files through IFile, and gives each test fixture a game directory of its own. BuildPackage lays
 * out its bytes with PutInt (little-endian 32-bit) and PutName (UTF-16LE, NUL-terminated), taking
 * each file's name, contents and flags from an Entry. GameDirTest creates a temporary directory,
 * changes into it and only then creates the FileManager, so relative paths in tests resolve inside
 * that directory. Members are built in declaration order and destroyed in reverse, so fm_ goes
 * before the working directory is restored and the directory removed.
 */
#pragma once

#include "engine/files/FileManager.h"
#include "engine/files/IFile.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace FilesTest {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Casting to uint32_t first keeps the shifts well defined for negative values; -1 becomes FF FF FF
// FF and 16 becomes 10 00 00 00.
inline void PutInt(Bytes& out, int32_t v)
{
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(u >> (8 * i)));
}

// Each code unit goes low byte first and two zero bytes end the name, so u"ab" takes 6 bytes: 61
// 00 62 00 00 00.
inline void PutName(Bytes& out, const std::u16string& name)
{
    for (char16_t c : name) {
        out.push_back(uint8_t(c)), out.push_back(uint8_t(c >> 8));
    }
    out.push_back(0), out.push_back(0);
}

struct Entry {
    Entry(std::u16string n, Bytes b, int32_t f = 0) : name(std::move(n)), bytes(std::move(b)), flags(f) {}
    // The text's terminating NUL is not copied into the entry's bytes.
    Entry(std::u16string n, const char* text, int32_t f = 0) : Entry(std::move(n), ToBytes(text), f) {}
    std::u16string name;
    Bytes bytes;
    int32_t flags = 0;
};

// A package laid out by hand from the format: header, the entries' bytes
// back to back, then the directory.
inline Bytes BuildPackage(int32_t dataVersion, const std::vector<Entry>& entries, bool version0 = false)
{
    Bytes out;
    // Version 0 has no header of -1, 1 and the data version, and no flags in the directory, so
    // dataVersion is not used then.
    if (!version0) {
        PutInt(out, -1);
        PutInt(out, 1);
        PutInt(out, dataVersion);
    }
    // A zero placeholder for the directory offset, overwritten once the entries are laid out. With
    // the header it sits at byte 12 and entry data starts at 16; an empty package then gets
    // directory 16 and count 0, 20 bytes in all.
    size_t dirField = out.size();
    PutInt(out, 0);
    std::vector<int32_t> offsets;
    for (const Entry& e : entries) {
        // Offsets are absolute positions in the image, taken before each entry's bytes are
        // appended.
        offsets.push_back(int32_t(out.size())), out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    int32_t dir = int32_t(out.size());
    for (int i = 0; i < 4; ++i)
        out[dirField + i] = uint8_t(uint32_t(dir) >> (8 * i));
    PutInt(out, int32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        PutName(out, entries[i].name);
        PutInt(out, offsets[i]);
        PutInt(out, int32_t(entries[i].bytes.size()));
        if (!version0)
            PutInt(out, entries[i].flags);
    }
    return out;
}

// Everything from the current position to the end.
inline Bytes ReadRest(IFile* file, int chunk = 4096)
{
    Bytes out;
    // A chunk of zero or less becomes 1, so the buffer is never empty.
    Bytes buf(size_t(chunk > 0 ? chunk : 1));
    for (;;) {
        int n = file->Read(buf.data(), int(buf.size()));
        // Zero and negative results both end the loop, so a read error looks like end of file.
        if (n <= 0)
            break;
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    return out;
}

inline Bytes ReadFile(IFileManager& fm, const char16_t* path, int flags = 0)
{
    std::unique_ptr<IFile> f(fm.Open(path, kOpenRead, flags));
    // A failed open returns a fixed two-byte sentinel, so it compares unequal to any expected
    // content other than exactly those two bytes.
    return f ? ReadRest(f.get()) : Bytes{0xDE, 0xAD};
}

// A game directory of its own for each test, with a file manager in it.
class GameDirTest {
protected:
    // dir_ is built before chdir_ and fm_, which the initializer order relies on.
    GameDirTest() : chdir_(dir_.Path()), fm_(new FileManager()) {}
    std::string At(const std::string& name) const { return dir_.File(name); }
    void Put(const std::string& name, const Bytes& bytes)
    {
        // For a name with a '/', the parent folders are created first; "sub/b.bin" makes "sub".
        size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            TestSupport::MakeDirs(dir_.File(name.substr(0, slash)));
        TestSupport::WriteAll(dir_.File(name), bytes);
    }
    void Put(const std::string& name, const std::string& text) { Put(name, ToBytes(text)); }

    TestSupport::TempDir dir_;
    TestSupport::ScopedChdir chdir_;
    std::unique_ptr<FileManager> fm_;
};

} // namespace FilesTest
