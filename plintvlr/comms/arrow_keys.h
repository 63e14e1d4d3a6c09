#pragma once
// The arrow-key record, system record 119: the bytes 0x00 0x77 (the key,
// high byte first), then the record of the up-arrow key's element when its
// operation is defined, then the down-arrow key's when defined, then one
// zero byte; at most 200 bytes. The key elements are function-key elements
// whose record's third byte is the key number: 1 up, 2 down. The recipe
// groups the keys' operations use are counted under id 10119 of the recipe
// counter file.

#include "plintvlr/dataelements/efkey_elem.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class RecordReader;
class RecordWriter;
class TIdCounter;

constexpr std::uint16_t kRecArrowKeys = 119;
constexpr std::size_t kArrowKeysMaxLength = 200;
constexpr std::uint32_t kArrowKeysCounterId = 10000 + kRecArrowKeys;
constexpr int kUpArrowKey = 1;
constexpr int kDownArrowKey = 2;

// The up and down arrow keys' elements.
class ArrowKeys {
public:
    ArrowKeys();

    // n: kUpArrowKey or kDownArrowKey.
    EFKeyElem& Key(int n) { return n == kDownArrowKey ? down_ : up_; }
    const EFKeyElem& Key(int n) const { return n == kDownArrowKey ? down_ : up_; }

    // Whether key n's operation is one the record keeps: a recipe operation
    // always, a direct write (with or without value) when its point is not
    // 0, another one when its function string is not empty.
    bool IsDefined(int n) const;
    bool HoldsRecipeOperation() const;
    // Key n's element record as the arrow-key record holds it; empty when
    // the key is not defined (or its record exceeds 200 bytes).
    std::vector<std::uint8_t> KeyRecord(int n) const;

    // Walks the stored record (any bytes; at most the first 200 count): after
    // the first two bytes one key element when the record is longer than 12
    // bytes, and a second one when more than 12 bytes remain after it. Each
    // step stays within the bytes: an element cut short ends the walk, an
    // element of another key number than 1 or 2 is stepped over, a second
    // element of one key replaces the first. The keys the walk set.
    int Read(std::span<const std::uint8_t> stored);

    // The record to store: empty when neither key is defined (the record
    // goes); nothing when the defined keys do not fit in 200 bytes. The
    // recipe groups of the keys written are added to `counter`.
    std::optional<std::vector<std::uint8_t>> Write(TIdCounter& counter) const;

private:
    EFKeyElem up_;
    EFKeyElem down_;
};

// One key element at the reader's position into the matching key of `keys`;
// the key number read (0 when the element was stepped over or cut short, in
// which case the reader failed).
int ReadArrowKey(RecordReader& in, ArrowKeys& keys);
// Key n's element, when it is defined, with its recipe groups counted; false
// when it did not fit.
bool WriteArrowKey(RecordWriter& out, const ArrowKeys& keys, int n, TIdCounter& counter);
