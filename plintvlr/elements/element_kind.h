#pragma once
// What the page editor knows of each element kind, from one description that
// the kind registers once at start-up: how its records are recognised and
// read, the drawing tools that place it, the pictures and cursors they show,
// and the rules that placing and pasting keep for it. The page reader, the
// canvas's tools, the tool bar's commands and the z-order dialog's pictures
// all come from these descriptions, so a new kind is its own files and one
// registration, with no edit to the page editor.

#include "platform/base/embedded_file.h"
#include "platform/base/win_types.h"
#include "platform/base/geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

class SizeRect;

// Code bytes of the page record that are not element codes of their own.
inline constexpr std::uint8_t kPageEndCode = 0x00;
inline constexpr std::uint8_t kFieldRecordCode = 0x1F;
inline constexpr std::uint8_t kCommsBlockEntryCode = 0x12;
inline constexpr std::uint8_t kBackgroundEntryCode = 0x3A;
// Field records of this type are the page's template reference.
inline constexpr std::uint16_t kTemplateRecordType = 11;
// Bit 6 of a code byte is a flag of the element's own record.
inline constexpr std::uint8_t kElementCodeFlag = 0x40;

// What the page reader knows when it makes an element to read a record.
struct ElementReadContext {
    // The record is a function-key set (table 8) rather than a graphic page.
    bool keySet = false;
    // The record's code byte (bit 6 clear) and, for a field record, its type.
    std::uint8_t code = 0;
    std::uint16_t recordType = 0;
};

// A page being read: the page reader holds one for its walk over a record.
// What elements take from the project while they are read (a message
// display's texts) cannot change during the walk, so a kind may take it once
// per walk rather than once per element. Walks inside a walk (a group's
// members) belong to the outer one.
class PageReadScope {
public:
    PageReadScope();
    ~PageReadScope();
    PageReadScope(const PageReadScope&) = delete;
    PageReadScope& operator=(const PageReadScope&) = delete;

    // The walk in progress, numbered from 1 in the process's life; 0 while no
    // page is being read.
    static std::uint64_t Current();
};

// What a drawing tool builds its element from: the two snapped corners (for a
// kind placed on touch cells, the touch rectangle) and, for a numbered kind,
// the lowest free number.
struct ElementPlacement {
    TPoint a;
    TPoint b;
    int number = 0;
};

using ElementReadMaker = std::function<std::unique_ptr<SizeRect>(const ElementReadContext&)>;
using ElementPlaceMaker = std::function<std::unique_ptr<SizeRect>(const ElementPlacement&)>;

class Quellstor;

// The panels on which a tool is offered, by what the panel model can do.
enum class ToolPanels {
    All,        // every panel
    Graphic,    // those with the page tools (Quellstor::HasPageTools)
    Bitmap,     // those of them that show bitmaps
    Touch,      // those of them with a touch screen
};

// Whether a tool of these panels is offered on the panel.
bool ToolPanelsAllow(ToolPanels panels, const Quellstor& panel);

struct ElementTool {
    UINT id = 0;
    // The canvas's cursor while the tool is chosen: a cursor picture
    // "<cursor>.xpm", the kind's own or one of the page editor's.
    std::string cursor;
    ToolPanels panels = ToolPanels::All;
    // Null for a tool the canvas draws in steps of its own (the polyline).
    ElementPlaceMaker place;
    // Its button on the graphics tool bar: the tool-level group that shows it
    // (0 to 3; -1: no button) and its place among the bar's rows, which the
    // bar's own buttons share (graph_tool_bar.cpp lists them). The button's
    // picture is "tool<id>.xpm", the kind's own or one of the shell's.
    int barGroup = -1;
    int barPlace = 0;
    // A tool whose element has no property sheet yet: its kind still reads
    // and writes its records, but the canvas, the menu and the tool bar do not
    // offer a tool that would place an element nobody can edit.
    bool withheld = false;
};

// A refusal the engineer is shown: a string-table text with its caption.
struct ElementRefusal {
    int text = 0;
    int caption = 0;
    UINT icon = 0;
};

struct ElementKind {
    // For messages about the registration itself.
    std::string name;
    // The class of the kind's elements (as `typeid` gives it).
    std::type_index type = typeid(void);

