/*
 * Builds the shared harness for resource-script tests. RecordingManager forwards all id, name,
 * index and creation calls to a real ResourceManager, answers picture and sound requests from its
 * own fake media, and logs each request. ScriptFixture writes a script into its temporary folder
 * and parses it with a fresh ResourceScript on the fixture's manager or on one the test passes in.
 * Message boxes go to one process-wide list through CaptureMessage, which the fixture installs on
 * construction and removes on destruction. The free functions turn tokens, parameters, resources
 * and recorded loads into stable text that tests compare or store as golden output.
 */
#pragma once

// What the script tests of both builds share: a resource manager whose
// images and sounds are fakes, a file manager rooted in a temporary folder,
// and captured message boxes.

#include "engine/core/StringKit.h"
#include "engine/files/FileManager.h"
#include "engine/files/IFile.h"
#include "engine/xml/TextToken.h"
#include "game/world/resources/BlockResource.h"
#include "game/world/resources/GraphicsResource.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/ResourceManager.h"
#include "game/world/resources/ResourceScript.h"
#include "game/world/resources/SoundResource.h"
#include "platform/ui/Ui.h"
#include "support/EngineFakes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ScriptTest {

// One media request as RecordingManager saw it. pack and group are copied from the call, and sound
// requests always record false and 0.
struct LoadCall {
    std::string kind; // "texture", "image", "sound"
    std::string file;
    bool pack;
    int group;
};

// A real manager (no host, no engine, no audio) with fake image and sound
// loading, which records what the parser asks for.
class RecordingManager : public IResourceManager {
public:
    // Each bookkeeping override below forwards to real_, so ids, names and lookups behave as in
    // the game, while media requests never leave this class.
    RecordingManager() : real_(nullptr, nullptr, nullptr) {}

    // Assigning into the map replaces and destroys any fake already stored under that file name.
    void AddTexture(const std::string& file, int w, int h) { textures_[file] = std::make_unique<FakeTexture>(w, h); }
    void AddSample(const std::string& file) { samples_[file] = std::make_unique<FakeAudioBuffer>(); }
    // With anyMedia every picture asked for is a 64 x 32 fake and every
    // sound a sample.
    IAudioBuffer* Sample(const std::string& file)
    {
        if (anyMedia && !samples_.count(file))
            AddSample(file);
        // count is checked before operator[] so that an unknown file does not insert an empty
        // entry. Without anyMedia, an unstocked file gives null.
        return samples_.count(file) ? samples_[file].get() : nullptr;
    }
    ITexture* Texture(const std::string& file)
    {
        if (anyMedia && !textures_.count(file))
            AddTexture(file, 64, 32);
        return textures_.count(file) ? textures_[file].get() : nullptr;
    }
    ResourceManager& Real() { return real_; }

    bool anyMedia = false;
    // Requests are recorded in call order before the lookup, so ones that returned null are kept
    // too; Held prints them after the resources.
    std::vector<LoadCall> loads;
    // Resources passed to the three listener notifications, in call order; these notifications
    // never reach real_.
    std::vector<IResource*> floors, walls, finished;

