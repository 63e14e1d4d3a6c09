// Reads any bytes as one of the system settings sheet's records: the first
// byte picks the record (modulo 3: 103 passwords, 119 arrow keys, 125
// function-key tags), the rest is the stored record, copied into a buffer
// of exactly its size so a read past it is caught. What was read is written
// back and read again, and must read the same.

#include "plintvlr/comms/arrow_keys.h"
#include "plintvlr/comms/fkey_tags.h"
#include "plintvlr/comms/passwords.h"
#include "plintvlr/db/id_counter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

void Passwords(const std::vector<std::uint8_t>& stored)
{
    const PasswordsRecord first(stored);
    const PasswordsRecord again(first.Bytes());
    Require(again.Bytes() == first.Bytes());
    for (int slot = 1; slot <= kPasswordSlotCount; ++slot) {
        Require(first.Password(slot).size() <= kPasswordLength);
        Require(again.Password(slot) == first.Password(slot));
    }
    // Every slot unpadded from the stored bytes alone.
    for (std::size_t at = 2; at < stored.size(); at += kPasswordSlotLength) {
        const std::size_t n = std::min(kPasswordSlotLength, stored.size() - at);
        Require(UnpadPassword(std::span(stored).subspan(at, n)).size() <= n);
    }
}

void ArrowKeyRecord(const std::vector<std::uint8_t>& stored)
{
    ArrowKeys first;
    const int read = first.Read(stored);
    Require((read & ~(kUpArrowKey | kDownArrowKey)) == 0);
    TIdCounter counter;
    const auto written = first.Write(counter);
    // Keys read from the first 200 bytes fit again unless they filled them
    // to the end, leaving no room for the closing zero.
    std::size_t keyBytes = 0;
    for (int n : {kUpArrowKey, kDownArrowKey})
        keyBytes += first.IsDefined(n) ? first.KeyRecord(n).size() : 0;
    Require(written.has_value() == (keyBytes == 0 || 2 + keyBytes + 1 <= kArrowKeysMaxLength));
    if (!written)
        return;
    Require(written->size() <= kArrowKeysMaxLength);
    ArrowKeys again;
    again.Read(*written);
    for (int n : {kUpArrowKey, kDownArrowKey}) {
        if (first.IsDefined(n))
            Require(again.KeyRecord(n) == first.KeyRecord(n));
        else
            Require(!again.IsDefined(n));
    }
    TIdCounter recounted;
    Require(again.Write(recounted) == written);
}

void FKeyTags(const std::vector<std::uint8_t>& stored)
{
    FKeyTagsRecord first;
    InitFKeyTagsRecord(first);
    // std::copy_n, not memcpy: an input of the selecting byte alone leaves no
    // stored bytes, and memcpy from an empty vector's null data is undefined.
    std::copy_n(stored.begin(), std::min<std::size_t>(stored.size(), kFKeyTagsLength), first);
    FKeyTagsRecord again;
    InitFKeyTagsRecord(again);
    for (int key = 0; key <= kFKeyTagCount + 1; ++key)
        SetFKeyTag(again, key, GetFKeyTag(first, key));
    for (int key = 0; key <= kFKeyTagCount + 1; ++key)
        Require(GetFKeyTag(again, key) == GetFKeyTag(first, key));
    Require(GetFKeyTag(first, 0) == 0 && GetFKeyTag(first, kFKeyTagCount + 1) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<std::uint8_t> stored(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: Passwords(stored); break;
    case 1: ArrowKeyRecord(stored); break;
    default: FKeyTags(stored); break;
    }
    return 0;
}
