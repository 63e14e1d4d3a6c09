#pragma once
// The open project: one folder named after the project inside the "DBASE"
// folder beside the program, holding one keyed record file per project table.
// Every subsystem reaches the project's records through this object, which
// also keeps the byte accounting against the panel model's memory, the
// modified flag, the project's name, version, panel type and protocol, and
// owns the objects that are loaded with a project.
//
// Files are reached by absolute paths built from the project folder; the
// working directory is never changed.

#include "plintvlr/db/journalled_project.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/project_services.h"
#include "plintvlr/db/project_tables.h"
#include "plintvlr/db/project_uses.h"
#include "plintvlr/db/quellstor.h"
#include "platform/base/files.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class fontmanager;
class tpsummary;
class Atag_registry;
class Dtag_registry;
class ProtLib;

// System records of table 8 that the database itself writes or reads.
enum : std::uint16_t {
    kRecPortSettings = 100,
    kRecSystemSettings = 101,
    kRecProjectInfo = 102,
    kRecPasswords = 103,
    kRecStartupFlag = 108,
    kRecSystemSettings2 = 110,
    kRecMessagePool = 118,
    kRecChannelProtocols = 122,
    kRecOptionFlags = 126,
};

constexpr std::uint16_t kProjectInfoLength = 71;
constexpr int kProjectFileCount = 9;
// The project tables in file order, the order of every loop over the files.
constexpr std::array<int, kProjectFileCount> kProjectTables = {1, 2, 3, 4, 5, 8, 10, 15, 11};

// What a new project of the panel type holds in system record 101 (the
// panel type's default contrast and backlight timeout) and in record 110.
std::vector<std::uint8_t> SystemSettingsDefaults(int panelType);
std::vector<std::uint8_t> SystemSettings2Defaults();

// Whether a delete's code leaves the key without a record: deleted, or
// there was none. Any other code is a refusal the database has said.
constexpr bool IsDeleteDone(int code)
{
    return code == DF_OK || code == DF_NOT_FOUND;
}

// "dtb-" + the table number as two upper-case hex digits + ".db3".
std::string TableFileName(int table);

// True for a name that may become a project folder's name: not empty, not
// "." and without path separators, "..", ':' or control characters.
bool IsValidProjectName(std::string_view name);

class adatabase final : public JournalledProject {
public:
    adatabase();
    ~adatabase() override;
    adatabase(const adatabase&) = delete;
    adatabase& operator=(const adatabase&) = delete;

    // Record access; the results are the keyed record file's codes (DF_OK...).
    // A new record of a numbered kind (a tag, a comms block, a page...) is
    // refused under the number of one the engineer deleted while other
    // records referred to it, as long as they still do: it would take over
    // what they referred to the deleted one by (see NumberHeldRefusal). A
    // number referred to before its record is made (a start-up page set
    // before the page is drawn) is taken.
    int PutRecord(int table, std::uint32_t key, const void* data, std::uint16_t length) override;
    // A record whose number is what it is rather than one given out (the
    // page control blocks): what refers to the number means that record, so
    // it may be made again under it.
    int PutFixedRecord(int table, std::uint32_t key, const void* data, std::uint16_t length);
    // The places that refer to the number of a numbered table's record that
    // was deleted while they referred to it, while the table holds none
    // under it: a new record under that number is refused. A running
    // command takes them as it found them before its first new record, so
    // that what it writes refers to what it writes with it (an import's
    // tags read through the blocks it imports after them). Empty when the
    // number's record was not deleted so, nothing refers to it any more, or
    // the record is there.
    std::vector<std::string> HoldersOfNumber(int table, std::uint32_t key);
    // While one lives, the references a new record is held to stay as they
    // were when it began, through every command run meanwhile: an import
    // stored in several commands (a question between them) is one act, and
    // what it writes refers to what it writes with it.
    class NumbersHeldAsNow {
    public:
        explicit NumbersHeldAsNow(adatabase& db);
        ~NumbersHeldAsNow();
        NumbersHeldAsNow(const NumbersHeldAsNow&) = delete;
        NumbersHeldAsNow& operator=(const NumbersHeldAsNow&) = delete;

