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
// also keeps the size the command found, so that bytes appended past it
// need only be cut off again, and a file the command makes is recorded as
// made before it is there, so that taking the command back removes it.
//
// A journal belongs to its project, to the opening it was written in and
// to its command, not to a disk: the project keeps a random identity, the
// number of its commands ended and a random number of its writable opening
// in its mark (kProjectMarkFile, made with the project, or by the first
// opening that can write a project an earlier build made, marked anew by
// every writable opening, and copied with its folder), and the journal's
// head names all three. When the command ends, the tables it wrote go onto
// the disk, then the mark counts the command ended (in place, in the slot
// of two its last write did not use): only then is the command stored, and
// its journal, removed afterwards, applies nowhere from then on, wherever
// it goes. A journal moved into another copy of the project, which an
// opening has marked anew since, applies there neither.
//
// The next opening that finds the journal (RecoverTableJournal) puts the
// old bytes back where they were, cuts each file back to its old size,
// removes the files the command made, syncs them, counts the command ended
// and removes the journal. A journal found live that is not applied (of
// another project, another opening or a command the project does not know,
// of an earlier build, of another kind, with a damaged head, or damaged
// within what its head counts, which is never put back in part) is kept in
// the folder under a name that says what it is, and the project opens
// read-only, naming the tables that may hold part of the change, at that
// opening and every later one until the engineer decides to keep the
// tables as they are (SettleKeptAsideJournals). A journal that can be
// neither ended nor removed leaves the project read-only, so that it never
// puts back bytes over a later change.
//
// The journal file, all numbers little-endian, checks CRC-32 from its salt;
// what is rewritten in place stands in a 512-byte sector of its own:
//   head (1536 bytes): "PTJ3", u32 salt, 16 bytes the project's identity,
//     u64 the command's number, u64 the opening's number, u32 check of the
//     bytes before it; then two slots, at 512 and at 1024, each u32 entry
//     count, u64 the journal's length in bytes with its head, u32 check of
//     the slot;
//   entries from 1536, each batch of them filling its last sector with
//   zeros (the next begins a sector of its own), each entry closed by a u32
//   check of its bytes:
//     a file:  u8 1, u8 index, u8 flags (1: the command made it), u8 n,
//              the file's name (n bytes), i64 its size when the command
//              began;
//     bytes:   u8 2, u8 the file's index, u64 offset, u32 count, the old
//              bytes.
// The build before wrote "PTJ2": no opening's number, the fixed head of 32
// bytes and its check, the slots at 36 and 52, the entries from 68; it is
// still read, and applied by its own rule (the project and the command).
// The fixed part of the head is written once, with the first entries, in
// their sync. After each batch of entries is on the disk, a slot (the one
// the last batch did not use) counts them; it reaches the disk with the
// next sync. The opening reads every entry that passes its check, also
// past what the slots count: an entry failing within what they count is
// damage; one past it a batch not on the disk whole, or damage there, and
// what precedes it is put back, and it is said.
//
// The mark (1024 bytes): two slots at 0 and 512, each "PID2", 16 bytes the
// identity, u64 the number of the last command ended, u64 the opening's
// number, u64 which write of the mark it is, u32 check; a slot an earlier
// build wrote ("PID1": the identity, the last command ended, the check)
// is still read.

#include "plintvlr/db/journalled_project.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The journal file's name in the project's folder, and the project's mark.
inline constexpr const char* kTableJournalFile = "dtb-undo.jnl";
inline constexpr const char* kProjectMarkFile = "dtb-project.id";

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

    // Puts the tables written onto the disk and counts the command ended:
    // true when the command is stored. An inner scope answers true at once.
    // When the tables cannot be put onto the disk, or the command cannot be
    // counted ended nor its journal removed, the old bytes are put back at
    // once (the next opening would put them back anyway) and the answer is
    // false; TellJournalNotEnded says what happened. When the journal stays
    // (it could not be put back, or not ended after), the project turns
    // read-only.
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
    // The command is about to make the file at the path: the journal
    // records it as made before it is there, so that taking the command
    // back removes it. False when the journal could not be written
    // (JournalError): the file must not be made. A file that is there
    // already is not made, and true.
    bool Creates(const std::string& path);
    // The journal could not be written, so the change it was to cover was
    // refused: the error's code, else 0.
    int JournalError() const;
    // The file that error is of: the journal, or the project's mark the
    // journal could not name the project without.
    std::string JournalErrorFile() const;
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

