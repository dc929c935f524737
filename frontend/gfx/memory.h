// Replaceable allocation and file hooks and the intrusive lists of the
// graphics library. Everything the library allocates goes through the hooks.
#pragma once
#include <cstddef>
#include <cstdint>

using ZVGAllocFn = void* (*)(size_t size);
using ZVGFreeFn = void (*)(void* p);

void ZVG_setMemoryHooks(ZVGAllocFn alloc, ZVGFreeFn free);
void ZVG_resetMemoryHooks();
void* ZVG_malloc(size_t size);
void ZVG_free(void* p);
// Zeroed count x size bytes; null when the product overflows or the hook fails.
void* ZVG_calloc(size_t count, size_t size);
void ZVG_memset(void* p, int value, size_t size);

// File hooks with the C runtime's semantics. The default open goes through
// the platform's case-insensitive resolver.
struct ZVGFileHooks {
  void* (*open)(const char* name, const char* mode);
  int (*close)(void* file);
  int (*seek)(void* file, long offset, int whence);
  long (*tell)(void* file);
  size_t (*read)(void* buffer, size_t size, size_t count, void* file);
  size_t (*write)(const void* buffer, size_t size, size_t count, void* file);
};
void ZVG_setFileHooks(const ZVGFileHooks* hooks);  // null restores the defaults
const ZVGFileHooks& ZVG_fileHooks();
size_t ZVG_fread(void* buffer, size_t size, size_t count, void* file);

// Listed objects carry one hidden link word in front of the pointer handed out.
struct ZVGListNode {
  ZVGListNode* next;
};
void* ZVG_allocListed(size_t size);
void ZVG_freeListed(void* item);

struct ZVGList {
  int32_t count;
  ZVGListNode* head;  // sentinel; its link is the first item's node
  ZVGListNode* tail;  // sentinel ending the chain
  ZVGListNode headNode;
  ZVGListNode tailNode;
};

ZVGList* LST_create();
void LST_add(ZVGList* list, void* item, ZVGListNode* after);
void* LST_remove(ZVGList* list, ZVGListNode* prev);
void* LST_first(ZVGList* list);
ZVGListNode* LST_findPrev(ZVGList* list, void* item);
void LST_destroy(ZVGList* list, void (*freeItem)(void* item));
// The node of a listed object (to insert behind it).
inline ZVGListNode* LST_node(void* item) {
  return static_cast<ZVGListNode*>(item) - 1;
}
