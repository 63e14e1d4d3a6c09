#pragma once
// TableJournal: every command that changes a project's table files keeps
// the old bytes of what it overwrites in one journal, so that a power
// failure or a crash of the system (which writes a file's pages back in any
// order) leaves each table as before or after the command, never torn.
//
// While a TableCommand is open, every change of a table file's bytes passes
// the keyed record file's write guard. Before the first change of a range
// that lay within the file when the command began, its old bytes go into
// the journal, and the journal reaches the disk (with its name in the
// folder, when it is new) before the change is made; of a file the journal
// also keeps the identity and the size the command found, so that bytes
// appended past it need only be cut off again. When the command ends, the
// tables it wrote go onto the disk, then the journal is removed and its
// folder synced: only then is the command stored.
//
// The next opening that finds the journal (RecoverTableJournal) puts the
// old bytes back where they were, cuts each file back to its old size,
// syncs them, and removes the journal. A journal applies only to the very
// files it was written for: its head names its own file (device, inode and
// birth) and a salt that every entry's check includes, and each file entry
// the table file's device and inode. A journal of another kind, of other
// files or with a damaged head is never applied: it is kept in the folder
// under a name that says what it is. A journal that can be neither removed
// nor marked done leaves the project read-only, so that it never puts back
// bytes over a later change.
//
// The journal file, all numbers little-endian, checks CRC-32:
//   head (48 bytes): "PTJ1", u32 salt, u32 entry count, u64 the journal's
//     length in bytes, u64 device, u64 inode, i64 birth (ns) of the journal
//     file itself, u32 check of the bytes before it (from the salt);
//   entries, each closed by a u32 check of its bytes, from the salt:
//     a file:  u8 1, u8 index, u8 n, the file's name (n bytes), u64 device,
//              u64 inode, i64 its size when the command began;
//     bytes:   u8 2, u8 the file's index, u64 offset, u32 count, the old
//              bytes.
// The head is rewritten with each batch of entries, in the same sync; a
// journal shorter than its head says, or with an entry failing its check,
// is cut short: what it holds before that point is put back, and it is said.

#include "plintvlr/db/journalled_project.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The journal file's name in the project's folder.
inline constexpr const char* kTableJournalFile = "dtb-undo.jnl";

// One command's scope. Scopes nest: an inner one joins the outermost, which
// alone writes and ends the journal. Without a project folder (or on a
// read-only project) a scope journals nothing.
class TableCommand {
public:
    explicit TableCommand(JournalledProject& db);
    // A command its outermost scope did not finish is abandoned (Abandon):
    // what it wrote is put back.
    ~TableCommand();
    TableCommand(const TableCommand&) = delete;
    TableCommand& operator=(const TableCommand&) = delete;

    // Puts the tables written onto the disk and removes the journal, syncing
    // its folder: true when the command is stored. An inner scope answers
    // true at once. When the journal can be neither removed nor marked
    // done, the old bytes are put back at once (the next opening would put
    // them back anyway), the project turns read-only and the answer is
    // false; TellJournalNotEnded says why.
    bool Finish();
    // A part of the command was refused, so none of it is to be stored. The
    // outermost scope puts back at once, from the journal, every byte the
    // command wrote and ends it; an inner scope marks the command refused,
    // and its outermost scope puts it all back when it ends (its Finish
    // answers false). A refused command writes nothing more. True when the
    // tables are as before the command; when they cannot be put back the
    // journal stays for the next opening, the project turns read-only and
    // TellJournalNotEnded says why. An inner scope answers false: the
    // outermost has not put it back yet.
    bool Abandon();
    // Whether the running command was refused: a part of it says no more.
    bool IsRefused() const;
    // The journal could not be written, so the change it was to cover was
    // refused: the error's code, else 0.
    int JournalError() const;
    // The project's tables the command goes on to write, when it knows them
    // ahead (an import, from the sections of its report): the journal takes
    // in their old bytes, whole, with the first change the command makes,
    // so that the first change of each of them does not wait for the disk
    // again. A table named and not written only costs its bytes in the
    // journal. An inner scope names them for the outermost.
    void WillWrite(std::span<const int> tables);

private:
    bool outermost_ = false;
    bool ended_ = false;
};

// What an opening did with a journal that a stopped command left.
struct TableJournalRecovery {
    enum class Found {
        None,        // no journal, or one marked done: nothing to tell
        Applied,     // whole: every file is back as before the command
        CutShort,    // cut short or damaged from `damagedAt` on: what it held before that was put back
        Unreadable,  // could not be read (`reason`): nothing was put back, and it stays
        Foreign,     // written for other files: kept as `keptAs`, nothing put back
        Unknown,     // not a journal of this kind (an earlier build's too): kept as `keptAs`
        DamagedHead, // its head fails its check: kept as `keptAs`, nothing put back
    };
    enum class Left { Removed, MarkedDone, StillThere };
    struct File {
        std::string name;
        std::size_t ranges = 0;
        std::uint64_t bytes = 0;
        std::int64_t cutTo = -1;  // the size it was cut back to; -1 when it was not longer
    };

    Found found = Found::None;
    std::string path;
    std::string keptAs;
    std::uint64_t damagedAt = 0;
    std::vector<File> files;  // the files put back, in the journal's order
    bool putBackFailed = false;  // a file could not be put back (`reason`): the journal stays
    Left left = Left::Removed;
    std::string reason;

    // The project must not be written: the journal, which would put old
    // bytes back at the next opening, is still there and valid.
    bool KeepsProjectReadOnly() const
    {
        return (found == Found::Applied || found == Found::CutShort || found == Found::Unreadable) &&
               left == Left::StillThere;
    }
};

// Run by the opening of a project that can be written, before its tables
// are opened (nothing may mend a table the journal is to put back).
TableJournalRecovery RecoverTableJournal(const std::string& folder);
// Run instead by an opening that cannot write the project: what the
// journal there is, read only; nothing is put back, moved or removed.
TableJournalRecovery LookAtTableJournal(const std::string& folder);
