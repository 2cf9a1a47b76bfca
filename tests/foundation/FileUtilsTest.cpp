// Paths, opening, file checksums, cursor records and the small helpers.
#include "foundation/FileUtils.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Crc32.h"
#include "foundation/ReadingSettings.h"
#include "foundation/stCursor.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"
#include "platform/UrlOpenerHooks.h"
#include "platform/tvkLog.h"
#include "tests/fixture/StoredStringWriter.h"

using fixture::Bytes;

namespace {

// NormalizePath writes into a buffer of input length plus one pre-filled with 'X'; cutting at the
// first NUL drops the unused tail, so a missing terminator would show up as trailing Xs.
std::string Normalized(const char* path) {
  std::string out(strlen(path) + 1, 'X');
  NormalizePath(path, &out[0]);
  return out.c_str();
}

TEST(NormalizePath, FoldsSeparatorsIntoSingleSlashes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\\\\b//c\\", "a/b/c/"}, {"\\\\server\\share", "/server/share"}, {"a/\\b", "a/b"},
      {"plain.txt", "plain.txt"}, {"", ""},                                {"/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalized(c.in), c.out) << c.in;
}

class SplitPathTest : public ::testing::Test {
 protected:
  // Clears the data directories so later tests do not inherit those set here.
  void TearDown() override { SetDataDirectories("", ""); }
  static std::pair<std::string, std::string> Split(const char* path) {
    tvkString name, dir;
    SplitPath(tvkString(path), name, dir);
    return {name.GetCharBuf(), dir.GetCharBuf()};
  }
};

TEST_F(SplitPathTest, SplitsAtTheLastBackslashElseTheLastSlash) {
  struct Case {
    const char* path;
    const char* name;
    const char* dir;
  } cases[] = {
      {"C:\\games\\demo\\level.dat", "level.dat", "C:\\games\\demo"},
      {"a/b\\c/d", "c/d", "a/b"},  // a backslash is looked for first
      {"/root.txt", "root.txt", ""},
      {"bare.txt", "bare.txt", ""},
      {"dir/file", "file", "dir"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.path), std::make_pair(std::string(c.name), std::string(c.dir))) << c.path;
  }
}

TEST_F(SplitPathTest, PathsIntoTheDataFolderUseTheDataDirectory) {
  // Before any data directory is set, a leading "data" folder is kept as written.
  EXPECT_EQ(Split("data/sound.wav").second, "data");
  EXPECT_EQ(Split("data").second, "data");
  // With only the second directory set, "data\sound.wav" splits into "sound.wav" and
  // "/games/demo/data".
  SetDataDirectories("", "/games/demo");
  EXPECT_EQ(Split("data\\sound.wav"), std::make_pair(std::string("sound.wav"), std::string("/games/demo/data")));
  // A non-empty first directory wins over the second.
  SetDataDirectories("/editor", "/games/demo");
  EXPECT_EQ(Split("data/sound.wav").second, "/editor/data");
  // A folder that merely starts with the same letters is an ordinary folder.
  EXPECT_EQ(Split("database/table.bin").second, "database");
  EXPECT_EQ(Split("datafile.bin").second, "");
}

TEST(OpenFile, EmptyOrNullPathOpensNothing) {
  EXPECT_EQ(OpenFile("", "rb"), nullptr);
  EXPECT_EQ(OpenFile(nullptr, "rb"), nullptr);
  EXPECT_EQ(OpenFileUnchecked(nullptr, "rb"), nullptr);
}

// "/usr/local/share/games/demo/x.png" at 25 keeps "/usr", "..." and "/games/demo/x.png"
// (4+3+17=24), since adding "/share" would make 30; at 13 it is "/usr.../x.png" exactly, and at 12
// only "x.png" is left.
TEST(ShortenPath, KeepsTheStartDotsAndTheLongestTailThatFits) {
  struct Case {
    const char* path;
    int maxLength;
    bool keepName;
    const char* shortened;
  } cases[] = {
      {"C:\\games\\demo\\level.dat", 23, false, "C:\\games\\demo\\level.dat"},  // fits as it is
      {"C:\\games\\demo\\level.dat", 20, false, "C:...\\demo\\level.dat"},
      {"C:\\games\\demo\\level.dat", 19, false, "C:...\\level.dat"},
      {"C:\\games\\demo\\level.dat", 15, false, "C:...\\level.dat"},
      {"C:\\games\\demo\\level.dat", 14, false, "level.dat"},  // only the name fits
      {"C:\\games\\demo\\level.dat", 5, true, "level.dat"},
      {"C:\\games\\demo\\level.dat", 5, false, ""},
      {"/usr/local/share/games/demo/x.png", 25, false, "/usr.../games/demo/x.png"},
      {"/usr/local/share/games/demo/x.png", 13, false, "/usr.../x.png"},
      {"/usr/local/share/games/demo/x.png", 12, false, "x.png"},
      {"a/b\\c/d", 6, false, "a.../d"},  // either separator starts a tail
      {"averyveryverylongname.txt", 10, true, "averyveryverylongname.txt"},
      {"averyveryverylongname.txt", 10, false, ""},
      {"", 0, false, ""},
      {"abc", -4, true, "abc"},
      {"abc", -4, false, ""},
  };
  for (const Case& c : cases) {
    // Non-empty at the start, so the cases expecting "" prove the output is replaced.
    tvkString result("stale");
    ShortenPath(result, tvkString(c.path), c.maxLength, c.keepName);
    std::string shortened = result.GetCharBuf();
    EXPECT_EQ(shortened, c.shortened) << c.path << " " << c.maxLength << " " << c.keepName;
    // The promise of the function: never longer than asked, unless the name
    // alone is kept on purpose.
    if (!c.keepName) {
      // std::max turns a negative limit into 0, so such a limit allows only an empty result.
      EXPECT_LE(int(shortened.size()), std::max(c.maxLength, 0)) << c.path;
    }
  }
}

// Counts caption calls and keeps the last arguments, writing a null as "(null)" so the test can
// tell a null icon from an empty one.
struct CaptionRecord {
  int calls = 0;
  std::string title, icon;
};
CaptionRecord captions;
void RecordCaption(const char* title, const char* icon) {
  ++captions.calls;
  captions.title = title ? title : "(null)";
  captions.icon = icon ? icon : "(null)";
}

TEST(SetWindowCaption, GoesToTheInstalledHookOnly) {
  captions = CaptionRecord();
  // With no hook installed the call is dropped, which the count of 1 below confirms.
  SetWindowCaption("before", "icon");  // no hook: dropped
  InstallCaptionHook(RecordCaption);
  SetWindowCaption("- Untitled", nullptr);
  EXPECT_EQ(captions.calls, 1);
  EXPECT_EQ(captions.title, "- Untitled");
  EXPECT_EQ(captions.icon, "(null)");
  // Installing nullptr removes the hook; the unchanged count after the next call shows nothing
  // reaches the old one.
  InstallCaptionHook(nullptr);
  SetWindowCaption("after", "icon");
  EXPECT_EQ(captions.calls, 1);
}

int imageLookups = 0;
// Counts lookups; only the name "logo" yields a 2x2 24-bit surface filled with 0x123456, and every
// other name yields null.
SDL_Surface* LookUpLogo(const char* name) {
  ++imageLookups;
  if (std::string(name) != "logo") return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  if (surface) SDL_FillRect(surface, nullptr, 0x123456);
  return surface;
}

TEST(LoadImage, FilesAreNotDecodedAndGameDataGoesThroughTheInstalledLookup) {
  imageLookups = 0;
  EXPECT_EQ(LoadImageFile("picture.png"), nullptr);
  EXPECT_EQ(LoadImageFromGameData("logo"), nullptr);  // nothing installed yet
  EXPECT_EQ(LoadImageSurface("logo", true), nullptr);
  InstallGameDataImageLookup(LookUpLogo);
  // Empty and null names return null without consulting the lookup, as the count of 0 shows.
  EXPECT_EQ(LoadImageFromGameData(""), nullptr);
  EXPECT_EQ(LoadImageFromGameData(nullptr), nullptr);
  EXPECT_EQ(imageLookups, 0);
  // With game data not allowed the lookup is skipped entirely.
  EXPECT_EQ(LoadImageSurface("logo", false), nullptr);  // the game data is not allowed
  EXPECT_EQ(imageLookups, 0);
  // The lookup is asked for "missing" and its null comes back, making the first of the two counted
  // lookups.
  EXPECT_EQ(LoadImageSurface("missing", true), nullptr);
  // Found: converted for display, the loaded surface freed (LeakSanitizer).
  SDL_Surface* logo = LoadImageSurface("logo", true);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->format->BitsPerPixel, 24);
  EXPECT_EQ(logo->w, 2);
  // The first pixel byte is the low byte of the fill colour, so the pixels survived the
  // conversion.
  EXPECT_EQ(*static_cast<Uint8*>(logo->pixels), 0x56);
  EXPECT_EQ(imageLookups, 2);
  SDL_FreeSurface(logo);
  InstallGameDataImageLookup(nullptr);
  EXPECT_EQ(LoadImageFromGameData("logo"), nullptr);
}

