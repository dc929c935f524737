/*
 * Encodes and decodes bytes with a Huffman tree that both sides grow and reweight in step, so no
 * code table is sent. Nodes sit in a flat array, heaviest first, with the root at index 0, and
 * leafOf_ maps each symbol to its leaf or -1. A byte not yet in the tree is sent as the escape
 * leaf's path plus eight raw bits, and addSymbol then gives it a leaf. Compress and Expand must
 * call reset, addSymbol and update in the same order, or the two trees drift apart.
 */
#include "client/util/compress_huff.h"

#include "client/util/codec_bits.h"

#include <climits>
#include <cstring>
#include <utility>

namespace {

// Root weight at which update halves all leaf weights and rebuilds the tree; encoder and decoder
// reach it at the same symbol.
constexpr uint32_t kRebuildWeight = 32768;

}  // namespace

void CompressHuff::reset() {
  // Root 0 of weight 2 over leaf 1 (end symbol) and leaf 2 (escape); every byte starts with no
  // leaf, so its first use goes through the escape.
  leafOf_.fill(-1);
  nodes_[0] = {2, -1, false, 1};
  nodes_[1] = {1, 0, true, kEndSymbol};
  nodes_[2] = {1, 0, true, kEscape};
  leafOf_[kEndSymbol] = 1;
  leafOf_[kEscape] = 2;
  nextFree_ = 3;
  error_ = "";
}

// The lightest node becomes the parent of a copy of itself and of a new
// zero-weight leaf for the symbol.
void CompressHuff::addSymbol(int symbol) {
  // Being last, this node is the lightest; it keeps its slot and weight as the new parent, so the
  // copy next to it and the zero-weight leaf last keep the heaviest-first order.
  const int lightest = nextFree_ - 1;
  const int copy = nextFree_;
  const int fresh = nextFree_ + 1;
  nodes_[copy] = nodes_[lightest];
  nodes_[copy].parent = static_cast<int16_t>(lightest);
  if (nodes_[copy].leaf) {
    leafOf_[nodes_[copy].child] = static_cast<int16_t>(copy);
  } else {
    nodes_[nodes_[copy].child].parent = static_cast<int16_t>(copy);
    nodes_[nodes_[copy].child + 1].parent = static_cast<int16_t>(copy);
  }
  nodes_[fresh] = {0, static_cast<int16_t>(lightest), true, static_cast<int16_t>(symbol)};
  leafOf_[symbol] = static_cast<int16_t>(fresh);
  nodes_[lightest].leaf = false;
  nodes_[lightest].child = static_cast<int16_t>(copy);
  // Two slots per new symbol: 3 + 2 * 256 = 515 = kMaxNodes once every byte has a leaf.
  nextFree_ += 2;
}

// Positions keep their parent; what moves is the subtree (weight, leaf or
// children), whose links are re-pointed at its new position.
void CompressHuff::swapNodes(int a, int b) {
  auto relink = [this](int from, int to) {
    if (nodes_[from].leaf) {
      leafOf_[nodes_[from].child] = static_cast<int16_t>(to);
    } else {
      nodes_[nodes_[from].child].parent = static_cast<int16_t>(to);
      nodes_[nodes_[from].child + 1].parent = static_cast<int16_t>(to);
    }
  };
  relink(a, b);
  relink(b, a);
  Node tmp = nodes_[a];
  nodes_[a] = nodes_[b];
  nodes_[b] = tmp;
  // Parent fields belong to the slot, not to the moved subtree, so they are swapped back.
  std::swap(nodes_[a].parent, nodes_[b].parent);
}

void CompressHuff::update(int symbol) {
  if (nodes_[0].weight >= kRebuildWeight) rebuild();
  int node = leafOf_[symbol];
  while (node != -1) {
    const uint32_t w = ++nodes_[node].weight;
    // Bump the weight, then swap the node with the first of the lighter nodes just ahead of it:
    // weights 5,4,4,4 with the last rising to 5 swap it with index 1, giving 5,5,4,4.
    int ahead = node;
    while (ahead > 0 && nodes_[ahead - 1].weight < w) --ahead;
    if (ahead != node) {
      swapNodes(node, ahead);
      node = ahead;
    }
    node = nodes_[node].parent;
  }
}

