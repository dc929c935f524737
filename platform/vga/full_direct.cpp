/*
 * Implements the full-screen helper library's entries as host functions over the emulated VGA
 * machine. entry() hands each one out by name from a fixed table as an untyped pointer, which the
 * caller casts back to its type. Selectors are slots in a growable table, each a base and an
 * inclusive limit. The memory accessors turn a selector and offset into a host pointer through the
 * machine's physical mapping; they read 0 or do nothing when the range falls outside. The
 * interrupt, bank and display-start entries go to the machine's interrupt handler, and counters()
 * records those calls for tests.
 */
#include "platform/vga/full_direct.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/vga/vga_machine.h"

namespace platform::fd {

namespace {

// One selector slot: a physical base and an inclusive limit. A freed slot keeps its values until
// createSelector reuses it.
struct Selector {
  uint32_t base = 0, limit = 0;
  bool used = false;
};
// Slot i answers to selector kSelectorBase + 8 * i, so a selector's slot is its distance from the
// base divided by 8.
std::vector<Selector> gSelectors;
// Real-mode vectors, stored and read back only by the two vector entries.
uint32_t gVectors[256];
// The mouse position starts at (0, 0) and changes only through _FD_setMousePos.
int32_t gMouseX = 0, gMouseY = 0;

constexpr uint16_t kSelectorBase = 0x100;

Selector* selector(uint16_t s) {
  // Values below the base or off the 8-step give null, as do freed and never-made slots; for
  // example 0x108 is slot 1, and 0x104 is rejected.
  if (s < kSelectorBase || (s - kSelectorBase) % 8) return nullptr;
  const size_t i = (s - kSelectorBase) / 8;
  return i < gSelectors.size() && gSelectors[i].used ? &gSelectors[i] : nullptr;
}

// The host bytes at offset..offset+n-1 of a selector, null outside it.
uint8_t* at(uint16_t s, uint32_t offset, uint32_t n) {
  Selector* sel = selector(s);
  // The limit is inclusive, so n bytes need offset + n - 1 <= limit, summed in 64 bits so it can't
  // wrap. With limit 0xFF, offset 0xFE and n 2 pass, and offset 0xFF and n 2 fail.
  if (!sel || n == 0 || uint64_t(offset) + n - 1 > sel->limit) return nullptr;
  return vgaMachine().mapPhysical(sel->base + offset, n - 1);
}

uint16_t createSelector(uint32_t base, uint32_t limit) {
  // The lowest freed slot is reused first, so a freed selector value can come back for a different
  // range.
  for (size_t i = 0; i < gSelectors.size(); i++) {
    if (!gSelectors[i].used) {
      gSelectors[i] = {base, limit, true};
      return uint16_t(kSelectorBase + 8 * i);
    }
  }
  // At most 4096 slots, the last being 0x100 + 8 * 4095 = 0x80F8. The 0 returned on failure lies
  // below kSelectorBase, so it never names a slot.
  if (gSelectors.size() >= 4096) return 0;
  gSelectors.push_back({base, limit, true});
  return uint16_t(kSelectorBase + 8 * (gSelectors.size() - 1));
}

void freeSelector(uint16_t s) {
  if (Selector* sel = selector(s)) sel->used = false;
}

uint32_t getMem(uint16_t s, uint32_t offset, uint32_t n) {
  uint8_t* p = at(s, offset, n);
  // A read outside the selector gives 0. The n bytes fill v from its first byte, which are its low
  // bytes on a little-endian host.
  uint32_t v = 0;
  if (p) std::memcpy(&v, p, n);
  return v;
}
void setMem(uint16_t s, uint32_t offset, uint32_t n, uint32_t v) {
  // A write outside the selector is dropped, and only v's first n bytes are stored.
  if (uint8_t* p = at(s, offset, n)) std::memcpy(p, &v, n);
}

int32_t int86(int32_t number, const BiosRegisters* in, BiosRegisters* out) {
  counters().int86++;
  // Copying into a local first lets in and out point at the same struct. The result is eax after
  // the interrupt.
  BiosRegisters r = *in;
  vgaMachine().interrupt(number, r);
  *out = r;
  return int32_t(r.eax);
}

void* vfInit(uint32_t bankSize, int32_t codeLength, const uint8_t* code) {
  // A missing or empty routine or a zero bank size is refused. The routine's length is recorded
  // but the code is never run. The framebuffer returned is the BIOS's whole video memory, or null
  // when there is none.
  if (!code || codeLength <= 0 || bankSize == 0) return nullptr;
  counters().vfCodeLength = uint32_t(codeLength);
  std::vector<uint8_t>& vram = vgaMachine().bios().videoMemory();
  return vram.empty() ? nullptr : vram.data();
}

void setBank(int32_t bank) {
  counters().setBank++;
  counters().lastBank = bank;
  BiosRegisters r;
  // VBE set-window function 4F05h through INT 10h, with the bank number in DX.
  r.eax = 0x4F05;
  r.edx = uint32_t(bank) & 0xFFFF;
  vgaMachine().interrupt(0x10, r);
}

void setCRTStart(int32_t x, int32_t y, int32_t wait) {
  counters().setCRTStart++;
  BiosRegisters r;
  // VBE set-display-start function 4F07h: the pixel x goes in CX and the scan line in DX, and BL
  // 80h asks to wait for vertical retrace.
  r.eax = 0x4F07;
  r.ebx = wait ? 0x80 : 0x00;
  r.ecx = uint32_t(x) & 0xFFFF;
  r.edx = uint32_t(y) & 0xFFFF;
  vgaMachine().interrupt(0x10, r);
}

struct Named {
  std::string_view name;
  void* fn;
};

// The unary + on each captureless lambda gives a plain function pointer. A caller must cast the
// void* back to the exact type listed for that name.
template <class F>
void* P(F f) {
  return reinterpret_cast<void*>(f);
}

// Entries the emulation doesn't need are no-ops or fixed answers: startFullScreen returns its
// window, changeResolution returns 1, and the event calls return 0.
const Named kEntries[] = {
    {"_FD_startFullScreen", P(+[](intptr_t w) { return w; })},
    {"_FD_changeResolution", P(+[](int32_t, int32_t) { return int32_t{1}; })},
    {"_FD_restoreGDI", P(+[] {})},
    {"_FD_setSuspendAppCallback", P(+[](int32_t (*)(int32_t)) {})},
    {"_FD_getEvent", P(+[](void*) { return int32_t{0}; })},
    {"_FD_peekEvent", P(+[](void*) { return int32_t{0}; })},
    {"_FD_postEvent", P(+[](void*) { return int32_t{0}; })},
    {"_FD_flushEvent", P(+[] {})},
    {"_FD_haltEvent", P(+[] {})},
    {"_FD_setTimerTick", P(+[](int32_t) {})},
    {"_FD_isSafeMode", P(+[] { return int32_t{vgaMachine().profile().safeMode ? 1 : 0}; })},
    {"__FD_doSuspendApp", P(+[] {})},
    {"_FD_registerEventProc", P(+[](void*) {})},
    {"_FD_registerFullScreenWindow", P(+[](intptr_t) {})},
    {"_FD_setAppInstance", P(+[](intptr_t) {})},
    {"_FD_getMousePos", P(+[](int32_t* x, int32_t* y) {
       if (x) *x = gMouseX;
       if (y) *y = gMouseY;
     })},
    {"_FD_setMousePos", P(+[](int32_t x, int32_t y) {
       gMouseX = x;
       gMouseY = y;
     })},
    {"_FD_setMouseCallback", P(+[](void*) {})},
    {"_PM_getByte", P(+[](uint16_t s, uint32_t o) { return getMem(s, o, 1); })},
    {"_PM_getWord", P(+[](uint16_t s, uint32_t o) { return getMem(s, o, 2); })},
    {"_PM_getLong", P(+[](uint16_t s, uint32_t o) { return getMem(s, o, 4); })},
    {"_PM_setByte", P(+[](uint16_t s, uint32_t o, uint32_t v) { setMem(s, o, 1, v); })},
    {"_PM_setWord", P(+[](uint16_t s, uint32_t o, uint32_t v) { setMem(s, o, 2, v); })},
    {"_PM_setLong", P(+[](uint16_t s, uint32_t o, uint32_t v) { setMem(s, o, 4, v); })},
    {"_PM_memcpynf", P(+[](void* d, uint16_t s, uint32_t o, uint32_t n) {
       if (uint8_t* p = at(s, o, n)) std::memcpy(d, p, n);
     })},
    {"_PM_memcpyfn", P(+[](uint16_t s, uint32_t o, const void* src, uint32_t n) {
       if (uint8_t* p = at(s, o, n)) std::memcpy(p, src, n);
     })},
    {"_PM_getBIOSSelector", P(+[] {
       // This 256-byte selector over the BIOS data area at 0x400 is made on the first call, and
       // the same value is returned every time after.
       static uint16_t bios = createSelector(0x400, 0xFF);
       return int32_t{bios};
     })},
    {"_PM_createSelector", P(createSelector)},
    {"_PM_freeSelector", P(freeSelector)},
    {"_PM_mapPhysicalAddr", P(+[](uint32_t base, uint32_t limit) {
       return static_cast<void*>(vgaMachine().mapPhysical(base, limit));
     })},
    {"_PM_mapRealPointer", P(+[](uint16_t seg, uint16_t off) {
       // The real-mode address is segment * 16 + offset; for example 0xA000:0x0010 maps physical
       // 0xA0010.
       return static_cast<void*>(vgaMachine().mapPhysical((uint32_t(seg) << 4) + off, 0));
     })},
    {"_PM_allocRealSeg", P(+[](uint32_t size, uint16_t* seg, uint16_t* off) {
       return static_cast<void*>(vgaMachine().allocReal(size, seg, off));
     })},
    {"_PM_freeRealSeg", P(+[](void*) {})},
    {"_PM_callRealMode", P(+[](uint16_t, uint16_t, BiosRegisters*) {})},
    {"_PM_int86", P(int86)},
    {"_PM_int86x", P(int86)},
    {"_PM_availableMemory", P(+[](uint32_t* physical, uint32_t* total) {
       // Both values are a fixed 64 MB.
       if (physical) *physical = 64u << 20;
       if (total) *total = 64u << 20;
     })},
    {"_FD_int386", P(int86)},
    {"_VF_available", P(+[] { return int32_t{1}; })},
    {"_VF_init", P(vfInit)},
    {"_VF_exit", P(+[] {})},
    {"_PM_saveDS", P(+[] {})},
    {"_PM_setBankA", P(setBank)},
    {"_PM_setBankAB", P(setBank)},
    {"_PM_setCRTStart", P(setCRTStart)},
    {"__PM_getRMvect", P(+[](int32_t n, uint32_t* v) {
       // Vector numbers are masked into 0-255.
       if (v) *v = gVectors[n & 255];
     })},
    {"__PM_setRMvect", P(+[](int32_t n, uint32_t v) { gVectors[n & 255] = v; })},
    {"_FD_refreshDisplay", P(+[] { vgaMachine().pump(); })},
};

}  // namespace

void* entry(const char* name) {
  if (!name) return nullptr;
  // The name is compared by content, in table order, and the first match wins.
  for (const Named& e : kEntries)
    if (e.name == name) return e.fn;
  return nullptr;
}

Counters& counters() {
  static Counters c;
  return c;
}

}  // namespace platform::fd
