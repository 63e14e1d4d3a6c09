// Creating and opening a project: its folder and lock, the journal a
// stopped command left, each table's file, and whether the project can be
// written at all (the read-only state and its reason).
#include "plintvlr/db/adatabase.h"

#include "plintvlr/db/download_image.h"

#include "platform/base/file_error.h"
#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "platform/base/paths.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase_parts.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/journal_string_ids.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/db/protocol_info_file.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/db/v3_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace adatabase_detail {

// An advisory lock on a project folder, so that two copies of the program
// never write one project at once. The descriptor of the locked folder, or
// kLockHeld (another holder; the engineer is told, when `tell`) or
// kLockUnsupported (the folder or its file system cannot be locked: carry
// on unguarded, the file operations that follow report a folder that
// cannot be used).
int LockFolder(const std::string& folder, bool tell)
{
    int fd = ::open(ResolvePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return kLockUnsupported;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    if (!held)
        return kLockUnsupported;
    if (!tell)
        return kLockHeld;
    const std::string project = folder.substr(folder.find_last_of('/') + 1);
    char text[512];
    std::snprintf(text, sizeof text, Str(kStrProjectInUseText), project.c_str());
    TellEngineer({text, Str(kStrProjectInUse)});
    return kLockHeld;
}

void UnlockFolder(int fd)
{
    if (fd < 0)
        return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

}  // namespace adatabase_detail

using namespace adatabase_detail;

bool adatabase::ProjectExists(std::string_view name)
{
    if (!IsValidProjectName(name))
        return false;
    const std::string folder = ProjectFolderFor(name);
    if (!DirExists(folder))
        return false;
    if (FileExists(JoinPath(folder, TableFileName(kTableSystem))))
        return true;
    // A project of the previous file generation is converted in place.
    if (FileExists(JoinPath(folder, kOldSystemFile)))
        return ConvertOldDatabase(folder, folder) == 0;
    return false;
}

bool adatabase::PrepareFolder(std::string_view name, std::string& folder)
{
    if (!IsValidProjectName(name))
        return false;
    const std::string dbase = JoinPath(_QSglobals.GetProgramDirectory(), "DBASE");
    errno = 0;
    if (!DirExists(dbase) && !MakeDir(dbase)) {
        openProblem_ = FileErrorText(dbase, errno ? errno : EIO);
        return false;
    }
    folder = ProjectFolderFor(name);
    if (!DirExists(folder) && !MakeDir(folder)) {
        openProblem_ = FileErrorText(folder, errno ? errno : EIO);
        return false;
    }
    folder = ResolveProgramPath(folder);
    return true;
}

bool adatabase::CompleteTables(std::string_view name)
{
    const std::string folder = ProjectFolderFor(name);
    return IsValidProjectName(name) && DirExists(folder) && CreateTableFiles(folder);
}

bool adatabase::CreateTableFiles(const std::string& folder, std::string* problem)
{
    for (int table : kProjectTables) {
        const std::string path = JoinPath(folder, TableFileName(table));
        errno = 0;
        if (!FileExists(path) && DfCreate(path) != DF_OK) {
            if (problem)
                *problem = FileErrorText(path, errno ? errno : EIO);
            return false;
        }
    }
    return true;
}

bool adatabase::HoldsLockOn(const std::string& folder) const
{
    return lockFd_ >= 0 && lockFolder_ == folder;
}

bool adatabase::TakeLock(const std::string& folder)
{
    if (HoldsLockOn(folder))
        return true;
    int fd = LockFolder(folder);
    if (fd == kLockHeld)
        return false;
    ReleaseLock();
    lockFd_ = fd;
    lockFolder_ = folder;
    return true;
}

void adatabase::ReleaseLock()
{
    UnlockFolder(lockFd_);
    lockFd_ = -1;
    lockFolder_.clear();
}

int adatabase::CreateProject(std::string_view name)
{
    openProblem_.clear();
    std::string folder;
    if (!PrepareFolder(name, folder))
        return 0;
    // Held only while the defaults are written, unless this object has the
    // project open already.
    const int creationLock = HoldsLockOn(folder) ? kLockUnsupported : LockFolder(folder);
    if (creationLock == kLockHeld)
        return 0;
    // The tables the defaults are written to, closed again once they are.
    bool tagsOpened = false;
    auto closeTables = [&] {
        for (int table : {kTableSystem, kTableAnalogTags}) {
            if (table == kTableAnalogTags && !tagsOpened)
                continue;
            DfClose(handles_[table]);
            Hold(table, -1);
        }
    };
    auto fail = [&] {
        closeTables();
        UnlockFolder(creationLock);
        return 0;
    };

    _QSglobals.SetProjectDirectory(folder);
    SetFolder(folder);
    readOnly_ = false;
    if (!CreateTableFiles(folder, &openProblem_))
        return fail();
    name_ = std::string(name.substr(0, 32));
    DfClose(handles_[kTableSystem]);
    errno = 0;
    Hold(kTableSystem, DfOpen(TablePath(kTableSystem)));
    if (handles_[kTableSystem] < 0) {
        openProblem_ = FileErrorText(TablePath(kTableSystem), errno ? errno : EIO);
        return fail();
    }

    // The defaults are one command: one journal and one wait for the disk
    // for all of them, and a power failure leaves all or none.
    TableCommand command(*this);
    auto missing = [&](std::uint16_t key) { return GetSystemRecordLength(key) == 0; };
    auto put = [&](std::uint16_t key, const std::vector<std::uint8_t>& record) {
        return PutSystemRecord(key, record.data(), static_cast<std::uint16_t>(record.size())) == DF_OK;
    };
    if (missing(kRecPortSettings) && !put(kRecPortSettings, PortSettingsDefaults()))
        return fail();
    EnsureSystemSettingsRecord();
    if (missing(kRecSystemSettings))
        return fail();
    if (missing(kRecSystemSettings2) && !put(kRecSystemSettings2, SystemSettings2Defaults()))
        return fail();
    if (missing(kRecProjectInfo) &&
        !put(kRecProjectInfo, ProjectInfo(name_, "1.0", Str(kStrDefaultProtocolName), panelType_)))
        return fail();
    ProjectHooks& hooks = GetProjectHooks();
    if (Quellstor(panelType_).HasPageTools() && hooks.writeDefaultOptionFlags) {
        qsGlobals::DatabaseOverride use(_QSglobals, *this);
        if (!hooks.writeDefaultOptionFlags())
            return fail();
    }
    if (missing(kRecPasswords) && !put(kRecPasswords, PasswordsDefaults()))
        return fail();
    // A text panel's project is made with its comms error tag, so that its
    // first opening has nothing to write.
    if (Quellstor(panelType_).IsTextPanel()) {
        errno = 0;
        DfClose(handles_[kTableAnalogTags]);
        Hold(kTableAnalogTags, DfOpen(TablePath(kTableAnalogTags)));
        tagsOpened = true;
        if (handles_[kTableAnalogTags] < 0) {
            openProblem_ = FileErrorText(TablePath(kTableAnalogTags), errno ? errno : EIO);
            return fail();
        }
        if (!EnsureCommsErrTag(*this))
            return fail();
    }
    if (!command.Finish())
        return fail();

    closeTables();
    // The defaults are the new project itself, not a change to save, and the
    // totals are counted when the project is opened.
    modified_ = false;
    totals_.fill(0);
    UnlockFolder(creationLock);
    return 1;
}

bool adatabase::OpenFiles(std::string_view name)
{
    openProblem_.clear();
    if (!IsValidProjectName(name))
        return false;
    const std::string folder = ProjectFolderFor(name);
    if (!DirExists(folder)) {
        openProblem_ = FileErrorText(folder, ENOENT);
        return false;
    }
    if (!CheckAccess(folder))
        return false;
    if (!TakeLock(folder))
        return false;
    CloseHandles();
    const std::string project = folder.substr(folder.find_last_of('/') + 1);
    // A command that a stopped program or system left half done is taken
    // back before anything reads or mends a table: its journal puts the
    // old bytes back. A journal that stays valid (it could not be read,
    // applied or removed) keeps the project from being written, so that it
    // never puts old bytes back over a later change.
    std::string recovered;
    // A journal an earlier opening kept aside comes first: until the
    // engineer settles it, nothing is written, a live journal included.
    if (!readOnly_ && !SettleKeptAside(folder, project))
        readOnly_ = true;
    if (!readOnly_) {
        const TableJournalRecovery recovery = RecoverTableJournal(folder, false);
        markDue_ = recovery.markDue;
        recovered = RecoveryText(recovery, project);
        if (recovery.KeepsProjectReadOnly() || recovery.putBackFailed) {
            readOnly_ = true;
            readOnlyReason_ = ReadOnlyReason(recovery);
            toldReadOnly_ = folder;
        }
    }
    // One table that cannot be had does not cost the others: the project
    // opens with what can be read, and the engineer is told which table
    // was made new, left closed or found damaged.
    std::string madeNew;
    std::string problems;
    SetFolder(folder);
    {
        // What the opening mends or compacts is one command.
        TableCommand command(*this);
        for (int table : kProjectTables)
            OpenTable(folder, table, madeNew, problems);
        command.Finish();
    }
    if (!madeNew.empty())
        Say(Format(kStrTablesMadeNew, project, madeNew), kStrDatabaseProblem);
    if (readOnly_ && toldReadOnly_ != folder) {
        // One message says why nothing will be saved, and what becomes of a
        // change a stopped program left half done; what cannot be read
        // follows it.
        std::string said = Format(kStrProjectReadOnly, project, readOnlyReason_);
        // Save As copies only tables that hold no part of a change.
        if (HalfChangeJournal().empty() && UnsettledJournal().empty())
            said += std::string(" ") + Str(kStrReadOnlySaveAsCopies);
        if (const std::string journal = LeftJournalText(LookAtTableJournal(folder)); !journal.empty())
            said += "\n\n" + journal;
        Say(said, kStrDatabaseProblem);
        toldReadOnly_ = folder;
    }
    Say(problems, kStrDatabaseProblem);
    _QSglobals.SetProjectDirectory(folder);
    Say(recovered, kStrJournalCaption);
    modified_ = false;
    return true;
}

bool adatabase::SettleKeptAside(const std::string& folder, const std::string& project)
{
    const std::vector<KeptAsideJournal> kept = UnsettledJournals(folder);
    if (kept.empty())
        return true;
    std::string journals;
    std::string tables;
    bool mayNameMore = false;
    for (const KeptAsideJournal& journal : kept) {
        journals += (journals.empty() ? "" : ", ") + journal.path;
        for (const std::string& table : journal.tables)
            if (tables.find(table) == std::string::npos)
                tables += (tables.empty() ? "" : ", ") + table;
        mayNameMore = mayNameMore || journal.mayNameMore;
    }
    if (notSettled_ != folder) {
        // The engineer decides on what the question names: a damaged journal
        // may cover tables its lost part named, and the question says so.
        const std::string which = tables.empty() ? std::string(Str(kStrSettleAnyTable))
                                  : mayNameMore  ? Format(kStrSettleMoreTables, tables)
                                                 : tables;
        if (AskEngineer({Format(kStrSettleQuestion, project, journals, which) + "\n\n" + Str(kStrSettleAnswers),
                         Str(kStrJournalCaption), MB_ICONQUESTION | MB_DEFBUTTON2})) {
            std::string reason;
            if (SettleKeptAsideJournals(folder, reason))
                return true;
            readOnlyReason_ = Format(kStrNotSettledReason, reason);
            return false;
        }
        // The answer says what becomes of the project: no box repeats it,
        // unless a live journal has more to tell.
        notSettled_ = folder;
        if (LookAtTableJournal(folder).found == TableJournalRecovery::Found::None)
            toldReadOnly_ = folder;
    }
    readOnlyReason_ = Format(kStrUnsettledReason, journals);
    return false;
}

std::string adatabase::UnsettledJournal() const
{
    if (folder_.empty())
        return {};
    const std::vector<KeptAsideJournal> kept = UnsettledJournals(folder_);
    return kept.empty() ? std::string() : kept.front().path;
}

void adatabase::Say(const std::string& text, int caption) const
{
    if (!text.empty())
        TellEngineer({text, Str(caption)});
}

bool adatabase::CheckAccess(const std::string& folder)
{
    readOnly_ = false;
    readOnlyReason_.clear();
    readOnlyCause_.clear();
    const std::string system = ResolvePath(folder);
    if (::access(system.c_str(), R_OK | X_OK) != 0) {
        openProblem_ = FileErrorText(folder, errno);
        return false;
    }
    const std::string settings = JoinPath(folder, TableFileName(kTableSystem));
    if (FileExists(settings) && ::access(ResolvePath(settings).c_str(), R_OK) != 0) {
        openProblem_ = FileErrorText(settings, errno);
        return false;
    }
    // access() answers for this user, with the file system's own refusals
    // (a read-only mount, an immutable file) also for the superuser.
    if (::access(system.c_str(), W_OK) != 0) {
        readOnly_ = true;
        readOnlyReason_ = FileErrorText(folder, errno);
        return true;
    }
    for (int table : kProjectTables) {
        const std::string path = JoinPath(folder, TableFileName(table));
        if (FileExists(path) && ::access(ResolvePath(path).c_str(), W_OK) != 0) {
            readOnly_ = true;
            readOnlyReason_ = FileErrorText(path, errno);
            return true;
        }
    }
    return true;
}

void adatabase::OpenTable(const std::string& folder, int table, std::string& madeNew, std::string& problems)
{
    damagedChain_[table] = false;
    const std::string path = JoinPath(folder, TableFileName(table));
    const std::string project = folder.substr(folder.find_last_of('/') + 1);
    auto tell = [&problems](const char* text) { problems += std::string(problems.empty() ? "" : "\n\n") + text; };
    // A file without a whole header holds no record: a creation that a full
    // disk or a stopped program cut short, or a file removed. Making it new
    // loses nothing.
    const std::int64_t size = FileSizeOf(path);
    if (readOnly_ && size < static_cast<std::int64_t>(DfFileHeader::kSize)) {
        // Nothing can be made in a folder that cannot be written.
        const std::string reason = size < 0 ? FileErrorText(path, ENOENT) : path + ": " + Str(kStrNotATableFile);
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrTableNotOpened), project.c_str(), reason.c_str());
        tell(text);
        return;
    }
    if (size < static_cast<std::int64_t>(DfFileHeader::kSize)) {
        if (DfCreate(path) != DF_OK) {
            const int error = errno;
            char text[1024];
            std::snprintf(text, sizeof text, Str(kStrTableNotOpened), project.c_str(), TableFileError(path, error).c_str());
            tell(text);
            return;
        }
        madeNew += path + "\n";
    }
    errno = 0;
    Hold(table, readOnly_ ? DfOpenReadOnly(path) : DfOpen(path));
    if (handles_[table] < 0) {
        const int error = errno;
        const std::string reason = error ? TableFileError(path, error) : path + ": " + Str(kStrNotATableFile);
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrTableNotOpened), project.c_str(), reason.c_str());
        tell(text);
        return;
    }
    // A back link a stopped write left behind is put right; a table whose
    // forward links or data are damaged is said and kept as it is.
    // A new block at the end of a file cut short would lie where the lost
    // records were, so such a table is not written; a record whose data
    // fails its check spoils nothing else, and writing it again mends it.
    // The page editor says each damaged page itself when it is reached, and
    // keeps it until it is saved over.
    // A read-only table is read as it is, unmended.
    const bool linksSound = readOnly_ || DfMendLinks(handles_[table]) != DF_READ_ERROR;
    const DfTableState state = DfExamineLiveRecords(handles_[table]);
    const std::uint32_t unread = table == kTablePages ? 0 : state.badChecks;
    // A table grown past its bound (by an earlier write order) is compacted.
    if (!readOnly_ && linksSound && state.complete && state.PastBound())
        DfShrink(handles_[table]);
    if (linksSound && state.complete && unread == 0)
        return;
    damagedChain_[table] = !linksSound || !state.complete;
    char ends[256] = "";
    if (damagedChain_[table])
        std::snprintf(ends, sizeof ends, Str(kStrTableEndsEarly), state.lastKey);
    char text[2048];
    std::snprintf(text, sizeof text, Str(kStrTableDamaged), project.c_str(), path.c_str(), state.records, unread,
                  ends);
    tell(text);
}

