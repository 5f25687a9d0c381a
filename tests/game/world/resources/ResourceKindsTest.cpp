/*
 * Checks the resource kinds (object, block, graphics and sound) and their shared base. Names can
 * be bound to a script token so that a rename rewrites the tokenizer's text. Links to graphics,
 * sounds and indexed resources are looked up in the order they were added. Parameters and item
 * records belong to their resource and are freed with it, which LiveAllocations confirms. The
 * object kind reads its images and pivot through its linked graphics.
 */
#include "LiveAllocations.h"

#include "engine/xml/TextTokenizer.h"
#include "game/world/resources/BlockResource.h"
#include "game/world/resources/GraphicsResource.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/ResourceClass.h"
#include "game/world/resources/SoundResource.h"
#include "game/world/resources/WeaponTestSupport.h"
#include "support/EngineFakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using weapontest::Pivot;

// Wraps a single integer value in a parameter record; the resource that receives it with AddItem
// takes ownership.
ParameterRecord* Record(const char16_t* name, int value) { return weapontest::Record(name, {weapontest::Int(value)}); }

// The tokens returned point into the tokenizer, so the tokenizer must outlive them. NextToken
// returning null ends the list.
std::vector<TextToken*> Tokenize(TextTokenizer& tokenizer, const char* text)
{
    tokenizer.LoadNarrow(int(std::strlen(text)), text);
    std::vector<TextToken*> tokens;
    while (TextToken* t = tokenizer.NextToken())
        tokens.push_back(t);
    return tokens;
}

// Copies exactly GetLength characters, which is the tokenizer's current, possibly rewritten, text.
std::u16string TextOf(const TextTokenizer& tokenizer)
{
    return std::u16string(tokenizer.GetText(), size_t(tokenizer.GetLength()));
}

} // namespace

// An unset name reads as an empty string through GetName but as null through GetNameOrNull.
TEST(ResourceNames, UnsetNamesReadEmptyAndNarrowNamesWidenWithSignExtension)
{
    ObjectResource r(nullptr, ResourceClass::Tree);
    const char16_t* noName = nullptr;
    EXPECT_EQ(std::make_tuple(std::u16string(r.GetName()), r.GetNameOrNull(), std::u16string(r.GetFileName()),
                              r.GetId(), r.GetClassId()),
              std::make_tuple(std::u16string(), noName, std::u16string(), kNoId, ResourceClass::Tree));

    // Narrow names widen each byte as a signed char: 0xE9 is -23, which becomes 0xFFE9.
    r.SetNameA("pine\xE9");
    EXPECT_EQ(std::u16string(r.GetName()), u"pine\xFFE9");
    r.SetFileNameA("main");
    EXPECT_EQ(std::u16string(r.GetFileName()), u"main");
    r.SetName(u"");
    EXPECT_NE(r.GetNameOrNull(), nullptr) << "an empty name is still a name";
    r.SetName(nullptr);
    EXPECT_EQ(r.GetNameOrNull(), nullptr);
}

TEST(ResourceNames, RenameThroughNameTokenShiftsTheScriptText)
{
    TextTokenizer tokenizer(false);
    // Eight tokens: floor, "grass", (, id, 5, ), wall, "brick". Token 3 is id, so its start shows
    // how far the rename shifted the later text.
    std::vector<TextToken*> tokens = Tokenize(tokenizer, "floor \"grass\" ( id 5 )\nwall \"brick\"\n");
    ASSERT_EQ(tokens.size(), 8u);
    ASSERT_EQ(tokens[1]->GetKind(), TextToken::String);
    const int idStart = tokens[3]->GetStart();

    ObjectResource r(nullptr, ResourceClass::Floor);
    r.SetNameA("grass");
    EXPECT_FALSE(tokenizer.IsModified()) << "no token attached yet";
    r.SetNameToken(tokens[1]);

    // Going from five characters to six moves each later token one place right, so id starts at
    // idStart + 1. The second line's tokens still read correctly.
    r.SetName(u"meadow");
    EXPECT_EQ(
        std::make_tuple(TextOf(tokenizer), tokens[3]->GetStart(), tokens[7]->ToWideString(), tokenizer.IsModified()),
        std::make_tuple(u"floor \"meadow\" ( id 5 )\nwall \"brick\"\n", idStart + 1, u"brick", true));

    // Going from "meadow" to "ab" is four characters shorter, so idStart + 1 - 4 = idStart - 3.
    r.SetNameA("ab");
    EXPECT_EQ(std::make_tuple(TextOf(tokenizer), tokens[3]->GetStart(), std::u16string(r.GetName())),
              std::make_tuple(u"floor \"ab\" ( id 5 )\nwall \"brick\"\n", idStart - 3, u"ab"));
}

