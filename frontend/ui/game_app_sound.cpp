// The application's rules over the sound player: a master switch, music
// and effects switches and volumes, and the music track list.
#include "client/util/random.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/sound_player.h"

namespace {
constexpr int32_t kCentre = 64;
}

bool GameApp::StartSound() {
  if (!soundAllowed) return false;
  const bool ok = SoundPlayer::Startup(true, false, false);
  soundStarted = 1;
  if (currentTrack >= 0 && musicAllowed()) startTrack(currentTrack, true);
  return ok;
}

void GameApp::ServiceSound() {
  SoundPlayer::Service();
}

void GameApp::StopSound() {
  if (!soundAllowed || !soundStarted) return;
  StopMusic();
  SoundPlayer::StopAll();
  SoundPlayer::Shutdown();
  soundStarted = 0;
}

bool GameApp::musicAllowed() const {
  return soundAllowed && soundAvailable && musicEnabled;
}

void GameApp::startTrack(int32_t index, bool loop) {
  if (SoundPlayer::IsPlaying(musicHandle)) SoundPlayer::Stop(musicHandle);
  currentTrack = index;
  musicHandle =
      SoundPlayer::Play(musicTracks[size_t(index)].c_str(), musicVolume, kCentre, loop ? 0 : 1, 0);
}

void GameApp::SetMusicEnabled(bool enabled) {
  if (!soundAllowed || !soundAvailable) return;
  if (enabled) {
    musicEnabled = 1;
    PlayMusicTrack(-1, true);
  } else {
    StopMusic();
    musicEnabled = 0;
  }
}

void GameApp::SetMusicVolume(int32_t volume) {
  // Kept while the music is off (game.cfg sets the switch before the
  // volume, the slider works either way): a track started later plays at it.
  musicVolume = volume < 0 ? 0 : volume;
  if (musicAllowed()) SoundPlayer::SetVolume(musicHandle, musicVolume, kCentre);
}

void GameApp::DuckMusic() {
  if (musicAllowed()) SoundPlayer::SetVolume(musicHandle, musicVolume / 5, kCentre);
}

void GameApp::RestoreMusicVolume() {
  if (musicAllowed()) SoundPlayer::SetVolume(musicHandle, musicVolume, kCentre);
}

void GameApp::AddMusicTrack(const char* fileName) {
  if (fileName) musicTracks.emplace_back(fileName);
}

void GameApp::SetSpecialTrackCount(int32_t count) {
  specialTrackCount = count < 0 ? 0 : count;
}

void GameApp::PlayMusicTrack(int32_t index, bool loop) {
  if (!musicAllowed()) return;
  const auto count = int32_t(musicTracks.size());
  int32_t chosen = -1;
  if (index == -1) {
    if (currentTrack >= 0 && currentTrack < count) {
      chosen = currentTrack;
    } else {
      // Special tracks stay out of random play; with none ordinary, or more
      // special tracks than tracks, nothing plays.
      const int32_t ordinary = count - specialTrackCount;
      if (ordinary > 0) chosen = randomNext() % ordinary;
    }
  } else if (index != currentTrack && index >= 0 && index < count) {
    chosen = index;
  }
  if (chosen >= 0) startTrack(chosen, loop);
}

void GameApp::PlaySpecialTrack(int32_t k) {
  PlayMusicTrack(int32_t(musicTracks.size()) - specialTrackCount + k, false);
}

void GameApp::StopMusic() {
  if (soundAllowed && SoundPlayer::IsPlaying(musicHandle)) SoundPlayer::Stop(musicHandle);
}

intptr_t GameApp::PlaySoundEffect(const char* name, bool, int32_t startMs) {
  if (!soundAllowed) return 0;
  return SoundPlayer::Play(name, effectsVolume, kCentre, 1, startMs);
}

intptr_t GameApp::PlaySoundEffectIfEnabled(const char* name, bool flag, int32_t startMs) {
  if (!effectsEnabled) return 0;
  return PlaySoundEffect(name, flag, startMs);
}
