/*
 * Generates repeatable test clips and encodes them losslessly with FFmpeg into a file held in
 * memory. clipFrame draws each frame from the shape alone: a vertical gradient, a travelling disc
 * and a sweeping bar, with colours and path taken from mix of the seed, snapped to the fixed
 * palette when paletted. writeClip sets up the muxer, the picture encoder and, when toneHz is
 * above 0, a mono PCM encoder. For each frame k it fills an AVFrame from clipFrame(shape, k), then
 * encodes it and that frame's span of samples through Writer::drain. Both encoders are then
 * flushed and the dynamic buffer's bytes are returned, while Writer owns every FFmpeg object so
 * each early return frees them.
 */
#include "tools/video_writer/video_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

namespace video_writer {
namespace {

constexpr int32_t kSoundRate = 22050;

// Hashes seed and salt into 32 bits; the same pair always gives the same value, so a shape's
// colours and path depend only on its seed.
uint32_t mix(uint32_t seed, uint32_t salt) {
  uint32_t x = seed * 2654435761u + salt * 40503u + 0x9E3779B9u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return x;
}

// The palette of paletted clips: a 6x6x6 cube and a grey ramp.
uint32_t paletteColour(int32_t i) {
  if (i < 216) {
    // Index i splits into base-6 digits, each scaled by 51 to 0..255; for example 215 gives 5, 5,
    // 5 and so white.
    const uint32_t r = uint32_t(i / 36) * 51, g = uint32_t(i / 6 % 6) * 51, b = uint32_t(i % 6) * 51;
    return 0xFF000000u | r << 16 | g << 8 | b;
  }
  // Indices 216 to 255 give a grey ramp from 0 up to 255, since 255 - 216 = 39 and 39 * 255 / 39 =
  // 255.
  const uint32_t v = uint32_t(i - 216) * 255 / 39;
  return 0xFF000000u | v << 16 | v << 8 | v;
}

// The palette entry nearest in the cube.
uint8_t cubeIndex(uint32_t rgb) {
  // Rounds a channel to the nearest cube step: 200 gives (200 + 25) / 51 = 4, that is 204. An
  // exact step 51n maps back to n, so colours already in the cube keep their index.
  auto q = [](uint32_t c) { return (c + 25) / 51; };
  return uint8_t(q(rgb >> 16 & 0xFF) * 36 + q(rgb >> 8 & 0xFF) * 6 + q(rgb & 0xFF));
}

struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* soundStream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // If the dynamic output buffer is still open after an early failure, it is closed and its bytes
  // discarded before the context is freed.
  ~Writer() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    if (format) {
      if (format->pb) {
        uint8_t* dummy = nullptr;
        avio_close_dyn_buf(format->pb, &dummy);
        av_free(dummy);
        format->pb = nullptr;
      }
      avformat_free_context(format);
    }
  }