    bool Contains(IResource* r) override { return real_.Contains(r); }
    IResource* GetById(int id) override { return real_.GetById(id); }
    IResource* GetByName(const char16_t* name) override { return real_.GetByName(name); }
    int NewId(bool tile) override { return real_.NewId(tile); }
    void AssignNewIds(IResource* const* r, const bool* tiles, int count) override
    {
        real_.AssignNewIds(r, tiles, count);
    }
    ITexture* LoadTextureA(const char* file, bool pack, int group) override
    {
        loads.push_back({"texture", file, pack, group});
        return Texture(file);
    }
    ITexture* LoadTexture(const char16_t* file, bool pack, int group) override
    {
        // The wide overloads narrow the name and go through the narrow ones, so each request is
        // logged once, under its narrow name.
        return LoadTextureA(Util::Narrow(file).c_str(), pack, group);
    }
    ITexture* LoadImageA(const char* file, bool pack, int group) override
    {
        loads.push_back({"image", file, pack, group});
        return Texture(file);
    }
    ITexture* LoadImage(const char16_t* file, bool pack, int group) override
    {
        return LoadImageA(Util::Narrow(file).c_str(), pack, group);
    }
    IAudioBuffer* LoadSound(const char16_t* file) override
    {
        std::string narrow = Util::Narrow(file);
        loads.push_back({"sound", narrow, false, 0});
        return Sample(narrow);
    }
    GraphicsResource* CreateGraphicsResource(ITexture* t, int l, int tp, int r, int b) override
    {
        return real_.CreateGraphicsResource(t, l, tp, r, b);
    }
    SoundResource* CreateSoundResource() override { return real_.CreateSoundResource(); }
    void SetCurrentResource(IResource* r) override { real_.SetCurrentResource(r); }
    int GetIdAt(int i) override { return real_.GetIdAt(i); }
    int GetIndexOfId(int id) override { return real_.GetIndexOfId(id); }
    IResource* GetAt(int i) override { return real_.GetAt(i); }
    int GetClassAt(int i) override { return real_.GetClassAt(i); }
    int NoOpA() override { return 0; }
    void NoOpB() override {}
    BlockResource* CreateBlockResource(ITexture* sheet, int row) override
    {
        return real_.CreateBlockResource(sheet, row);
    }
    ObjectResource* CreateObjectResource(int classId) override { return real_.CreateObjectResource(classId); }
    bool ApplyItemDefinitions(WeaponTable* t) override { return real_.ApplyItemDefinitions(t); }
    void NotifyListenerA(IResource* r) override { floors.push_back(r); }
    void NotifyListenerB(IResource* r) override { walls.push_back(r); }
    void NotifyListenerC(IResource* r) override { finished.push_back(r); }
    // Drawing calls are stubs and the tile reads report failure, so script tests never need a
    // renderer.
    void DrawTileMasked(int, float, float, int, float, float, float) override {}
    void DrawTileQuad(int, int, int, int, float, float, int, int) override {}
    void DrawTileAt(int, float, float, bool) override {}
    void DrawTileTinted(int, float, float, int, int, int) override {}
    void PrepareTileTexture(int, int) override {}
    ITexture* ReadTilePixels(int, int, Quad*) override { return nullptr; }
    bool ReadTilePixelsPart(int, int, int, int, float*, float*, float*) override { return false; }

private:
    // real_ owns the resources that parsing creates. The maps own the fakes, whose addresses stay
    // fixed while their entries are not replaced.
    ResourceManager real_;
    std::map<std::string, std::unique_ptr<FakeTexture>> textures_;
    std::map<std::string, std::unique_ptr<FakeAudioBuffer>> samples_;
};

// One captured message box; a null title or text is stored as empty.
struct Message {
    std::u16string title;
    std::u16string text;
    Ui::Icon icon;
};

// A function-local static, so every test in the program shares one list; ScriptFixture clears it
// before each test.
inline std::vector<Message>& Messages()
{
    static std::vector<Message> messages;
    return messages;
}

// Records the box and answers Ok whatever buttons were asked for, so code waiting on a choice
// takes its Ok path.
inline Ui::Answer CaptureMessage(const char16_t* title, const char16_t* text, Ui::Icon icon, Ui::Buttons)
{
    Messages().push_back({title ? title : u"", text ? text : u"", icon});
    return Ui::Answer::Ok;
}

inline std::string Narrow(const std::u16string& s) { return Util::Narrow(s); }

using TestSupport::ReadText;

// Keeps only the low byte of each character, so anything above 0xFF is cut down; 0x100 becomes
// '\0'.
inline std::string ScriptText(const ResourceScript& script)
{
    const TextTokenizer& t = script.GetTokenizer();
    std::string out(size_t(t.GetLength()), '\0');
    for (int i = 0; i < t.GetLength(); ++i)
        out[size_t(i)] = char(t.GetText()[i] & 0xFF);
    return out;
}

