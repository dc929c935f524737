// script_seeds DIR: compiled scripts for the script fuzz targets, made by
// the assembler: small programs over every family of opcodes and the sample
// world's missions.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/sample_world/mission_scripts.h"
#include "tools/vrxasm/vrxasm.h"

namespace {

const char* const kSources[] = {
    // loops, arithmetic and texts
    ".memory 256\nPUSH 200\nPUSH 1\nPUSH 10\nFORINIT\n"
    "l: PUSH 201\nLOAD\nPUSH 200\nLOAD\nMUL\nPUSH 201\nSTORE\nFORSTEP l\n"
    "PUSHSTR \"sum \"\nTEXTSTR\nPUSH 201\nLOAD\nTEXTNUM\nSHOWTEXT\nHALT\n",
    // handlers and event tests
    ".memory 256\nHANDLER a, act, 0x80000002\nISTICK\nHALT\n"
    "act: PUSH 5\nPUSH 0x80000000\nISDESTROYED\nDROP\nVICTORY\nHALT\na: HALT\n",
    // groups and paths
    ".memory 256\nNEWGROUP\nPUSH 200\nGROUPADD\nPUSH 1\nGROUPGET\nDROP\n"
    "PUSH 2\nNEWPATH -1\nPUSH 1\nPUSH 2\nPUSH 3\nPATHPOINT\nPUSH 4\nPUSH 5\nPUSH 6\n"
    "PATHPOINT\nDROP\nSPAWNPATH\nHALT\n",
    // branches and short circuits
    ".memory 256\nPUSH 0\nANDTHEN x\nPUSH 1\nx: ORELSE y\nPUSH 2\ny: JZ z\nPUSH 7\nDROP\n"
    "z: PUSH 3\nPUSH 0\nDIV\nHALT\n",
    // voices, menus, timers, globals
    ".memory 256\nPUSH 1\nPUSHSTR \"v1.wav\"\nQUEUEVOICE\nPUSHSTR \"Go\"\nPUSH 200\nADDMENU\n"
    "PUSH 5\nPUSH 201\nSTARTTIMER\nPUSH 3\nPUSH g\nSETGLOBAL\nHALT\ng: .word 1\n.text \"k\"\n",
    // growth: groups, members, voices and path slots without end, each a
    // tick handler's loop
    ".memory 512\nHANDLER a, act, 0x80000002\nPUSH 1\nHALT\n"
    "act: l: NEWGROUP\nDUP\nPUSH 300\nGROUPADD\nPUSH 300\nGROUPADD\nDROP\nPUSH 1\n"
    "PUSH 400\nQUEUEVOICE\nPUSH 0\nn: NEWPATH -1\nDROP\nDROP\nPUSH -1\nPUSH n+1\nSTORE\n"
    "JMP l\na: HALT\n",
    // growth: a long text scanned, queued and named over and over
    ".memory 65536\nPUSH 250\nPUSH 1000\nPUSH 65000\nFORINIT\n"
    "f: PUSH 0x41414141\nPUSH 250\nLOAD\nSTORE\nFORSTEP f\n"
    "t: PUSH 1000\nTEXTSTR\nPUSH 1\nPUSH 1000\nQUEUEVOICE\nPUSH 7\nPUSH 999\nSETGLOBAL\n"
    "JMP t\n",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: script_seeds DIR\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  int n = 0;
  std::vector<std::string> sources(std::begin(kSources), std::end(kSources));
  sources.push_back(sample_world::cityScript());
  sources.push_back(sample_world::skirmishScript());
  for (const std::string& source : sources) {
    const std::vector<uint8_t> bytes = vrxasm::assembleOrThrow(source);
    const std::filesystem::path path =
        std::filesystem::path(argv[1]) / ("seed" + std::to_string(n++) + ".vrx");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) return 1;
  }
  return 0;
}