TEST(ResourceNames, RenameKeepsTheScriptParseableWhenTheNameHasQuotesOrLineBreaks)
{
    TextTokenizer tokenizer(false);
    std::vector<TextToken*> tokens = Tokenize(tokenizer, "tree \"oak\" ( id 7 )");
    ObjectResource r(nullptr, ResourceClass::Tree);
    r.SetNameToken(tokens[1]);

    // The stored name keeps the quotes and the CR LF, but the script text drops them so that the
    // string token stays one line long and unbroken.
    r.SetName(u"big \"old\"\r\noak");
    EXPECT_EQ(std::u16string(r.GetName()), u"big \"old\"\r\noak");
    EXPECT_EQ(TextOf(tokenizer), u"tree \"big oldoak\" ( id 7 )");

    // Read back, the text still has the same tokens.
    TextTokenizer again(false);
    std::string narrow = Util::Narrow(TextOf(tokenizer));
    std::vector<TextToken*> reread = Tokenize(again, narrow.c_str());
    // Six tokens again: tree, "big oldoak", (, id, 7, ). Token 4 is the id value.
    ASSERT_EQ(reread.size(), tokens.size());
    EXPECT_EQ(std::make_tuple(reread[1]->GetKind(), reread[1]->ToWideString(), reread[4]->GetIntValue()),
              std::make_tuple(TextToken::String, u"big oldoak", 7));
}

TEST(ResourceLinks, GraphicsFoundByTypeWordAndByNameMainImageFirst)
{
    FakeTexture tex(64, 64);
    GraphicsResource main(nullptr, &tex, 0, 0, 64, 64);
    GraphicsResource slot(nullptr, &tex, 0, 0, 32, 32);
    GraphicsResource unnamed(nullptr, &tex, 0, 0, 16, 16);
    GraphicsResource trunk(nullptr, &tex, 0, 0, 8, 8);
    main.SetNameA("shared");
    slot.SetFileNameA("slot");
    slot.SetNameA("shared");
    trunk.SetFileNameA("trunk");
    trunk.SetNameA("bark");

    ObjectResource block(nullptr, ResourceClass::Weapon);
    // The empty name and file name of unnamed are not matched by the empty search strings below,
    // and the null link is ignored.
    block.AddGraphicsLink(&unnamed); // no file name, no name: skipped by both
    block.AddGraphicsLink(&slot);
    block.AddGraphicsLink(&trunk);
    block.AddGraphicsLink(nullptr);

    // Exact matches only; the block's own picture comes first by name.
    auto found = [&] {
        return std::vector<const void*>{block.FindGraphicsByFile(u"slot"),  block.FindGraphicsByFile(u"trunk"),
                                        block.FindGraphicsByFile(u"Trunk"), block.FindGraphicsByFile(u""),
                                        block.FindGraphicsByName(u"bark"),  block.FindGraphicsByName(u"shared"),
                                        block.FindGraphicsByName(u"")};
    };
    // The file search is case-sensitive, so "Trunk" misses. With no main graphics set, the name
    // "shared" finds the first link, slot.
    EXPECT_EQ(found(), (std::vector<const void*>{&slot, &trunk, nullptr, nullptr, &trunk, &slot, nullptr}));
    block.SetGraphics(&main);
    // Once main graphics are set, they are checked before the links, so "shared" now answers main.
    EXPECT_EQ(found(), (std::vector<const void*>{&slot, &trunk, nullptr, nullptr, &trunk, &main, nullptr}));
}