    private:
        adatabase& db_;
    };
    int GetRecord(int table, std::uint32_t key, void* buffer, std::uint16_t& length) override;
    int NextRecord(int table, bool first, void* buffer, std::uint16_t& length, std::uint32_t& key,
                   std::uint32_t& position);
    int DeleteRecord(int table, std::uint32_t key) override;

    int PutAnalogTag(std::uint32_t key, const void* data, std::uint16_t n) { return PutRecord(1, key, data, n); }
    int PutDigitalTag(std::uint32_t key, const void* data, std::uint16_t n) { return PutRecord(2, key, data, n); }
    int PutCommsBlock(std::uint32_t key, const void* data, std::uint16_t n) { return PutRecord(3, key, data, n); }
    int PutPage(std::uint32_t key, const void* data, std::uint16_t n) { return PutRecord(4, key, data, n); }
    int PutMessage(std::uint32_t key, const void* data, std::uint16_t n) { return PutRecord(5, key, data, n); }
    int PutSystemRecord(std::uint32_t key, const void* data, std::uint16_t n) { return PutRecord(8, key, data, n); }
    int PutOverviewGroup(std::uint32_t key, const void* data, std::uint16_t n) { return PutRecord(10, key, data, n); }
    int PutBitmap(std::uint32_t key, const void* data, std::uint16_t n) { return PutRecord(15, key, data, n); }
    int PutRecipe(std::uint32_t key, const void* data, std::uint16_t n) { return PutRecord(11, key, data, n); }

    int GetAnalogTag(std::uint32_t key, void* buf, std::uint16_t& n) { return GetRecord(1, key, buf, n); }
    int GetDigitalTag(std::uint32_t key, void* buf, std::uint16_t& n) { return GetRecord(2, key, buf, n); }
    int GetCommsBlock(std::uint32_t key, void* buf, std::uint16_t& n) { return GetRecord(3, key, buf, n); }
    int GetPage(std::uint32_t key, void* buf, std::uint16_t& n) { return GetRecord(4, key, buf, n); }
    int GetMessage(std::uint32_t key, void* buf, std::uint16_t& n) { return GetRecord(5, key, buf, n); }
    int GetSystemRecord(std::uint32_t key, void* buf, std::uint16_t& n) { return GetRecord(8, key, buf, n); }

    int NextAnalogTag(bool first, void* buf, std::uint16_t& n, std::uint32_t& key, std::uint32_t& pos)
    {
        return NextRecord(1, first, buf, n, key, pos);
    }
    int NextDigitalTag(bool first, void* buf, std::uint16_t& n, std::uint32_t& key, std::uint32_t& pos)
    {
        return NextRecord(2, first, buf, n, key, pos);
    }
    int NextCommsBlock(bool first, void* buf, std::uint16_t& n, std::uint32_t& key, std::uint32_t& pos)
    {
        return NextRecord(3, first, buf, n, key, pos);
    }
    int NextPage(bool first, void* buf, std::uint16_t& n, std::uint32_t& key, std::uint32_t& pos)
    {
        return NextRecord(4, first, buf, n, key, pos);
    }
    int NextMessage(bool first, void* buf, std::uint16_t& n, std::uint32_t& key, std::uint32_t& pos)
    {
        return NextRecord(5, first, buf, n, key, pos);
    }
    int NextOverviewGroup(bool first, void* buf, std::uint16_t& n, std::uint32_t& key, std::uint32_t& pos)
    {
        return NextRecord(10, first, buf, n, key, pos);
    }
    int NextBitmap(bool first, void* buf, std::uint16_t& n, std::uint32_t& key, std::uint32_t& pos)
    {
        return NextRecord(15, first, buf, n, key, pos);
    }
    int NextRecipe(bool first, void* buf, std::uint16_t& n, std::uint32_t& key, std::uint32_t& pos)
    {
        return NextRecord(11, first, buf, n, key, pos);
    }