// A part of the running command was refused, so none of it is to be
// stored: what the command wrote is put back now, from its journal, as its
// outermost scope would when it ends (it then only answers whether that
// was had), so that the refusal can say in the same words what became of
// it. What became of it, when the command had written anything; nothing
// when no command runs, it wrote nothing, or it was put back already.
std::optional<CommandNotStored> PutBackRefusedCommand();

// Whether a command is running: its outermost scope has begun, journals
// what it writes, and has not ended.
bool CommandRunning();

// What an opening did with a journal that a stopped command left.
struct TableJournalRecovery {
    enum class Found {
        None,        // no journal, or one marked done: nothing to tell
        Ended,       // of a command the project has ended: removed, nothing to tell
        Applied,     // whole: every file is back as before the command
        CutShort,    // cut short or damaged from `damagedAt` on, past what its head counts: what it held before that was put back
        Damaged,     // damaged from `damagedAt` on, within what its head counts: kept as `keptAs`, nothing put back, read-only
        Unreadable,  // could not be read (`reason`): nothing was put back, and it stays
        Foreign,     // of another project, or of a command it does not know: kept as `keptAs`, nothing put back
        Unknown,     // not a journal at all: kept as `keptAs`
        DamagedHead, // its head is cut short or fails its check: kept as `keptAs`, nothing put back
        Older,       // an earlier build's, which this one does not apply: kept as `keptAs`
    };
    enum class Left { Removed, MarkedDone, StillThere };
    struct File {
        std::string name;
        std::size_t ranges = 0;
        std::uint64_t bytes = 0;
        std::int64_t cutTo = -1;  // the size it was cut back to; -1 when it was not longer
        bool removed = false;     // made by the command, and removed
    };

    Found found = Found::None;
    std::string path;
    std::string keptAs;
    std::uint64_t damagedAt = 0;
    std::vector<File> files;  // the files put back, in the journal's order
    // Kept aside: the tables its readable part names, which may hold part
    // of the change (its damaged part, or a head that cannot be read, may
    // name others).
    std::vector<std::string> mayHoldHalf;
    bool putBackFailed = false;  // a file could not be put back (`reason`): the journal stays
    // No journal stays to be applied: the project is to be marked for this
    // opening (MarkProjectOpening) before its first write. Set instead of
    // marking it when the caller asked to mark it itself.
    bool markDue = false;
    Left left = Left::Removed;
    std::string reason;

    // Kept aside instead of applied: the tables may hold part of a change.
    bool KeptAside() const
    {
        return found == Found::Damaged || found == Found::DamagedHead || found == Found::Foreign ||
               found == Found::Unknown || found == Found::Older;
    }
    // The project must not be written: a journal found live was kept aside
    // (the tables may hold part of its change, until the engineer decides),
    // or the journal, which would put old bytes back at the next opening,
    // is still there and valid.
    bool KeepsProjectReadOnly() const
    {
        return KeptAside() || ((found == Found::Applied || found == Found::CutShort || found == Found::Unreadable) &&
                               left == Left::StillThere);
    }
};

// A journal an opening kept aside ("dtb-undo-<what>.jnl") that the engineer
// has not settled: the tables it names may hold part of a change, so the
// project is not written while it is there.
struct KeptAsideJournal {
    std::string path;
    std::vector<std::string> tables;  // the tables its readable part names
    // Damaged or cut short: a part it lost may name other tables.
    bool mayNameMore = false;
};
std::vector<KeptAsideJournal> UnsettledJournals(const std::string& folder);
// The engineer keeps the tables as they are: each journal kept aside is
// renamed "dtb-settled-<what>.jnl" (kept in the folder, never removed) and
// the folder's names synced. False, with the reason, at the first that
// could not be.
bool SettleKeptAsideJournals(const std::string& folder, std::string& reason);

// Run by the opening of a project that can be written, before its tables
// are opened (nothing may mend a table the journal is to put back). Once no
// journal stays, the project is marked for this opening, unless
// `markOpening` is false: an opening that may yet be given up (a
// conversion the engineer declines) marks it with MarkProjectOpening when it
// goes on, so that an opening given up leaves every file as it was.
TableJournalRecovery RecoverTableJournal(const std::string& folder, bool markOpening = true);
// Marks the project for the writable opening that goes on (markDue).
void MarkProjectOpening(const std::string& folder);
// Run instead by an opening that cannot write the project: what the
// journal there is, read only; nothing is put back, moved or removed.
TableJournalRecovery LookAtTableJournal(const std::string& folder);
