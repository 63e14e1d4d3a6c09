#include "qstrans/panel_family.h"

#include "qstrans/panel_file.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace {

// What the transfer program knows of one panel type. The defaults are those
// of a type it knows nothing of.
struct Family {
    // The model name messages show.
    const char* modelName = "Unknown";
    // The system software command files' code; one per hardware family, so
    // the families split where their protocol files do (15 to 18 against 19
    // to 24, the second revisions 25 and 26).
    const char* commandPrefix = "";
    // The protocol file extensions the panel takes (upper case).
    CProtocolExtensions takes{"", "", ""};
    // The extensions of the protocol files a database names (lower case):
    // Comm 1 in a database of version 3.3 or later, Comm 1 before it, Comm 2.
    const char* comm1File = "???";
    const char* comm1FileBefore33 = "???";
    const char* comm2File = "???";
    bool largeUpload = false;
    bool smallFrames = false;
    bool answersEndFrame = false;
    // The filter of the Comm 1 protocol file dialog (1-based) that shows
    // the panel's files: p1e, pcd, pcg or pcr.
    int protocolFilter = 3;
    // The type a panel that reports this one is taken for; 0: itself.
    int takenFor = 0;
    // The type whose databases the panel also runs; 0: none.
    int runsDatabasesOf = 0;
    // A database of the type goes only to a panel that has said its type.
    bool databaseNeedsPanelType = false;
};

constexpr CProtocolExtensions kPck{"PCK", "PCK", ""};
constexpr CProtocolExtensions kExe{"EXE", "EXE", "EXE"};
constexpr CProtocolExtensions kP1e{"P1E", "PCE", "P2E"};
constexpr CProtocolExtensions kP1eRev2{"P1E", "P1E", "P2E"};

constexpr Family Graphic(const char* name, const char* prefix, CProtocolExtensions takes, bool largeUpload)
{
    return {.modelName = name, .commandPrefix = prefix, .takes = takes, .largeUpload = largeUpload};
}

// The RTB and SWA Q panels and their second revisions.
constexpr Family P1e(const char* name, const char* prefix, bool largeUpload, int runsDatabasesOf = 0)
{
    const bool revision2 = runsDatabasesOf != 0;
    return {.modelName = name,
            .commandPrefix = prefix,
            .takes = revision2 ? kP1eRev2 : kP1e,
            .comm1File = "p1e",
            .comm1FileBefore33 = revision2 ? "p1e" : "pce",
            .comm2File = "p2e",
            .largeUpload = largeUpload,
            .protocolFilter = 1,
            .runsDatabasesOf = runsDatabasesOf,
            .databaseNeedsPanelType = revision2};
}

// A text panel takes one protocol file, on both ports, and its databases go
// only to a panel that has said its type.
constexpr Family TextPanel(const char* name, const char* prefix, const char* takes, const char* file, int filter)
{
    return {.modelName = name,
            .commandPrefix = prefix,
            .takes = {takes, takes, ""},
            .comm1File = file,
            .comm1FileBefore33 = file,
            .comm2File = file,
            .protocolFilter = filter,
            .databaseNeedsPanelType = true};
}

// The K and M text panels (15 to 18): large uploads, downloads in small
// frames.
constexpr Family Pcg(const char* name)
{
    Family family = TextPanel(name, "QSG", "PCG", "pcg", 3);
    family.largeUpload = true;
    family.smallFrames = true;
    return family;
}

// The L, N and P text panels (19 to 24): the end frame is answered.
constexpr Family Pcr(const char* name)
{
    Family family = TextPanel(name, "QSL", "PCR", "pcr", 4);
    family.answersEndFrame = true;
    return family;
}

constexpr std::array<Family, kPanelTypeCount> kFamilies = {{
    {},
    Graphic("QSK", "QSK", kPck, false),
    Graphic("D+", "QSK", kPck, false),
    Graphic("QSRTC", "", {"", "", ""}, false),
    Graphic("QSSWAV", "QSK", kPck, false),
    Graphic("QSSWBV", "QSW", kExe, true),
    {.modelName = "Old F", .largeUpload = true, .takenFor = 8},
    Graphic("QSH", "QSH", {"P1H", "PCH", "P2H"}, false),
    Graphic("QSUXYA", "QSW", kExe, true),
    P1e("QSRTB", "QSE", false),
    Graphic("QSUXYC", "QSW", kExe, true),
    {.modelName = "QSRTA",
     .commandPrefix = "QSD",
     .takes = {"PCD", "PCD", ""},
     .comm1File = "pcd",
     .comm1FileBefore33 = "pcd",
     .comm2File = "pcd",
     .protocolFilter = 2},
    {.modelName = "Custom Keypad", .largeUpload = true},
    Graphic("QSUXYA Expanded", "QSW", kExe, true),
    P1e("QSSWAQ", "QSE", true),
    Pcg("QSMA"),
    Pcg("QSKA"),
    Pcg("QSMB"),
    Pcg("QSKB"),
    Pcr("QSLA"),
    Pcr("QSNA"),
    Pcr("QSPA"),
    Pcr("QSLB"),
    Pcr("QSNB"),
    Pcr("QSPB"),
    P1e("QSRTBRev2", "QSR", false, 9),
    P1e("QSSWAQRev2", "QSR", true, 14),
}};

const Family& FamilyOf(int panelType)
{
    static constexpr Family unknown;
    if (panelType < 0 || panelType >= kPanelTypeCount)
        return unknown;
    return kFamilies[static_cast<std::size_t>(panelType)];
}

const char* ProtocolExtension(int comm, int panelType, bool atLeast33)
{
    const Family& family = FamilyOf(panelType);
    if (comm != 1)
        return family.comm2File;
    return atLeast33 ? family.comm1File : family.comm1FileBefore33;
}

}  // namespace

std::string ProtocolFileName(int comm, std::uint16_t protocol, int panelType, bool atLeast33)
{
    if (protocol == CPanelFile::kNoProtocol || protocol == 0xFFFF)
        return {};
    char number[16];
    std::snprintf(number, sizeof number, protocol > 99 ? "%03u" : "%02u", static_cast<unsigned>(protocol));
    std::string name = std::string(number) + "." + ProtocolExtension(comm, panelType, atLeast33);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string CommandFilePrefix(int panelType)
{
    return FamilyOf(panelType).commandPrefix;
}

const char* PanelModelName(int panelType)
{
    return FamilyOf(panelType).modelName;
}

CProtocolExtensions ProtocolExtensions(int panelType)
{
    return FamilyOf(panelType).takes;
}

bool HasLargeUpload(int panelType)
{
    return FamilyOf(panelType).largeUpload;
}

bool HasSmallFrames(int panelType)
{
    return FamilyOf(panelType).smallFrames;
}

bool AnswersEndFrame(int panelType)
{
    return FamilyOf(panelType).answersEndFrame;
}

int ProtocolFilterIndex(int panelType)
{
    return FamilyOf(panelType).protocolFilter;
}

int TypeTakenFor(int reported)
{
    const int takenFor = FamilyOf(reported).takenFor;
    return takenFor ? takenFor : reported;
}

int RunsDatabasesOf(int panelType)
{
    return FamilyOf(panelType).runsDatabasesOf;
}

bool DatabaseNeedsPanelType(int panelType)
{
    return FamilyOf(panelType).databaseNeedsPanelType;
}