    int DeleteAnalogTag(std::uint32_t key) { return DeleteRecord(1, key); }
    int DeleteDigitalTag(std::uint32_t key) { return DeleteRecord(2, key); }
    int DeleteCommsBlock(std::uint32_t key) { return DeleteRecord(3, key); }
    int DeletePage(std::uint32_t key) { return DeleteRecord(4, key); }
    int DeleteMessage(std::uint32_t key) { return DeleteRecord(5, key); }
    int DeleteSystemRecord(std::uint32_t key) { return DeleteRecord(8, key); }
    int DeleteOverviewGroup(std::uint32_t key) { return DeleteRecord(10, key); }
    int DeleteBitmap(std::uint32_t key) { return DeleteRecord(15, key); }
    int DeleteRecipe(std::uint32_t key) { return DeleteRecord(11, key); }

    // The recipe counter file "rcpcount.wcf" in the project's folder
    // (id_counter.h), whose records are written as a table's are: refused
    // and said on a read-only project, where storing what the file holds
    // already is no write; a failure is said with its cause. A put makes
    // the file when it is missing, also for length 0, which deletes the
    // key's record; a delete of a record that is not there (or of any, with
    // no file) is DF_NOT_FOUND and writes nothing.
    int PutCounterRecord(std::uint32_t key, const void* data, std::uint16_t length);
    int DeleteCounterRecord(std::uint32_t key);
    // Empty while no project folder is recorded.
    std::string CounterPath() const;
    // The file of the numbers whose records were deleted while other
    // records referred to them ("delnums.wcf", a keyed record file): one
    // record per number, its kind in the key's top byte. Written by the
    // delete, in its command; a number leaves it when a record is made
    // under it again. Empty while no project folder is recorded.
    std::string DeletedNumbersPath() const;

    // Stored lengths; 0 when absent.
    std::uint16_t GetMessageLength(std::uint32_t key);
    std::uint16_t GetSystemRecordLength(std::uint32_t key);
    // 0 with the record's position and length, or 5 when absent.
    int GetSystemRecordInfo(std::uint32_t key, std::uint32_t& position, std::uint16_t& length);

    // Accessors.
    void GetName(char* buffer, std::size_t n) const;
    const std::string& GetName() const { return name_; }
    int GetPanelType() const { return panelType_; }
    void SetPanelType(int type) { panelType_ = type; }
    int GetProtocol() const { return protocol_; }
    void SetProtocol(int protocol) { protocol_ = protocol; }
    tpsummary* GetPageSummary() const { return static_cast<tpsummary*>(pageSummary_.get()); }
    fontmanager* GetFontManager() const { return static_cast<fontmanager*>(fonts_.get()); }
    Atag_registry* GetAnalogRegistry() const { return analogRegistry_.get(); }
    Dtag_registry* GetDigitalRegistry() const { return digitalRegistry_.get(); }
    ProtLib* GetProtocolLibrary() const { return protocolLibrary_.get(); }
    // The version as "%2d.%02d", at most n - 1 characters and a NUL.
    void FormatVersion(char* buffer, std::size_t n) const;
    std::string FormatVersion() const;
    const std::string& GetVersion() const { return version_; }
    void SetVersion(std::string version) { version_ = std::move(version); }
    void BumpVersion();
    bool IsOpen() const { return open_; }
    bool IsOld() const { return old_; }
    // The last OpenProject ended because the engineer declined to convert
    // the project to a newer model: it was left as it is.
    bool WasConversionDeclined() const { return conversionDeclined_; }
    bool IsModified() const override { return modified_; }
    void SetModified(bool modified) override { modified_ = modified; }
    // A project whose folder or table files cannot be written opens
    // read-only: every table is read, nothing is written to it, and a put or
    // delete is refused with the reason. Cleared by the next open.
    bool IsReadOnly() const override { return readOnly_; }
    // Why the project cannot be written, as the system words it.
    const std::string& GetReadOnlyReason() const { return readOnlyReason_; }
    // The folder of this project, empty until it was created or opened.
    const std::string& GetProjectFolder() const override { return folder_; }
    // Why the table cannot take a change now, as the system words it (its
    // file not opened with the project, removed or replaced since); empty
    // when it can.
    std::string TableProblem(int table) const { return ChangeRefusal(table).reason; }
    std::string TablePath(int table) const override;
    // The bytes counted for a table (0-15).
    std::int32_t GetTableTotal(int table) const;

