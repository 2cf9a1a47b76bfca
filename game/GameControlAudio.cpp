// Sound effects and music: every sound a game plays starts here. Sounds are
// loaded once per file name and cached until play is left; one piece of
// music plays at a time. The mixing is SDL_mixer's.
#include "foundation/AudioFiles.h"
#include "game/GameControl.h"
#include "game/MusicLoader.h"
#include "platform/tvkLog.h"

namespace {

// Music priorities of the PlayMusic action (0 is high: loaded at once).
constexpr int kMediumPriorityMusic = 1;
constexpr int kLowPriorityMusic = 2;
// A loop count of 0 or less plays this many times: for ever, in practice.
constexpr int kForeverPlays = 1000000;
constexpr int kMaxVolume = MIX_MAX_VOLUME;
constexpr int kFullPan = 255;
// Channel numbers are offset so that every started sound answers 2 or more.
constexpr int kChannelResultOffset = 2;

int ClampVolume(int volume) { return volume < 0 ? 0 : (volume > kMaxVolume ? kMaxVolume : volume); }

// Left and right levels of a pan -255 (left) .. 255 (right); values beyond
// the range count as fully left or right.
void PanLevels(int pan, uint8_t* left, uint8_t* right) {
  if (pan > kFullPan) pan = kFullPan;
  if (pan < -kFullPan) pan = -kFullPan;
  *left = static_cast<uint8_t>(pan > 0 ? kFullPan - pan : kFullPan);
  *right = static_cast<uint8_t>(pan < 0 ? kFullPan + pan : kFullPan);
}

}  // namespace

// SDL_mixer 1.2 plays music once for a loop argument of 0 or 1 and n + 1
// times for n >= 2: two plays take a replay of our own.
int MusicLoopsFor(int plays) { return plays <= 2 ? 0 : plays - 1; }

int MusicReplaysFor(int plays) { return plays == 2 ? 1 : 0; }

int GameControl::PlayAudio(bool music, const char* fileName, int volume, int loops, int priority, int pan) {
  if (!audioOpen) return 0;
  if (!fileName || !*fileName) {
    tvkLog(TVK_LOG_WARNING, "AUDIO", "a sound without a file name was refused");
    return 0;
  }
  int plays = loops < 1 ? kForeverPlays : loops;
  volume = ClampVolume(volume);
  if (!music) return PlaySoundFile(fileName, volume, plays, pan);
  // Medium and low priority music loads on a thread of its own where the
  // player asks for it (the desktop); the request answers at once.
  MusicLoader& loader = MusicLoader::Instance();
  if ((priority == kMediumPriorityMusic || priority == kLowPriorityMusic) && loader.LoadsInBackground())
    return loader.Request(MusicTarget{&currentMusic, &musicReplaysLeft}, fileName, volume, plays, priority) ? 1 : 0;
  return PlayMusicFile(fileName, volume, plays);
}

int GameControl::PlayMusicFile(const char* fileName, int volume, int plays) {
  // This change is the latest: loads still pending give up.
  MusicLoader::Instance().Supersede();
  MuteEx guard;
  if (!MusicLoader::ReplaceMusic(MusicTarget{&currentMusic, &musicReplaysLeft}, fileName, volume, plays)) {
    ReportUnloadableAudio("music", fileName);
    return 0;
  }
  return 1;
}

int GameControl::PlaySoundFile(const char* fileName, int volume, int plays, int pan) {
  Mix_Chunk* chunk = CachedSound(fileName);
  if (!chunk) return 0;
  Mix_VolumeChunk(chunk, volume);
  uint8_t left = 0;
  uint8_t right = 0;
  PanLevels(pan, &left, &right);
  // The sound starts before its channel is panned: holding the audio lock
  // over both keeps the mixer thread from playing its first buffer with the
  // panning the channel had before (the lock is recursive, and both calls
  // take it too).
  SDL_LockAudio();
  int channel = Mix_PlayChannelTimed(-1, chunk, plays - 1, -1);
  if (channel >= 0) Mix_SetPanning(channel, left, right);
  SDL_UnlockAudio();
  if (channel < 0) return 0;
  return channel + kChannelResultOffset;
}

Mix_Chunk* GameControl::CachedSound(const char* fileName) {
  tvkString name(fileName);
  if (Mix_Chunk** cached = soundCache.Find(name)) return *cached;
  Mix_Chunk* chunk = LoadSoundFile(fileName);
  if (!chunk) {
    ReportUnloadableAudio("sound", fileName);
    return nullptr;
  }
  soundCache.Add(name, chunk);
  return chunk;
}

void GameControl::ReportUnloadableAudio(const char* kind, const char* fileName) {
  tvkString key(kind);
  key.Append(":");
  key.Append(fileName);
  if (unloadableAudio.Find(key)) return;
  unloadableAudio.Add(key, 1);
  tvkLog(TVK_LOG_WARNING, "AUDIO", "%s %s cannot be loaded", kind, fileName);
}

void GameControl::ServiceMusic() {
  // A loader thread holding the music is busy with it: try next frame.
  MuteEx guard(std::try_to_lock);
  if (!guard.OwnsLock()) return;
  if (musicReplaysLeft <= 0 || !currentMusic || !audioOpen || Mix_PlayingMusic()) return;
  --musicReplaysLeft;
  Mix_PlayMusic(currentMusic, 0);
}

void GameControl::ReleaseAudio(bool resetMixer) {
  if (audioOpen) {
    GlMapIterator<tvkString, Mix_Chunk*, GlStringHash> sound(soundCache);
    for (sound.Begin(); !sound.Done(); sound.Next()) Mix_FreeChunk(sound.Value());
  }
  soundCache.Clear();
  {
    // Music requested before this point must not start afterwards.
    MusicLoader::Instance().Supersede();
    MuteEx guard;
    if (currentMusic && audioOpen) Mix_FreeMusic(currentMusic);
    currentMusic = nullptr;
    musicReplaysLeft = 0;
  }
  if (!resetMixer || !audioOpen) return;
  Mix_VolumeMusic(kMaxVolume);
  // The channels the mixer has: a game's count beyond them was never given.
  int mixerChannels = Mix_AllocateChannels(-1);
  for (int channel = 0; channel < mixerChannels; ++channel) {
    Mix_Volume(channel, kMaxVolume);
    Mix_SetPanning(channel, kFullPan, kFullPan);
  }
}