// A parameter's values as "type=payload" each, the payload the fields its
// type uses (text, integer, real, x,y or red,green,blue).
inline std::string Values(const ParameterRecord* record)
{
    std::ostringstream o;
    // Nine significant digits are enough to tell any two floats apart, so the golden text shows
    // even small changes.
    o << std::setprecision(9);
    // Testing record in the loop condition makes a null record print as an empty string.
    for (int i = 0; record && i < record->valueCount; ++i) {
        const ParameterValue& v = record->values[i];
        o << (i ? " " : "") << v.type << "=";
        // The choice rests on the enum order: every type up to String prints text, and any type
        // not matched below prints its integer.
        if (v.type <= ParameterValue::String)
            o << Util::Narrow(v.text);
        else if (v.type == ParameterValue::Co || v.type == ParameterValue::Pivot)
            o << v.x << "," << v.y;
        else if (v.type == ParameterValue::Color)
            o << v.red << "," << v.green << "," << v.blue;
        else if (v.type == ParameterValue::Real || v.type == ParameterValue::Direction ||
                 v.type == ParameterValue::Delay || v.type == ParameterValue::Disabled)
            o << v.real;
        else
            o << v.integer;
    }
    return o.str();
}

// A resource as a script made it: "id name/file", then a picture's
// rectangle and pivot, or a sound's samples, range and volume.
inline std::string Shown(IResource* r)
{
    // A missing resource prints as "none" instead of being dereferenced.
    if (!r)
        return "none";
    std::ostringstream o;
    o << std::setprecision(9) << r->GetId() << " " << Util::Narrow(r->GetName()) << "/"
      << Util::Narrow(r->GetFileName());
    // The pivot is read for every resource but printed only for graphics resources.
    float x = 0, y = 0;
    r->GetPivot(&x, &y);
    // GraphicsResource is tried first; a resource that is neither class prints only its id and
    // names.
    if (auto* g = dynamic_cast<GraphicsResource*>(r))
        o << " " << g->GetLeft() << "," << g->GetTop() << "-" << g->GetRight() << "," << g->GetBottom() << " pivot "
          << x << "," << y;
    else if (auto* s = dynamic_cast<SoundResource*>(r))
        o << " samples " << s->GetSampleCount() << " range " << s->GetRange() << " volume " << s->GetVolume();
    return o.str();
}

// The names of every "parameter" section of a script.
inline void CollectKeys(const std::string& text, std::set<std::u16string>* keys)
{
    TextTokenizer tokenizer(false);
    tokenizer.LoadNarrow(int(text.size()), text.data());
    // The loop keeps the two previous tokens, so a key is the token two places after the word
    // "parameter", with one token between them. The set drops repeats across scripts.
    for (TextToken *t = tokenizer.NextToken(), *last = nullptr, *before = nullptr; t; t = tokenizer.NextToken()) {
        if (before && before->GetKind() == TextToken::Word && before->ToNarrowString() == "parameter")
            keys->insert(t->ToWideString());
        before = last, last = t;
    }
}

inline std::string IdOf(IResource* r) { return r ? std::to_string(r->GetId()) : "-"; }

// A resource as a manager holds it: class, what Shown tells and its
// placement, and for a block its images, polygon, indexed sounds, breakable
// parts and the parameters of those names.
inline std::string Described(IResource* r, const std::set<std::u16string>& keys)
{
    std::ostringstream o;
    float x = 0, y = 0;
    r->GetOffset(&x, &y);
    o << std::setprecision(9) << "class " << r->GetClassId() << " " << Shown(r) << " row " << r->GetRow() << " at " << x
      << "," << y;
    for (int i = 0; i < r->GetSubImageCount(); ++i)
        o << " sub " << IdOf(r->GetSubImage(i));
    // A block resource that has a sheet also prints the sheet's size.
    if (auto* tile = dynamic_cast<BlockResource*>(r); tile && tile->GetSheet())
        o << " sheet " << tile->GetSheet()->GetWidth() << "x" << tile->GetSheet()->GetHeight();
    // Only object resources go on to images, polygon and parts; every other class ends its line
    // here.
    auto* block = dynamic_cast<ObjectResource*>(r);
    if (!block)
        return o.str() + "\n";
    o << " images " << IdOf(block->GetMainGraphics()) << " " << IdOf(block->GetShadowGraphics()) << " "
      << IdOf(block->GetBumpGraphics()) << " polygon " << block->GetPolygonCount();
    for (int i = 0; i < 2 * block->GetHealth(); ++i)
        o << (i ? "," : " ") << block->GetBounding()[i];
    // Link indexes 0 to 13 are tried, and empty ones are skipped.
    for (int i = 0; i < 14; ++i)
        if (IResource* sound = block->GetIndexedLink(i))
            o << " sound" << i << " " << sound->GetId();
    // Parameters are read by index until the first null.
    for (int i = 0; FreeParameter* part = block->GetParameter(i); ++i) {
        o << "\n  breakable " << Narrow(part->key) << "/" << Narrow(part->value) << " " << part->health << " "
          << part->material;
        for (float p : part->points)
            o << " " << p;
    }
    // The set orders keys by their text, so the lines come out in the same order whatever the
    // order of the scripts.
    for (const std::u16string& key : keys)
        if (ParameterRecord* p = block->FindItem(key.c_str()))
            o << "\n  " << Narrow(key) << " " << Values(p);
    return o.str() + "\n";
}

