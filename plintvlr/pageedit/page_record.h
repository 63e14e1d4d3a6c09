#pragma once
// The page record: the bytes of one graphic page (table 4) or function-key
// set (table 8). It begins with its 16-bit key; then, when present, the
// template page reference, the background colour entry and the embedded comms
// block entries; then the element records (drive-outs last, in number order);
// then the end byte 0. This turns element records into elements (the element
// factory), builds the record from a page's elements, and checks its size
// against the panel's limit. The editing model (SizeRectManager) holds the
// page; this holds its bytes.

#include "plintvlr/dataelements/ecb_elem.h"
#include "plintvlr/elements/size_rect_array.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TIdCounter;

class PageRecord {
public:
    // A graphic page of table 4, or a function-key set stored as system
    // record 111 + set index.
    static constexpr int kPageMode = 1;
    static constexpr int kKeySetMode = 5;

    // --- Reading: the element factory -------------------------------------
    // How a walk over element records ended.
    enum class WalkEnd {
        EndByte,    // at the 0 code byte (the position is on it)
        Count,      // the count of elements was taken
        RecordEnd,  // the record ended without its end byte
        Damaged,    // a record could not be read (the position is on it)
    };
    struct WalkResult {
        WalkEnd end = WalkEnd::EndByte;
        const std::uint8_t* position = nullptr;
    };
    // Reads element records from `data` (bounded by `length`). Outputs that
    // are null are not filled. count 0: up to the end byte. Recipe use counts
    // are set again when the walk ends at its end byte and `applyRecipeCounts`.
    static WalkResult ReadElements(SizeRectArray& elements, ECBElem* blocks, SizeRectArray* keys, int* templatePage,
                                   int* background, const std::uint8_t* data, std::size_t length, int count,
                                   bool keySet, bool applyRecipeCounts = true);
    // The stored record of table 4 (mode 1) or 8, read into a buffer that
    // holds every record the size check lets through; false when it cannot
    // be read.
    static bool ReadStored(int mode, std::uint32_t key, std::vector<std::uint8_t>& record);

    // --- Writing ------------------------------------------------------------
    // What a record holds besides the key.
    struct Contents {
        int mode = kPageMode;
        int templatePage = 0;
        // The background colour index; 0 writes no colour entry.
        int background = 0;
        // Written only in mode 1 and only with elements.
        const ECBElem* blocks = nullptr;
        const SizeRectArray* elements = nullptr;
        // What an earlier load could not read, written back after everything else.
        const std::vector<std::uint8_t>* unreadTail = nullptr;
    };
    // Builds the record; the usage counter gets the elements' recipe use.
    // False, after the page-size message, when the record would reach the
    // limit: nothing is written past the limit, and `record` is then no record.
    static bool Build(std::uint32_t key, const Contents& contents, std::vector<std::uint8_t>& record,
                      TIdCounter& usage);

    // --- The size check -----------------------------------------------------
    // The largest record size (without the end byte it must stay below it)
    // on the open project's panel, for a page with or without a template.
    static int SizeLimit(int templatePage);
    // The page-size message naming the limit.
    static void ShowTooLarge(int limit);
};
