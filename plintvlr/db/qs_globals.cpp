/*
 * Holds the program-wide settings object and the profile and record handling around it. The
 * database object lives in owned_, but every access goes through database_, which NewDatabase
 * repoints and DatabaseOverride redirects for a scope and then restores. LoadSettings runs at
 * start-up: it reads the transfer bytes, tidies leftover folders, and then reopens the project
 * that the "DATABASE" section names. When that fails and there is no main window, it falls back to
 * a new DEFAULT project. ReloadProjectData follows every opening, recording the project in the
 * profile and loading its lists and bitmap styles.
 */
#include "plintvlr/db/qs_globals.h"

#include "platform/base/paths.h"
#include "platform/base/profile.h"
#include "platform/base/little_endian.h"
#include "plintvlr/base/main_window.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/quellstor.h"

#include <cstdio>
#include <cstring>

qsGlobals _QSglobals;

namespace {

constexpr const char* kStylesProfile = "styles.cfg";
constexpr const char* kStylesSection = "BW_BUTTONS";
// LoadStyleBitmaps tries the keys of styles 0 to 19 for each prefix.
constexpr int kStyleCount = 20;
constexpr PanelPoint kDefaultStylePoint{50, 50};

// The five transfer keys with their defaults, in the order of the bytes.
struct TransferKey {
    int keyId;
    int defaultValue;
};
// Index i matches transfer_[i]; the second value is used when the profile lacks the key.
constexpr TransferKey kTransferKeys[5] = {
    {kStrKeyBaud, 8}, {kStrKeyParity, 1}, {kStrKeyStopBits, 1}, {kStrKeyCharBits, 3}, {kStrKeyPort, 1},
};

std::string ProfileFile()
{
    return Str(kStrProfileFileName);
}

// Splits "a.bmp, b.bmp,c.bmp" into four names; blanks and tabs before a
// name are skipped, each name keeps at most 79 characters.
void SplitStyleFiles(const std::string& value, std::string (&names)[4])
{
    // "a.bmp, b.bmp" gives "a.bmp", "b.bmp", "" and ""; blanks before a comma stay in the name.
    std::size_t at = 0;
    for (std::string& name : names) {
        name.clear();
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
            ++at;
        std::size_t comma = value.find(',', at);
        std::size_t end = comma == std::string::npos ? value.size() : comma;
        name = value.substr(at, end - at < 79 ? end - at : 79);
        // After the last comma, at jumps to the end, so the remaining names stay empty.
        at = comma == std::string::npos ? value.size() : comma + 1;
    }
}

}  // namespace

// database_ starts at the owned object, so GetDatabase has an object before any project is opened.
qsGlobals::qsGlobals() : owned_(std::make_unique<adatabase>()), database_(owned_.get()) {}

qsGlobals::~qsGlobals() = default;

std::string qsGlobals::GetProgramDirectory() const
{
    // The fallback is not stored here; LoadSettings stores it.
    return programDirectory_.empty() ? ProgramFolder() : programDirectory_;
}

void qsGlobals::SetTransferSettings(BYTE baud, BYTE parity, BYTE stopBits, BYTE charBits, BYTE port)
{
    transfer_ = {baud, parity, stopBits, charBits, port};
}

void qsGlobals::GetTransferSettings(BYTE& baud, BYTE& parity, BYTE& stopBits, BYTE& charBits, BYTE& port) const
{
    baud = transfer_[0];
    parity = transfer_[1];
    stopBits = transfer_[2];
    charBits = transfer_[3];
    port = transfer_[4];
}

int qsGlobals::GetPanelLimit(int panelType, int kind)
{
    // Kinds 6 and 10 are fixed for every panel type. Only the kinds in the switch ask the panel
    // type, and any other kind gives 1.
    if (kind == 6)
        return 100;
    if (kind == 10)
        return 1;
    Quellstor qs(panelType);
    switch (kind) {
    case 0: return qs.GetMaxCommsBlocks();
    case 1: return qs.GetMaxPages();
    case 2: return qs.GetMaxAnalogTags();
    case 3: return qs.GetMaxDigitalTags();
    case 4: return qs.GetMaxOverviewGroups();
    case 7: return qs.GetMaxPanelRegister();
    case 8: return qs.GetInternalRegisterCount();
    case 9: return qs.GetMaxPanelBit();
    default: return 1;
    }
}

