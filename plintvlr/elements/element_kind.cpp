/*
 * Keeps the process-wide registry of element kinds and finds the kind for a record code, a
 * field-record type, an element's class or a tool id. Registration refuses a kind that clashes
 * with an earlier one or claims a page-structure code or the template record type, and it keeps
 * and prints the reason. Tool listeners hear of every offered tool, including the tools of kinds
 * registered after them. PageReadScope gives each outermost page read its own number.
 */
#include "plintvlr/elements/element_kind.h"

#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/element_roles.h"
#include "plintvlr/elements/size_rect.h"

#include <algorithm>
#include <cstdio>

namespace {

// Changing it affects later lookups only: listeners are not told again, so the withheld tools of
// kinds already registered never reach them.
bool offerWithheldTools = false;

bool Offered(const ElementTool& tool)
{
    return !tool.withheld || offerWithheldTools;
}

struct Registry {
    std::vector<std::unique_ptr<ElementKind>> kinds;
    std::vector<std::string> refused;
    std::vector<std::function<void(const ElementKind&, const ElementTool&)>> toolListeners;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

template <class T>
bool Contains(const std::vector<T>& values, T value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Codes the page record uses for its own structure, or codes carrying the element flag bit, cannot
// name an element kind.
bool IsPageRecordCode(std::uint8_t code)
{
    return code == kPageEndCode || code == kFieldRecordCode || code == kCommsBlockEntryCode ||
           code == kBackgroundEntryCode || (code & kElementCodeFlag) != 0;
}

// Why the kind cannot join the registered ones; empty when it can.
std::string Conflict(const ElementKind& kind)
{
    char text[160];
    if (kind.type == typeid(void) || !kind.read)
        return "it names no class or no reading maker";
    // Kinds are checked in registration order and the first clash found is reported; this keeps at
    // most one catch-all kind for codes and one for record types.
    for (const auto& other : TheRegistry().kinds) {
        if (other->type == kind.type)
            return "its class is the kind " + other->name + "'s";
        for (std::uint8_t code : kind.codes) {
            if (Contains(other->codes, code)) {
                std::snprintf(text, sizeof text, "code 0x%02X is the kind %s's", code, other->name.c_str());
                return text;
            }
        }
        for (std::uint16_t type : kind.recordTypes) {
            if (Contains(other->recordTypes, type)) {
                std::snprintf(text, sizeof text, "field-record type %u is the kind %s's", type, other->name.c_str());
                return text;
            }
        }
        if (kind.readsOtherCodes && other->readsOtherCodes)
            return "the kind " + other->name + " reads the other codes";
        if (kind.readsOtherRecordTypes && other->readsOtherRecordTypes)
            return "the kind " + other->name + " reads the other field-record types";
        for (const ElementTool& tool : kind.tools) {
            for (const ElementTool& taken : other->tools) {
                if (taken.id == tool.id) {
                    std::snprintf(text, sizeof text, "tool %u is the kind %s's", tool.id, other->name.c_str());
                    return text;
                }
            }
        }
    }
    for (std::uint8_t code : kind.codes) {
        if (IsPageRecordCode(code)) {
            std::snprintf(text, sizeof text, "code 0x%02X is not an element code", code);
            return text;
        }
    }
    if (Contains(kind.recordTypes, kTemplateRecordType))
        return "field-record type 11 is the template page reference";
    return {};
}

}  // namespace

bool RegisterElementKind(ElementKind kind)
{
    Registry& registry = TheRegistry();
    const std::string conflict = Conflict(kind);
    // A refused kind is dropped; its message stays in the refused list and goes to standard error.
    if (!conflict.empty()) {
        registry.refused.push_back("element kind " + kind.name + " refused: " + conflict);
        std::fprintf(stderr, "[plintvlr] %s\n", registry.refused.back().c_str());
        return false;
    }
    // Each kind has its own allocation, so pointers the finders return stay valid as the list
    // grows.
    registry.kinds.push_back(std::make_unique<ElementKind>(std::move(kind)));
    const ElementKind& added = *registry.kinds.back();
    for (const auto& listener : registry.toolListeners) {
        for (const ElementTool& tool : added.tools) {
            if (Offered(tool))
                listener(added, tool);
        }
    }
    return true;
}

const std::vector<std::unique_ptr<ElementKind>>& ElementKinds()
{
    return TheRegistry().kinds;
}

const std::vector<std::string>& RefusedElementKinds()
{
    return TheRegistry().refused;
}

const ElementKind* FindKindByCode(std::uint8_t code)
{
    // The element flag bit is cleared first, so a code with or without it finds the same kind.
    code &= static_cast<std::uint8_t>(~kElementCodeFlag);
    const ElementKind* other = nullptr;
    // An exact match wins at once; otherwise the result is the one kind that reads other codes, or
    // null when no kind does.
    for (const auto& kind : ElementKinds()) {
        if (Contains(kind->codes, code))
            return kind.get();
        if (kind->readsOtherCodes)
            other = kind.get();
    }
    return other;
}

const ElementKind* FindKindByRecordType(std::uint16_t type)
{
    const ElementKind* other = nullptr;
    for (const auto& kind : ElementKinds()) {
        if (Contains(kind->recordTypes, type))
            return kind.get();
        if (kind->readsOtherRecordTypes)
            other = kind.get();
    }
    return other;
}

const ElementKind* FindKindOf(const SizeRect& element)
{
    // typeid gives the element's most derived class, so a subclass of a registered class without a
    // kind of its own yields null.
    const std::type_index type = typeid(element);
    for (const auto& kind : ElementKinds()) {
        if (kind->type == type)
            return kind.get();
    }
    return nullptr;
}

void OfferWithheldTools(bool offer)
{
    offerWithheldTools = offer;
}

const ElementKind* FindKindByTool(UINT id, const ElementTool** found)
{
    for (const auto& kind : ElementKinds()) {
        for (const ElementTool& tool : kind->tools) {
            // Tool ids are unique across kinds, so the first match is the only one; a withheld
            // tool is found only while withheld tools are offered.
            if (tool.id == id && Offered(tool)) {
                if (found)
                    *found = &tool;
                return kind.get();
            }
        }
    }
    if (found)
        *found = nullptr;
    return nullptr;
}

const ElementKind* FindFunctionKeyKind()
{
    for (const auto& kind : ElementKinds()) {
        if (kind->functionKey)
            return kind.get();
    }
    return nullptr;
}

void ForEachElementTool(std::function<void(const ElementKind&, const ElementTool&)> onTool)
{
    for (const auto& kind : ElementKinds()) {
        for (const ElementTool& tool : kind->tools) {
            if (Offered(tool))
                onTool(*kind, tool);
        }
    }
    // The callback is kept so that kinds registered later reach it too; it is never removed.
    TheRegistry().toolListeners.push_back(std::move(onTool));
}

FunctionKeyElement* AsFunctionKey(SizeRect* element)
{
    // Null when the element is null or not of that class.
    return dynamic_cast<FunctionKeyElement*>(element);
}

const FunctionKeyElement* AsFunctionKey(const SizeRect* element)
{
    return dynamic_cast<const FunctionKeyElement*>(element);
}

NumberedElement* AsNumbered(SizeRect* element)
{
    return dynamic_cast<NumberedElement*>(element);
}

const NumberedElement* AsNumbered(const SizeRect* element)
{
    return dynamic_cast<const NumberedElement*>(element);
}

// --- PageReadScope --------------------------------------------------------------

namespace {

int g_readDepth = 0;
std::uint64_t g_lastWalk = 0;
std::uint64_t g_currentWalk = 0;

}  // namespace

PageReadScope::PageReadScope()
{
    // Only the outermost scope takes a new number and nested scopes share it; numbers start at 1,
    // so Current returns 0 when no read is open. Example: an outer read gets 1, a read inside it
    // also sees 1, and the next outer read gets 2.
    if (g_readDepth++ == 0)
        g_currentWalk = ++g_lastWalk;
}

PageReadScope::~PageReadScope()
{
    if (--g_readDepth == 0)
        g_currentWalk = 0;
}

std::uint64_t PageReadScope::Current()
{
    return g_currentWalk;
}

bool ToolPanelsAllow(ToolPanels panels, const Quellstor& panel)
{
    // ToolPanels::All, and any value outside the switch, allows every panel; the others need page
    // tools and, for bitmap and touch tools, bitmap support or a touch kind.
    switch (panels) {
    case ToolPanels::Graphic:
        return panel.HasPageTools();
    case ToolPanels::Bitmap:
        return panel.HasPageTools() && panel.bitmapSupport != 0;
    case ToolPanels::Touch:
        return panel.HasPageTools() && panel.GetTouchKind() != 0;
    case ToolPanels::All:
        break;
    }
    return true;
}
