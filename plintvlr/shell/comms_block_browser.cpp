/*
 * Keeps the browser's hooks in one function-local static; Set replaces them whole and Get returns
 * a reference.
 */
#include "plintvlr/shell/comms_block_browser.h"

namespace {

CommsBlockBrowserHooks& Hooks()
{
    static CommsBlockBrowserHooks hooks;
    return hooks;
}

}  // namespace

void SetCommsBlockBrowserHooks(CommsBlockBrowserHooks hooks)
{
    Hooks() = std::move(hooks);
}

const CommsBlockBrowserHooks& GetCommsBlockBrowserHooks()
{
    return Hooks();
}
