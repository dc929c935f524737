// The script machine's opcode rate on a counted loop beside Lua running the
// same loop, dispatch of one event to 200 handlers beside a plain copy-and-
// loop over the same handlers, and load plus verify of a 1 MB script beside
// copying its bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "client/script/script_file.h"
#include "client/script/script_machine.h"
#include "client/script/script_opcodes.h"
#include "client/script/script_verifier.h"
#include "tools/vrxasm/vrxasm.h"

namespace {

// Loop count shared by the script and Lua loops, so their loops/s counters compare pass for pass.
constexpr int32_t kIterations = 10000000;
// The loop body is PUSH, LOAD, PUSH, LOAD, PUSH, MUL, ADD, PUSH, STORE and FORSTEP, which is ten
// opcodes and turns a loop count into an opcode count.
constexpr int64_t kOpsPerIteration = 10;

// A machine whose host callbacks do nothing, so the timings cover only the machine's own work; it
// also exposes status_ to the naive handler loop.
class BenchMachine : public ScriptMachine {
 public:
  // Assembles the text, which throws on bad source, then parses it into a ScriptFile and installs
  // it, aborting if parsing fails. The budget of 2^62 is far above the 10^8 opcodes one
  // counted-loop run executes.
  explicit BenchMachine(const std::string& source) {
    const std::vector<uint8_t> bytes = vrxasm::assembleOrThrow(source);
    ScriptFile file;
    if (!parseScriptFile(bytes, file)) std::abort();
    Install(std::move(file));
    SetOpcodeBudget(uint64_t(1) << 62);
  }
  int32_t CreateObject(int32_t, int32_t, int32_t, int32_t, int32_t, const char*, int32_t) override {
    return -1;
  }
  int32_t DestroyObject(int32_t) override { return 0; }
  int32_t Perform(int32_t, MsgWord, MsgWord, MsgWord, MsgWord, MsgWord, MsgWord,
                  MsgWord) override {
    return 0;
  }
  void EndGame(const char*, int32_t) override {}
  using ScriptMachine::status_;
};

// acc := acc + i * 3 for i = 1 .. 10 million: ten opcodes an iteration.
void BM_ScriptCountedLoop(benchmark::State& state) {
  // Word 200 is loaded as the loop value i and word 201 as the accumulator. FORINIT takes the
  // address 200, the start 1 and the end kIterations. Each pass loads acc and i, multiplies i by
  // 3, adds, and stores the sum back to word 201.
  BenchMachine machine(".memory 256\nPUSH 200\nPUSH 1\nPUSH " + std::to_string(kIterations) +
                       "\nFORINIT\n"
                       "l: PUSH 201\nLOAD\nPUSH 200\nLOAD\nPUSH 3\nMUL\nADD\nPUSH 201\nSTORE\n"
                       "FORSTEP l\nHALT\n");
  for (auto _ : state) {
    // Zeroing the accumulator and resetting before every run makes each iteration execute the
    // whole loop from address 0. Reading word 201 afterwards keeps the result observable.
    machine.setMemory(201, 0);
    machine.Reset();
    machine.Execute(0);
    benchmark::DoNotOptimize(machine.memoryAt(201));
  }
  // Items are opcodes, so 3 iterations report 3 × 10^7 × 10 = 3 × 10^8.
  state.SetItemsProcessed(state.iterations() * kIterations * kOpsPerIteration);
  state.counters["loops/s"] =
      benchmark::Counter(double(state.iterations()) * kIterations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptCountedLoop)->Unit(benchmark::kMillisecond);

// The chunk is compiled once and kept in the registry, so each iteration times only the call and
// not the parse.
void BM_LuaCountedLoop(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  // Masking with 0xFFFFFFFF keeps the Lua sum within 32 bits on every pass.
  const std::string chunk = "local acc = 0\nfor i = 1, " + std::to_string(kIterations) +
                            " do acc = (acc + i * 3) & 0xFFFFFFFF end\nreturn acc\n";
  if (luaL_loadstring(L, chunk.c_str()) != LUA_OK) std::abort();
  // luaL_ref pops the compiled function and returns a registry key; lua_rawgeti pushes the
  // function again for each call.
  const int function = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, function);
    // One result is requested and then popped after it is read, so the Lua stack does not grow
    // across iterations.
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) std::abort();
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  lua_close(L);
  state.counters["loops/s"] =
      benchmark::Counter(double(state.iterations()) * kIterations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LuaCountedLoop)->Unit(benchmark::kMillisecond);

// 200 persistent tick handlers whose conditions are false: one event
// evaluates every condition and runs no action.
std::string handlerSource() {
  // Each block is a HANDLER naming its end label, its action label and a mask. Its condition is
  // PUSH 0 then HALT, so it is always false, and its action is a lone HALT. The next block begins
  // at the end label, and the final HALT ends the setup run.
  std::string s = ".memory 4096\n.stack 1024\n";
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    s += "HANDLER e" + n + ", a" + n + ", 0x80000002\nPUSH 0\nHALT\na" + n + ": HALT\ne" + n + ":\n";
  }
  return s + "HALT\n";
}