void qsGlobals::WriteProjectSettings()
{
    const std::string file = ProfileFile();
    const std::string section = Str(kStrSectionDatabase);
    // The name is cut to 32 characters before it is written.
    const std::string name = GetDatabase().GetName().substr(0, 32);
    // The name and its folder are one write, on the disk when this returns.
    WritePrivateProfileKeysDurably(
        section.c_str(),
        {{Str(kStrKeyDatabaseName), name.c_str()}, {Str(kStrKeyDatabasePath), projectDirectory_.c_str()}},
        file.c_str());
}

void qsGlobals::WriteSettings()
{
    // Writes the project section first, then each transfer byte as a decimal number under its key
    // (a baud code of 8 becomes "8"), then the project info the database keeps.
    WriteProjectSettings();
    const std::string file = ProfileFile();
    const std::string section = Str(kStrSectionTransfer);
    for (std::size_t i = 0; i < transfer_.size(); ++i) {
        const std::string value = std::to_string(transfer_[i]);
        WritePrivateProfileString(section.c_str(), Str(kTransferKeys[i].keyId), value.c_str(), file.c_str());
    }
    GetDatabase().SaveProjectInfo();
}

int qsGlobals::LoadSettings()
{
    if (programDirectory_.empty())
        programDirectory_ = ProgramFolder();
    // One snapshot of the profile serves every read below.
    const ProfileSnapshot profile(ProfileFile().c_str());

    // The transfer settings are read whatever becomes of the project, so a
    // later save writes back what the engineer set, not zeros.
    const std::string transferSection = Str(kStrSectionTransfer);
    BYTE values[5];
    for (std::size_t i = 0; i < transfer_.size(); ++i)
        values[i] = static_cast<BYTE>(
            profile.GetInt(transferSection.c_str(), Str(kTransferKeys[i].keyId), kTransferKeys[i].defaultValue));
    SetTransferSettings(values[0], values[1], values[2], values[3], values[4]);

    // What a command that replaces a project's folder left when the program
    // was stopped is put right before any project is opened or listed.
    adatabase::TidyLeftoverFolders();

    // The buffer has room for nine characters and the NUL; the name is checked with
    // IsValidProjectName before anything is looked up.
    char name[10] = {};
    const std::string section = Str(kStrSectionDatabase);
    profile.GetString(section.c_str(), Str(kStrKeyDatabaseName), "", name, sizeof name);
    if (name[0] == '\0' || !IsValidProjectName(name))
        return 0;
    adatabase& db = GetDatabase();
    if (!db.ProjectExists(name))
        return 0;
    // 1 only when the named project opens.
    if (db.OpenProject(name))
        return 1;
    db.Close();
    // With a main window the failure ends here with no project open. Only a start without one
    // falls back to a default project.
    if (GetMainWindowHandle())
        return 0;

    // The free name is asked of the old object, before NewDatabase destroys it.
    const std::string fallback = FirstFreeDefaultName(db);
    if (fallback.empty())
        return 0;
    // NewDatabase destroys the object that db refers to, so only fresh is used from here on.
    adatabase& fresh = NewDatabase();
    if (!fresh.Create(fallback) || !fresh.OpenProject(fallback)) {
        fresh.Close();
        return 0;
    }
    return 1;
}

void qsGlobals::ReloadProjectData()
{
    adatabase& db = GetDatabase();
    // Every opening of a project comes here (a start, New, Open, Open DTB
    // File, Save As): the profile names the project open now at once, so
    // that whatever ends the program, a kill included, its next start opens
    // this project and says what its opening had to put right.
    if (db.IsOpen())
        WriteProjectSettings();
    // Both lists load even with no project open. The recipe groups reload only when a main window
    // exists and the hook is set.
    ProjectHooks& hooks = GetProjectHooks();
    GetCbList().Load(db);
    GetOvList().Load(db);
    if (GetMainWindowHandle() && hooks.reloadRecipeGroups)
        hooks.reloadRecipeGroups(db);
    ProjectBitmapLibrary* bitmaps = hooks.bitmapLibrary;
    // Without a bitmap library, the style bitmaps are left alone.
    if (!bitmaps)
        return;
    // Cleared before loading, so the previous project's styles do not remain.
    bitmaps->ClearAll();
    bitmaps->Load();
    Quellstor qs(db.GetPanelType());
    // Style bitmaps load only for panel types that use them outside the large memory model. The
    // built-in style from styles\bw00_0.bmp to bw00_3.bmp in the program folder comes first, then
    // the 'S' styles of styles.cfg.
    if (qs.UsesStyleBitmaps() && !qs.IsLargeMemoryModel()) {
        const std::string program = GetProgramDirectory();
        std::string files[4];
        for (int i = 0; i < 4; ++i)
            files[i] = JoinPath(program, "styles\\bw00_" + std::to_string(i) + ".bmp");
        int style = bitmaps->AddStyleFromFiles(files);
        // A negative index means the style was not added; its points are then not set.
        if (style >= 0)
            bitmaps->SetStylePoints(style, kDefaultStylePoint, kDefaultStylePoint);
        LoadStyleBitmaps(kStylesProfile, 'S');
    }
}