    // --- Records ---------------------------------------------------------
    // The code bytes (bit 6 clear) that begin the kind's records; or, with
    // the code 0x1F, the field-record types.
    std::vector<std::uint8_t> codes;
    std::vector<std::uint16_t> recordTypes;
    // Reads records of every code no kind names (one kind at most), or of
    // every field-record type no kind names (one kind at most).
    bool readsOtherCodes = false;
    bool readsOtherRecordTypes = false;
    // The default element that then reads its own record.
    ElementReadMaker read;

    // --- Tools and pictures ----------------------------------------------
    std::vector<ElementTool> tools;
    // The type words its elements answer to `GetTypeName`; each has a
    // picture "<word>.xpm" in the z-order dialog.
    std::vector<std::string> typeNames;
    // Pictures, cursors and tool-bar pictures the kind brings itself; the
    // page editor's and the shell's own are found by the same names.
    std::span<const EmbeddedFile> pictures;
    std::span<const EmbeddedFile> cursors;
    std::span<const EmbeddedFile> toolBarPictures;

    // --- Placing and pasting ---------------------------------------------
    // Most elements of the kind on one page (0: no limit), and the refusal.
    int maxPerPage = 0;
    ElementRefusal tooMany;
    // Elements numbered 1..maxNumber on a page: a placed or pasted one takes
    // the lowest free number, and the page record holds them last, in number
    // order (their records hold no number: reading numbers them in order).
    // The elements answer the NumberedElement interface.
    int maxNumber = 0;
    ElementRefusal noFreeNumber;
    // Placed on whole touch cells and never overlapping another touch region.
    bool onTouchCells = false;
    // A pasted element is grown to its smallest size (`GetMinSize`).
    bool pasteGrowsToMinSize = false;
    // On a panel without touch cells, whether a pasted element can go onto
    // the page (a push button needs its style in the project); one that
    // cannot is left out without a message. Empty: every one can.
    std::function<bool(const SizeRect&)> pastableWithoutCells;
    // Function keys: off the page, held per key number; the elements answer
    // the FunctionKeyElement interface.
    bool functionKey = false;
    // The main tag is an operator-write address (bit kind 01 below 10000, a
    // register as bit 14 with its number plus 10000) rather than a tag.
    bool mainTagIsWriteAddress = false;
    // The element's place comes from its stored record (`HasStoredPlace`):
    // loading leaves it where the record puts it.
    std::function<bool(const SizeRect&)> hasStoredPlace;

    // --- Saving ----------------------------------------------------------
    // For a kind whose element can hold more than its record may store:
    // whether this element cannot be written however much room the page
    // has, and the refusal the page save then shows instead of the page-size
    // message (its text a format taking the element's number in the page
    // report).
    std::function<bool(const SizeRect&)> unstorable;
    ElementRefusal unstorableRefusal;
};

// Registers a kind. Refused (false, with the reason on stderr and in
// `RefusedElementKinds`) when it has no class or no reading maker, when a
// code or field-record type is another kind's or the page record's own, when
// one of its tools is another kind's, or when its class is registered.
bool RegisterElementKind(ElementKind kind);

// Every registered kind, in registration order.
const std::vector<std::unique_ptr<ElementKind>>& ElementKinds();
// Why each refused registration was refused, one line each.
const std::vector<std::string>& RefusedElementKinds();

// The kind whose records begin with this code (bit 6 ignored); for a code no
// kind names, the kind that reads other codes; null when none does. Not for
// the code 0x1F.
const ElementKind* FindKindByCode(std::uint8_t code);
// The kind of a field-record type, or the kind that reads other types.
const ElementKind* FindKindByRecordType(std::uint16_t type);
// The kind of an element's class; null for a class no kind registered.
const ElementKind* FindKindOf(const SizeRect& element);
// The kind with that tool, and the tool; nulls when none.
const ElementKind* FindKindByTool(UINT tool, const ElementTool** found = nullptr);

// Whether withheld tools are offered all the same: the page editor's tests
// place every kind. Off in the program.
void OfferWithheldTools(bool offer);
// The function-key kind, if one is registered.
const ElementKind* FindFunctionKeyKind();

// Calls `onTool` for every registered tool now and for every tool
// registered later, so a window that offers tools sees them all whatever the
// order of the start-up registrations.
void ForEachElementTool(std::function<void(const ElementKind&, const ElementTool&)> onTool);