void BM_RunHandlers200(benchmark::State& state) {
  // One run from address 0 registers the handlers; the abort prevents timing a machine that
  // registered anything other than 200.
  BenchMachine machine(handlerSource());
  machine.Reset();
  machine.Execute(0);
  if (machine.activeHandlerCount() != 200) std::abort();
  for (auto _ : state) machine.RunHandlers(kKindTick);
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_RunHandlers200);

// The same conditions run from a plain vector copied each event, each
// result taken and dropped.
void BM_NaiveHandlerLoop200(benchmark::State& state) {
  BenchMachine machine(handlerSource());
  machine.Reset();
  machine.Execute(0);
  // Rebuilds the handlers by scanning memory for words whose low byte is OP_HANDLER, stopping
  // after 200 are found.
  std::vector<ScriptMachine::Handler> handlers;
  for (uint32_t address = 0; address < machine.memoryWords() && handlers.size() < 200; ++address) {
    // Each HANDLER's condition starts three words after its code word.
    if ((machine.memoryAt(address) & 0xFF) == OP_HANDLER)
      handlers.push_back({0x80000002u, address + 4, 0, true});
  }
  std::vector<const ScriptMachine::Handler*> fired;
  for (auto _ : state) {
    // Copying the vector and collecting fired pointers on every event is the cost being compared.
    // status_ is set again after every Reset so the next condition also runs with the tick kind.
    std::vector<ScriptMachine::Handler> snapshot = handlers;
    fired.clear();
    machine.status_ = kKindTick;
    for (const ScriptMachine::Handler& h : snapshot) {
      if (!(h.mask & kKindTick)) continue;
      machine.Execute(h.condition);
      // The condition's result is left in stack slot 0 and read before Reset clears it.
      const int32_t result = machine.stackAt(0);
      machine.Reset();  // drops the result
      machine.status_ = kKindTick;
      if (result) fired.push_back(&h);
    }
    benchmark::DoNotOptimize(fired.data());
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_NaiveHandlerLoop200);

// A 1 MB script: PUSH 1, DROP pairs of code words and immediates.
std::vector<uint8_t> megabyteScript() {
  vrxasm::FileImage image;
  // 2^20/4 − 64 = 262080 words are allowed. The loop writes 131039 pairs (262078 words) and HALT
  // makes 262079. Memory adds 64 spare words, and the four specials point into that spare space.
  const size_t words = (1u << 20) / 4 - 64;
  for (size_t i = 0; i + 2 < words; i += 2) {
    // One code word packs PUSH in the low byte and DROP in the next byte, followed by the
    // immediate 1.
    image.image.push_back(OP_PUSH | OP_DROP << 8);
    image.image.push_back(1);
  }
  image.image.push_back(OP_HALT);
  image.imageWords = uint32_t(image.image.size());
  image.memoryWords = image.imageWords + 64;
  for (int i = 0; i < 4; ++i) image.specials[i] = image.imageWords + uint32_t(i);
  return vrxasm::writeFile(image);
}

void BM_LoadVerify1MB(benchmark::State& state) {
  const std::vector<uint8_t> bytes = megabyteScript();
  for (auto _ : state) {
    ScriptFile file;
    // Every iteration parses and verifies afresh into a new ScriptFile; either step failing aborts
    // the run.
    if (!parseScriptFile(bytes, file) || !verifyScript(file.memory, file.stackWords)) std::abort();
    benchmark::DoNotOptimize(file.memory.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_LoadVerify1MB)->Unit(benchmark::kMillisecond);

// Baseline: a plain copy of the same bytes, with ClobberMemory so the copy cannot be dropped.
void BM_Memcpy1MB(benchmark::State& state) {
  const std::vector<uint8_t> bytes = megabyteScript();
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_Memcpy1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