void qsGlobals::LoadStyleBitmaps(const char* profile, char prefix)
{
    ProjectBitmapLibrary* bitmaps = GetProjectHooks().bitmapLibrary;
    if (!bitmaps)
        return;
    const std::string program = GetProgramDirectory();
    // Up to forty keys: the file is read once.
    const ProfileSnapshot styles(profile);
    for (int i = 0; i < kStyleCount; ++i) {
        // Prefix 'S' with i = 3 gives the keys "S3Bmps" and "S3Centers".
        const std::string stem = std::string(1, prefix) + std::to_string(i);
        char value[320] = {};
        styles.GetString(kStylesSection, (stem + "Bmps").c_str(), "", value, sizeof value);
        // A missing or empty key skips that style.
        if (value[0] == '\0')
            continue;
        std::string files[4];
        SplitStyleFiles(value, files);
        // Relative names are taken from the program folder; empty names stay empty.
        for (std::string& file : files)
            if (!file.empty() && !IsAbsolutePath(file))
                file = JoinPath(program, file);
        int style = bitmaps->AddStyleFromFiles(files);
        // The first style that cannot be added ends the loop, so later keys are not read.
        if (style < 0)
            break;
        char centers[80] = {};
        styles.GetString(kStylesSection, (stem + "Centers").c_str(), "", centers, sizeof centers);
        int p[4] = {50, 50, 50, 50};
        // sscanf leaves 50 in every number it does not reach: "10,20" gives the points (10,20) and
        // (50,50).
        if (centers[0] != '\0')
            std::sscanf(centers, "%d,%d,%d,%d", &p[0], &p[1], &p[2], &p[3]);
        bitmaps->SetStylePoints(style, {p[0], p[1]}, {p[2], p[3]});
    }
}

int qsGlobals::SetStartupFlag(int value)
{
    std::uint8_t record[3];
    // The record holds its own number as a 16-bit little-endian value, followed by the value's low
    // byte.
    PutLe16(record, kRecStartupFlag);
    record[2] = static_cast<std::uint8_t>(value);
    // Returns what PutSystemRecord returns.
    return GetDatabase().PutSystemRecord(kRecStartupFlag, record, sizeof record);
}

int qsGlobals::GetStartupFlag()
{
    std::uint8_t record[16] = {};
    // length goes in as the buffer size and comes back as the record's length.
    std::uint16_t length = sizeof record;
    // -1 when the record cannot be read or is too short to hold the flag byte at index 2.
    if (GetDatabase().GetSystemRecord(kRecStartupFlag, record, length) != DF_OK || length < 3)
        return -1;
    return record[2];
}

adatabase& qsGlobals::NewDatabase()
{
    // The old object is destroyed, and so closed, before the new one is built; references to it
    // become invalid.
    owned_.reset();
    owned_ = std::make_unique<adatabase>();
    database_ = owned_.get();
    return *database_;
}

qsGlobals::DatabaseOverride::DatabaseOverride(qsGlobals& globals, adatabase& db)
    : globals_(globals), previous_(globals.database_)
{
    // previous_ is taken first, so overrides nested in scopes restore in reverse order.
    globals_.database_ = &db;
}

qsGlobals::DatabaseOverride::~DatabaseOverride()
{
    globals_.database_ = previous_;
}

std::string FirstFreeDefaultName(adatabase& db)
{
    const std::string base = "DEFAULT";
    // Numbers 0 to 65534 are tried; at most five digits leave at least "DEF", so 12345 gives
    // "DEF12345".
    for (int n = 0; n < 65535; ++n) {
        const std::string number = std::to_string(n);
        const std::string name = base.substr(0, 8 - number.size()) + number;
        if (!db.ProjectExists(name))
            return name;
    }
    // Every number names a project already.
    return {};
}
