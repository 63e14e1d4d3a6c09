#pragma once
// What a record journal (record_journal.h) needs of the project whose
// records it writes and puts back. The project database (adatabase) is the
// one such project; the journal knows it only through this, so that the
// database can run the journal's rollback when it opens a project.

#include <cstdint>
#include <functional>
#include <string>

// A command that could not be stored, and what became of it.
struct CommandNotStored {
    std::string journal;     // the command's journal
    std::string notOnDisk;   // why the tables it wrote could not be put onto the disk, if that failed
    std::string notEnded;    // why its journal could be neither ended nor removed, if that failed
    bool putBack = false;    // the tables were put back as they were before the command
    std::string notPutBack;  // else why not
    // The journal is still there, to put the tables back at the next
    // opening: the project is not to be written again while it is open.
    bool journalStays = false;
};

class JournalledProject {
public:
    virtual ~JournalledProject() = default;

    // Hears of each put that fails in place of the engineer ("Could not Save
    // Record") while it is set: the cause as the system words it, and the
    // text the engineer would be told.
    using PutFailureListener = std::function<void(const std::string& cause, const std::string& text)>;

    // Record access; the results are the keyed record file's codes (DF_OK...).
    virtual int GetRecord(int table, std::uint32_t key, void* buffer, std::uint16_t& length) = 0;
    virtual int PutRecord(int table, std::uint32_t key, const void* data, std::uint16_t length) = 0;
    virtual int DeleteRecord(int table, std::uint32_t key) = 0;
    virtual void SetPutFailureListener(PutFailureListener listener) = 0;
    // The journal file at the path could not be written (the error's code):
    // no record of the change was written. Said as a failed put is.
    virtual void TellJournalNotWritten(const std::string& path, int error) = 0;

    // The path of the project's table file that the handle holds, for the
    // journal of a command that writes through it; empty for any other file.
    virtual std::string JournalledFileOf(int handle) const = 0;
    // A command could not be stored (its tables not put onto the disk, or
    // its journal neither ended nor removed), and what was done about it.
    // Said as a failed put is.
    virtual void TellJournalNotEnded(const CommandNotStored& what) = 0;
    // A command begins to journal its changes; a refused one's bytes were
    // put back into the table files since, so that what the project keeps
    // of their records (the byte totals) is as it was when it began.
    virtual void CommandBegins() {}
    virtual void TablesPutBack() {}

    // The project's folder, where the journal file lives, and the path of
    // a table's file in it.
    virtual const std::string& GetProjectFolder() const = 0;
    virtual std::string TablePath(int table) const = 0;

    // A project that cannot be written: the journal makes no file in it,
    // and leaves the writes to the project to refuse.
    virtual bool IsReadOnly() const = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool modified) = 0;
};
