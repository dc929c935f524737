/*
 * Holds the process-wide allocator and file hooks. By default these are malloc/free and wrappers
 * around platform::File. Every allocation in the file goes through the allocator hook. A listed
 * allocation puts a zeroed ZVGListNode header in front of each item, so a list links its items
 * through those headers without separate nodes. Each list has a head sentinel and a tail sentinel.
 */
#include "frontend/gfx/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "frontend/gfx/startup.h"
#include "platform/os/file.h"

namespace {

ZVGAllocFn gAlloc = std::malloc;
ZVGFreeFn gFree = std::free;

void* fileOpen(const char* name, const char* mode) {
  platform::File f = platform::File::open(name, mode);
  if (!f) return nullptr;
  // The opened file is moved to the heap and the pointer becomes the hook's handle; fileClose
  // closes and deletes it.
  return new (std::nothrow) platform::File(std::move(f));
}
int fileClose(void* file) {
  auto* f = static_cast<platform::File*>(file);
  bool ok = f->close();
  delete f;
  return ok ? 0 : -1;
}
int fileSeek(void* file, long offset, int whence) {
  return static_cast<platform::File*>(file)->seek(offset, whence) ? 0 : -1;
}
long fileTell(void* file) {
  return static_cast<long>(static_cast<platform::File*>(file)->tell());
}
size_t fileRead(void* buffer, size_t size, size_t count, void* file) {
  if (size == 0 || count == 0) return 0;
  // A byte count that would overflow reads nothing.
  if (count > SIZE_MAX / size) return 0;
  // Only whole items are counted; a trailing partial item is dropped.
  return static_cast<platform::File*>(file)->read(buffer, size * count) / size;
}
size_t fileWrite(const void* buffer, size_t size, size_t count, void* file) {
  if (size == 0 || count == 0) return 0;
  if (count > SIZE_MAX / size) return 0;
  return static_cast<platform::File*>(file)->write(buffer, size * count) / size;
}

constexpr ZVGFileHooks kDefaultFileHooks = {fileOpen, fileClose, fileSeek,
                                            fileTell, fileRead,  fileWrite};
ZVGFileHooks gFileHooks = kDefaultFileHooks;

}  // namespace

// Both hooks change together, since a block must go back to the free hook of the allocator that
// gave it.
void ZVG_setMemoryHooks(ZVGAllocFn alloc, ZVGFreeFn free) {
  gAlloc = alloc;
  gFree = free;
}
void ZVG_resetMemoryHooks() {
  ZVG_setMemoryHooks(std::malloc, std::free);
}
void* ZVG_malloc(size_t size) {
  return gAlloc(size);
}
void ZVG_free(void* p) {
  gFree(p);
}

void* ZVG_calloc(size_t count, size_t size) {
  // On overflow the call returns null without calling the hook. A zero count or size still calls
  // it with 0.
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* p = gAlloc(count * size);
  if (p) std::memset(p, 0, count * size);
  return p;
}

void ZVG_memset(void* p, int value, size_t size) {
  std::memset(p, value, size);
}

void ZVG_setFileHooks(const ZVGFileHooks* hooks) {
  // A null table restores the defaults.
  gFileHooks = hooks ? *hooks : kDefaultFileHooks;
}
const ZVGFileHooks& ZVG_fileHooks() {
  return gFileHooks;
}
size_t ZVG_fread(void* buffer, size_t size, size_t count, void* file) {
  return gFileHooks.read(buffer, size, count, file);
}

void* ZVG_allocListed(size_t size) {
  if (size > SIZE_MAX - sizeof(ZVGListNode)) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return nullptr;
  }
  // The header and the item are zeroed together in one block.
  auto* node = static_cast<ZVGListNode*>(ZVG_calloc(1, size + sizeof(ZVGListNode)));
  if (!node) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return nullptr;
  }
  // The caller gets the address just past the header. ZVG_freeListed and LST_add step back to the
  // header with LST_node.
  return node + 1;
}

void ZVG_freeListed(void* item) {
  if (item) ZVG_free(LST_node(item));
}

ZVGList* LST_create() {
  auto* list = static_cast<ZVGList*>(ZVG_calloc(1, sizeof(ZVGList)));
  if (!list) {
    ZVG_setResult(ZVG_RESULT_NO_MEMORY);
    return nullptr;
  }
  list->head = &list->headNode;
  list->tail = &list->tailNode;
  list->headNode.next = list->tail;
  // The tail sentinel points to itself, and the count starts at zero from calloc.
  list->tailNode.next = list->tail;
  return list;
}

// Passing list->head as after inserts at the front. The item must come from ZVG_allocListed.
void LST_add(ZVGList* list, void* item, ZVGListNode* after) {
  ZVGListNode* node = LST_node(item);
  node->next = after->next;
  after->next = node;
  list->count++;
}

// prev is the node before the one unlinked. The item is returned, not freed, and null comes back
// when prev is the last real node.
void* LST_remove(ZVGList* list, ZVGListNode* prev) {
  ZVGListNode* node = prev->next;
  if (node == list->tail) return nullptr;
  prev->next = node->next;
  list->count--;
  return node + 1;
}

void* LST_first(ZVGList* list) {
  ZVGListNode* node = list->head->next;
  return node == list->tail ? nullptr : node + 1;
}

ZVGListNode* LST_findPrev(ZVGList* list, void* item) {
  for (ZVGListNode* prev = list->head; prev->next != list->tail; prev = prev->next) {
    // Items are matched by the address just past each header.
    if (prev->next + 1 == item) return prev;
  }
  return nullptr;
}

// Items are freed only through freeItem, which receives the item pointers; with a null freeItem,
// only the list itself is released.
void LST_destroy(ZVGList* list, void (*freeItem)(void* item)) {
  ZVGListNode* node = list->head->next;
  while (node != list->tail) {
    ZVGListNode* next = node->next;
    if (freeItem) freeItem(node + 1);
    node = next;
  }
  ZVG_free(list);
}
