// One 640 x 480 frame of a lossless clip: decoded, converted and blitted
// into an 800 x 600 frame buffer by the player gadget over platform/video,
// beside FFmpeg decoding the same packets and converting them with
// sws_scale.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/pairs.h"
#include "client/util/slapi.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/startup.h"
#include "frontend/screens/smacker.h"
#include "frontend/ui/gadget.h"
#include "platform/video/video.h"
#include "tools/video_writer/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

const bench::Pairs kPairs("Ours", "Ffmpeg");

// 60 frames at the 15 frames per second set below make a four-second clip.
constexpr int32_t kFrames = 60;

// Shared fixture built on first use. It writes a 640 x 480 clip to a per-process temp folder and
// makes that folder the working directory. It then sets up an 800 x 600, 32-bit memory frame
// buffer as the current drawing target. The headless variable is set only if it is not already
// present.
struct Clip {
  Clip() {
    ::setenv("VORANTIS_HEADLESS", "1", 0);
    folder = std::filesystem::temp_directory_path() / ("video_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    video_writer::ClipShape shape;
    shape.width = 640;
    shape.height = 480;
    shape.frames = kFrames;
    shape.framesPerSecond = 15;
    shape.toneHz = 0;
    const std::vector<uint8_t> bytes = video_writer::writeClip(shape);
    path = folder / "clip.smk";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The working directory must be the clip folder before the library system logs it and before
    // newPlayer opens clip.smk by its bare name.
    std::filesystem::current_path(folder);
    SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
    SLAPI::LogCurrentDirectory();
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
    screen = ZVG_createMemoryDC(800, 600, 32, nullptr);
    ZVG_makeCurrentDC(screen);
  }
  ~Clip() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during static destruction.
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder, path;
  ZVGDC* screen = nullptr;
};

Clip& clip() {
  static Clip c;
  return c;
}

// Creates a player sized to the whole frame buffer and opens the clip; the caller owns the player
// and deletes it.
Smacker* newPlayer() {
  auto* s = new Smacker("smackerplayer", "clip.smk");
  s->SetSize(800, 600);
  s->Show(true);
  s->Open();
  return s;
}

void BM_VideoFrameOurs(benchmark::State& state) {
  clip();
  Smacker* s = newPlayer();
  // Each iteration advances by one frame period, so one timed iteration is one frame decoded and
  // drawn.
  const uint32_t period = uint32_t(s->video->info().framePeriodMs);
  for (auto _ : state) {
    if (s->IsDone()) {
      // When the clip ends, the player is replaced with timing paused, so reopening stays out of
      // the measurement.
      state.PauseTiming();
      delete s;
      s = newPlayer();
      state.ResumeTiming();
    }
    s->Tick(period);
    s->Draw(s->FrameRect());
  }
  delete s;
}
BENCHMARK(BM_VideoFrameOurs)->Unit(benchmark::kMicrosecond);

void BM_VideoFrameFfmpeg(benchmark::State& state) {
  Clip& c = clip();
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, c.path.c_str(), nullptr, nullptr) < 0) {
    state.SkipWithError("cannot open");
    return;
  }
  avformat_find_stream_info(format, nullptr);
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  AVStream* stream = format->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, stream->codecpar);
  decoder->thread_count = 1;
  avcodec_open2(decoder, codec, nullptr);
  std::vector<AVPacket*> packets;
  AVPacket* packet = av_packet_alloc();
  // All packets of the video stream are read and cloned up front, since av_read_frame reuses
  // packet. The timed loop then only decodes and converts.
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) packets.push_back(av_packet_clone(packet));
    av_packet_unref(packet);
  }
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  std::vector<uint32_t> out(640 * 480);
  size_t next = 0;
  for (auto _ : state) {
    if (next == packets.size()) {
      // After the last packet, the decoder is flushed and the sequence restarts from the first
      // packet.
      avcodec_flush_buffers(decoder);
      next = 0;
    }
    avcodec_send_packet(decoder, packets[next++]);
    if (avcodec_receive_frame(decoder, frame) == 0) {
      // sws_getCachedContext keeps returning the same context while frame size and format stay
      // unchanged. Point sampling writes BGRA at 640 x 480 straight into out.
      scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                    AVPixelFormat(frame->format), 640, 480, AV_PIX_FMT_BGRA,
                                    SWS_POINT, nullptr, nullptr, nullptr);
      uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.data()), nullptr, nullptr, nullptr};
      int strides[4] = {640 * 4, 0, 0, 0};
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
      av_frame_unref(frame);
    }
    benchmark::DoNotOptimize(out.data());
  }
  sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  for (AVPacket*& p : packets) av_packet_free(&p);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
}
BENCHMARK(BM_VideoFrameFfmpeg)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
