// Every render-vector entry as a type: a path from the vector to the entry,
// in entry order. Code that has to do something per entry with the entry's
// own signature (generate a forwarding routine, fill a test fake) walks
// the vector with ZVG_forEachSlot instead of listing 220 names again.
#pragma once
#include <cstdint>
#include <utility>

#include "frontend/gfx/render_vector.h"

namespace zvgslot {

template <auto Member>
struct Top {
  static auto& in(ZVGRenderVector& r) { return r.*Member; }
};
template <auto Member>
struct Active {
  static auto& in(ZVGRenderVector& r) { return r.active.*Member; }
};
template <int Table, auto Member>
struct Variant {
  static auto& in(ZVGRenderVector& r) { return r.variant[Table].*Member; }
};
template <auto Set, auto Member>
struct ZEntry {
  static auto& in(ZVGRenderVector& r) { return (r.*Set).*Member; }
};

// The entry type of a path: R (*)(A...).
template <class Path>
using Entry = std::remove_reference_t<decltype(Path::in(std::declval<ZVGRenderVector&>()))>;

#define ZVG_SLOT_TOP(name, ret, params) \
  v.template operator()<zvgslot::Top<&ZVGRenderVector::name>>(k++);
#define ZVG_SLOT_ACTIVE(name, ret, params) \
  v.template operator()<zvgslot::Active<&ZVGVariantTable::name>>(k++);
#define ZVG_SLOT_VARIANT(name, ret, params) \
  v.template operator()<zvgslot::Variant<T, &ZVGVariantTable::name>>(k++);
#define ZVG_SLOT_Z(name, ret, params) \
  v.template operator()<zvgslot::ZEntry<Set, &ZVGZSet::name>>(k++);

template <int T, class V>
void variantTable(V& v, int32_t& k) {
  ZVG_VARIANT_ENTRIES(ZVG_SLOT_VARIANT)
}

template <auto Set, class V>
void zSet(V& v, int32_t& k) {
  ZVG_ZSET_ENTRIES(ZVG_SLOT_Z)
}

template <class V, int... T>
void variantTables(V& v, int32_t& k, std::integer_sequence<int, T...>) {
  (variantTable<T>(v, k), ...);
}

}  // namespace zvgslot

// Calls v.operator()<Path>(slot) for the 220 entries in order.
template <class V>
void ZVG_forEachSlot(V&& v) {
  int32_t k = 0;
  ZVG_VECTOR_HEAD(ZVG_SLOT_TOP)
  ZVG_VARIANT_ENTRIES(ZVG_SLOT_ACTIVE)
  zvgslot::variantTables(v, k, std::make_integer_sequence<int, ZVG_VARIANT_COUNT>{});
  ZVG_VECTOR_MID(ZVG_SLOT_TOP)
  zvgslot::zSet<&ZVGRenderVector::zActive>(v, k);
  zvgslot::zSet<&ZVGRenderVector::z16>(v, k);
  zvgslot::zSet<&ZVGRenderVector::z32>(v, k);
}

#undef ZVG_SLOT_TOP
#undef ZVG_SLOT_ACTIVE
#undef ZVG_SLOT_VARIANT
#undef ZVG_SLOT_Z