TEST(ResourceLinks, FindSoundNullFindsTheFirstUnnamedLink)
{
    ObjectResource block(nullptr, ResourceClass::Door);
    SoundResource open(nullptr);
    SoundResource close(nullptr);
    GraphicsResource wreck(nullptr, nullptr, 0, 0, 1, 1);
    GraphicsResource wreck2(nullptr, nullptr, 0, 0, 1, 1);
    open.SetNameA("open");
    close.SetNameA("close");

    // With no links, a null name finds nothing.
    EXPECT_EQ(block.FindSound(nullptr), nullptr);
    block.AddSoundLink(&open);
    // A null name matches only a link whose name is unset, and open has one.
    EXPECT_EQ(block.FindSound(nullptr), nullptr) << "every link is named";
    // Any resource can be added as a sound link; wreck is a graphics resource and is returned as
    // one.
    block.AddSoundLink(&wreck);
    block.AddSoundLink(&close);
    block.AddSoundLink(&wreck2);
    EXPECT_EQ((std::vector<const void*>{block.FindSound(nullptr), block.FindSound(u"close"), block.FindSound(u"open"),
                                        block.FindSound(u"shut")}),
              (std::vector<const void*>{&wreck, &close, &open, nullptr}));
}

TEST(ResourceLinks, IndexedLinksAnswerTheFirstLinkOfAnIndex)
{
    ObjectResource block(nullptr, ResourceClass::Weapon);
    SoundResource a(nullptr), b(nullptr);
    EXPECT_EQ(block.GetIndexedLink(2), nullptr);
    block.AddIndexedLink(&a, 2);
    block.AddIndexedLink(&b, 2);
    block.AddIndexedLink(&b, 9);
    // Adding twice under index 2 keeps a, the first. Indices with no link, 10 and -1, give null.
    EXPECT_EQ((std::vector<const void*>{block.GetIndexedLink(2), block.GetIndexedLink(9), block.GetIndexedLink(10),
                                        block.GetIndexedLink(-1)}),
              (std::vector<const void*>{&a, &b, nullptr, nullptr}));
}

