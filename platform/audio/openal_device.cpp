// The sound card through OpenAL: every quick sample and 3D sample is a voice
// that takes an OpenAL source while it plays; decoded sounds are buffers
// shared between the voices that play them.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/wav.h"
#include "platform/os/file.h"
#include "platform/os/system.h"

namespace platform {
namespace {

// A loop count above this is played this many times: the repetitions are
// queued up front and a queue of thousands of entries buys nothing.
constexpr int32_t kMaxQueuedLoops = 1000;
// The only 3D provider number this device offers; providers3D lists it and open3DProvider accepts
// no other.
constexpr int32_t k3DProviderNumber = 1;
// Cap on 3D voices; allocate3DSample answers 0 once count3D_ reaches it.
constexpr int32_t kMax3DSamples = 32;
// The single listener handle; openListener hands it out only while the 3D provider is open.
constexpr int32_t kListener = 1;
// CD audio is rebuilt as 44100 Hz 16-bit stereo, so each millisecond is 44.1 frames of 4 bytes;
// the byte offsets in cdPlay depend on this.
constexpr int32_t kCdRate = 44100;

// Guards gFactory, which openAudioDevice and the ScopedAudioDeviceFactory constructor and
// destructor may touch from different threads.
std::mutex gFactoryMutex;
// Test override for openAudioDevice; empty while no ScopedAudioDeviceFactory lives.
AudioDeviceFactory gFactory;

// One decoded sound held in an OpenAL buffer; voices share it through SoundPtr, and the buffer is
// deleted when the last voice that plays it lets it go.
struct Sound {
  ALuint buffer = 0;
  int32_t rate = 0;
  // Frame count and rate let quickMsPosition turn a sample offset into milliseconds.
  uint32_t frames = 0;
  uint32_t lengthMs = 0;
  bool mono = false;
  // A buffer id of 0 means none was generated, so nothing is deleted.
  ~Sound() {
    if (buffer) alDeleteBuffers(1, &buffer);
  }
};
using SoundPtr = std::shared_ptr<Sound>;

// Picks the OpenAL layout from the decoded PCM: 8-bit means unsigned samples, anything else is
// taken as 16-bit.
ALenum alFormat(const PcmSound& pcm) {
  if (pcm.channels == 1) return pcm.bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return pcm.bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// Uploads PCM into a fresh OpenAL buffer; answers null if the size does not fit ALsizei or OpenAL
// reports an error.
SoundPtr makeSound(const PcmSound& pcm) {
  if (pcm.data.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  auto sound = std::make_shared<Sound>();
  // Clears any earlier OpenAL error so the checks below see only this buffer's errors.
  alGetError();
  alGenBuffers(1, &sound->buffer);
  if (alGetError() != AL_NO_ERROR) {
    // Zeroed so the Sound destructor does not delete an id that was never generated.
    sound->buffer = 0;
    return nullptr;
  }
  alBufferData(sound->buffer, alFormat(pcm), pcm.data.data(), static_cast<ALsizei>(pcm.data.size()),
               pcm.rate);
  // Returning null here releases the Sound, whose destructor deletes the half-made buffer.
  if (alGetError() != AL_NO_ERROR) return nullptr;
  sound->rate = pcm.rate;
  sound->frames = pcm.frames();
  sound->lengthMs = pcm.lengthMs();
  sound->mono = pcm.channels == 1;
  return sound;
}

// Maps an OpenAL source to a sample status: no source or a stopped or initial source counts as
// done, a paused one as stopped.
int32_t statusOfSource(ALuint source) {
  if (!source) return kSampleDone;
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return kSamplePlaying;
  if (state == AL_PAUSED) return kSampleStopped;
  return kSampleDone;
}

// One playable handle: a quick sample or a 3D sample, with the mix settings kept on the voice so
// they can be reapplied whenever it takes a source.
struct Voice {
  // Null for a 3D voice that has not yet been given a sound by set3DSampleSound.
  SoundPtr sound;
  // 0 while the voice holds no OpenAL source; sources are taken at start and returned to the pool
  // by dropSource.
  ALuint source = 0;
  bool is3D = false;
  // Used only by start3DSample; quick samples pass their loop count to quickPlay directly.
  int32_t loopCount = 1;
  float gain = 1.0f;
  float pan = 0.0f;  // -1 left .. 1 right
  float pitch = 1.0f;
  // A seek asked for while the voice was not playing; start applies it after binding the buffer
  // and then clears it.
  std::optional<int32_t> pendingMs;
  // Position and distances apply only to 3D voices (see applyMix).
  float position[3] = {0, 0, 0};
  float minDistance = 1.0f, maxDistance = 1e6f;
};

// Voices live in voices_ under integer handles; sources are pooled in freeSources_ and lent to
// voices while they play; CD playback uses a separate voice, cdVoice_, outside that map.
class OpenAlDevice final : public AudioDevice {
 public:
  // Takes ownership of the device and context; the destructor closes both.
  OpenAlDevice(ALCdevice* device, ALCcontext* context, bool rendering, int32_t channels)
      : device_(device), context_(context), rendering_(rendering), channels_(channels) {}

  // Order matters: sources are stopped and detached and sounds freed while the context is still
  // current, and only then is the context released and destroyed.
  ~OpenAlDevice() override {
    cdStop();
    // Detaching each source's buffer lets the shared Sound buffers be deleted when voices_ is
    // cleared.
    for (auto& [id, v] : voices_) dropSource(v);
    voices_.clear();
    cdSound_.reset();
    // Pooled sources are deleted here; dropSource put every source the voices held into this pool.
    for (ALuint s : freeSources_) alDeleteSources(1, &s);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  // Decodes the WAV image, uploads it and gives it a fresh handle; 0 when decoding or upload
  // fails.
  int32_t quickLoad(std::span<const uint8_t> image) override {
    auto pcm = decodeWav(image);
    if (!pcm) return 0;
    SoundPtr sound = makeSound(*pcm);
    if (!sound) return 0;
    Voice v;
    v.sound = std::move(sound);
    // The new voice has no source yet; it takes one when first played.
    return add(std::move(v));
  }

  // The copy shares the same Sound buffer but has its own handle, source and mix settings, so both
  // can play at once.
  int32_t quickCopy(int32_t sample) override {
    Voice* v = find(sample, false);
    if (!v) return 0;
    Voice copy;
    copy.sound = v->sound;
    return add(std::move(copy));
  }

  // Refuses 3D handles; the Sound buffer is freed only when no other voice still shares it.
  void quickUnload(int32_t sample) override {
    auto it = voices_.find(sample);
    // Unknown or 3D handles are ignored.
    if (it == voices_.end() || it->second.is3D) return;
    dropSource(it->second);
    voices_.erase(it);
  }

  // Fails for an unknown or 3D handle, or when no source can be had.
  bool quickPlay(int32_t sample, int32_t loopCount) override {
    Voice* v = find(sample, false);
    return v && start(*v, loopCount);
  }

  void quickHalt(int32_t sample) override {
    if (Voice* v = find(sample, false); v && v->source) alSourceStop(v->source);
  }

  // Volume 127 gives gain 1.0 and 0 gives silence; pan 0 gives -1 (left), 64 gives 0 and 127 gives
  // 63/64, just short of full right.
  void quickSetVolume(int32_t sample, int32_t volume, int32_t pan) override {
    Voice* v = find(sample, false);
    if (!v) return;
    v->gain = static_cast<float>(std::clamp(volume, 0, 127)) / 127.0f;
    v->pan = std::clamp(static_cast<float>(pan - 64) / 64.0f, -1.0f, 1.0f);
    // Without a source the values wait in the voice until start calls applyMix.
    if (v->source) applyMix(*v);
  }

  // 0 for an unknown handle, distinct from every status value.
  int32_t quickStatus(int32_t sample) override {
    Voice* v = find(sample, false);
    return v ? statusOfSource(v->source) : 0;
  }

  // A voice that is not playing reports its pending seek, or 0.
  int32_t quickMsPosition(int32_t sample) override {
    Voice* v = find(sample, false);
    if (!v || !v->sound->frames) return 0;
    if (!v->source || statusOfSource(v->source) == kSampleDone) return v->pendingMs.value_or(0);
    ALint offset = 0;
    alGetSourcei(v->source, AL_SAMPLE_OFFSET, &offset);
    // The sample offset can run past one copy of the sound when repetitions are queued, so it is
    // folded back: with 22050 frames, offset 30000 becomes 7950, reported as 360 ms at 22050 Hz.
    const uint64_t frame = static_cast<uint64_t>(std::max(offset, 0)) % v->sound->frames;
    return static_cast<int32_t>(frame * 1000 / static_cast<uint64_t>(v->sound->rate));
  }

  int32_t quickMsLength(int32_t sample) override {
    Voice* v = find(sample, false);
    return v ? static_cast<int32_t>(v->sound->lengthMs) : 0;
  }

  // Speed is a playback rate in Hz; pitch is its ratio to the sound's own rate, e.g. 44100 on a
  // 22050 Hz sound gives pitch 2.
  void quickSetSpeed(int32_t sample, int32_t rate) override {
    Voice* v = find(sample, false);
    if (!v || rate <= 0) return;
    // Clamped to 0.05..8; a non-positive rate was rejected above.
    v->pitch =
        std::clamp(static_cast<float>(rate) / static_cast<float>(v->sound->rate), 0.05f, 8.0f);
    if (v->source) alSourcef(v->source, AL_PITCH, v->pitch);
  }

  // Seeks a playing voice at once; otherwise the position is kept in pendingMs for the next start.
  void quickSetMsPosition(int32_t sample, int32_t ms) override {
    Voice* v = find(sample, false);
    if (!v) return;
    // Clamped to the sound's length, so negative values seek to 0.
    ms = std::clamp(ms, 0, static_cast<int32_t>(v->sound->lengthMs));
    if (v->source && statusOfSource(v->source) == kSamplePlaying)
      alSourcef(v->source, AL_SEC_OFFSET, static_cast<float>(ms) / 1000.0f);
    else
      v->pendingMs = ms;
  }

  // A single provider is listed, under k3DProviderNumber.
  std::vector<Audio3DProvider> providers3D() override {
    return {{k3DProviderNumber, "Software 3D mixer"}};
  }

  // Returns 0 on success and 1 with error_ set otherwise; opening enables the 3D calls below.
  int32_t open3DProvider(int32_t number) override {
    if (number != k3DProviderNumber) {
      error_ = "no 3D provider of that number";
      return 1;
    }
    providerOpen_ = true;
    // Inverse distance with clamping: 3D voices stay at full volume inside their minimum distance
    // and stop fading beyond their maximum (see applyMix).
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return 0;
  }

  std::string errorText() override { return error_; }

  // Answers a new 3D handle, or 0 with error_ telling whether no provider is open or the 32 voices
  // are used up.
  int32_t allocate3DSample() override {
    if (!providerOpen_ || count3D_ >= kMax3DSamples) {
      error_ = providerOpen_ ? "no 3D voice left" : "no 3D provider open";
      return 0;
    }
    Voice v;
    v.is3D = true;
    ++count3D_;
    return add(std::move(v));
  }

  int32_t openListener() override { return providerOpen_ ? kListener : 0; }

  void setListenerPosition(int32_t listener, float x, float y, float z) override {
    if (listener == kListener && providerOpen_) alListener3f(AL_POSITION, x, y, z);
  }

  // The 3D voice takes the sound of a quick sample; both handles must be of the right kind.
  bool set3DSampleSound(int32_t sample3d, int32_t quickSample) override {
    Voice* v = find(sample3d, true);
    Voice* q = find(quickSample, false);
    if (!v || !q) return false;
    // A playing source is stopped and its old buffer detached before the sound changes, so the
    // source does not keep the previous Sound's buffer bound.
    if (v->source) {
      alSourceStop(v->source);
      alSourcei(v->source, AL_BUFFER, 0);
    }
    v->sound = q->sound;
    return true;
  }

  void set3DSamplePosition(int32_t sample3d, float x, float y, float z) override {
    Voice* v = find(sample3d, true);
    if (!v) return;
    v->position[0] = x;
    v->position[1] = y;
    v->position[2] = z;
    if (v->source) alSource3f(v->source, AL_POSITION, x, y, z);
  }

  // Minimum distance is floored at 0.001 and the maximum raised to at least the minimum: (0, -5)
  // becomes (0.001, 0.001).
  void set3DSampleDistances(int32_t sample3d, float minDistance, float maxDistance) override {
    Voice* v = find(sample3d, true);
    if (!v) return;
    v->minDistance = std::max(minDistance, 0.001f);
    v->maxDistance = std::max(maxDistance, v->minDistance);
    if (v->source) applyMix(*v);
  }

  void set3DSampleLoopCount(int32_t sample3d, int32_t loopCount) override {
    if (Voice* v = find(sample3d, true)) v->loopCount = loopCount;
  }

  // Does nothing until set3DSampleSound has given the voice a sound.
  void start3DSample(int32_t sample3d) override {
    if (Voice* v = find(sample3d, true); v && v->sound) start(*v, v->loopCount);
  }

  int32_t status3DSample(int32_t sample3d) override {
    Voice* v = find(sample3d, true);
    if (!v) return 0;
    // A 3D voice with no sound reports kSampleFree.
    return v->sound ? statusOfSource(v->source) : kSampleFree;
  }

  // Counts the data track too: track02 and track03 on disk give 3.
  int32_t cdTracks() override {
    scanCd();
    return static_cast<int32_t>(cdFiles_.size());
  }

  // Start and end of a track on the virtual disc built by measureCd; track 1, the data track,
  // spans 0 to 0.
  bool cdTrackInfo(int32_t track, uint32_t* startMs, uint32_t* endMs) override {
    scanCd();
    if (track < 1 || track > static_cast<int32_t>(cdFiles_.size())) return false;
    // Measuring decodes every track once, on first use; later calls reuse cdStart_.
    measureCd();
    *startMs = cdStart_[static_cast<size_t>(track - 1)];
    *endMs = cdStart_[static_cast<size_t>(track)];
    return true;
  }

  // Cuts the span from startMs to endMs out of the tracks it overlaps, joins the pieces into one
  // buffer and plays it once through cdVoice_.
  bool cdPlay(uint32_t startMs, uint32_t endMs) override {
    cdStop();
    scanCd();
    // An empty or reversed range plays nothing.
    if (cdFiles_.empty() || endMs <= startMs) return false;
    measureCd();
    PcmSound whole;
    whole.rate = kCdRate;
    whole.channels = 2;
    whole.bits = 16;
    // Index 0 is the data track and holds no sound, so the loop starts at 1.
    for (size_t i = 1; i < cdFiles_.size(); ++i) {
      const uint32_t a = cdStart_[i], b = cdStart_[i + 1];
      // Tracks wholly outside the range are neither loaded nor decoded.
      if (b <= startMs || a >= endMs) continue;
      auto pcm = loadCdTrack(i);
      if (!pcm) continue;
      // Milliseconds into the track become byte offsets at 44100 frames of 4 bytes: 1500 ms into a
      // track gives 66150 frames, byte 264600.
      const uint64_t from = uint64_t{std::max(startMs, a) - a} * kCdRate / 1000 * 4;
      // The end is also capped at the decoded data, in case it is shorter than the measured
      // length.
      const uint64_t to = std::min<uint64_t>(uint64_t{std::min(endMs, b) - a} * kCdRate / 1000 * 4,
                                             pcm->data.size());
      if (from < to)
        whole.data.insert(whole.data.end(), pcm->data.begin() + static_cast<ptrdiff_t>(from),
                          pcm->data.begin() + static_cast<ptrdiff_t>(to));
    }
    // Nothing usable was found in the range, e.g. every overlapping track failed to load.
    if (whole.data.empty()) return false;
    cdSound_ = makeSound(whole);
    if (!cdSound_) return false;
    cdVoice_.sound = cdSound_;
    cdVoice_.gain = 1.0f;
    // Loop count 1 plays the span once.
    return start(cdVoice_, 1);
  }

  // Returns the CD source to the pool and drops the voice's reference to the sound; cdSound_ still
  // holds it until the next cdPlay or destruction.
  void cdStop() override {
    if (cdVoice_.source) dropSource(cdVoice_);
    cdVoice_.sound.reset();
  }

  // Only a loopback device mixes on demand; the real-time device answers false.
  bool render(int32_t frames) override {
    if (!rendering_ || frames <= 0) return false;
    static auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
    if (!renderSamples) return false;
    // One 16-bit value per channel per frame, matching the short sample type requested in
    // finishOpen; the mixed audio is then discarded.
    scratch_.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels_));
    renderSamples(device_, scratch_.data(), frames);
    return true;
  }

 private:
  // Hands out the next unused handle; after INT32_MAX - 1 it wraps to 1, so 0 is never given, and
  // handles still in use are skipped.
  int32_t add(Voice v) {
    do {
      next_ = next_ >= INT32_MAX - 1 ? 1 : next_ + 1;
    } while (voices_.count(next_));
    voices_.emplace(next_, std::move(v));
    return next_;
  }

  // A handle is found only by calls of its own kind: quick calls see no 3D voices and 3D calls see
  // no quick ones.
  Voice* find(int32_t id, bool is3D) {
    auto it = voices_.find(id);
    if (it == voices_.end() || it->second.is3D != is3D) return nullptr;
    return &it->second;
  }

  // Stops the source and returns it to the pool; a voice with no source is left as it is.
  void dropSource(Voice& v) {
    if (!v.source) return;
    alSourceStop(v.source);
    // Detaching the buffer keeps the pooled source from holding a Sound buffer that may be deleted
    // later.
    alSourcei(v.source, AL_BUFFER, 0);
    freeSources_.push_back(v.source);
    v.source = 0;
  }

  // A source for a voice about to play: a spare one, a new one, or one that
  // a finished voice no longer needs.
  bool takeSource(Voice& v) {
    if (v.source) return true;
    // Pooled sources are reused before OpenAL is asked for a new one.
    if (!freeSources_.empty()) {
      v.source = freeSources_.back();
      freeSources_.pop_back();
      return true;
    }
    // Clears stale errors so a failed alGenSources is seen as this call's failure.
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() == AL_NO_ERROR) {
      v.source = s;
      return true;
    }
    // When OpenAL gives no more sources, one is taken from another voice whose sound has finished;
    // dropSource puts it in the pool, from which it is taken straight back.
    for (auto& [id, other] : voices_) {
      if (&other != &v && other.source && statusOfSource(other.source) == kSampleDone) {
        dropSource(other);
        v.source = freeSources_.back();
        freeSources_.pop_back();
        return true;
      }
    }
    return false;
  }

  // Pushes the voice's stored mix onto its source; called at each start and when settings change
  // while a source is held.
  void applyMix(Voice& v) {
    alSourcef(v.source, AL_GAIN, v.gain);
    alSourcef(v.source, AL_PITCH, v.pitch);
    if (v.is3D) {
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(v.source, AL_POSITION, v.position[0], v.position[1], v.position[2]);
      alSourcef(v.source, AL_REFERENCE_DISTANCE, v.minDistance);
      alSourcef(v.source, AL_MAX_DISTANCE, v.maxDistance);
      alSourcef(v.source, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
      // Pan as a direction in front of the listener.
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
      // With pan p the source sits at (p, 0, -sqrt(1 - p*p)) on the unit circle: pan 0 is straight
      // ahead at (0, 0, -1), pan -1 is hard left at (-1, 0, 0).
      alSource3f(v.source, AL_POSITION, v.pan, 0.0f, -std::sqrt(1.0f - v.pan * v.pan));
      // Rolloff 0 keeps distance from changing the volume, so only the direction pans.
      alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
    }
  }

  // Binds the sound to a source and plays it: a loop count of 0 or less loops endlessly, 1 plays
  // once, and larger counts queue that many copies, at most kMaxQueuedLoops.
  bool start(Voice& v, int32_t loopCount) {
    if (!v.sound || !takeSource(v)) return false;
    // Stop, rewind and detaching the buffer reset the source so it can take either a static buffer
    // or a queue, whatever it held before.
    alSourceStop(v.source);
    alSourceRewind(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    alGetError();
    // Error state is cleared first so the final alGetError reflects only the calls made here.
    if (loopCount <= 0 || loopCount == 1) {
      alSourcei(v.source, AL_BUFFER, static_cast<ALint>(v.sound->buffer));
      alSourcei(v.source, AL_LOOPING, loopCount <= 0 ? AL_TRUE : AL_FALSE);
    } else {
      // A queue of 3 holds the same buffer 3 times and plays the sound 3 times back to back.
      std::vector<ALuint> queue(static_cast<size_t>(std::min(loopCount, kMaxQueuedLoops)),
                                v.sound->buffer);
      alSourcei(v.source, AL_LOOPING, AL_FALSE);
      alSourceQueueBuffers(v.source, static_cast<ALsizei>(queue.size()), queue.data());
    }
    applyMix(v);
    // The seek is applied after the buffer is bound, since a source without a buffer has nothing
    // to seek in.
    if (v.pendingMs) {
      alSourcef(v.source, AL_SEC_OFFSET, static_cast<float>(*v.pendingMs) / 1000.0f);
      v.pendingMs.reset();
    }
    alSourcePlay(v.source);
    return alGetError() == AL_NO_ERROR;
  }

  // Looks for track02, track03 ... once; the first missing number ends the scan, so with no
  // track02 the disc has no tracks at all.
  void scanCd() {
    if (cdScanned_) return;
    cdScanned_ = true;
    // Track numbers stop at 99, the largest two-digit number the pattern can hold.
    for (int track = 2; track < 100; ++track) {
      char pattern[32];
      std::snprintf(pattern, sizeof pattern, "cdaudio/track%02d.*", track);
      auto found = findFiles(pattern);
      std::erase_if(found, [](const DirectoryEntry& e) { return e.directory; });
      // Directories matching the pattern are dropped before the check, so a folder alone does not
      // count as a track.
      if (found.empty()) break;
      // An empty name takes index 0 for the data track, so cdFiles_ index equals track number
      // minus 1.
      if (cdFiles_.empty()) cdFiles_.push_back("");  // the data track
      // Of several files matching one track number, the first one findFiles lists is used.
      cdFiles_.push_back(std::string("cdaudio/") + found.front().name);
    }
  }

  // Reads and decodes one track file and converts it to 44100 Hz 16-bit stereo, the layout
  // cdPlay's byte arithmetic assumes.
  std::optional<PcmSound> loadCdTrack(size_t index) {
    auto bytes = readWholeFile(cdFiles_[index]);
    if (!bytes) return std::nullopt;
    auto pcm = decodeWav(*bytes);
    if (!pcm) return std::nullopt;
    SDL_AudioCVT cvt;
    // decodeWav yields only 8-bit unsigned or 16-bit native samples, so these two cases cover its
    // output.
    const SDL_AudioFormat from = pcm->bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(pcm->channels), pcm->rate, AUDIO_S16SYS, 2,
                          kCdRate) < 0)
      return std::nullopt;
    if (cvt.needed) {
      // SDL converts in place and needs room for len_mult times the input; a need over 2 GiB fails
      // the track instead of growing the buffer.
      const uint64_t need = uint64_t{pcm->data.size()} * static_cast<uint64_t>(cvt.len_mult);
      if (need > (uint64_t{1} << 31)) return std::nullopt;
      pcm->data.resize(need);
      cvt.buf = pcm->data.data();
      cvt.len = static_cast<int>(need / static_cast<uint64_t>(cvt.len_mult));
      if (SDL_ConvertAudio(&cvt) < 0) return std::nullopt;
      // The converted length is cut down to whole 4-byte stereo frames.
      pcm->data.resize(static_cast<size_t>(cvt.len_cvt) / 4 * 4);
    }
    pcm->rate = kCdRate;
    pcm->channels = 2;
    pcm->bits = 16;
    return pcm;
  }

  // Track lengths lay the tracks end to end; the data track takes no time.
  void measureCd() {
    // Measured only once; the array is filled on first use.
    if (!cdStart_.empty()) return;
    // One more entry than files: cdStart_[i] is where track i + 1 starts and cdStart_[i + 1] where
    // it ends, so entries 0 and 1 are both 0 for the data track.
    cdStart_.assign(cdFiles_.size() + 1, 0);
    for (size_t i = 1; i < cdFiles_.size(); ++i) {
      auto pcm = loadCdTrack(i);
      // A track that fails to load gets length 0: with tracks of 3000 and 5000 ms, cdStart_ is [0,
      // 0, 3000, 8000].
      cdStart_[i + 1] = cdStart_[i] + (pcm ? pcm->lengthMs() : 0);
    }
  }

  ALCdevice* device_;
  ALCcontext* context_;
  bool rendering_;
  int32_t channels_;
  // Every quick and 3D voice by handle; std::map keeps Voice pointers from find valid while other
  // entries are added.
  std::map<int32_t, Voice> voices_;
  // Last handle given out; add advances it before use.
  int32_t next_ = 0;
  // Sources not bound to any voice, ready for takeSource.
  std::vector<ALuint> freeSources_;
  bool providerOpen_ = false;
  // 3D voices allocated so far, compared with kMax3DSamples.
  int32_t count3D_ = 0;
  // Text behind the last open3DProvider or allocate3DSample failure, returned by errorText.
  std::string error_;
  // scanCd runs once; files added later are not seen.
  bool cdScanned_ = false;
  std::vector<std::string> cdFiles_;
  // Track boundaries in milliseconds, filled by measureCd; empty until then.
  std::vector<uint32_t> cdStart_;
  // Keeps the joined CD buffer alive while cdVoice_ plays it.
  SoundPtr cdSound_;
  Voice cdVoice_;
  // Throwaway output for render, reused between calls.
  std::vector<int16_t> scratch_;
};

// Creates the context on an opened device and wraps both; on any failure the device is closed, so
// the caller hands over ownership either way.
std::unique_ptr<AudioDevice> finishOpen(ALCdevice* device, const AudioFormat& format,
                                        bool rendering) {
  if (!device) return nullptr;
  // The sample rate is clamped to 8000..192000 Hz; 224 mono and 32 stereo sources are requested.
  std::vector<ALCint> attributes = {ALC_FREQUENCY,      std::clamp(format.rate, 8000, 192000),
                                    ALC_MONO_SOURCES,   224,
                                    ALC_STEREO_SOURCES, 32};
  // Any channel count other than 1 renders as stereo.
  const int32_t channels = format.channels == 1 ? 1 : 2;
  // A loopback device needs its output channels and sample type spelled out; short samples match
  // the int16_t scratch buffer in render.
  if (rendering) {
    attributes.insert(attributes.end(),
                      {ALC_FORMAT_CHANNELS_SOFT, channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                       ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
  }
  // The attribute list ends with a 0 entry.
  attributes.push_back(0);
  ALCcontext* context = alcCreateContext(device, attributes.data());
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlDevice>(device, context, rendering, channels);
}

}  // namespace

// A test factory, when installed, replaces the real device entirely.
std::unique_ptr<AudioDevice> openAudioDevice(const AudioFormat& format) {
  {
    std::lock_guard lock(gFactoryMutex);
    if (gFactory) return gFactory(format);
  }
  // Headless runs use OpenAL's null driver; the last argument 0 leaves a value already set in the
  // environment in place.
  if (isHeadless()) ::setenv("ALSOFT_DRIVERS", "null", 0);
  return finishOpen(alcOpenDevice(nullptr), format, false);
}

// Needs the ALC_SOFT_loopback extension; without it the answer is null and callers must do
// without.
std::unique_ptr<AudioDevice> openRenderingAudioDevice(const AudioFormat& format) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  if (!open) return nullptr;
  return finishOpen(open(nullptr), format, true);
}

// Installs the factory and keeps the one it replaces, so nested scopes restore their predecessors
// in reverse order.
ScopedAudioDeviceFactory::ScopedAudioDeviceFactory(AudioDeviceFactory factory) {
  std::lock_guard lock(gFactoryMutex);
  previous_ = std::move(gFactory);
  gFactory = std::move(factory);
}

// Puts back whichever factory was active before this scope, possibly none.
ScopedAudioDeviceFactory::~ScopedAudioDeviceFactory() {
  std::lock_guard lock(gFactoryMutex);
  gFactory = std::move(previous_);
}

}  // namespace platform
