// The property dialogs' arithmetic and the Clipboard window's contents.
#include "editor/dialogs/DialogValues.h"
#include "editor/panels/ClipboardModel.h"
#include "editor/panels/ResourceNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace DialogValues;

// Free leaves the offsets as they were passed (7, 8); Left, Top, Right and Bottom each change only
// their own axis and keep the other one, while Center sets both.
TEST(MapProperties, AlignmentPlacesTheUsedAreaAndFlagsCuts)
{
    // The bounds are inclusive: 12 - 3 + 1 gives 10 columns and 9 - 4 + 1 gives 6 rows.
    const Area used{3, 4, 12, 9}; // 10 x 6 tiles
    struct Case {
        Alignment a;
        int left, top;
    } cases[] = {{Alignment::Free, 7, 8}, {Alignment::Center, 20 - 4, 15 - 2}, {Alignment::Left, 0, 8},
                 {Alignment::Top, 7, 0},  {Alignment::Right, 20 - 9, 8},       {Alignment::Bottom, 7, 15 - 5}};
    for (const Case& c : cases) {
        int left = 7, top = 8;
        AlignOffsets(c.a, 40, 30, used, &left, &top);
        EXPECT_EQ(std::make_pair(left, top), std::make_pair(c.left, c.top)) << int(c.a);
    }
    // A 4 x 4 size is smaller than the used area, and Right still gives a left offset of 0, not a
    // negative one.
    int left = 7, top = 8;
    AlignOffsets(Alignment::Right, 4, 4, used, &left, &top);
    EXPECT_EQ(left, 0);

    // A 10 x 6 size fits the used area exactly only at offset 0. A shift of one column, a width
    // one short, or a negative offset in a large map each reports a cut.
    EXPECT_EQ(std::vector<int>({CutsBlocks(10, 6, 0, 0, used), CutsBlocks(10, 6, 1, 0, used),
                                CutsBlocks(9, 6, 0, 0, used), CutsBlocks(40, 30, -1, 0, used)}),
              std::vector<int>({0, 1, 1, 1}));
    // Text that is not a number and an eleven-digit number both read as 0. A side is valid from 1
    // up to 4096; 0 and 4097 are rejected.
    EXPECT_EQ(std::vector<int>(
                  {FieldNumber(u"abc"), FieldNumber(u"99999999999"), ValidSide(0), ValidSide(4097), ValidSide(4096)}),
              std::vector<int>({0, 0, 0, 0, 1}));
}

TEST(LightAndEnvironment, ColoursClampAndTheDefaultsAreExact)
{
    EXPECT_EQ(ColourChannel(u"abc"), 0); // the Editor's light dialog shows the clamped channels
    const AudioEnvironmentParameters p = DefaultEnvironment();
    const AudioEnvironmentParameters want{-1000, -100,   0.0f, 1.49f, 0.83f, -2602, 0.007f,
                                          200,   0.011f, 0,    7.5f,  1.0f,  -5.0f};
    // memcmp compares every field bit for bit, so any float default that differs in its last bit
    // fails here.
    EXPECT_EQ(std::memcmp(&p, &want, sizeof p), 0);
    std::vector<float> sizes;
    // Sizes are clamped into 1 to 100: 500 becomes 100, the unreadable "x" ends at 1, and 12.5
    // passes unchanged.
    for (const char16_t* typed : {u"500", u"x", u"12.5"})
        sizes.push_back(ClampEnvironmentSize(EnvironmentSizeOf(typed)));
    EXPECT_EQ(sizes, std::vector<float>({100.0f, 1.0f, 12.5f}));
}

TEST(Clipboard, HoldsEachResourceOnceAndKeepsImagesInStepWhenOneGoes)
{
    // A duplicate Add returns 0. Removing 7 shifts the later entries down, so the images of 9 and
    // 11 become 0 and 1. A second Remove of 7 finds nothing and returns -1, which leaves 2
    // entries.
    ClipboardModel m;
    // Braces run their calls left to right.
    EXPECT_EQ(std::vector<int>({m.Add(7), m.Add(7), m.Add(9), m.Add(11), m.Remove(7), m.ImageOf(9), m.ImageOf(11),
                                m.Remove(7), m.GetCount()}),
              std::vector<int>({1, 0, 1, 1, 0, 0, 1, -1, 2}));
    using C = ClipboardModel;
    // Count is capped at 500 and Range at 5000. Scatter spins in steps of ten (200 goes to 210). A
    // spin down from 5 stops at 0, and a spin up at a cap stays at the cap.
    EXPECT_EQ(
        std::vector<int>({C::FieldValue(C::Count, u"abc"), C::FieldValue(C::Count, u"1000000"),
                          C::FieldValue(C::Range, u"40"), C::Spin(C::Scatter, 5, -1), C::Spin(C::Scatter, 200, 1),
                          C::Spin(C::Count, 500, 1), C::FieldValue(C::Range, u"9999"), C::Spin(C::Scatter, 4999, 1)}),
        std::vector<int>({0, 500, 40, 0, 210, 500, 5000, 5000}));
}

TEST(ResourceNames, TheScriptHoldsOnlyNamesWithoutQuotesOrControls)
{
    EXPECT_TRUE(ResourceNames::Acceptable("old barrel") && ResourceNames::Acceptable("s\xC3\xA4kki"));
    // Names are rejected when they are empty, only blanks, or contain a double quote, a newline, a
    // tab or DEL.
    for (const char* bad : {"", "   ", "say \"hi\"", "two\nlines", "tab\there", "del\x7F"})
        EXPECT_FALSE(ResourceNames::Acceptable(bad)) << bad;
    // A name 65 bytes long is too long.
    EXPECT_FALSE(ResourceNames::Acceptable(std::string(65, 'x')));
    // Every byte its own unit: the script writes each back as that byte.
    EXPECT_EQ(ResourceNames::FromTyped("s\xC3\xA4"), (std::u16string{u's', char16_t(0xFFC3), char16_t(0xFFA4)}));
}

} // namespace