void CompressHuff::rebuild() {
  // Gather the leaves at the end, in order, with halved weights.
  int j = nextFree_ - 1;
  // Going backwards, a leaf only moves to its own or a higher index, so no leaf is overwritten
  // before it is read.
  for (int i = nextFree_ - 1; i >= 0; --i) {
    if (nodes_[i].leaf) {
      nodes_[j] = nodes_[i];
      nodes_[j].weight = (nodes_[j].weight + 1) / 2;
      --j;
    }
  }
  // Join the two last unpaired nodes into a parent placed in weight order.
  for (int i = nextFree_ - 2; j >= 0; i -= 2, --j) {
    const uint32_t weight = nodes_[i].weight + nodes_[i + 1].weight;
    // The sum is at least node i's weight, so the scan stops at or before i and the shift never
    // moves the two children; the parent lands after every heavier node and before equal ones.
    int k = j + 1;
    while (k < nextFree_ && weight < nodes_[k].weight) ++k;
    --k;
    std::memmove(&nodes_[j], &nodes_[j + 1], static_cast<size_t>(k - j) * sizeof(Node));
    nodes_[k] = {weight, -1, false, static_cast<int16_t>(i)};
  }
  nodes_[0].parent = -1;
  // Nodes have moved, so every parent field and leafOf_ entry is rebuilt from the final positions.
  for (int i = nextFree_ - 1; i >= 0; --i) {
    if (nodes_[i].leaf) {
      leafOf_[nodes_[i].child] = static_cast<int16_t>(i);
    } else {
      nodes_[nodes_[i].child].parent = static_cast<int16_t>(i);
      nodes_[nodes_[i].child + 1].parent = static_cast<int16_t>(i);
    }
  }
}

int32_t CompressHuff::Compress(const uint8_t* src, uint8_t* dst, int32_t srcSize,
                               int32_t capacity) {
  if (srcSize < 0 || capacity < 0 || (srcSize > 0 && !src) || (capacity > 0 && !dst)) return -1;
  reset();
  codec::MsbBitWriter out(dst, static_cast<size_t>(capacity));
  auto emit = [&](int symbol) {
    int node = leafOf_[symbol] >= 0 ? leafOf_[symbol] : leafOf_[kEscape];
    // The path from the root: each step's bit says which of the two
    // children was taken, exactly as the decoder reads it.
    uint8_t path[kMaxNodes];
    int length = 0;
    while (node > 0) {
      const int parent = nodes_[node].parent;
      path[length++] = static_cast<uint8_t>(node - nodes_[parent].child);
      node = parent;
    }
    while (length > 0)
      if (!out.put(path[--length], 1)) return false;
    // The raw byte goes most significant bit first; adding the leaf before update matches Expand,
    // which adds it right after reading these bits.
    if (leafOf_[symbol] < 0) {
      if (!out.put(static_cast<uint32_t>(symbol), 8)) return false;
      addSymbol(symbol);
    }
    return true;
  };
  for (int32_t i = 0; i < srcSize; ++i) {
    if (!emit(src[i])) {
      error_ = "CompressHuff::Error writing character";
      return -1;
    }
    // Each symbol is coded with the tree as it stood before that symbol, the same tree Expand
    // reads it with.
    update(src[i]);
  }
  // The end symbol is never counted; close pads with zero bits, which Expand never reads because
  // it stops at the end symbol.
  if (!emit(kEndSymbol) || !out.close()) {
    error_ = "CompressHuff::Error writing character";
    return -1;
  }
  return static_cast<int32_t>(out.size());
}

int32_t CompressHuff::Expand(const uint8_t* src, uint8_t* dst, int32_t srcSize, int32_t capacity) {
  if (srcSize < 0 || capacity < 0 || (srcSize > 0 && !src) || (capacity > 0 && !dst)) return -1;
  reset();
  codec::MsbBitReader in(src, static_cast<size_t>(srcSize));
  int32_t out = 0;
  for (;;) {
    int node = 0;
    while (!nodes_[node].leaf) {
      const int b = in.bit();
      if (b < 0) {
        error_ = "Fatal error in InputBit!";
        return -1;
      }
      node = nodes_[node].child + b;
    }
    int symbol = nodes_[node].child;
    if (symbol == kEndSymbol) break;
    if (symbol == kEscape) {
      symbol = 0;
      for (int i = 0; i < 8; ++i) {
        const int b = in.bit();
        if (b < 0) {
          error_ = "Fatal error in InputBit!";
          return -1;
        }
        symbol = symbol << 1 | b;
      }
      // A second leaf for one symbol would outgrow the tree.
      if (leafOf_[symbol] >= 0) {
        error_ = "CompressHuff::Escaped symbol already known";
        return -1;
      }
      addSymbol(symbol);
    }
    if (out >= capacity) {
      error_ = "CompressHuff::Error writing character";
      return -1;
    }
    dst[out++] = static_cast<uint8_t>(symbol);
    update(symbol);
  }
  return out;
}

int32_t CompressHuff::Compress(std::span<const uint8_t> src, std::span<uint8_t> dst) {
  if (src.size() > INT32_MAX || dst.size() > INT32_MAX) return -1;
  return Compress(src.data(), dst.data(), static_cast<int32_t>(src.size()),
                  static_cast<int32_t>(dst.size()));
}

int32_t CompressHuff::Expand(std::span<const uint8_t> src, std::span<uint8_t> dst) {
  if (src.size() > INT32_MAX || dst.size() > INT32_MAX) return -1;
  return Expand(src.data(), dst.data(), static_cast<int32_t>(src.size()),
                static_cast<int32_t>(dst.size()));
}
