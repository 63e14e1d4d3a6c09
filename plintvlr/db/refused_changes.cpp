/*
 * Holds one count of refused changes for the whole run, increased by CountRefusedChange and read
 * by RefusedChangeCount.
 */
#include "plintvlr/db/refused_changes.h"

namespace {

// Only this file can reach it, so nothing resets it during the run.
std::uint32_t refusedChanges = 0;

}  // namespace

std::uint32_t RefusedChangeCount()
{
    return refusedChanges;
}

void CountRefusedChange()
{
    ++refusedChanges;
}
