// The game's properties and the audio device they choose.
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "game/GameControl.h"
#include "game/MusicLoader.h"
#include "platform/tvkLog.h"

namespace {

// The handheld's audio: 22050 Hz, signed 16-bit little-endian samples, a
// 512-sample buffer.
constexpr int kAudioRate = 22050;
constexpr Uint16 kAudioFormat = AUDIO_S16LSB;
constexpr int kAudioBufferSamples = 512;
// The mixer sums every channel in software on each buffer, and leaving play
// resets each one: a game's count beyond this (the stored field allows
// 65535) would cost seconds and megabytes while no game plays that many
// sounds at once. The game keeps its own count; the mixer gets at most this.
constexpr int kMaxMixingChannels = 256;

int MixerChannelsFor(uint16_t requested) {
  if (requested <= kMaxMixingChannels) return requested;
  tvkLog(TVK_LOG_WARNING, "AUDIO", "the game asks for %d mixing channels; the mixer gets %d", requested,
         kMaxMixingChannels);
  return kMaxMixingChannels;
}

}  // namespace

void GameControl::CloseAudio() {
  // No loader thread may touch the mixer once it is closed.
  MusicLoader::Instance().CancelAndWait();
  if (!audioOpen) return;
  Mix_CloseAudio();
  audioOpen = 0;
}

namespace {

// Once per process: every later property change tries again and fails the
// same way, and the media library no longer gives the reason then.
void ReportAudioFailure(const char* reason) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  if (reason && *reason) {
    tvkLog(TVK_LOG_WARNING, "AUDIO", "audio cannot be opened (%s); the game stays silent", reason);
  } else {
    tvkLog(TVK_LOG_WARNING, "AUDIO", "audio cannot be opened; the game stays silent");
  }
}

}  // namespace

void GameControl::SetGameProperties(uint16_t newWidth, uint16_t newHeight, uint16_t newFrameRate,
                                    uint8_t newFullScreen, uint16_t audioRateRequest, uint8_t newStereo,
                                    uint16_t newMixingChannels, uint8_t unusedByte, const tvkString& newText1,
                                    const tvkString& newText2, uint8_t centreView, const KrColor& background,
                                    uint8_t newSuspendOnFocusLoss, int newViewMargin, uint8_t newEscQuits) {
  // Audio that is not open yet opens whatever the settings: a game with the
  // stored default settings would otherwise stay silent.
  if (!audioOpen || audioRate != kAudioRate || stereo != newStereo || mixingChannels != newMixingChannels) {
    // Sounds converted for the old format would play wrongly: they load
    // again on their next play.
    ReleaseAudio(false);
    CloseAudio();
    if (Mix_OpenAudio(kAudioRate, kAudioFormat, newStereo ? 2 : 1, kAudioBufferSamples) == 0) {
      audioOpen = 1;
      Mix_AllocateChannels(MixerChannelsFor(newMixingChannels));
    } else {
      ReportAudioFailure(Mix_GetError());
    }
    // An audio failure never fails a game load.
    SDL_ClearError();
  }
  frameRate = newFrameRate;
  audioRate = kAudioRate;
  mixingChannels = newMixingChannels;
  width = newWidth;
  height = newHeight;
  fullScreen = newFullScreen;
  stereo = newStereo;
  suspendOnFocusLoss = newSuspendOnFocusLoss;
  escQuits = newEscQuits;
  showCursorInPlay = 0;
  text1 = newText1;
  text2 = newText2;
  viewMargin = newViewMargin;
  SetBackgroundColor(background);
  if (axis) axis->SetGameResolution(width, height);
  // A standalone game reads actors on demand: finding its view here is what
  // brings the view's record into play (nothing else would load it, and
  // without a view no region ever loads its actors).
  if (Actor* view = FindActor(tvkString("view"), kLookAtRunning | kLoadIfMissing))
    view->SetViewSize(width, height, centreView != 0);
}
