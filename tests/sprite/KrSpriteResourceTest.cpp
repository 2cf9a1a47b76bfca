/*
 * Checks the sprite resource by writing records with the fixture writer and reading them back,
 * either through the resource factory or straight through ReadRecord. Each resource is then
 * checked for its name, id and kind, for actions found by position, name and id, for deletion, for
 * pixel masks and for drawing. SetUp selects file version 5 and unprefixed strings, matching what
 * the writer is given, and registers the reader before any record is read; TearDown sets the
 * version back to 0.
 */
#include "sprite/KrSpriteResource.h"

#include <gtest/gtest.h>

#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrAction.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrTint.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrResourceFactory.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrSprite.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/sprite/RunFrameTestSupport.h"

using namespace rftest;

namespace {

// Full alpha, with the low bits taken from x * 40 + y so that each pixel of a small frame differs;
// for example (2, 1) gives 0xff000051.
uint32_t Opaque(int x, int y) { return 0xff000000u | uint32_t(x * 40 + y); }

// Frame i of the action is a solid frame 3 + i wide and 2 high, so a three-frame action has frames
// 3, 4 and 5 pixels wide.
fixture::ActionSpec Action(const std::string& name, uint32_t id,
                           int frames) {
  fixture::ActionSpec a;
  a.name = name;
  a.id = id;
  for (int i = 0; i < frames; ++i)
    a.frames.push_back(fixture::SolidFrame(3 + i, 2, Opaque));
  return a;
}

class SpriteResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetResourceFileVersion(5);
    SetStreamStringPrefixed(false);
    ASSERT_TRUE(KrSpriteResource::RegisterReader());
  }
  void TearDown() override { SetResourceFileVersion(0); }

  // A resource made by the factory from a written record.
  KrSpriteResource* Made(const fixture::SpriteSpec& spec, int cut = 0) {
    fixture::ByteWriter w;
    fixture::WriteSpriteRecord(w, spec, 5, false);
    bytes = w.Data();
    // Drops cut bytes from the end to make a truncated record; a cut of 0 keeps the whole record.
    bytes.resize(bytes.size() - cut);
    tvkRWops* stream = StreamOver(bytes);
    KrResource* r = KrResourceFactory::Instance()->Create(
        KrResource::kSprite, uint32_t(bytes.size()), stream);
    // Remembers how far the reader got, so a test can check that the whole record was consumed.
    readTo = tvkRWtell(stream);
    tvkRWclose(stream);
    return r ? r->AsSprite() : nullptr;
  }

  fixture::Bytes bytes;
  int readTo = 0;
};

TEST_F(SpriteResourceTest, FactoryReadsActionsByPositionNameAndId) {
  fixture::SpriteSpec spec;
  spec.name = "chars\\hero";
  spec.id = 77;
  spec.actions = {Action("walk", 1, 3), Action("jump", 9, 1)};
  KrSpriteResource* r = Made(spec);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(readTo, int(bytes.size()));
  // The path before the last separator is dropped, whether it is a backslash here or a slash as in
  // "dir/built" below.
  EXPECT_TRUE(r->Name() == tvkString("hero"));
  EXPECT_EQ(r->Id(), 77u);
  EXPECT_EQ(r->KindId(), KrResource::kSprite);
  EXPECT_TRUE(r->KindName() == tvkString("Sprite"));
  EXPECT_EQ(r->AsFont(), nullptr);
  ASSERT_EQ(r->GetActionCount(), 2);
  EXPECT_EQ(r->GetActionAt(0)->NumFrames(), 3);
  EXPECT_EQ(r->FindAction(tvkString("jump")), r->GetActionAt(1));
  EXPECT_EQ(r->FindActionById(1), r->GetActionAt(0));
  EXPECT_EQ(r->FindAction(tvkString("swim")), nullptr);
  EXPECT_EQ(r->FindActionById(2), nullptr);
  // A freshly read resource has no cache for a scale other than 1.
  EXPECT_FALSE(r->HasScaleCache(2, 2));
  delete r;
}