class FileCrcTest : public ::testing::Test {
 protected:
  // Removes the temporary file whatever the test's outcome.
  void TearDown() override { remove(path_.c_str()); }
  const std::string path_ = fixture::TemporaryPath("file_crc");
};

TEST_F(FileCrcTest, ChecksTheBytesFromTheOffset) {
  Bytes data(40000);
  // A varied pattern, so a checksum started at the wrong offset would differ.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + (i >> 8));
  ASSERT_TRUE(fixture::ByteWriter().Raw(data).SaveToFile(path_));
  EXPECT_EQ(FileCrc32(path_.c_str(), 0), Crc32(data.data(), int(data.size())));
  EXPECT_EQ(FileCrc32(path_.c_str(), 8), Crc32(data.data() + 8, int(data.size()) - 8));
  EXPECT_EQ(FileCrc32(path_.c_str(), int(data.size()) - 1), Crc32(&data.back(), 1));
  // An offset at or past the end, a negative offset and a missing file all give 0.
  EXPECT_EQ(FileCrc32(path_.c_str(), int(data.size())), 0u);
  EXPECT_EQ(FileCrc32(path_.c_str(), -1), 0u);
  EXPECT_EQ(FileCrc32((path_ + ".missing").c_str(), 0), 0u);
}

TEST(CursorRecord, ReadsEveryFieldAndDropsTheLastByte) {
  // Saves the two process-wide settings and sets them before writing, so the stored string written
  // by the fixture and the one Read expects agree; both are restored at the end for later tests.
  uint32_t savedVersion = GetGameFileVersion();
  bool savedScrambled = AreStringsScrambled();
  SetGameFileVersion(30);
  SetStringsScrambled(true);
  fixture::ByteWriter out;
  fixture::WriteStoredString(out, "arrow.png");
  // After the name: frames across 4, frames down 2, hot spot 0x0107 and 9, animate 1, then 0xEE
  // and 0x42.
  out.LE16(4).LE16(2).LE16(0x0107).LE16(9).U8(1).U8(0xEE).U8(0x42);
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  stCursor cursor;
  EXPECT_TRUE(cursor.Read(stream));
  EXPECT_TRUE(cursor.imageName == tvkString("arrow.png"));
  EXPECT_EQ(cursor.framesAcross, 4);
  EXPECT_EQ(cursor.framesDown, 2);
  EXPECT_EQ(cursor.hotSpotX, 0x0107);
  EXPECT_EQ(cursor.hotSpotY, 9);
  EXPECT_EQ(cursor.animate, 1);
  EXPECT_EQ(tvkRWgetc(stream), -1);  // read-only stream: check the position instead
  // The position stops one byte short of the end: the trailing 0x42 is never consumed.
  EXPECT_EQ(tvkRWtell(stream), int(out.Size()) - 1);
  tvkRWclose(stream);
  // Every cut up to Size()-2 bytes must fail; a stream of Size()-1 bytes already holds the whole
  // record, since the final 0x42 is not read.
  for (size_t cut = 0; cut + 1 < out.Size(); ++cut) {
    tvkRWops* shortStream = tvkRWFromConstMem(out.Data().data(), int(cut));
    stCursor partial;
    EXPECT_FALSE(partial.Read(shortStream)) << cut;
    tvkRWclose(shortStream);
  }
  SetGameFileVersion(savedVersion);
  SetStringsScrambled(savedScrambled);
}