    // Sizes: both 0 while no project is named.
    std::int32_t GetUsedSize() const;
    std::int32_t GetFreeSize() const;
    void CheckSize();

    // The protocol of port 1 or 2 and its port code, from record 122; -1
    // (none) for a stored protocol outside 0-199.
    int GetPortProtocol(int port, int& portCode);

    // Lifecycle.
    bool ProjectExists(std::string_view name);
    int Create(std::string_view name) { return CreateProject(name); }
    int CreateProject(std::string_view name);
    int OpenProject(std::string_view name);
    void Close();
    void MarkClosed();
    void CloseFiles();
    bool OpenFiles(std::string_view name);
    // An import asks once for many records.
    void SetPutFailureListener(PutFailureListener listener) override { putFailureListener_ = std::move(listener); }
    void TellJournalNotWritten(const std::string& path, int error) override;
    void TellJournalNotEnded(const CommandNotStored& what) override;
    std::string JournalledFileOf(int handle) const override;
    void CommandBegins() override
    {
        totalsAtCommand_ = totals_;
        if (!heldKept_)
            heldAtCommand_.reset();
    }
    void TablesPutBack() override;

    // Why the last OpenFiles or Create failed, as the system words it, when
    // no message said it already; empty otherwise.
    const std::string& GetOpenProblem() const { return openProblem_; }
    // Copies this project's files into the other's folder, which was just
    // created, in its place in one step, and closes this project; 1 when
    // the copy is whole.
    int CopyFilesTo(adatabase& other);
    // Save As: copies this project's files into a new project folder of
    // that name, whose record 102 names it and the panel type (and the
    // version its first save would give it), and closes this project. The
    // name names a project only once the copy is whole and on the disk. 1
    // when made; else 0, with GetOpenProblem saying why.
    int SaveCopyAs(std::string_view name, int panelType);
    // The journal in the project's folder that holds a change a stopped
    // program left half done and that no opening has put back (a project
    // opened read-only does not): its path, empty when there is none. A
    // copy of the tables would keep the half change.
    std::string HalfChangeJournal() const;
    // A journal an opening kept aside, whose tables may hold part of a
    // change, that the engineer has not settled (the project stays
    // read-only meanwhile): its path, empty when there is none. A copy of
    // the tables would keep that part for good.
    std::string UnsettledJournal() const;
    // Puts right what a command that replaces a project's folder left
    // beside it when it was stopped (".X.new", ".X.old" in the "DBASE"
    // folder, or beside the one folder `only` names), and says what it did:
    // an old folder set aside goes back when its project's name is free, any
    // other leftover is removed. Only a folder that carries the command's
    // mark for that project is put right; any other folder under such a name
    // is the engineer's and stays as it is. A folder another copy of the
    // program holds is left alone; `holdingTarget`: this caller holds the
    // target's lock.
    static void TidyLeftoverFolders(const std::string& only = {}, bool holdingTarget = false);
    int SaveProjectInfo();
    int ReadProjectInfo(std::string_view name, std::uint8_t* buffer);
    void EnsureSystemSettingsRecord();
    void PackMessageTexts();

    // Makes the table files the project's folder lacks, without records: a
    // project taken out of a panel database file has only the tables that
    // file holds. False when one cannot be made.
    static bool CompleteTables(std::string_view name);
    // Open DTB File: the panel database file's tables take the place of the
    // named project's, whole or not at all, under the project's folder lock
    // (a project another program holds is not written, and that is said:
    // kImageFileError). The project's other files stay; tables the file
    // lacks are made empty; record 102 names the project after its folder.
    // The extractor's result (download_image.h); on any but 0 the project
    // is as it was.
    // `problem` (when given) says why a step in the project's folder was
    // refused, when kImageFileError did not come with a message already.
    static int ExtractImageInto(std::string_view name, const std::string& file, std::string* problem = nullptr);

