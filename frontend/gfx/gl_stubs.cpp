// The call-through stubs: one function under the name of each table entry
// but glDrawBuffer, which only jumps through the entry, so the caller's
// arguments and result pass untouched whatever the entry's signature.
// Made from the table's name list. They are hidden: a libGL opened by the
// binding must never find them in place of its own entries.
#include <cstddef>

#include "frontend/gfx/gl_binding.h"

#if defined(__x86_64__)
#define ZVG_GL_STUB_AT(index, name)                                        \
  asm(".text\n.p2align 4\n.globl " #name "\n.hidden " #name "\n.type " #name \
      ", @function\n" #name ":\n\tjmp *ZVGGLEntryTable+8+8*(" #index        \
      ")(%rip)\n.size " #name ", .-" #name "\n");
#elif defined(__aarch64__)
#define ZVG_GL_STUB_AT(index, name)                                                      \
  asm(".text\n.p2align 4\n.globl " #name "\n.hidden " #name "\n.type " #name             \
      ", %function\n" #name ":\n\tadrp x16, ZVGGLEntryTable+8+8*(" #index                 \
      ")\n\tldr x16, [x16, #:lo12:ZVGGLEntryTable+8+8*(" #index ")]\n\tbr x16\n.size " #name \
      ", .-" #name "\n");
#else
#error "call-through stubs are written for x86-64 and AArch64"
#endif

static_assert(offsetof(ZVGGLTable, entries) == 8);

// glDrawBuffer is the library's own: it is picked out by name.
#define ZVG_GL_SECOND(a, b, ...) b
#define ZVG_GL_PROBE(...) ZVG_GL_SECOND(__VA_ARGS__, 0, )
#define ZVG_GL_SKIP_glDrawBuffer ~, 1,
#define ZVG_GL_SKIPPED(name) ZVG_GL_PROBE(ZVG_GL_SKIP_##name)
#define ZVG_GL_CAT_(a, b) a##b
#define ZVG_GL_CAT(a, b) ZVG_GL_CAT_(a, b)
#define ZVG_GL_STUB_IF_0(index, name) ZVG_GL_STUB_AT(index, name)
#define ZVG_GL_STUB_IF_1(index, name)
#define ZVG_GL_STUB(index, name) ZVG_GL_CAT(ZVG_GL_STUB_IF_, ZVG_GL_SKIPPED(name))(index, name)
#define ZVG_GLU_STUB(index, name) ZVG_GL_STUB_AT(338 + index, name)

PLATFORM_GL11_ENTRIES(ZVG_GL_STUB)
ZVG_GL_STUB_AT(336, glWindowPos4fMESA)
ZVG_GL_STUB_AT(337, glResizeBuffersMESA)
PLATFORM_GLU_ENTRIES(ZVG_GLU_STUB)
