// A saved game of 300 item types and 2,000 item lines read into a campaign
// beside inih parsing an INI of as many key lines; the same campaign saved
// into memory beside {fmt} formatting the same lines; an Events file of
// 10,000 events parsed beside inih over the same bytes.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <ini.h>

#include <string>
#include <vector>

#include "bench/pairs.h"
#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/event_script.h"
#include "tools/campaign_files/campaign_files.h"

namespace {

// The name endings compared here are "Ours" against the library references "Inih" and "Fmt".
const bench::Pairs kPairs("Ours", "Inih Fmt");

// Item type numbers in the save are taken modulo kTypes, so they stay within 0..299.
constexpr int kTypes = 300;
constexpr int kItemLines = 2000;

// Builds 300 module types for campaign_files::modulesDat. Every seventh type gets 'V' and the
// others 'S'.
std::string catalogueText() {
  std::vector<campaign_files::ModuleType> types;
  for (int i = 1; i <= kTypes; i++) {
    types.push_back({i, "Module " + std::to_string(i), "M_TYPE" + std::to_string(i), 1,
                     100 + i, i % 7 == 0 ? 'V' : 'S', 4, i, "A generated module."});
  }
  return campaign_files::modulesDat(types);
}

// Writes header lines, then 1000 market and 1000 storage lines of "type,count,price" ending in
// CRLF. For example, market i = 301 gives "1,5,401" and storage i = 50 gives "50,1,250".
std::string saveText() {
  std::string text = "FDESCNAME=Bench\r\nNAME=Bench\r\nSET_MONEY=1000\r\nSET_MARKET_BEGIN\r\n";
  for (int i = 0; i < kItemLines / 2; i++) {
    text += std::to_string(i % kTypes) + "," + std::to_string(1 + i % 9) + "," +
            std::to_string(100 + i) + "\r\n";
  }
  text += "SET_MARKET_END\r\nSET_STORAGE_BEGIN\r\n";
  for (int i = 0; i < kItemLines / 2; i++) {
    text += std::to_string((i * 7) % kTypes) + "," + std::to_string(1 + i % 5) + "," +
            std::to_string(200 + i) + "\r\n";
  }
  return text + "SET_STORAGE_END\r\n";
}

// Writes 2003 key lines: the save's 2000 item lines plus its three header keys that contain '='.
std::string iniText() {
  std::string text = "[campaign]\r\n";
  for (int i = 0; i < kItemLines + 3; i++) {
    text += "key" + std::to_string(i) + "=" + std::to_string(i % kTypes) + "," +
            std::to_string(1 + i % 9) + "," + std::to_string(100 + i) + "\r\n";
  }
  return text;
}

// One path, then 10,000 three-line events. The minute:second time comes from i / 60 and i % 60, so
// i = 125 gives "EVENT 2:5 for 0:02".
std::string eventsText() {
  std::string text = "NEWPATH route\r\n10 10\r\n20 20\r\nENDPATH\r\n";
  for (int i = 0; i < 10000; i++) {
    text += "EVENT " + std::to_string(i / 60) + ":" + std::to_string(i % 60) + " for 0:02\r\n";
    text += "ADD VORANPOD p" + std::to_string(i) + " AT 10 20 ANGLE 90 COLOR 1 2 3\r\n";
    text += "ENDEVENT\r\n";
  }
  return text;
}

// Parses the catalogue from a byte view of the string, then sets catalogueLoaded by hand.
void loadCatalogue(CampaignState& state, const std::string& catalogue) {
  state.catalogue.Parse({reinterpret_cast<const uint8_t*>(catalogue.data()), catalogue.size()});
  state.catalogueLoaded = true;
}

// This is the inih callback. It counts each name/value pair, and returning nonzero tells inih the
// line was accepted.
int countLine(void* user, const char*, const char*, const char*) {
  ++*static_cast<int*>(user);
  return 1;
}

void BM_ReadCampaignOurs(benchmark::State& state) {
  // The hook does nothing, so player debug output is not part of the measured time.
  SetPlayerDebugHook([](const char*) {});
  const std::string catalogue = catalogueText();
  const std::string save = saveText();
  for (auto _ : state) {
    // Timing is paused while a fresh campaign is built and its catalogue parsed. Only the save
    // read is measured, and it always starts from an empty campaign.
    state.PauseTiming();
    CampaignState campaign;
    loadCatalogue(campaign, catalogue);
    state.ResumeTiming();
    campaign.ReadCampaignText(save.data(), save.size(), false);
    benchmark::DoNotOptimize(campaign.Storage().Size());
  }
  // Bytes per iteration make throughput comparable with the inih run, which reports its own input
  // size.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(save.size()));
}
BENCHMARK(BM_ReadCampaignOurs);

void BM_ReadCampaignInih(benchmark::State& state) {
  const std::string ini = iniText();
  for (auto _ : state) {
    int lines = 0;
    // inih only splits each key from its value; the comma fields are not parsed.
    ini_parse_string(ini.c_str(), countLine, &lines);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ini.size()));
}
BENCHMARK(BM_ReadCampaignInih);

// The generated save read into a campaign, for both writers.
void readyCampaign(CampaignState& campaign) {
  SetPlayerDebugHook([](const char*) {});
  loadCatalogue(campaign, catalogueText());
  const std::string save = saveText();
  campaign.ReadCampaignText(save.data(), save.size(), false);
}

void BM_WriteSaveOurs(benchmark::State& state) {
  CampaignState campaign;
  readyCampaign(campaign);
  for (auto _ : state) {
    std::string text = campaign.CampaignSaveText("Bench");
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_WriteSaveOurs);

void BM_WriteSaveFmt(benchmark::State& state) {
  CampaignState campaign;
  readyCampaign(campaign);
  for (auto _ : state) {
    fmt::memory_buffer out;
    // Writes each item as id minus one, count and price, with begin and end lines around each
    // container, without going through the campaign's own writer.
    for (const ItemContainer* c : {&campaign.Market(), &campaign.Storage()}) {
      fmt::format_to(std::back_inserter(out), "SET_MARKET_BEGIN\r\n");
      for (const auto& item : c->Items()) {
        fmt::format_to(std::back_inserter(out), "{},{},{}\r\n", item->id - 1, item->GetCount(),
                       item->price);
      }
      fmt::format_to(std::back_inserter(out), "SET_MARKET_END\r\n");
    }
    std::string text = fmt::to_string(out);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_WriteSaveFmt);

void BM_EventsOurs(benchmark::State& state) {
  const std::string text = eventsText();
  for (auto _ : state) {
    // A fresh script each pass, so every parse starts empty.
    EventScript script;
    script.OpenBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    benchmark::DoNotOptimize(script.EventCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_EventsOurs);

void BM_EventsInih(benchmark::State& state) {
  const std::string text = eventsText();
  for (auto _ : state) {
    int lines = 0;
    // The same bytes as BM_EventsOurs, so the two bytes-per-second figures compare directly.
    ini_parse_string(text.c_str(), countLine, &lines);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_EventsInih);

}  // namespace

BENCHMARK_MAIN();
