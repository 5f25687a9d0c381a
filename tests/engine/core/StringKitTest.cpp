/*
 * Checks the Util string helpers against fixed results: widening and narrowing of bytes,
 * conversion between char16_t text and OS names, bounded copy and compare, printf-style formatting
 * into wide and narrow strings, and number parsing. Each test calls the helpers directly, and no
 * state is shared between tests.
 */
#include "engine/core/StringKit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

using namespace Util;

TEST(StringKit, WidenSignExtendsAndNarrowKeepsLowByte)
{
    for (int b = 1; b < 256; ++b) {
        char in[2] = {char(b), 0};
        std::u16string w = Widen(in);
        ASSERT_EQ(w.size(), 1u);
        // A byte of 0x80 or more reads as a negative char, so Widen sign-extends it: 0xE4 becomes
        // 0xFFE4, and Narrow keeps only the low byte, which gives 0xE4 back.
        char16_t expected = b < 0x80 ? char16_t(b) : char16_t(0xFF00 | b);
        EXPECT_EQ(w[0], expected) << b;
        EXPECT_EQ(Narrow(w), std::string(in)) << b;
    }
}

TEST(StringKit, OsNamesRoundTrip)
{
    // Widened bytes go back to their byte; real Unicode goes through UTF-8.
    std::u16string mixed = u"levels/\u00e4\u4e2d";
    mixed += char16_t(0xFFE4); // a widened 0xE4 byte
    mixed += u"\U0001F600";
    // ToOs writes real Unicode as UTF-8 but turns each 0xFFxx unit back into its single byte, and
    // FromOs must undo both, so the mixed string comes back unchanged.
    std::string os = ToOs(mixed);
    EXPECT_EQ(FromOs(os), mixed);
    EXPECT_EQ(ToOs(u"\u00e4"), "\xc3\xa4");
    EXPECT_EQ(ToOs(Widen("\xe4")), "\xe4");
    // Bytes that are not UTF-8 survive the trip back.
    EXPECT_EQ(ToOs(FromOs(std::string("a\xff\xc3z"))), std::string("a\xff\xc3z"));
}

TEST(StringKit, BoundedCopyAndCompare)
{
    char16_t buf[4];
    // With room for 4 units, three characters are copied and the fourth slot takes the terminator.
    StrCopy(buf, 4, u"abcdef");
    EXPECT_EQ(std::u16string(buf), u"abc");
    StrCopy(buf, 4, nullptr);
    EXPECT_EQ(buf[0], 0);
    EXPECT_LT(StrCompare(u"abc", u"abd"), 0);
    EXPECT_EQ(StrCompareNoCase(u"GAME.data", u"game.DATA"), 0);
    EXPECT_NE(StrCompareNoCase(u"game", u"games"), 0);
    EXPECT_EQ(StrCompareNoCase("Quit", "QUIT"), 0);
}

TEST(StringKit, WideFormatFollowsWindowsRules)
{
    EXPECT_EQ(Format(u"%s/%s", u"dir", u"file"), u"dir/file");
    // In the wide Format, %s and %ls take char16_t strings, while %S and %hs take char strings.
    EXPECT_EQ(Format(u"uid=%S", "abc"), u"uid=abc");
    EXPECT_EQ(Format(u"%ls|%hs", u"w", "n"), u"w|n");
    EXPECT_EQ(Format(u"_%d.%s", 12, u"png"), u"_12.png");
    // A width pads on the left and the minus flag pads on the right; the zero flag puts zeros
    // after the sign, so -42 in %05d gives -0042.
    EXPECT_EQ(Format(u"%5d|%-5d|%05d|%12d", 42, 42, -42, 7), u"   42|42   |-0042|           7");
    EXPECT_EQ(Format(u"%x %X %#x %u", 255u, 255u, 255u, 4000000000u), u"ff FF 0xff 4000000000");
    EXPECT_EQ(Format(u"%.2f %f", 3.14159, 0.5), u"3.14 0.500000");
    EXPECT_EQ(Format(u"%c%c", int(u'\u00e4'), int('z')), u"\u00e4z");
    EXPECT_EQ(Format(u"%.3s", u"abcdef"), u"abc");
    EXPECT_EQ(Format(u"100%%"), u"100%");
    EXPECT_EQ(Format(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
    EXPECT_EQ(Format(u"%I64d %lld", 1LL << 40, -(1LL << 40)), u"1099511627776 -1099511627776");
    EXPECT_EQ(Format(u"%zu %td %jd %qd %Lg", size_t(1) << 40, ptrdiff_t(-3), intmax_t(-4), 5LL, 0.5L),
              u"1099511627776 -3 -4 5 0.5");
}

TEST(StringKit, NarrowFormatTakesWideWithCapitalS)
{
    // In the narrow Format the roles swap: %S takes a wide string, which is narrowed here to its
    // low bytes.
    EXPECT_EQ(Format("%s=%S", "name", u"w\u00e4"), std::string("name=w\xe4"));
    EXPECT_EQ(Format("%d players", 7), "7 players");
    char small[6];
    // On overflow FormatTo returns -1 but still fills the buffer with what fits, five chars and a
    // terminator in six bytes. On success it returns the count written.
    EXPECT_EQ(FormatTo(small, sizeof small, "%s", "toolong"), -1);
    EXPECT_STREQ(small, "toolo");
    char16_t wide[8];
    EXPECT_EQ(FormatTo(wide, 8, u"%d", 1234), 4);
    EXPECT_EQ(std::u16string(wide), u"1234");
}

TEST(StringKit, NumbersIgnoreLocaleAndRejectJunk)
{
    long long i = 0;
    double d = 0;
    // A braced list evaluates its elements left to right, so the calls run in order. i and d end
    // with the last good parse: -17 from the input with a leading space, and 25 from 2.5e1.
    EXPECT_EQ(
        (std::vector<bool>{ParseInt(u"12x", &i), ParseInt("99999999999999999999999999", &i), ParseInt(u" -17", &i),
                           ParseFloat("1e999", &d), ParseFloat("2,5", &d), ParseFloat(u"2.5e1", &d)}),
        (std::vector<bool>{false, false, true, false, false, true}));
    EXPECT_EQ(std::make_pair(i, d), std::make_pair(-17LL, 25.0));
    EXPECT_EQ(std::make_pair(FloatToString(1.5, 2), FloatToString16(-0.25, 3)),
              std::make_pair(std::string("1.50"), std::u16string(u"-0.250")));
    // AtoI stops at the first non-digit and clamps out-of-range values to the int limits instead
    // of failing.
    EXPECT_EQ((std::vector<int>{AtoI("  42abc"), AtoI(u"-7"), AtoI(std::string(300, '9').c_str()),
                                AtoI(("-" + std::string(300, '9')).c_str())}),
              (std::vector<int>{42, -7, 2147483647, -2147483647 - 1}));
    EXPECT_DOUBLE_EQ(AtoF(u"1.25xyz"), 1.25);
}
