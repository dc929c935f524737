/*
 * Plays a video file held in memory through FFmpeg, writing 32-bit BGRA pictures. open() wires a
 * MemoryReader into a custom AVIO context, checks the picture size and frame period against
 * limits, then reads every packet once: picture packets are cloned into packets_ and sound packets
 * are decoded through decodeSound into 16-bit stereo PCM at 22050 Hz, kept as a WAV image.
 * Afterwards frameDue paces frames against the caller's millisecond clock, and decodeNext (or
 * decodeFrame then convertFrame) feeds stored packets to the decoder and writes one picture. Any
 * decode failure sets ended_, after which no further frames come out.
 */
#include "platform/video/video.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {
namespace {

constexpr int32_t kSoundRate = 22050;
// More sound than this (about ten minutes) is not kept.
constexpr size_t kMaxSoundBytes = size_t(kSoundRate) * 4 * 600;
constexpr int kIoBufferSize = 64 * 1024;

// The bytes the demuxer reads from; it never reads past their end.
struct MemoryReader {
  std::vector<uint8_t> bytes;
  size_t position = 0;

  // Copies at most size bytes and returns AVERROR_EOF once every byte has been read.
  static int read(void* opaque, uint8_t* buffer, int size) {
    auto* r = static_cast<MemoryReader*>(opaque);
    if (size <= 0) return 0;
    const size_t left = r->bytes.size() - r->position;
    if (left == 0) return AVERROR_EOF;
    const size_t n = std::min(left, size_t(size));
    std::memcpy(buffer, r->bytes.data() + r->position, n);
    r->position += n;
    return int(n);
  }
  // AVSEEK_SIZE reports the length without moving and AVSEEK_FORCE is ignored; a target must land
  // in 0..size, e.g. SEEK_END with -10 on 100 bytes gives 90.
  static int64_t seek(void* opaque, int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(opaque);
    const int64_t size = int64_t(r->bytes.size());
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: base = 0; break;
      case SEEK_CUR: base = int64_t(r->position); break;
      case SEEK_END: base = size; break;
      default: return AVERROR(EINVAL);
    }
    if (offset > size || offset < -size) return AVERROR(EINVAL);
    const int64_t to = base + offset;
    if (to < 0 || to > size) return AVERROR(EINVAL);
    r->position = size_t(to);
    return to;
  }
};

void putLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void putLe32(std::vector<uint8_t>& out, uint32_t v) {
  putLe16(out, v & 0xFFFF);
  putLe16(out, v >> 16);
}

// A 44-byte RIFF header for 2-channel 16-bit PCM at kSoundRate: byte rate rate * 4, block align 4.
// E.g. one second, 88,200 bytes, gives a RIFF size of 88,236.
std::vector<uint8_t> wavImage(const std::vector<uint8_t>& pcm) {
  std::vector<uint8_t> out;
  out.reserve(44 + pcm.size());
  const uint32_t data = uint32_t(pcm.size());
  for (char c : std::string("RIFF")) out.push_back(uint8_t(c));
  putLe32(out, 36 + data);
  for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
  putLe32(out, 16);
  putLe16(out, 1);  // PCM
  putLe16(out, 2);
  putLe32(out, kSoundRate);
  putLe32(out, kSoundRate * 4);
  putLe16(out, 4);
  putLe16(out, 16);
  for (char c : std::string("data")) out.push_back(uint8_t(c));
  putLe32(out, data);
  out.insert(out.end(), pcm.begin(), pcm.end());
  return out;
}

class FfmpegVideo final : public VideoFile {
 public:
  ~FfmpegVideo() override {
    // Each cloned packet is freed before the decoder, format and IO contexts.
    for (AVPacket*& p : packets_) av_packet_free(&p);
    av_frame_free(&frame_);
    avcodec_free_context(&video_);
    sws_freeContext(scaler_);
    // format_ is null after a failed open, so close runs only for an opened input.
    if (format_) avformat_close_input(&format_);
    if (io_) {
      // The buffer is freed through io_, which holds the one in current use.
      av_freep(&io_->buffer);
      avio_context_free(&io_);
    }
  }