    // The folder a project of this name has: program folder + "/DBASE/" + name.
    static std::string ProjectFolderFor(std::string_view name);

private:
    // The project's folder, and with it the path of each table's file.
    void SetFolder(const std::string& folder);
    int HandleOf(int table) const;
    // The table's handle; a lost table whose file is back is opened first.
    int LiveHandle(int table);
    // Keeps `handle` as the table's, with the identity of the file it holds.
    void Hold(int table, int handle);
    // Why a put or delete may not go to the table, empty when it may: the
    // table was not opened with the project (`reason` says why, as the
    // folder holds it now), or its file was removed or replaced under the
    // open project (`gone`).
    struct Refusal {
        std::string reason;
        bool gone = false;
    };
    Refusal ChangeRefusal(int table) const;
    // Says the refusal; a table whose file is gone reads what the folder
    // holds now.
    void TellRefusal(const Refusal& refusal, int table, bool deleting);
    std::string RecordNotChanged(int format, int table, int code, int error) const;
    // Why a write of the file failed: the system's error, else what the code says.
    static std::string RecordNotChanged(const std::string& path, int code, int error);
    int WriteCounter(std::uint32_t key, const void* data, std::uint16_t length, bool deleting);
    // A record of one of the project's files beside its tables (the recipe
    // counter file, the deleted numbers), written as a table's record is.
    int WriteSideFile(const std::string& path, std::uint32_t key, const void* data, std::uint16_t length,
                      bool deleting);
    // What the opening of a project tells the engineer: one answer with the
    // caption, none for no text.
    void Say(const std::string& text, int caption) const;
    void TellDeleteFailed(const std::string& text);
    // A put failed: the put failure listener hears it, else the engineer
    // is told.
    void TellPutFailed(const std::string& cause, const std::string& text);
    // Opens one table file of the folder, making it new when it is missing or
    // holds no header; adds to the texts what the engineer must be told.
    void OpenTable(const std::string& folder, int table, std::string& madeNew, std::string& problems);
    std::int32_t CountedSize(int table, std::uint32_t length) const;
    bool PrepareFolder(std::string_view name, std::string& folder);
    // Puts a whole, synced copy of the source's project files in the
    // target folder's place (record 102 naming the project `name` and its
    // type, when a name is given); false leaves the target as it was,
    // `problem` (when given) saying why a step in the folders was refused.
    static bool CopyProjectFolder(const std::string& source, const std::string& target, std::string_view name = {},
                                  int panelType = 0, std::string* problem = nullptr);
    // A new folder beside the target for what is to take its place, once
    // what an earlier stop left there is put right, holding only the mark
    // of the command (a short name of it) for that project; empty when it
    // cannot be made, `problem` (when given) saying why.
    static std::string StagingFolderFor(const std::string& target, std::string_view command, bool holdingTarget = false,
                                        std::string* problem = nullptr);
    // Syncs the staging folder's files and names, marks the target (when
    // there is one) as the folder it replaces, then puts the staging folder
    // in the target's place in one step, syncs the parent's names and
    // removes the folder it replaced; false (the staging folder removed)
    // leaves the target as it was, `problem` saying why.
    static bool PutFolderInPlace(const std::string& staging, const std::string& target, std::string* problem = nullptr);
    // Creates the table files the folder lacks; false at the first that fails.
    // `problem` (when given) says why one could not be made.
    static bool CreateTableFiles(const std::string& folder, std::string* problem = nullptr);
    // Closes the table files without saving anything.
    void CloseHandles();
    // Decides whether the folder's tables can be written; false, with the
    // open problem set, when the project cannot even be read.
    bool CheckAccess(const std::string& folder);
    // A journal an earlier opening kept aside holds the project read-only
    // until the engineer keeps the tables as they are: asked once for each
    // folder this object opens. False, with the read-only reason set, while
    // one is not settled.
    bool SettleKeptAside(const std::string& folder, const std::string& project);
    // Whether the key's record holds these bytes (no record, for none).
    bool HoldsRecord(int table, std::uint32_t key, const void* data, std::uint16_t length) const;
    // A put or delete refused on a read-only project: said, and the code.
    int RefuseReadOnly(int format, bool deleting);
    // Why a put that would make a new record of a numbered kind under the
    // key is refused: other records refer to that number (a delete leaves
    // their references, meaning nothing, and a new record must not take
    // them over). Empty when it may be made.
    std::string NumberHeldRefusal(int table, std::uint32_t key);
    using HeldNumbers = std::map<std::pair<UseKind, std::uint32_t>, std::vector<std::string>>;
    static HeldNumbers CollectHeldNumbers();
    // The stored places that refer to the number, as the running command
    // found them (collected once a command).
    std::vector<std::string> StoredHolders(UseKind kind, std::uint32_t key);
    using NumberSet = std::set<std::pair<UseKind, std::uint32_t>>;
    // The numbers of the deleted-numbers file, read once for the folder.
    const NumberSet& DeletedNamedNumbers();
    // A numbered record was deleted: its number goes into the deleted
    // numbers when stored records refer to it. False when that could not
    // be written (said; the command is refused).
    bool NoteDeletedNumber(int table, std::uint32_t key);
    // A record was made under a deleted number nothing refers to any more:
    // the number leaves the deleted numbers.
    bool ForgetDeletedNumber(int table, std::uint32_t key);
    int Put(int table, std::uint32_t key, const void* data, std::uint16_t length, bool numberGiven);
    std::string WithCommandPutBack(const std::string& text);
    bool HoldsLockOn(const std::string& folder) const;
    bool TakeLock(const std::string& folder);
    void ReleaseLock();
    void SaveChanges();
    bool IsCurrentDatabase() const;

