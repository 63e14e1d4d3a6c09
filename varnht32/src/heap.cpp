#include "varnht32/src/heap.h"

#include <cstring>

namespace vnh {

namespace {

std::uint32_t AlignUp(std::uint32_t n) { return (n + kBlockAlign - 1) & ~(kBlockAlign - 1); }

}  // namespace

std::uint32_t Heap::BitmapBytes(std::uint32_t heap_bytes) {
  std::uint32_t bits = heap_bytes / kBlockAlign + 1;
  return (bits + 31) / 32 * 4;
}

void Heap::Format(HeapControl* control, std::uint32_t begin, std::uint32_t heap_bytes,
                  std::uint32_t bitmap) {
  control->begin = begin;
  control->end = begin + heap_bytes;
  control->top.store(begin, std::memory_order_relaxed);
  control->bitmap = bitmap;
  control->pool_allowed = 1;
  control->reserved = 0;
  control->generation_mark = 0;
  for (std::uint32_t& first : control->free_first) first = 0;
  control->free_bytes = 0;
}

std::uint32_t Heap::Allocate(std::uint32_t size, std::uint16_t type, bool list_element) {
  std::uint16_t word = static_cast<std::uint16_t>(type & kTypeMask);
  if (list_element) word |= kFlagListElement;
  if (size <= ctl_->end - ctl_->begin - kBlockHeaderSize && ctl_->free_bytes != 0) {
    if (std::uint32_t block = TakeFreed(AlignUp(size + kBlockHeaderSize))) {
      BlockHeader* h = Header(block);
      h->next = 0;
      h->prev = 0;
      // The generation stays: it tells a handle of the block's earlier life.
      SetTypeWord(block, word);
      // A record starts as one fresh from the top does: zero.
      std::memset(Bytes(block), 0, size);
      return block;
    }
  }
  std::uint32_t top = ctl_->top.load(std::memory_order_relaxed);
  std::uint32_t left = ctl_->end - top;
  if (size > left || left - size < kBlockHeaderSize) return 0;
  std::uint32_t need = AlignUp(size + kBlockHeaderSize);
  if (need > left) need = left;  // the last block may take the odd bytes too
  std::uint32_t block = top;
  BlockHeader* h = Header(block);
  h->next = 0;
  h->prev = 0;
  h->generation = NextGeneration();
  SetTypeWord(block, word);
  // Below the highest top there was, the bytes are those of blocks given back.
  std::memset(Bytes(block), 0, need - kBlockHeaderSize);
  SetStartBit(block, true);
  // Publishing the new top after the header and bitmap lets the unlocked handle
  // checks trust every block below it.
  ctl_->top.store(block + need, std::memory_order_release);
  return block;
}

std::uint32_t Heap::AllocateTyped(std::uint16_t type) {
  return Allocate(RegisteredSize(type), type, true);
}

std::uint32_t Heap::NewListHead() {
  std::uint32_t head = Allocate(0, kTypeListHead, false);
  if (head == 0) return 0;
  SetTypeWord(head, static_cast<std::uint16_t>(TypeWord(head) | kFlagListHead));
  ActivateListHead(head);
  return head;
}

std::uint32_t Heap::Span(std::uint32_t block) const {
  const std::uint32_t top = ctl_->top.load(std::memory_order_relaxed);
  const auto* words = reinterpret_cast<const std::uint32_t*>(base_ + ctl_->bitmap);
  const std::uint32_t last = (top - ctl_->begin) / kBlockAlign;  // the bit of the top
  for (std::uint32_t bit = (block - ctl_->begin) / kBlockAlign + 1; bit < last;) {
    std::uint32_t w = words[bit / 32] >> (bit % 32);
    if (w == 0) {
      bit = (bit / 32 + 1) * 32;
      continue;
    }
    bit += static_cast<std::uint32_t>(__builtin_ctz(w));
    if (bit < last) return ctl_->begin + bit * kBlockAlign - block;
    break;
  }
  return top - block;
}

namespace {

// The chain of given-back blocks of a span.
std::uint32_t SpanClass(std::uint32_t span) {
  std::uint32_t k = 32u - static_cast<std::uint32_t>(__builtin_clz(span | 1u)) - 4u;  // 16 << (k - 1) <= span
  if (span < 16) k = 0;
  return k < kFreeSpanClasses ? k : kFreeSpanClasses - 1;
}

}  // namespace

void Heap::SetStartBit(std::uint32_t block, bool on) {
  std::uint32_t bit = (block - ctl_->begin) / kBlockAlign;
  auto* words = reinterpret_cast<std::uint32_t*>(base_ + ctl_->bitmap);
  std::atomic_ref<std::uint32_t> word(words[bit / 32]);
  if (on) {
    word.fetch_or(1u << (bit % 32), std::memory_order_relaxed);
  } else {
    word.fetch_and(~(1u << (bit % 32)), std::memory_order_relaxed);
  }
}

std::uint32_t Heap::BlockBefore(std::uint32_t block) const {
  const auto* words = reinterpret_cast<const std::uint32_t*>(base_ + ctl_->bitmap);
  std::uint32_t bit = (block - ctl_->begin) / kBlockAlign;
  while (bit > 0) {
    --bit;
    std::uint32_t w = words[bit / 32] & (0xFFFFFFFFu >> (31 - bit % 32));
    if (w != 0) return ctl_->begin + (bit / 32 * 32 + 31 - static_cast<std::uint32_t>(__builtin_clz(w))) * kBlockAlign;
    bit -= bit % 32;
  }
  return 0;
}

// The chains are doubly linked through the header links, so that a block
// joined to its neighbour leaves its chain at once.
void Heap::Chain(std::uint32_t block, std::uint32_t span) {
  std::uint32_t& first = ctl_->free_first[SpanClass(span)];
  Header(block)->prev = 0;
  Header(block)->next = first;
  if (first != 0) Header(first)->prev = block;
  first = block;
  ctl_->free_bytes += span;
}

void Heap::Unchain(std::uint32_t block, std::uint32_t span) {
  BlockHeader* h = Header(block);
  if (h->prev != 0) {
    Header(h->prev)->next = h->next;
  } else {
    ctl_->free_first[SpanClass(span)] = h->next;
  }
  if (h->next != 0) Header(h->next)->prev = h->prev;
  h->next = 0;
  h->prev = 0;
  ctl_->free_bytes -= span;
}

std::uint32_t Heap::TakeFreed(std::uint32_t need) {
  // The closest fit in the chain of the span's range, else in the first
  // chain above it that holds a block: cutting the smallest block that fits
  // leaves the larger ones whole for the larger records.
  std::uint32_t block = 0;
  std::uint32_t span = 0;
  for (std::uint32_t k = SpanClass(need); k < kFreeSpanClasses && block == 0; ++k) {
    for (std::uint32_t b = ctl_->free_first[k]; b != 0; b = Header(b)->next) {
      const std::uint32_t s = Span(b);
      if (s >= need && (block == 0 || s < span)) {
        block = b;
        span = s;
        if (s == need) break;
      }
    }
  }
  if (block == 0) return 0;
  Unchain(block, span);
  // What the allocation does not need stays given back, as a block of its own.
  if (span - need >= kBlockHeaderSize) {
    const std::uint32_t rest = block + need;
    BlockHeader* h = Header(rest);
    h->generation = NextGeneration();
    SetTypeWord(rest, static_cast<std::uint16_t>(kFlagPooled | kFlagFreed));
    SetStartBit(rest, true);
    Chain(rest, span - need);
  }
  return block;
}

void Heap::Free(std::uint32_t block) {
  if (block == 0 || !IsBlock(block)) return;
  std::uint16_t word = TypeWord(block);
  if ((word & kFlagFreed) != 0) return;
  if ((word & kFlagListHead) != 0) {
    Clear(block);
  } else {
    Takeout(block);
  }
  NoteGeneration(++Header(block)->generation);
  SetTypeWord(block, static_cast<std::uint16_t>((word & kTypeMask) | kFlagPooled | kFlagFreed));
  // Given-back neighbours become one block with it: a record of any size
  // that comes and goes finds its place again.
  const std::uint32_t top = ctl_->top.load(std::memory_order_relaxed);
  const std::uint32_t after = block + Span(block);
  if (after < top && Given(after)) {
    Unchain(after, Span(after));
    SetStartBit(after, false);
  }
  if (std::uint32_t before = BlockBefore(block); before != 0 && Given(before)) {
    Unchain(before, Span(before));
    SetStartBit(block, false);
    block = before;
  }
  if (block + Span(block) == top) {
    // The top comes down: the next block from the top takes its place.
    SetStartBit(block, false);
    ctl_->top.store(block, std::memory_order_release);
    return;
  }
  Chain(block, Span(block));
}

std::uint16_t Heap::NextGeneration() {
  return ctl_->generation_mark++;
}

void Heap::NoteGeneration(std::uint16_t generation) {
  // Generations count on and wrap: the newer of two is the one ahead by less
  // than half the range.
  if (static_cast<std::int16_t>(generation - ctl_->generation_mark) >= 0) {
    ctl_->generation_mark = static_cast<std::uint16_t>(generation + 1);
  }
}

std::uint16_t Heap::TypeWord(std::uint32_t block) const {
  return std::atomic_ref<std::uint16_t>(Header(block)->type_word).load(std::memory_order_relaxed);
}

void Heap::SetTypeWord(std::uint32_t block, std::uint16_t word) {
  std::atomic_ref<std::uint16_t>(Header(block)->type_word).store(word, std::memory_order_relaxed);
}

std::uint16_t Heap::BlockType(std::uint32_t block) const {
  if (block == 0) return kTypeNull;
  return TypeWord(block) & kTypeMask;
}

bool Heap::IsBlock(std::uint32_t offset) const {
  std::uint32_t top = ctl_->top.load(std::memory_order_acquire);
  if (offset < ctl_->begin || offset >= top || top - offset < kBlockHeaderSize) return false;
  std::uint32_t rel = offset - ctl_->begin;
  if (rel % kBlockAlign != 0) return false;
  std::uint32_t bit = rel / kBlockAlign;
  auto* words = reinterpret_cast<std::uint32_t*>(base_ + ctl_->bitmap);
  std::uint32_t w = std::atomic_ref<std::uint32_t>(words[bit / 32]).load(std::memory_order_relaxed);
  return (w >> (bit % 32)) & 1u;
}

std::int32_t Heap::CheckHandle(std::uint32_t handle, std::uint16_t type) const {
  if (handle == 0) return -2;
  if (!IsBlock(handle)) return -3;
  std::uint16_t word = TypeWord(handle);
  if ((word & kFlagPooled) != 0 || (word & kTypeMask) != type) return -3;
  return 1;
}

void Heap::Link(std::uint32_t element, std::uint32_t prev, std::uint32_t next) {
  BlockHeader* e = Header(element);
  e->prev = prev;
  e->next = next;
  Header(prev)->next = element;
  Header(next)->prev = element;
}

void Heap::Into(std::uint32_t element, std::uint32_t head) {
  if (element == 0 || head == 0) return;
  Takeout(element);  // an element linked twice would cut both lists
  Link(element, Header(head)->prev, head);
}

void Heap::IntoAsFirst(std::uint32_t element, std::uint32_t head) { Follow(element, head); }

void Heap::Follow(std::uint32_t element, std::uint32_t after) {
  if (element == 0 || after == 0 || element == after) return;
  Takeout(element);
  Link(element, after, Header(after)->next);
}

void Heap::Takeout(std::uint32_t element) {
  if (element == 0) return;
  BlockHeader* e = Header(element);
  if (e->next == 0 || e->prev == 0) return;
  Header(e->prev)->next = e->next;
  Header(e->next)->prev = e->prev;
  e->next = 0;
  e->prev = 0;
}

std::uint32_t Heap::First(std::uint32_t head) const {
  if (head == 0) return 0;
  std::uint32_t n = Header(head)->next;
  return (n == head) ? 0 : n;
}

std::uint32_t Heap::SuccElem(std::uint32_t element) const {
  if (element == 0) return 0;
  std::uint32_t n = Header(element)->next;
  if (n == 0 || (TypeWord(n) & kFlagListHead) != 0) return 0;
  return n;
}

std::uint32_t Heap::Prev(std::uint32_t element) const {
  if (element == 0) return 0;
  std::uint32_t p = Header(element)->prev;
  if (p == 0 || (TypeWord(p) & kFlagListHead) != 0) return 0;
  return p;
}

bool Heap::Last(std::uint32_t head) const { return First(head) == 0; }

void Heap::Clear(std::uint32_t head) {
  if (head == 0) return;
  while (std::uint32_t e = First(head)) Takeout(e);
  Header(head)->next = 0;
  Header(head)->prev = 0;
}

void Heap::ActivateListHead(std::uint32_t head) {
  if (head == 0) return;
  Header(head)->next = head;
  Header(head)->prev = head;
}

void Heap::DeactivateListHead(std::uint32_t head) {
  if (head == 0 || !Last(head)) return;
  Header(head)->next = 0;
  Header(head)->prev = 0;
}

std::int64_t Heap::CountList(std::uint32_t head) const {
  if (head == 0 || !IsBlock(head)) return -1;
  std::int64_t count = 0;
  std::uint32_t prev = head;
  std::uint32_t cur = Header(head)->next;
  std::uint32_t limit = (ctl_->end - ctl_->begin) / kBlockHeaderSize + 1;
  while (cur != head) {
    if (!IsBlock(cur) || Header(cur)->prev != prev) return -1;
    if (++count > limit) return -1;
    prev = cur;
    cur = Header(cur)->next;
  }
  return Header(head)->prev == prev ? count : -1;
}

std::uint32_t Heap::Used() const {
  return ctl_->top.load(std::memory_order_relaxed) - ctl_->begin;
}

std::uint32_t Heap::Left() const { return ctl_->end - ctl_->top.load(std::memory_order_relaxed); }

}  // namespace vnh