  // Every failure path sets error; whatever was already allocated is left for the destructor.
  bool open(std::vector<uint8_t> bytes, std::string& error) {
    reader_.bytes = std::move(bytes);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return fail(error, "out of memory");
    io_ = avio_alloc_context(buffer, kIoBufferSize, 0, &reader_, &MemoryReader::read, nullptr,
                             &MemoryReader::seek);
    if (!io_) {
      // No context owns the buffer yet, so it is freed here.
      av_free(buffer);
      return fail(error, "out of memory");
    }
    format_ = avformat_alloc_context();
    if (!format_) return fail(error, "out of memory");
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) {
      format_ = nullptr;  // freed by the failed open
      return fail(error, "not a video file");
    }
    if (avformat_find_stream_info(format_, nullptr) < 0) return fail(error, "unreadable streams");
    const int videoIndex = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) return fail(error, "no picture stream");
    videoIndex_ = videoIndex;
    AVStream* stream = format_->streams[videoIndex];
    if (!openDecoder(stream, video_)) return fail(error, "no decoder for the picture stream");
    info_.width = video_->width;
    info_.height = video_->height;
    if (info_.width <= 0 || info_.height <= 0 || info_.width > kVideoMaxWidth ||
        info_.height > kVideoMaxHeight) {
      return fail(error, "frame size outside 1x1 .. 1024x768");
    }
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return fail(error, "no frame rate");
    // Whole milliseconds, rounded down; e.g. 30000/1001 gives 1001 * 1000 / 30000 = 33.
    const int64_t period = int64_t(rate.den) * 1000 / rate.num;
    if (period < kVideoMinPeriodMs || period > kVideoMaxPeriodMs) {
      return fail(error, "frame period outside 10 .. 1000 ms");
    }
    info_.framePeriodMs = int32_t(period);

    // The sound, when there is one, is decoded whole while the pictures'
    // packets are kept for playing.
    AVCodecContext* sound = nullptr;
    SwrContext* resampler = nullptr;
    // A sound stream is optional; if its resampler cannot be set up, sound is dropped and the
    // video still opens.
    const int soundIndex = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    if (soundIndex >= 0 && openDecoder(format_->streams[soundIndex], sound)) {
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kSoundRate,
                              &sound->ch_layout, sound->sample_fmt, sound->sample_rate, 0,
                              nullptr) < 0 ||
          swr_init(resampler) < 0) {
        swr_free(&resampler);
        avcodec_free_context(&sound);
      }
    }
    // Allocated before the read loop because decodeSound decodes into the same frame.
    frame_ = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (!frame_ || !packet) {
      av_packet_free(&packet);
      swr_free(&resampler);
      avcodec_free_context(&sound);
      return fail(error, "out of memory");
    }
    std::vector<uint8_t> pcm;
    bool tooMany = false;
    while (av_read_frame(format_, packet) >= 0) {
      if (packet->stream_index == videoIndex_) {
        // Reading stops at kVideoMaxFrames and open then fails.
        if (packets_.size() >= size_t(kVideoMaxFrames)) {
          tooMany = true;
          av_packet_unref(packet);
          break;
        }
        packets_.push_back(av_packet_clone(packet));
        // A packet that cannot be cloned is skipped.
        if (!packets_.back()) packets_.pop_back();
      } else if (sound && packet->stream_index == soundIndex) {
        decodeSound(sound, resampler, packet, pcm);
      }
      av_packet_unref(packet);
    }
    // A null packet drains the sound decoder's last frames.
    if (sound) decodeSound(sound, resampler, nullptr, pcm);
    av_packet_free(&packet);
    swr_free(&resampler);
    avcodec_free_context(&sound);
    // Checked only after the sound objects are freed, so both failure paths leave nothing behind.
    if (tooMany) return fail(error, "more than 100000 frames");
    if (packets_.empty()) return fail(error, "no frames");
    info_.frameCount = int32_t(packets_.size());
    if (!pcm.empty()) sound_ = wavImage(pcm);
    // The converter for the frames the stream announces is made now, not
    // on the first frame (a frame of another format gets its own then).
    if (video_->pix_fmt != AV_PIX_FMT_NONE) {
      scaler_ = sws_getCachedContext(scaler_, info_.width, info_.height, video_->pix_fmt,
                                     info_.width, info_.height, AV_PIX_FMT_BGRA, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    }
    return true;
  }

  const VideoInfo& info() const override { return info_; }

  bool frameDue(uint32_t nowMs) override {
    if (!started_) {
      started_ = true;
      startMs_ = nowMs;
      return true;
    }
    // Frame n + 1 is due (n + 1) periods after the start; e.g. period 40 and frameNumber_ 2 give
    // 120 ms. The unsigned subtraction keeps this right when the millisecond clock wraps.
    const int64_t dueAt = int64_t(frameNumber_ + 1) * info_.framePeriodMs;
    return int64_t(uint32_t(nowMs - startMs_)) >= dueAt;
  }

  bool decodeNext(uint32_t* pixels, int32_t pitch) override {
    // pitch counts pixels and must hold one row.
    if (ended_ || !pixels || pitch < info_.width) return false;
    return decodeFrame() && convertFrame(pixels, pitch);
  }

  bool decodeFrame() override {
    if (ended_) return false;
    av_frame_unref(frame_);
    while (true) {
      // Each EAGAIN sends the next stored packet; once all are sent, one null packet drains the
      // decoder; anything else ends playback.
      const int got = avcodec_receive_frame(video_, frame_);
      if (got == 0) break;
      if (got == AVERROR(EAGAIN) && sent_ < packets_.size()) {
        if (avcodec_send_packet(video_, packets_[sent_++]) < 0) return end();
        continue;
      }
      if (got == AVERROR(EAGAIN) && !flushed_) {
        flushed_ = true;
        avcodec_send_packet(video_, nullptr);
        continue;
      }
      return end();
    }
    const bool fits = frame_->width == info_.width && frame_->height == info_.height;
    // A frame whose size differs from the stream's announced size ends playback.
    if (!fits) return end();
    // Counts only frames that passed the size check; the first such frame makes it 0.
    frameNumber_++;
    if (packedRgb(frame_->format)) return true;
    // Returns the existing converter when the format is unchanged, so most frames do not rebuild
    // it.
    scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height,
                                   AVPixelFormat(frame_->format), info_.width, info_.height,
                                   AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler_) return end();
    return true;
  }

  bool convertFrame(uint32_t* pixels, int32_t pitch) override {
    if (ended_ || !pixels || pitch < info_.width || !frame_->data[0]) return false;
    if (packedRgb(frame_->format)) {
      copyRgbRows(pixels, pitch);
      return true;
    }
    if (!scaler_) return false;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
    // pitch is in pixels, the scaler wants bytes.
    int strides[4] = {pitch * 4, 0, 0, 0};
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    return true;
  }

  int32_t frameNumber() const override { return frameNumber_; }
  const std::vector<uint8_t>& soundWav() const override { return sound_; }

 private:
  static bool fail(std::string& error, const char* why) {
    error = why;
    return false;
  }
  bool end() {
    // Unreferencing clears data[0], so convertFrame refuses afterwards.
    av_frame_unref(frame_);
    ended_ = true;
    return false;
  }

  // Frames already in the pixels' byte order (blue, green, red, then alpha
  // or padding) are copied row by row; padding becomes an opaque alpha.
  static bool packedRgb(int format) {
    return format == AV_PIX_FMT_BGR0 || format == AV_PIX_FMT_BGRA;
  }
  void copyRgbRows(uint32_t* pixels, int32_t pitch) const {
    const int32_t width = info_.width;
    const uint8_t* row = frame_->data[0];
    const bool padded = frame_->format == AV_PIX_FMT_BGR0;
    for (int32_t y = 0; y < info_.height; ++y, row += frame_->linesize[0], pixels += pitch) {
      if (!padded) {
        std::memcpy(pixels, row, size_t(width) * 4);
        continue;
      }
      const auto* from = reinterpret_cast<const uint32_t*>(row);
      // BGR0's fourth byte is padding; ORing 0xFF000000 makes each pixel opaque.
      for (int32_t x = 0; x < width; ++x) pixels[x] = from[x] | 0xFF000000u;
    }
  }

  static bool openDecoder(AVStream* stream, AVCodecContext*& context) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return false;
    context = avcodec_alloc_context3(codec);
    if (!context) return false;
    // Decoding runs on the caller's thread only.
    context->thread_count = 1;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0) {
      // Leaves context null on failure, so the caller's later free is harmless.
      avcodec_free_context(&context);
      return false;
    }
    return true;
  }

  void decodeSound(AVCodecContext* sound, SwrContext* resampler, AVPacket* packet,
                   std::vector<uint8_t>& pcm) {
    // A null packet flushes the decoder; without a resampler the sound is not decoded.
    if (!resampler || avcodec_send_packet(sound, packet) < 0) return;
    while (avcodec_receive_frame(sound, frame_) == 0) {
      const int room = swr_get_out_samples(resampler, frame_->nb_samples);
      // A frame is appended only if its worst-case output fits under kMaxSoundBytes; otherwise its
      // samples are dropped.
      if (room > 0 && pcm.size() + size_t(room) * 4 <= kMaxSoundBytes) {
        const size_t at = pcm.size();
        pcm.resize(at + size_t(room) * 4);
        uint8_t* out = pcm.data() + at;
        const int n = swr_convert(resampler, &out, room,
                                  const_cast<const uint8_t**>(frame_->extended_data),
                                  frame_->nb_samples);
        // Shrinks to the samples actually produced, a negative result counting as none.
        pcm.resize(at + size_t(std::max(n, 0)) * 4);
      }
      av_frame_unref(frame_);
    }
  }

  MemoryReader reader_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int videoIndex_ = -1;
  std::vector<AVPacket*> packets_;
  size_t sent_ = 0;
  bool flushed_ = false;
  bool ended_ = false;
  VideoInfo info_;
  int32_t frameNumber_ = -1;
  bool started_ = false;
  uint32_t startMs_ = 0;
  std::vector<uint8_t> sound_;
};

}  // namespace

std::unique_ptr<VideoFile> VideoFile::open(std::vector<uint8_t> bytes, std::string* error) {
  // Silences FFmpeg logging for the whole process.
  av_log_set_level(AV_LOG_QUIET);
  auto video = std::make_unique<FfmpegVideo>();
  std::string why;
  if (!video->open(std::move(bytes), why)) {
    // error is optional and gets the reason only on failure.
    if (error) *error = why;
    return nullptr;
  }
  return video;
}

}  // namespace platform