TEST_F(SpriteResourceTest, EmptyAndCutRecords) {
  fixture::SpriteSpec spec;
  spec.name = "nothing";
  KrSpriteResource* empty = Made(spec);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetActionCount(), 0);
  EXPECT_FALSE(empty->HasScaleCache(1, 1));
  delete empty;

  spec.actions = {Action("walk", 1, 2)};
  // Cutting 1, 9 or 30 bytes from the end must each make creation fail.
  for (int cut : {1, 9, 30}) EXPECT_EQ(Made(spec, cut), nullptr) << cut;
  // An action count the record cannot hold.
  fixture::ByteWriter w;
  w.ZeroTerminated("big").LE32(1).LE32(0x40000000).Fill(0, 20);
  bytes = w.Data();
  tvkRWops* stream = StreamOver(bytes);
  // ReadRecord rejects the record rather than returning a resource.
  EXPECT_EQ(KrSpriteResource::ReadRecord(0, stream), nullptr);
  tvkRWclose(stream);
}

TEST_F(SpriteResourceTest, DuplicateNamesAndDeletion) {
  KrSpriteResource r(tvkString("dir/built"));
  EXPECT_TRUE(r.Name() == tvkString("built"));
  KrAction* first = new KrAction(tvkString("same"), tvkString(), 1, 1, 0, 0, 1);
  first->SetId(1);
  KrAction* second = new KrAction(tvkString("same"), tvkString(), 1, 1, 0, 0, 1);
  second->SetId(2);
  KrAction* other = new KrAction(tvkString("other"), tvkString(), 1, 1, 0, 0, 1);
  other->SetId(3);
  r.InsertAction(first);
  r.InsertAction(second);
  r.InsertAction(other);
  EXPECT_EQ(r.FindAction(tvkString("same")), second);  // the later one

  // Deleting a name that no action has leaves all three actions in place.
  r.DeleteAction(tvkString("absent"));
  EXPECT_EQ(r.GetActionCount(), 3);

  // The earlier one leaves the array; the name leaves the map.
  r.DeleteAction(tvkString("same"));
  ASSERT_EQ(r.GetActionCount(), 2);
  EXPECT_EQ(r.GetActionAt(0), second);
  EXPECT_EQ(r.GetActionAt(1), other);
  EXPECT_EQ(r.FindAction(tvkString("same")), nullptr);
  // The id of the removed action is gone too, while the remaining "same" action is still found by
  // its id even though its name has left the map.
  EXPECT_EQ(r.FindActionById(1), nullptr);
  EXPECT_EQ(r.FindActionById(2), second);
}

TEST_F(SpriteResourceTest, PixelMaskFollowsNodeScale) {
  fixture::SpriteSpec spec;
  spec.name = "m";
  spec.actions = {Action("walk", 1, 2)};
  KrSpriteResource* r = Made(spec);
  ASSERT_NE(r, nullptr);
  KrSprite sprite(r, 0);
  sprite.ShowFrame(1);
  sprite.CalcComposite(0);
  KrPixelMask* mask = r->GetPixelMask(&sprite, 0);
  // At scale 1 the resource hands back the very mask the frame builds for scale 1, 1, so both
  // calls yield the same pointer.
  EXPECT_EQ(mask, r->GetActionAt(0)->GetFrame(1)->BuildMask(1, 1));
  EXPECT_NE(mask, nullptr);
  sprite.SetScale(2, 2);
  sprite.CalcComposite(0);
  // At scale 2 no mask is given, since no scale cache was made for it.
  EXPECT_EQ(r->GetPixelMask(&sprite, 0), nullptr);
  // Not a sprite node: no mask.
  KrImNode plain;
  EXPECT_EQ(r->GetPixelMask(&plain, 0), nullptr);
  delete r;
}

TEST_F(SpriteResourceTest, DrawActionByName) {
  fixture::SpriteSpec spec;
  spec.name = "d";
  spec.actions = {Action("walk", 1, 1)};
  KrSpriteResource* r = Made(spec);
  ASSERT_NE(r, nullptr);
  SDL_Surface* s = MakeScreen32(8, 8, 0);
  KrDrawTarget target(s);
  // An unknown action name draws nothing, so the pixel keeps the screen's 0.
  r->DrawAction(&target, tvkString("none"), 0, At(1, 1), KrTint(),
                KrBounds(0, 0, 7, 7), 0);
  EXPECT_EQ(Pixel32(s, 1, 1), 0u);
  r->DrawAction(&target, tvkString("walk"), 0, At(1, 1), KrTint(),
                KrBounds(0, 0, 7, 7), 0);
  // With the frame placed at (1, 1), screen pixel (3, 2) shows frame pixel (2, 1), written to the
  // 32-bit screen without its alpha byte.
  EXPECT_EQ(Pixel32(s, 3, 2), uint32_t(Opaque(2, 1) & 0xffffff));
  SDL_FreeSurface(s);
  delete r;
}

}  // namespace