void adatabase::MarkOpening()
{
    if (markDue_)
        MarkProjectOpening(folder_);
    markDue_ = false;
}

int adatabase::OpenProject(std::string_view name)
{
    conversionDeclined_ = false;
    if (!OpenFiles(name))
        return 0;
    name_ = std::string(name.substr(0, 32));
    totals_.fill(0);
    ProjectHooks& hooks = GetProjectHooks();

    if (auto info = ReadRecordPadded(HandleOf(kTableSystem), kRecProjectInfo, kProjectInfoLength)) {
        std::vector<std::uint8_t>& r = *info;
        old_ = std::atof(GetField(&r[28], 10).c_str()) < 5.0;
        const Quellstor& stored = PanelModelOf(r[70]);
        const int toType = stored.GetConversionType();
        if (!stored.OpensAsStored() && !toType) {
            TellEngineer({Str(kStrTypeNotSupportedText), Str(kStrTypeNotSupported)});
            return 0;
        }
        if (toType) {
            const std::string text =
                std::string(Str(kStrConvertDatabaseTo)) + Str(PanelModelOf(toType).GetConversionQuestionId());
            if (!AskEngineer({text, Str(kStrOldDatabaseType)})) {
                conversionDeclined_ = true;
                return 0;
            }
            MarkOpening();
            r[70] = static_cast<std::uint8_t>(toType);
            // A read-only project is converted for this session only.
            if (!readOnly_)
                PutSystemRecord(kRecProjectInfo, r.data(), static_cast<std::uint16_t>(r.size()));
        }
        panelType_ = r[70];
        version_ = GetField(&r[18], 10);
        if (version_.empty())
            version_ = "0.00";
    } else {
        panelType_ = kDefaultPanelType;
        version_ = "1.0";
    }
    // The opening goes on: from here it may write.
    MarkOpening();

    auto ports = ReadRecordPadded(HandleOf(kTableSystem), kRecPortSettings, 0);
    protocol_ = -1;
    if (ports && ports->size() >= kPortSettingsLength)
        protocol_ = StoredProtocol(GetLe16(&(*ports)[10]));

    // What the open puts right by itself is not tried on a project that
    // cannot be written. A panel whose backlight is always on takes a
    // timeout of 0 or 60 only.
    if (Quellstor(panelType_).HasFixedBacklight() && !readOnly_) {
        auto settings = ReadRecordPadded(HandleOf(kTableSystem), kRecSystemSettings, 0);
        if (!settings) {
            EnsureSystemSettingsRecord();
        } else if (settings->size() >= kSystemSettingsLength && (*settings)[13] == 1 && (*settings)[15] != 0 &&
                   (*settings)[15] != 60) {
            (*settings)[15] = 60;
            PutSystemRecord(kRecSystemSettings, settings->data(), static_cast<std::uint16_t>(settings->size()));
        }
    }

    if (!readOnly_)
        EnsureCommsErrTag(*this);

    pageSummary_.reset();
    if (hooks.makePageSummary) {
        ProjectHooks::PageSummary summary = hooks.makePageSummary(*this);
        pageSummary_ = std::move(summary.summary);
        totals_[kTablePages] = static_cast<std::int32_t>(summary.totalSize);
    }

    // The system records 100 to 200 count, each as a look-up by its key finds
    // it: one walk of the table rather than a look-up for each key.
    totals_[kTableSystem] = 0;
    std::array<bool, 101> counted{};
    DfWalkHeaders(HandleOf(kTableSystem), [&](std::uint32_t key, std::uint32_t, std::uint16_t length) {
        // The passwords go into the panel database file's header, not its tables.
        if (key < 100 || key > 200 || key == kRecPasswords || counted[key - 100])
            return true;
        counted[key - 100] = true;
        if (length)
            totals_[kTableSystem] += CountedSize(kTableSystem, length);
        return true;
    });

    totals_[kTableMessages] = static_cast<std::int32_t>(Menv_registry::GetTableSize(TableWalkOf(*this, kTableMessages)));

    fonts_.reset();
    if (hooks.makeFontManager)
        fonts_ = hooks.makeFontManager(*this, panelType_);
    open_ = true;

    if (!analogRegistry_) {
        const Quellstor panel(panelType_);
        analogRegistry_ = std::make_unique<Atag_registry>(static_cast<std::uint32_t>(panel.GetMaxAnalogTags()));
        digitalRegistry_ = std::make_unique<Dtag_registry>(static_cast<std::uint32_t>(panel.GetMaxDigitalTags()));
        analogRegistry_->SetOtherKind(digitalRegistry_.get());
        digitalRegistry_->SetOtherKind(analogRegistry_.get());
    }
    // The loads walk tables 1 and 2 and so count them.
    analogRegistry_->LoadFrom(TableWalkOf(*this, kTableAnalogTags));
    digitalRegistry_->LoadFrom(TableWalkOf(*this, kTableDigitalTags));
    if (!protocolLibrary_) {
        protocolLibrary_ =
            std::make_unique<ProtLib>(JoinPath(_QSglobals.GetProgramDirectory(), kProtocolInfoFileName));
        // The protocols a project may use are those of its own panel family.
        protocolLibrary_->SetFamilyBitSource(
            [this] { return static_cast<std::uint32_t>(Quellstor(panelType_).GetProtocolFamilyBit()); });
    }
    return 1;
}