TEST(ControlNames, CountUpwards) {
  tvkString first = MakeUniqueControlName();
  tvkString second = MakeUniqueControlName();
  long n = 0;
  // Reads the number from the first name, so the test holds whatever names earlier code drew.
  ASSERT_EQ(sscanf(first.GetCharBuf(), "tvk_control%ld", &n), 1);
  EXPECT_TRUE(second == tvkString(("tvk_control" + std::to_string(n + 1)).c_str()));
}

// Addresses reach the installed opener exactly as the game gave them; a
// failing opener is reported once, and without one nothing happens.
std::vector<std::string> openedAddresses;
bool openerWorks = true;
// Records each address and reports whatever openerWorks currently holds.
bool RecordAddress(const char* address) {
  openedAddresses.push_back(address);
  return openerWorks;
}

TEST(OpenUrlTest, HandsTheAddressToTheOpenerAndReportsAFailingOneOnce) {
  openedAddresses.clear();
  openerWorks = true;
  tvkLogCapture log;
  {
    ScopedUrlOpenerHooks none(UrlOpenerHooks{nullptr});
    // Without an opener nothing is recorded, as the empty list below shows.
    OpenUrl("http://example.org/");
  }
  EXPECT_TRUE(openedAddresses.empty());
  ScopedUrlOpenerHooks recording(UrlOpenerHooks{RecordAddress});
  // Shell-sensitive characters must arrive unchanged in the opener, compared byte for byte below.
  const char* hostile = "http://example.org/?a=1;b='2' $(touch x) `id` & | > y";
  OpenUrl(hostile);
  EXPECT_EQ(openedAddresses, std::vector<std::string>({hostile}));
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "URL"), 0u);
  // Two failing calls both reach the opener (three addresses in all) but produce one warning,
  // which names the first address.
  openerWorks = false;
  OpenUrl("http://one.example/");
  OpenUrl("http://two.example/");
  EXPECT_EQ(openedAddresses.size(), 3u);
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "URL"), 1u);
  EXPECT_TRUE(log.Contains("URL", "http://one.example/"));
  // Leaves the flag as the test found it; the scoped hooks restore the previous opener when the
  // test ends.
  openerWorks = true;
}

}  // namespace
