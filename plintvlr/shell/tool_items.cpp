/*
 * Picks the tool-bar items to show and turns each into a gadget, with command 0 marking a
 * separator. A button is shown only when IsCommandProvided reports that its command is provided.
 * RegisterToolBarPictures registers each embedded "tool<id>.xpm" picture under its id. It then
 * registers the pictures element kinds bring for their tools, which replace any shell picture with
 * the same id.
 */
#include "plintvlr/shell/tool_items.h"

#include "plintvlr/elements/element_kind.h"
#include "plintvlr/shell/command_registry.h"
#include "platform/base/embedded_file.h"
#include "platform/ui/button_gadget.h"
#include "platform/ui/resources.h"

#include <algorithm>
#include <charconv>
#include <string_view>

std::span<const EmbeddedFile> ToolBarPictureFiles();

namespace {

constexpr int kSeparatorSize = 6;

bool IsSeparator(const TToolItem& item)
{
    return item.command == 0;
}

}  // namespace

std::vector<std::size_t> ProvidedToolItems(std::span<const TToolItem> items)
{
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (IsSeparator(items[i])) {
            // A separator is kept only right after a kept button. For [sep, A, sep, sep,
            // unprovided B, C], positions 1, 2 and 5 are kept.
            if (!kept.empty() && !IsSeparator(items[kept.back()]))
                kept.push_back(i);
        } else if (IsCommandProvided(items[i].command)) {
            kept.push_back(i);
        }
    }
    // This drops a separator left trailing because every button after it was dropped.
    if (!kept.empty() && IsSeparator(items[kept.back()]))
        kept.pop_back();
    return kept;
}

bool AnyToolProvided(std::span<const TToolItem> items)
{
    return std::any_of(items.begin(), items.end(),
                       [](const TToolItem& item) { return !IsSeparator(item) && IsCommandProvided(item.command); });
}

TGadget* MakeToolGadget(const TToolItem& item)
{
    if (IsSeparator(item))
        return new TSeparatorGadget(kSeparatorSize);
    return new TButtonGadget(TResId(item.bitmap), static_cast<int>(item.command));
}

namespace {

// A picture named after its bitmap id, "tool<id>.xpm": the id, or 0.
int ToolPictureId(std::string_view name)
{
    constexpr std::string_view prefix = "tool";
    if (!name.starts_with(prefix))
        return 0;
    name.remove_prefix(prefix.size());
    int id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    // At least one digit must come first, followed by exactly ".xpm": "tool42.xpm" gives 42, while
    // "tool.xpm" and "tool42x.xpm" give 0.
    return error == std::errc() && end != name.data() && std::string_view(end) == ".xpm" ? id : 0;
}

void RegisterKindToolPicture(const ElementKind& kind, const ElementTool& tool)
{
    for (const EmbeddedFile& file : kind.toolBarPictures) {
        if (ToolPictureId(file.name) == static_cast<int>(tool.id))
            RegisterBitmapResource(TResId(static_cast<int>(tool.id)), file.data, file.size);
    }
}

}  // namespace

void RegisterToolBarPictures()
{
    for (const EmbeddedFile& file : ToolBarPictureFiles()) {
        if (const int id = ToolPictureId(file.name))
            RegisterBitmapResource(TResId(id), file.data, file.size);
    }
    // The pictures an element kind brings for its tools' buttons, over the
    // shell's of the same id, for the kinds registered so far and later.
    static bool listening = false;
    // On a later call the shell's pictures have just been registered again over the kinds' ones.
    // Registering the kinds' pictures again puts them back on top without hooking
    // ForEachElementTool a second time.
    if (listening) {
        for (const auto& kind : ElementKinds()) {
            for (const ElementTool& tool : kind->tools)
                RegisterKindToolPicture(*kind, tool);
        }
        return;
    }
    listening = true;
    ForEachElementTool(RegisterKindToolPicture);
}
