/*
 * Points every entry of a render vector at a do-nothing stub of that entry's own type, by
 * expanding the same entry lists that declare the fields.
 */
#include "frontend/gfx/render_vector.h"

#include <initializer_list>
#include <type_traits>

namespace {

template <class R, class... A>
R doNothing(A...) {
  // Returns a value-initialised R, so integer and pointer entries yield zero.
  if constexpr (!std::is_void_v<R>) return R{};
}

template <class R, class... A>
void setNothing(R (*&entry)(A...)) {
  entry = &doNothing<R, A...>;
}

}  // namespace

#define ZVG_RESET_ENTRY(name, ret, params) setNothing(t.name);

void ZVG_resetRenderVector(ZVGRenderVector* r) {
  {
    auto& t = *r;
    ZVG_VECTOR_HEAD(ZVG_RESET_ENTRY)
    ZVG_VECTOR_MID(ZVG_RESET_ENTRY)
  }
  for (ZVGVariantTable* table = &r->active; table <= &r->variant[ZVG_VARIANT_COUNT - 1]; table++) {
    auto& t = *table;
    ZVG_VARIANT_ENTRIES(ZVG_RESET_ENTRY)
  }
  for (ZVGZSet* set : {&r->zActive, &r->z16, &r->z32}) {
    auto& t = *set;
    ZVG_ZSET_ENTRIES(ZVG_RESET_ENTRY)
  }
}
