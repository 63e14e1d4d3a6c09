// The words the opening uses for a journal a stopped command left.
#include "plintvlr/db/adatabase_parts.h"

#include "platform/base/file_error.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/journal_string_ids.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace adatabase_detail {

std::string Format(int id, const std::string& a)
{
    std::vector<char> text(a.size() + 512);
    std::snprintf(text.data(), text.size(), Str(id), a.c_str());
    return text.data();
}

std::string Format(int id, const std::string& a, const std::string& b)
{
    std::vector<char> text(a.size() + b.size() + 512);
    std::snprintf(text.data(), text.size(), Str(id), a.c_str(), b.c_str());
    return text.data();
}

std::string Format(int id, const std::string& a, const std::string& b, const std::string& c)
{
    std::vector<char> text(a.size() + b.size() + c.size() + 512);
    std::snprintf(text.data(), text.size(), Str(id), a.c_str(), b.c_str(), c.c_str());
    return text.data();
}

std::string TableFileError(const std::string& path, int error)
{
    return error == ELOOP ? Format(kStrJournalTableIsLink, path) : FileErrorText(path, error);
}

// What the opening tells of a journal a stopped command left: each file put
// back and how, what was kept aside and where, and what became of the
// journal; empty when there is nothing to tell.
std::string RecoveryText(const TableJournalRecovery& recovery, const std::string& project)
{
    using Found = TableJournalRecovery::Found;
    if (recovery.found == Found::None)
        return {};
    std::vector<std::string> lines;
    for (const TableJournalRecovery::File& f : recovery.files) {
        const std::string bytes = std::to_string(f.bytes);
        const std::string cut = std::to_string(f.cutTo);
        if (f.removed)
            lines.push_back(Format(kStrJournalFileRemoved, f.name));
        else if (f.ranges && f.cutTo >= 0)
            lines.push_back(Format(kStrJournalFileBoth, f.name, bytes, cut));
        else if (f.ranges)
            lines.push_back(Format(kStrJournalFileBytes, f.name, bytes));
        else
            lines.push_back(Format(kStrJournalFileCut, f.name, cut));
    }
    // A power failure can leave a journal whose command had changed no byte
    // of a table yet: known only of a journal read to its end, each of whose
    // old bytes the tables were found to hold.
    if (recovery.found == Found::Applied && recovery.files.empty() && !recovery.putBackFailed)
        lines.push_back(Str(kStrJournalNothingChanged));
    const bool kept = !recovery.keptAs.empty();
    switch (recovery.found) {
    case Found::CutShort:
        lines.push_back(Format(kStrJournalCutShort, std::to_string(recovery.damagedAt)));
        break;
    case Found::Unreadable:
        lines.push_back(Format(kStrJournalNotRead, recovery.reason));
        break;
    case Found::Foreign:
        if (kept)
            lines.push_back(Format(kStrJournalForeign, recovery.path, recovery.keptAs));
        break;
    case Found::Unknown:
        if (kept)
            lines.push_back(Format(kStrJournalUnknown, recovery.path, recovery.keptAs));
        break;
    case Found::Older:
        if (kept)
            lines.push_back(Format(kStrJournalOlder, recovery.path, recovery.keptAs));
        break;
    case Found::DamagedHead:
        if (kept)
            lines.push_back(Format(kStrJournalDamagedHead, recovery.path, recovery.keptAs));
        break;
    case Found::Damaged:
        if (kept)
            lines.push_back(Format(kStrJournalDamaged, recovery.path, std::to_string(recovery.damagedAt), recovery.keptAs));
        break;
    default:
        break;
    }
    const bool aside = recovery.KeptAside();
    if (aside) {
        // Kept aside, not applied: the tables may hold part of its change.
        std::string names;
        for (const std::string& name : recovery.mayHoldHalf)
            if (names.find(name) == std::string::npos)
                names += (names.empty() ? "" : ", ") + name;
        // A journal of this build read whole names every table it covers;
        // only one damaged or cut short may name more in its lost part.
        const bool readWhole = recovery.damagedAt == 0 && recovery.found != Found::Older &&
                               recovery.found != Found::DamagedHead && recovery.found != Found::Unknown;
        lines.push_back(names.empty() ? std::string(Str(kStrJournalMayHoldHalfAny))
                                      : Format(readWhole ? kStrJournalMayHoldHalfWhole : kStrJournalMayHoldHalf, names));
        if (kept && recovery.found != Found::Damaged)
            lines.push_back(Str(kStrJournalKeptReadOnly));
    }
    if (aside && !kept)
        lines.push_back(Format(kStrJournalNotKeptAside, recovery.path, recovery.reason));
    if (recovery.putBackFailed)
        lines.push_back(Format(kStrJournalNotPutBack, recovery.reason));
    else if (!aside && recovery.found != Found::Unreadable && recovery.left != TableJournalRecovery::Left::Removed)
        lines.push_back(Format(recovery.left == TableJournalRecovery::Left::MarkedDone ? kStrJournalMarkedDone
                                                                                      : kStrJournalStillThere,
                               recovery.reason));
    std::string details;
    for (const std::string& line : lines)
        details += (details.empty() ? "" : "\n") + line;
    const bool putBack = !recovery.files.empty() && !recovery.putBackFailed;
    return Format(putBack ? kStrJournalTakenBack : kStrJournalLeftBehind, project, details);
}

// What a read-only opening tells of a journal it leaves as it is; empty
// when there is none or it is done.
std::string LeftJournalText(const TableJournalRecovery& left)
{
    using Found = TableJournalRecovery::Found;
    switch (left.found) {
    case Found::None:
        return {};
    case Found::Unreadable:
        return Format(kStrJournalLeftUnread, left.reason);
    case Found::Applied:
    case Found::CutShort:
    case Found::Damaged:
        return Format(kStrJournalLeftHalfDone, left.path);
    default:
        // Another kind of journal, or one of other files: an opening that
        // can write the project puts nothing of it back either.
        return Format(kStrJournalLeftForeign, left.path);
    }
}

// Why a project whose journal the opening found opens read-only.
std::string ReadOnlyReason(const TableJournalRecovery& recovery)
{
    if (recovery.found == TableJournalRecovery::Found::Damaged && !recovery.keptAs.empty())
        return Format(kStrJournalDamagedReason, recovery.keptAs);
    if (recovery.KeptAside() && !recovery.keptAs.empty())
        return Format(kStrJournalKeptReason, recovery.keptAs);
    return recovery.reason;
}

// What a command that could not be stored tells: what failed, and what
// became of the tables and of the journal.
std::string NotStoredText(const CommandNotStored& what)
{
    // A command refused in part has said why already: only what became of
    // what it wrote before is left to say.
    if (what.notOnDisk.empty() && what.notEnded.empty())
        return what.putBack ? std::string() : Format(kStrJournalRefusedNotPutBack, what.notPutBack, what.journal);
    std::string text = what.notOnDisk.empty() ? Format(kStrJournalNotEnded, what.journal, what.notEnded)
                                              : Format(kStrJournalNotOnDisk, what.notOnDisk);
    if (!what.putBack)
        text += "\n" + Format(kStrJournalNotPutBackNow, what.notPutBack, what.journal);
    else if (what.journalStays)
        text += "\n" + Format(kStrJournalPutBackStays, what.journal, what.notEnded);
    else
        text += "\n" + std::string(Str(kStrJournalPutBackRemoved));
    return text;
}

}  // namespace adatabase_detail