// Every resource of the manager by position, then every picture and sound
// asked for, with its atlas packing and group.
inline std::string Held(RecordingManager& m, const std::set<std::u16string>& keys)
{
    std::string text;
    // Listing stops at the first position for which GetAt gives null.
    for (int i = 0; IResource* r = m.GetAt(i); ++i)
        text += std::to_string(i) + ": " + Described(r, keys);
    for (const LoadCall& load : m.loads)
        text += load.kind + " " + load.file + " " + std::to_string(load.pack) + " " + std::to_string(load.group) + "\n";
    return text;
}

// A temporary game folder with a file manager rooted there; every test
// starts with no message boxes captured.
class ScriptFixture : public ::testing::Test {
protected:
    // Members are built in declaration order: dir_ creates the folder, cd_ makes it current, then
    // the file manager is made. Destruction runs in reverse, so script_ goes before the manager it
    // points to.
    ScriptFixture() : cd_(dir_.Path()), files_(std::make_unique<FileManager>())
    {
        Messages().clear();
        Ui::SetMessageBackend(CaptureMessage);
    }
    // Removing the backend keeps tests without this fixture from adding to a list that nobody
    // clears.
    ~ScriptFixture() override { Ui::SetMessageBackend(nullptr); }

    void Write(const std::string& name, const std::string& text)
    {
        TestSupport::WriteAll(dir_.File(name), text.data(), text.size());
    }

    // The images and sound the error cases rely on.
    static void Stock(RecordingManager& m)
    {
        m.AddTexture("body.png", 64, 32);
        m.AddTexture("tiles.png", 64, 128);
        m.AddSample("s.ogg");
    }

    // Writes the script and loads it into a manager (the fixture's one by
    // default); the script object stays in script_.
    bool Load(const std::string& text, bool editMode = false, const std::string& name = "test.cfg",
              RecordingManager* manager = nullptr)
    {
        Write(name, text);
        // Each call replaces and destroys the previous script. The manager is not reset, so
        // successive loads into one manager build on each other.
        script_ = std::make_unique<ResourceScript>(manager ? manager : &manager_, files_.get());
        script_->SetEditMode(editMode);
        return script_->Load(Util::Widen(name.c_str()).c_str());
    }

    static std::string Failure(const std::string& file, int line, const std::string& message)
    {
        return "Resource script (" + file + ") parse failed on line " + std::to_string(line) + ": " + message;
    }
    // What the script leaves said when it does not load.
    std::string Refusal(const std::string& text) { return Load(text) ? "loaded" : Narrow(Messages().back().text); }

    // Both give null when the id or name is unknown or the resource is not an ObjectResource.
    ObjectResource* Block(int id) { return dynamic_cast<ObjectResource*>(manager_.GetById(id)); }
    ObjectResource* Named(const char16_t* name) { return dynamic_cast<ObjectResource*>(manager_.GetByName(name)); }

    TestSupport::TempDir dir_;
    TestSupport::ScopedChdir cd_;
    std::unique_ptr<FileManager> files_;
    RecordingManager manager_;
    std::unique_ptr<ResourceScript> script_;
};

} // namespace ScriptTest