  // Sends f (nullptr flushes the encoder), then writes every packet the encoder has ready.
  // Timestamps are rescaled from the codec's time base to the stream's, which the muxer may change
  // in avformat_write_header. EAGAIN or end of stream means every ready packet is out.
  bool drain(AVCodecContext* c, AVStream* s, AVFrame* f) {
    if (avcodec_send_frame(c, f) < 0) return false;
    while (true) {
      const int r = avcodec_receive_packet(c, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      av_packet_rescale_ts(packet, c->time_base, s->time_base);
      packet->stream_index = s->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }
};

std::vector<uint8_t> failWith(std::string* error, const char* why) {
  if (error) *error = why;
  return {};
}

}  // namespace

std::vector<uint32_t> clipFrame(const ClipShape& shape, int32_t k) {
  // Sizes below 1 count as 1, so the divisions below never divide by zero.
  const int32_t w = std::max(shape.width, 1), h = std::max(shape.height, 1);
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  const uint32_t base = mix(shape.seed, 1);
  // The top colour keeps each channel at most 0x3F; the bottom one has at least 0x10 in red and
  // green and 0x20 in blue.
  const uint32_t top = base & 0x3F3F3F, bottom = (base >> 8 & 0x3F3F3F) | 0x101020;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t c = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
      const int32_t a = int32_t(top >> s & 0xFF), z = int32_t(bottom >> s & 0xFF);
      // Each channel moves linearly from top at row 0 towards bottom, reaching a + (z - a) * (h -
      // 1) / h on the last row.
      c |= uint32_t(a + (z - a) * y / h) << s;
    }
    std::fill_n(px.begin() + ptrdiff_t(y) * w, w, c);
  }
  // A disc that travels across and a bar that sweeps down.
  const uint32_t discColour = 0xFF000000u | (mix(shape.seed, 2) | 0x808080);
  const uint32_t barColour = 0xFF000000u | (mix(shape.seed, 3) | 0x404040);
  const int32_t frames = std::max(shape.frames, 1);
  const int32_t r = std::max(h / 6, 2);
  // With 320x200, 30 frames and k = 15: r = 33, cx = 33 + 254 * 15 / 30 = 160, cy = 100 + 50 *
  // sin(pi) = 100 and barY = 100.
  const int32_t cx = r + (w - 2 * r) * k / frames;
  const int32_t cy = h / 2 + int32_t(double(h / 4) * std::sin(6.2831853 * k / frames));
  const int32_t barY = h * k / frames;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t& p = px[size_t(y) * size_t(w) + size_t(x)];
      // The bar covers rows less than max(h / 40, 1) away from barY, 9 rows at height 200; the
      // disc is tested afterwards so it paints over the bar.
      if (std::abs(y - barY) < std::max(h / 40, 1)) p = barColour;
      const int64_t dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy <= int64_t(r) * r) p = discColour;
    }
  }
  if (shape.paletted) {
    // Snaps each pixel to its cube colour, so the returned frame equals what the PAL8 encoding
    // decodes to.
    for (uint32_t& p : px) p = paletteColour(cubeIndex(p));
  }
  return px;
}