TEST(ResourceParameters, FreeParametersCopyTheKeyWhenThereIsNoValue)
{
    ObjectResource block(nullptr, ResourceClass::Furniture);
    FreeParameter* a = block.AddParameter("glass", "pane");
    // A null value makes the value a copy of the key, so b reads frame=frame.
    FreeParameter* b = block.AddParameter("frame", nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(block.GetParameterCount(), 2);
    // Positions outside 0 to count - 1 give null.
    EXPECT_EQ((std::vector<FreeParameter*>{block.GetParameter(0), block.GetParameter(1), block.GetParameter(2),
                                           block.GetParameter(-1)}),
              (std::vector<FreeParameter*>{a, b, nullptr, nullptr}));
    EXPECT_EQ(a->key + u"=" + a->value + u" " + b->key + u"=" + b->value, u"glass=pane frame=frame");
}

TEST(ResourceParameters, ItemsAreFoundByExactNameAndOwnedByTheirResource)
{
    // Counts live allocations so that the check at the end of the scope proves each record was
    // freed.
    const long before = LiveAllocations();
    {
        ObjectResource block(nullptr, ResourceClass::Weapon);
        BlockResource tile(nullptr, nullptr, 0);
        SoundResource sound(nullptr);
        GraphicsResource image(nullptr, nullptr, 0, 0, 1, 1);
        ParameterRecord* first = Record(u"w_type", 1);
        block.AddItem(first);
        block.AddItem(Record(u"w_type", 2));
        block.AddItem(Record(u"w_clip", 30));
        tile.AddItem(Record(u"speed", 3));
        sound.AddItem(Record(u"loop", 0));
        image.AddItem(Record(u"ignored", 0));
        // A null item is not stored, so the block holds three items.
        block.AddItem(nullptr);

        // The first record of a duplicate name wins. Names are matched exactly, so the upper-case
        // name misses, and a null name finds nothing.
        EXPECT_EQ(
            (std::vector<const void*>{block.FindItem(u"w_type"), block.FindItem(u"W_CLIP"), block.FindItem(nullptr)}),
            (std::vector<const void*>{first, nullptr, nullptr}));
        EXPECT_EQ(std::make_tuple(block.FindItem(u"w_clip")->values[0].integer, block.GetItemCount(),
                                  tile.FindItem(u"speed")->values[0].integer),
                  std::make_tuple(30, 3, 3));
        EXPECT_NE(sound.FindItem(u"loop"), nullptr);
        // The graphics kind drops its records, so nothing leaks even though it is never given
        // ownership.
        EXPECT_EQ(image.FindItem(u"ignored"), nullptr) << "graphics keep no items";
    }
    EXPECT_EQ(LiveAllocations(), before) << "records are freed with their resource";
}

TEST(ObjectResourceBounding, SectionWithoutPointsIsBreakableWithNoHealth)
{
    ObjectResource r(nullptr, ResourceClass::Furniture);
    auto state = [&r] { return std::make_tuple(r.IsBreakable(), r.GetHealth(), r.GetPolygonCount(), r.GetBounding()); };
    const float* none = nullptr;
    // The initial polygon count is compared only with itself; the point is that there is no
    // bounding and the resource is not breakable.
    EXPECT_EQ(state(), std::make_tuple(false, 0, r.GetPolygonCount(), none));
    float pts[6] = {1, 2, 3, 4, 5, 6};
    // A count of zero makes the resource breakable with health 0, polygon count -1 and no
    // bounding.
    r.LoadParameters(pts, 0);
    EXPECT_EQ(state(), std::make_tuple(true, 0, -1, none));

    // With count 3, health becomes 3 and six floats are kept. The change to pts[5] afterwards does
    // not show, because the floats were copied.
    r.LoadParameters(pts, 3);
    pts[5] = 99;
    ASSERT_NE(r.GetBounding(), nullptr);
    EXPECT_EQ(std::make_tuple(r.GetHealth(), std::vector<float>(r.GetBounding(), r.GetBounding() + 6)),
              std::make_tuple(3, std::vector<float>{1, 2, 3, 4, 5, 6}))
        << "a copy";

    // A null array clears the bounding and resets the polygon count to -1.
    r.LoadParameters(nullptr, 4);
    EXPECT_EQ(r.GetPolygonCount(), -1);
    EXPECT_EQ(r.GetBounding(), nullptr);
}

TEST(ObjectResourceGraphics, ImagesComeFromTheThreeGraphicsAndThePivotFromTheMainOne)
{
    FakeTexture mainTex(10, 10), shadowTex(10, 10), bumpTex(10, 10);
    GraphicsResource main(nullptr, &mainTex, 0, 0, 10, 10);
    GraphicsResource shadow(nullptr, &shadowTex, 0, 0, 10, 10);
    BlockResource bump(nullptr, &bumpTex, 0);
    ObjectResource r(nullptr, ResourceClass::Lamp);

    // Each image is the texture of the matching graphics; a block resource is accepted as wrecked
    // graphics.
    auto images = [&r] { return std::vector<const void*>{r.GetImage(), r.GetLinkImage(), r.GetWreckedImage()}; };
    EXPECT_EQ(images(), (std::vector<const void*>{nullptr, nullptr, nullptr}));

    // This pivot is stored on the object itself, because no main graphics are set yet.
    r.SetPivot(3, 4);
    r.SetGraphics(&main);
    r.SetLinkGraphics(&shadow);
    r.SetWreckedGraphics(&bump);
    EXPECT_EQ(r.GetGraphics(), &main);
    EXPECT_EQ(images(), (std::vector<const void*>{&mainTex, &shadowTex, &bumpTex}));

    // With main graphics set, the pivot is read from them, and theirs is still 0, 0.
    EXPECT_EQ(Pivot(&r), std::make_pair(0.0f, 0.0f)) << "the main graphics' pivot, not the block's own";
    // SetPivot now goes to the main graphics, leaving the object's own 3, 4 untouched, as the last
    // check shows.
    r.SetPivot(7, 8);
    EXPECT_EQ(Pivot(&main), std::make_pair(7.0f, 8.0f));
    r.SetGraphics(nullptr);
    EXPECT_EQ(Pivot(&r), std::make_pair(3.0f, 4.0f));
}

TEST(ResourceKinds, BaseOperationsAnswerNothingForKindsWithoutThem)
{
    FakeTexture tex(32, 32);
    GraphicsResource image(nullptr, &tex, 0, 0, 32, 32);
    BlockResource tile(nullptr, &tex, 0);
    SoundResource sound(nullptr);
    GraphicsResource sub(nullptr, &tex, 0, 0, 4, 4);

    // A block resource reports the floor class.
    EXPECT_EQ((std::vector<int>{image.GetClassId(), tile.GetClassId(), sound.GetClassId()}),
              (std::vector<int>{ResourceClass::Graphics, ResourceClass::Floor, ResourceClass::Sound}));
    EXPECT_EQ((std::vector<const void*>{image.GetImage(), tile.GetImage(), sound.GetImage()}),
              (std::vector<const void*>{&tex, &tex, nullptr}));

    // The graphics kind ignores SetGraphics and LoadParameters, and has no sound interface.
    image.SetGraphics(&sub);
    image.LoadParameters(nullptr, 0);
    EXPECT_EQ(
        std::make_tuple(image.GetGraphics(), image.IsBreakable(), image.GetSoundInterface(), image.GetSubImageCount()),
        std::make_tuple(nullptr, false, nullptr, 0));
    image.AddSubImage(&sub);
    EXPECT_EQ(image.GetSubImageCount(), 1);
    // Only graphics hold sub-images. Indices out of range, and any index on the tile, give null.
    EXPECT_EQ((std::vector<const void*>{image.GetSubImage(0), image.GetSubImage(1), image.GetSubImage(-1),
                                        tile.GetSubImage(0)}),
              (std::vector<const void*>{&sub, nullptr, nullptr, nullptr}));
}

TEST(SoundResourceTest, HoldsSamplesDelayAndVolume)
{
    SoundResource sound(nullptr);
    ISoundResource* s = sound.GetSoundInterface();
    ASSERT_EQ(s, static_cast<ISoundResource*>(&sound));
    auto levels = [s] { return std::make_pair(s->GetVolume(), s->GetRange()); };
    // Defaults are flag 1, volume 0 and range 50.
    EXPECT_EQ(std::make_tuple(sound.GetFlag(), levels()), std::make_tuple(1, std::make_pair(0.0f, 50.0f)));
    s->SetVolume(0.25f);
    s->SetRange(200.0f);
    EXPECT_EQ(levels(), std::make_pair(0.25f, 200.0f));

    FakeAudioBuffer a, b;
    sound.AddSound(&a);
    // A null buffer is skipped, so b sits at index 1 and the count is 2.
    sound.AddSound(nullptr);
    sound.AddSound(&b);
    EXPECT_EQ(s->GetSampleCount(), 2);
    EXPECT_EQ((std::vector<const void*>{s->GetSample(0), s->GetSample(1), s->GetSample(2), s->GetSample(-1)}),
              (std::vector<const void*>{&a, &b, nullptr, nullptr}));

    GraphicsResource g(nullptr, nullptr, 0, 0, 1, 1);
    g.SetFileNameA("main");
    sound.AddGraphicsLink(&g);
    // The sound kind keeps no graphics links and makes no thumbnail.
    EXPECT_EQ((std::vector<const void*>{sound.FindGraphicsByFile(u"main"), sound.CreateThumbnail()}),
              (std::vector<const void*>{nullptr, nullptr}));
}