    OwnedPart fonts_;
    std::string name_;
    std::string version_ = "00.00";
    int panelType_ = kDefaultPanelType;
    int protocol_ = 0;
    bool open_ = false;
    bool old_ = false;
    bool conversionDeclined_ = false;
    OwnedPart pageSummary_;
    std::array<std::int32_t, 16> totals_{};
    // The totals when the running command began, for a command put back.
    std::array<std::int32_t, 16> totalsAtCommand_{};
    // The numbers the stored records referred to, and where, as the running
    // command found them before it made its first new numbered record.
    std::optional<HeldNumbers> heldAtCommand_;
    // NumbersHeldAsNow alive: heldAtCommand_ stays through the commands.
    int heldKept_ = 0;
    // The deleted-numbers file as read for the folder it was read from.
    std::optional<NumberSet> deletedNamed_;
    std::string deletedNamedFolder_;
    bool modified_ = false;
    std::unique_ptr<Atag_registry> analogRegistry_;
    std::unique_ptr<Dtag_registry> digitalRegistry_;
    std::unique_ptr<ProtLib> protocolLibrary_;
    std::array<int, 16> handles_;
    // Which file each handle holds, taken when it was opened (see Hold).
    std::array<FileIdentity, 16> identities_{};
    // Tables whose record chain is damaged (its links unsound, or it ends
    // before the file does): read as they are, nothing is written to them.
    std::array<bool, 16> damagedChain_{};
    // Tables whose file went from under the open project and could not be
    // opened again: opened as soon as the folder holds the file once more.
    std::array<bool, 16> lost_{};
    std::string folder_;
    // Each table's file in the folder, named when the folder is set: every
    // put, and every write of a command, asks for it.
    std::array<std::string, 16> tablePaths_;
    std::string openProblem_;
    bool readOnly_ = false;
    std::string readOnlyReason_;
    // The cause of the refusal that made the project read-only while open,
    // which every refusal after it shares: a listener that hears a cause
    // once (the import on a full disk) hears it once.
    std::string readOnlyCause_;
    // The opening is yet to mark the project as its own (it may still be
    // given up, writing nothing); MarkOpening does it before its first write.
    bool markDue_ = false;
    void MarkOpening();
    // The read-only folder this object has told the engineer of, so that
    // opening it again (after Save As) does not say it twice.
    std::string toldReadOnly_;
    // The folder whose journals kept aside the engineer chose not to settle:
    // it stays read-only, without the question again, for this object.
    std::string notSettled_;
    PutFailureListener putFailureListener_;
    int lockFd_ = -1;
    std::string lockFolder_;
};