std::vector<uint8_t> writeClip(const ClipShape& shape, std::string* error) {
  // Rejects sizes under 2 and frame counts or rates under 1 before any FFmpeg object is made.
  if (shape.width < 2 || shape.height < 2 || shape.frames < 1 || shape.framesPerSecond < 1) {
    return failWith(error, "bad clip size");
  }
  av_log_set_level(AV_LOG_QUIET);
  Writer w;
  const char* muxer = shape.paletted ? "nut" : "matroska";
  if (avformat_alloc_output_context2(&w.format, nullptr, muxer, nullptr) < 0 || !w.format) {
    return failWith(error, "no muxer");
  }
  // PNG carries the PAL8 frames and FFV1 the true-colour ones, both lossless.
  const AVCodec* vc = avcodec_find_encoder(shape.paletted ? AV_CODEC_ID_PNG : AV_CODEC_ID_FFV1);
  if (!vc) return failWith(error, "no picture encoder");
  w.video = avcodec_alloc_context3(vc);
  w.video->width = shape.width;
  w.video->height = shape.height;
  w.video->time_base = AVRational{1, shape.framesPerSecond};
  w.video->framerate = AVRational{shape.framesPerSecond, 1};
  w.video->pix_fmt = shape.paletted ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR0;
  // Every frame is a key frame, and encoding uses a single thread.
  w.video->gop_size = 1;
  w.video->thread_count = 1;
  // Containers that want codec headers up front need the encoder to place them in extradata.
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(w.video, vc, nullptr) < 0) return failWith(error, "picture encoder refused");
  w.videoStream = avformat_new_stream(w.format, nullptr);
  if (!w.videoStream) return failWith(error, "no stream");
  w.videoStream->time_base = w.video->time_base;
  w.videoStream->avg_frame_rate = w.video->framerate;
  // Copies the opened encoder's parameters to the stream so the muxer can write the header.
  avcodec_parameters_from_context(w.videoStream->codecpar, w.video);

  if (shape.toneHz > 0) {
    const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!ac) return failWith(error, "no sound encoder");
    w.sound = avcodec_alloc_context3(ac);
    w.sound->sample_fmt = AV_SAMPLE_FMT_S16;
    w.sound->sample_rate = kSoundRate;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&w.sound->ch_layout, &mono);
    w.sound->time_base = AVRational{1, kSoundRate};
    if (avcodec_open2(w.sound, ac, nullptr) < 0) return failWith(error, "sound encoder refused");
    w.soundStream = avformat_new_stream(w.format, nullptr);
    if (!w.soundStream) return failWith(error, "no stream");
    w.soundStream->time_base = w.sound->time_base;
    avcodec_parameters_from_context(w.soundStream->codecpar, w.sound);
  }
  // The file is gathered in a growing memory buffer instead of on disk.
  if (avio_open_dyn_buf(&w.format->pb) < 0) return failWith(error, "no output buffer");
  if (avformat_write_header(w.format, nullptr) < 0) return failWith(error, "header refused");

  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.frame || !w.packet) return failWith(error, "out of memory");
  for (int32_t k = 0; k < shape.frames; ++k) {
    // Drops the previous frame's buffers so av_frame_get_buffer allocates fresh ones for the new
    // format.
    av_frame_unref(w.frame);
    w.frame->format = w.video->pix_fmt;
    w.frame->width = shape.width;
    w.frame->height = shape.height;
    if (av_frame_get_buffer(w.frame, 0) < 0) return failWith(error, "out of memory");
    const std::vector<uint32_t> px = clipFrame(shape, k);
    for (int32_t y = 0; y < shape.height; ++y) {
      const uint32_t* row = px.data() + size_t(y) * size_t(shape.width);
      uint8_t* out = w.frame->data[0] + ptrdiff_t(y) * w.frame->linesize[0];
      if (shape.paletted) {
        for (int32_t x = 0; x < shape.width; ++x) out[x] = cubeIndex(row[x]);
      } else {
        // On a little-endian host each 0xAARRGGBB word lays out B, G, R, A bytes, which BGR0 reads
        // with the last byte ignored.
        std::memcpy(out, row, size_t(shape.width) * 4);
      }
    }
    if (shape.paletted) {
      auto* pal = reinterpret_cast<uint32_t*>(w.frame->data[1]);
      // For PAL8, data[1] holds the 256-entry palette; it is written for every frame because the
      // buffers are reallocated each time.
      for (int32_t i = 0; i < 256; ++i) pal[i] = paletteColour(i);
    }
    // pts counts frames, matching the time base 1/fps.
    w.frame->pts = k;
    if (!w.drain(w.video, w.videoStream, w.frame)) return failWith(error, "picture encoding failed");

    if (w.sound) {
      // One frame's worth of the tone, fading in and out over the clip.
      const int64_t from = int64_t(k) * kSoundRate / shape.framesPerSecond;
      const int64_t to = int64_t(k + 1) * kSoundRate / shape.framesPerSecond;
      av_frame_unref(w.frame);
      w.frame->format = AV_SAMPLE_FMT_S16;
      w.frame->sample_rate = kSoundRate;
      AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
      av_channel_layout_copy(&w.frame->ch_layout, &mono);
      w.frame->nb_samples = int(to - from);
      if (av_frame_get_buffer(w.frame, 0) < 0) return failWith(error, "out of memory");
      auto* samples = reinterpret_cast<int16_t*>(w.frame->data[0]);
      const double total = double(shape.frames) * kSoundRate / shape.framesPerSecond;
      for (int64_t i = from; i < to; ++i) {
        const double t = double(i) / kSoundRate;
        // The amplitude ramps over the first and last 2000 samples of the whole clip and is
        // clamped at 0; a clip shorter than 4000 samples never reaches full volume.
        const double envelope = std::min(1.0, std::min(double(i), total - double(i)) / 2000.0);
        samples[i - from] =
            int16_t(6000.0 * std::max(envelope, 0.0) * std::sin(6.2831853 * shape.toneHz * t));
      }
      // pts counts samples, matching the sound time base 1/22050.
      w.frame->pts = from;
      if (!w.drain(w.sound, w.soundStream, w.frame)) return failWith(error, "sound encoding failed");
    }
  }
  // A null frame flushes each encoder and writes the packets it still held.
  if (!w.drain(w.video, w.videoStream, nullptr)) return failWith(error, "picture encoding failed");
  if (w.sound && !w.drain(w.sound, w.soundStream, nullptr)) {
    return failWith(error, "sound encoding failed");
  }
  if (av_write_trailer(w.format) < 0) return failWith(error, "trailer refused");
  uint8_t* data = nullptr;
  const int size = avio_close_dyn_buf(w.format->pb, &data);
  // Clearing pb stops the destructor from closing the buffer a second time.
  w.format->pb = nullptr;
  // A negative size from avio_close_dyn_buf gives an empty vector.
  std::vector<uint8_t> out(data, data + std::max(size, 0));
  av_free(data);
  return out;
}

}  // namespace video_writer
