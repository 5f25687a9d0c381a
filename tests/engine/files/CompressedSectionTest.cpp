/*
 * Tests compressed sections inside a file. After BeginCompression, writes go into a zlib stream
 * until EndCompression; on reading, BeginCompression starts decoding, and plain bytes sit on
 * either side. The helpers write a head, a section in uneven pieces and a trailer, then read
 * everything back in several chunk sizes and check that zlib's uncompress alone decodes the
 * section bytes. Further tests cover disk files, package entries, several sections in one file,
 * damaged input, failing writes and non-positive lengths, and some tests save fuzz seeds.
 */
#include "FilesTestUtil.h"

#include "engine/core/StringKit.h"
#include "engine/files/File.h"
#include "engine/files/MemoryFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

using namespace FilesTest;

namespace {

// Both markers are plain bytes outside the section, so where they sit shows where the section
// starts and ends.
const Bytes kHead = ToBytes("HEAD");
const Bytes kTrailer = ToBytes("TRAILER!");

// Writes HEAD, a compressed section of data (in uneven pieces so writes
// straddle the block edges) and a plain trailer.
void WriteSectionFile(IFile* f, const Bytes& data)
{
    ASSERT_TRUE(f->Write(kHead.data(), int(kHead.size())));
    ASSERT_TRUE(f->BeginCompression());
    size_t at = 0, piece = 7777;
    while (at < data.size()) {
        size_t n = std::min(piece, data.size() - at);
        ASSERT_TRUE(f->Write(data.data() + at, int(n)));
        at += n;
        // The pieces alternate between 7777 and 3001 bytes, and the last piece is cut to what
        // remains, so 10239 bytes go out as 7777 then 2462.
        piece = piece == 7777 ? 3001 : 7777;
    }
    ASSERT_TRUE(f->EndCompression());
    ASSERT_TRUE(f->Write(kTrailer.data(), int(kTrailer.size())));
}

// Reads the layout back: the section in reads of readChunk bytes, then the
// trailer after the section has been ended.
void CheckSectionFile(IFile* f, const Bytes& data, int readChunk)
{
    Bytes head(kHead.size());
    ASSERT_EQ(f->Read(head.data(), int(head.size())), int(head.size()));
    ASSERT_EQ(head, kHead);
    ASSERT_TRUE(f->BeginCompression());
    Bytes got;
    Bytes buf(static_cast<size_t>(readChunk));
    while (got.size() < data.size()) {
        // Each read asks for a full chunk or the remainder, and a short read fails at once,
        // reporting how many bytes had been read.
        int want = int(std::min(buf.size(), data.size() - got.size()));
        int n = f->Read(buf.data(), want);
        ASSERT_EQ(n, want) << "after " << got.size() << " bytes";
        got.insert(got.end(), buf.begin(), buf.begin() + n);
    }
    ASSERT_TRUE(got == data);
    // EndCompression must leave the position just past the section, so that the trailer is all
    // that remains.
    ASSERT_TRUE(f->EndCompression());
    EXPECT_EQ(ReadRest(f), kTrailer);
}

// The section's own bytes decode with zlib alone.
void CheckWithUncompress(const Bytes& file, const Bytes& data)
{
    // Even an empty section holds zlib header and checksum bytes, so the file is longer than head
    // plus trailer.
    ASSERT_GT(file.size(), kHead.size() + kTrailer.size());
    const uint8_t* section = file.data() + kHead.size();
    uLong sectionSize = uLong(file.size() - kHead.size() - kTrailer.size());
    EXPECT_TRUE(std::equal(kTrailer.begin(), kTrailer.end(), file.end() - kTrailer.size()));
    Bytes out(data.size() + 1);
    uLongf outSize = uLongf(out.size());
    ASSERT_EQ(uncompress(out.data(), &outSize, section, sectionSize), Z_OK);
    ASSERT_EQ(outSize, data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
}

// One labelled input for the round-trip tests.
struct SectionCase {
    const char* label;
    Bytes data;
};

std::vector<SectionCase> SectionCases()
{
    Bytes text;
    // Each word is chosen by a fixed formula of the current length, which gives repetitive text of
    // about 70000 bytes that compresses well.
    while (text.size() < 70000) {
        const char* words[] = {"tile ", "wall ", "floor ", "flag ", "team\n"};
        const char* w = words[(text.size() * 7 + text.size() / 13) % 5];
        text.insert(text.end(), w, w + std::strlen(w));
    }
    // The sizes 10239, 10240 and 20480 sit at and around one and two 10240-byte blocks; the larger
    // inputs span many blocks and are either random or highly compressible.
    return {
        {"empty", Bytes()},
        {"one", Bytes{0x42}},
        {"block_minus_one", TestSupport::PseudoRandomBytes(10239, 1)},
        {"one_block", TestSupport::PseudoRandomBytes(10240, 2)},
        {"two_blocks", TestSupport::PseudoRandomBytes(20480, 3)},
        {"random_300k", TestSupport::PseudoRandomBytes(300 * 1024 + 17, 4)},
        {"zeros_3mib", Bytes(3 * 1024 * 1024, 0)},
        {"text", text},
    };
}

class CompressedSection : public ::testing::Test, protected GameDirTest {};

TEST_F(CompressedSection, MemoryFileRoundTripsAcrossBlockEdges)
{
    for (const SectionCase& c : SectionCases()) {
        SCOPED_TRACE(c.label);
        MemoryFile f(0);
        WriteSectionFile(&f, c.data);
        f.Seek(0);
        const Bytes raw = ReadRest(&f);
        CheckWithUncompress(raw, c.data);
        // Seeds are saved only for inputs under 400000 bytes, which leaves out the 3 MiB of zeros.
        if (c.data.size() < 400000) {
            // The target's first byte: plain bytes before the section
            // (low four bits) and small reads (0x80).
            for (uint8_t lead : {uint8_t(kHead.size()), uint8_t(0x80 | kHead.size())}) {
                // A seed is the lead byte followed by the whole file as written.
                Bytes seed{lead};
                seed.insert(seed.end(), raw.begin(), raw.end());
                TestSupport::WriteFuzzSeed("compressed_section",
                                           std::string("section_") + c.label + (lead & 0x80 ? "_small" : ""), seed);
            }
        }
        // Chunks of 1000, 65536 and 3 MiB read the section in many small reads, in typical reads,
        // or in one read. The 1000-byte pass is skipped only for the 3 MiB input.
        for (int chunk : {1000, 65536, 3 * 1024 * 1024}) {
            if (chunk == 1000 && c.data.size() > 400000)
                continue;
            // Each pass rewinds to the head so the whole layout is read again.
            f.Seek(0);
            CheckSectionFile(&f, c.data, chunk);
        }
    }
}

TEST_F(CompressedSection, DiskFileRoundTripsAcrossBlockEdges)
{
    for (const SectionCase& c : SectionCases()) {
        SCOPED_TRACE(c.label);
        {
            std::unique_ptr<IFile> out(fm_->Open(u"section.bin", kOpenWrite, 0));
            ASSERT_TRUE(out);
            WriteSectionFile(out.get(), c.data);
        }
        CheckWithUncompress(TestSupport::ReadAll(At("section.bin")), c.data);
        std::unique_ptr<IFile> in(fm_->Open(u"section.bin", kOpenRead, 0));
        ASSERT_TRUE(in);
        CheckSectionFile(in.get(), c.data, 65536);
    }
}

TEST_F(CompressedSection, ReadPastTheSectionEndTakesThePlainBytes)
{
    Bytes data = TestSupport::PseudoRandomBytes(25000, 9);
    MemoryFile f(0);
    WriteSectionFile(&f, data);
    f.Seek(int(kHead.size()));
    ASSERT_TRUE(f.BeginCompression());
    Bytes buf(data.size() + 100);
    int n = f.Read(buf.data(), int(buf.size()));
    // A read that runs past the section end returns the 25000 decoded bytes and then the 8 trailer
    // bytes in the same call.
    ASSERT_EQ(n, int(data.size() + kTrailer.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buf.begin()));
    EXPECT_TRUE(std::equal(kTrailer.begin(), kTrailer.end(), buf.begin() + data.size()));
}

TEST_F(CompressedSection, SeekMakesAWrittenMemoryFileReadable)
{
    // Just written, then moved: the section begun now must read, and
    // ending it must not append a new one.
    Bytes data = TestSupport::PseudoRandomBytes(70000, 10);
    MemoryFile f(0);
    ASSERT_TRUE(f.BeginCompression());
    ASSERT_TRUE(f.Write(data.data(), int(data.size())));
    ASSERT_TRUE(f.EndCompression());
    ASSERT_TRUE(f.Write(kTrailer.data(), int(kTrailer.size())));
    // The size is taken before reading, to check later that ending the read section appends
    // nothing.
    int written = f.GetSize();
    f.Seek(0);
    // Seek ends writing mode, so the next BeginCompression starts a read section.
    EXPECT_FALSE(f.IsWriting());
    ASSERT_TRUE(f.BeginCompression());
    Bytes got(data.size());
    ASSERT_EQ(f.Read(got.data(), int(got.size())), int(got.size()));
    EXPECT_TRUE(got == data);
    ASSERT_TRUE(f.EndCompression());
    EXPECT_EQ(ReadRest(&f), kTrailer);
    EXPECT_EQ(f.GetSize(), written);
}

TEST_F(CompressedSection, SeveralSectionsInOneFile)
{
    Bytes a = TestSupport::PseudoRandomBytes(30000, 5);
    Bytes b(50000, 7);
    Bytes c = TestSupport::PseudoRandomBytes(10240, 6);
    {
        std::unique_ptr<IFile> out(fm_->Open(u"multi.bin", kOpenWrite, 0));
        ASSERT_TRUE(out);
        for (const Bytes* part : {&a, &b, &c}) {
            // Each section is preceded by its length as a 4-byte int, so the reader knows how much
            // to ask for.
            ASSERT_TRUE(out->WriteInt(int(part->size())));
            ASSERT_TRUE(out->BeginCompression());
            ASSERT_TRUE(out->Write(part->data(), int(part->size())));
            ASSERT_TRUE(out->EndCompression());
        }
        ASSERT_TRUE(out->WriteInt(0x12345678));
    }
    std::unique_ptr<IFile> in(fm_->Open(u"multi.bin", kOpenRead, 0));
    ASSERT_TRUE(in);
    for (const Bytes* part : {&a, &b, &c}) {
        int32_t size = 0;
        // Reads the 4-byte length that WriteInt wrote straight into an int32_t.
        ASSERT_EQ(in->Read(&size, 4), 4);
        ASSERT_EQ(size_t(size), part->size());
        ASSERT_TRUE(in->BeginCompression());
        Bytes got(part->size());
        ASSERT_EQ(in->Read(got.data(), size), size);
        EXPECT_TRUE(got == *part);
        ASSERT_TRUE(in->EndCompression());
    }
    uint8_t tail[4];
    ASSERT_EQ(in->Read(tail, 4), 4);
    // The bytes are assembled low byte first. The top byte is widened to uint32_t before the
    // shift, so the shift cannot overflow int.
    EXPECT_EQ(tail[0] | (tail[1] << 8) | (tail[2] << 16) | (uint32_t(tail[3]) << 24), 0x12345678u);
}

TEST_F(CompressedSection, ReadsThroughAPackageEntry)
{
    // Two entries back to back: the step back at the end of the section
    // must land inside the first entry, not in the package.
    int round = 0;
    for (const Bytes& data : {TestSupport::PseudoRandomBytes(300000, 8), Bytes(3 * 1024 * 1024, 0)}) {
        // Packages are cached by path: a new name for each.
        std::u16string package = u"p" + Util::IntToString16(++round) + u".data";
        MemoryFile f(0);
        WriteSectionFile(&f, data);
        // The whole memory file (head, section and trailer) becomes the entry's bytes.
        Bytes entry(static_cast<size_t>(f.GetSize()));
        f.Seek(0);
        ASSERT_EQ(f.Read(entry.data(), int(entry.size())), int(entry.size()));
        Bytes pkg = BuildPackage(1, {{u"sec.bin", entry}, {u"next.bin", "NEXT ENTRY"}});
        Put(Util::ToOs(package), pkg);

        std::unique_ptr<IFile> in(fm_->OpenInPackage(u"sec.bin", package.c_str()));
        ASSERT_TRUE(in);
        CheckSectionFile(in.get(), data, 65536);
        // After the trailer the entry is exhausted: the bytes of next.bin that follow it in the
        // package are not returned.
        EXPECT_EQ(in->Read(entry.data(), 10), 0);
    }
}

TEST_F(CompressedSection, DamagedSectionsEndShort)
{
    Bytes data = TestSupport::PseudoRandomBytes(200000, 11);
    MemoryFile good(0);
    ASSERT_TRUE(good.BeginCompression());
    ASSERT_TRUE(good.Write(data.data(), int(data.size())));
    ASSERT_TRUE(good.EndCompression());
    good.Seek(0);
    const Bytes raw = ReadRest(&good);

    // There are four damaged forms: the first half of the stream, 300 bytes flipped from offset
    // 100, random bytes that were never compressed, and a zeroed first byte.
    Bytes truncated(raw.begin(), raw.begin() + raw.size() / 2);
    Bytes corrupted = raw;
    for (size_t i = 100; i < 400; ++i)
        corrupted[i] ^= 0x5A;
    Bytes garbage = TestSupport::PseudoRandomBytes(5000, 12);
    Bytes badHeader = raw;
    badHeader[0] = 0x00;

    struct Damaged {
        const Bytes* input;
        bool mustBeShort; // damaged stored data still comes out whole
    };
    for (const Damaged& d :
         {Damaged{&truncated, true}, Damaged{&corrupted, false}, Damaged{&garbage, true}, Damaged{&badHeader, true}}) {
        const Bytes* input = d.input;
        MemoryFile f(0);
        ASSERT_TRUE(f.Write(input->data(), int(input->size())));
        f.Seek(0);
        ASSERT_TRUE(f.BeginCompression());
        Bytes buf(data.size());
        int total = 0;
        // Reads until Read returns 0 or less. Each damaged input must stop without giving more
        // than the original length.
        for (int n; (n = f.Read(buf.data(), 4096)) > 0;)
            total += n;
        EXPECT_LE(total, int(data.size()));
        if (d.mustBeShort) {
            EXPECT_LT(total, int(data.size()));
        }
        // Ending the section still succeeds on damaged input.
        EXPECT_TRUE(f.EndCompression());
    }
    // Under the lead-byte scheme above, a lead byte of 0 means no plain bytes before the section
    // and no small reads.
    Bytes seed{0};
    seed.insert(seed.end(), truncated.begin(), truncated.end());
    TestSupport::WriteFuzzSeed("compressed_section", "truncated", seed);
}

TEST_F(CompressedSection, FailedBackendWritesAreReported)
{
    // Every write to /dev/full fails, so any output the compressor passes down is refused.
    int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    Bytes data = TestSupport::PseudoRandomBytes(30000, 13);
    {
        // The IFile leaves the descriptor open, so the same one is wrapped again below and closed
        // at the end.
        std::unique_ptr<IFile> f(fm_->OpenHandle(fd, true, 0));
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->BeginCompression());
        // 30000 random bytes produce output before the section ends, so Write itself reports the
        // failure, and EndCompression fails as well.
        EXPECT_FALSE(f->Write(data.data(), int(data.size())));
        EXPECT_FALSE(f->EndCompression());
    }
    {
        // A section whose only output comes at the end fails there.
        std::unique_ptr<IFile> f(fm_->OpenHandle(fd, true, 0));
        ASSERT_TRUE(f->BeginCompression());
        EXPECT_TRUE(f->Write(data.data(), 100));
        // Flush is where the buffered output first reaches the device.
        EXPECT_FALSE(f->Flush());
    }
    ::close(fd);
}

TEST_F(CompressedSection, NonPositiveLengthsDoNothing)
{
    MemoryFile f(0);
    uint8_t b[4] = {1, 2, 3, 4};
    ASSERT_TRUE(f.BeginCompression());
    // A negative length is refused, while a zero length succeeds without writing.
    EXPECT_FALSE(f.Write(b, -1));
    EXPECT_TRUE(f.Write(b, 0));
    EXPECT_TRUE(f.Write(b, 4));
    ASSERT_TRUE(f.EndCompression());
    f.Seek(0);
    ASSERT_TRUE(f.BeginCompression());
    // Negative and zero reads return 0 and consume nothing, so the next read still gets all four
    // bytes.
    EXPECT_EQ(f.Read(b, -5), 0);
    EXPECT_EQ(f.Read(b, 0), 0);
    EXPECT_EQ(f.Read(b, 4), 4);
    EXPECT_EQ(b[3], 4);
    char line[16];
    EXPECT_FALSE(f.ReadLine(line, sizeof line)); // no lines inside a section
}

} // namespace
