#pragma once
// A model of what a power failure can leave of a folder's files: the kernel
// writes a file's pages back in any order, a page's sectors too, and a
// file's name in its folder (made or removed) only once the folder is
// synced. The model keeps, for every file of the folder, the bytes it held
// at its last sync, and for the folder the names it held at its last sync;
// at each sync (heard through FileFaults::ObserveSyncs), before a file
// already written since its last sync is written again (ObserveWrites: a
// state between two syncs), and whenever asked, it notes the states a power
// failure at that moment could leave: the pages written since each file's
// last sync, in 4 KB pages, written back or not (every choice where they
// are at most 10, else none, all and at least 64 random choices), pages
// torn within (some of their 512-byte sectors written, the others not),
// a sector rewritten in place torn within itself (for the files named to
// the model: neither its old bytes nor its new, but damaged whole),
// each file's size old or new, and each name made or removed since the
// folder's last sync there or not. A state is rebuilt in place afterwards,
// each file with the inode it had, or each as a new file (as a copy of the
// folder, or a disk that numbers its files anew, holds it): every file the
// model has seen is kept alive by a hard link of its own.
//
// A sync of a file's bytes and size alone (FileSyncData) is heard as any
// sync: the model keeps no times. Syncs started together (FileSyncAll) are
// each heard before any is done, so the states noted at the first of them
// hold every file as at its last sync with any of its new pages written
// back: among them every file of the group written back whole, or not.
//
// EveryPowerFailure runs a command under the model and checks the folder
// after each state and the opening that follows it, with the random
// choices' seed in every failure's trace (PLV_POWER_SEED sets it).

#include "platform/base/file_sync.h"
#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class PowerFailureModel {
public:
    static constexpr std::size_t kPage = 4096;
    static constexpr std::size_t kSector = 512;
    // Every choice of the pages written back while they are at most this
    // many; else this many random choices at least.
    static constexpr std::size_t kMostPagesForEveryChoice = 10;
    static constexpr int kRandomChoices = 64;

    struct State {
        std::string where;  // the sync it was noted at
        std::vector<std::string> names;  // the files the folder holds in it
        // How to make it from the snapshot taken where it was noted.
        std::size_t snapshot = 0;
        std::vector<std::optional<ino_t>> inodes;  // by name, as in the snapshot's names
        std::set<std::pair<ino_t, std::size_t>> pages;  // written back whole
        std::map<std::pair<ino_t, std::size_t>, unsigned> torn;  // written back in part: a sector mask
        std::set<std::pair<ino_t, std::size_t>> damaged;  // sectors (by their place in the file) torn within
        std::set<ino_t> newSize;  // files at their new size
    };

    static std::uint32_t Seed()
    {
        const char* seed = std::getenv("PLV_POWER_SEED");
        return seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) : 20261213u;
    }

    // `keep` is a folder on the same file system for the hard links. A model
    // that is not `everyChoice` notes none, all and `randomChoices` random
    // choices of pages at each point.
    PowerFailureModel(std::string folder, std::string keep, bool everyChoice = true, int randomChoices = kRandomChoices)
        : folder_(std::move(folder)), keep_(std::move(keep)), everyChoice_(everyChoice),
          randomChoices_(randomChoices), random_(Seed())
    {
        std::filesystem::create_directories(keep_);
    }
    ~PowerFailureModel() { Stop(); }

    // The files whose sectors rewritten in place may be torn within: a
    // disk that loses power while it writes a sector may leave it damaged
    // whole, bytes the write did not change too.
    void TearWithinSectors(std::set<std::string> names) { tearsWithin_ = std::move(names); }

    // Everything the folder holds now is on the disk; from now on syncs,
    // writes and removals are heard.
    void Start()
    {
        struct stat st;
        ::stat(folder_.c_str(), &st);
        folderInode_ = st.st_ino;
        synced_.clear();
        writtenOnce_.clear();
        notedBetween_.clear();
        dirSynced_ = Listing();
        for (const auto& [name, inode] : dirSynced_)
            synced_[inode] = Contents(inode);
        FileFaults::ObserveSyncs([this](int handle) { BeforeSync(handle); },
                                 [this](std::string_view) { Listing(); });
        FileFaults::ObserveWrites([this](int handle) { BeforeWrite(handle); });
    }
    void Stop()
    {
        FileFaults::ObserveSyncs({}, {});
        FileFaults::ObserveWrites({});
    }

    // Notes the states a power failure now could leave.
    void Note(const std::string& where)
    {
        Snapshot snap;
        snap.where = where;
        const std::map<std::string, ino_t> now = Listing();
        std::set<std::string> names;
        for (const auto& [name, inode] : now)
            names.insert(name);
        for (const auto& [name, inode] : dirSynced_)
            names.insert(name);
        std::vector<std::pair<ino_t, std::size_t>> dirty;
        std::set<ino_t> resized;
        for (const std::string& name : names) {
            const auto isNow = now.find(name);
            const auto wasSynced = dirSynced_.find(name);
            Snapshot::Name n{name, std::nullopt, std::nullopt};
            if (wasSynced != dirSynced_.end())
                n.synced = wasSynced->second;
            if (isNow != now.end())
                n.now = isNow->second;
            snap.names.push_back(n);
            for (const std::optional<ino_t>& inode : {n.synced, n.now}) {
                if (!inode || snap.files.count(*inode))
                    continue;
                Snapshot::File& f = snap.files[*inode];
                f.old = synced_[*inode];
                f.now = Contents(*inode);
                if (f.old.size() != f.now.size())
                    resized.insert(*inode);
                for (std::size_t at = 0; at < f.now.size(); at += kPage) {
                    const std::size_t end = std::min(f.now.size(), at + kPage);
                    const bool same = end <= f.old.size() && f.old.compare(at, end - at, f.now, at, end - at) == 0;
                    if (!same)
                        dirty.emplace_back(*inode, at / kPage);
                }
            }
        }
        snapshots_.push_back(std::move(snap));
        const std::size_t index = snapshots_.size() - 1;
        const Snapshot& s = snapshots_.back();
        auto make = [&](const std::vector<bool>& written, int namesNew, int sizesNew) {
            State state;
            state.where = where;
            state.snapshot = index;
            for (const Snapshot::Name& n : s.names) {
                const bool takeNew = namesNew == 1 || (namesNew < 0 && Pick(2));
                state.inodes.push_back(takeNew ? n.now : n.synced);
                if (state.inodes.back())
                    state.names.push_back(n.name);
            }
            for (std::size_t i = 0; i < dirty.size(); ++i)
                if (written[i])
                    state.pages.insert(dirty[i]);
            for (ino_t inode : resized)
                if (sizesNew == 1 || (sizesNew < 0 && Pick(2)))
                    state.newSize.insert(inode);
            return state;
        };
        const std::vector<bool> none(dirty.size(), false);
        const std::vector<bool> all(dirty.size(), true);
        states_.push_back(make(none, 0, 0));
        states_.push_back(make(all, 1, 1));
        if (everyChoice_ && dirty.size() <= kMostPagesForEveryChoice) {
            for (std::size_t mask = 1; mask + 1 < (std::size_t{1} << dirty.size()); ++mask) {
                std::vector<bool> written(dirty.size());
                for (std::size_t i = 0; i < dirty.size(); ++i)
                    written[i] = (mask >> i) & 1;
                states_.push_back(make(written, -1, -1));
            }
            // The names and sizes each way with the pages all written, too.
            states_.push_back(make(all, 0, 1));
            states_.push_back(make(all, 1, 0));
        } else {
            for (int n = 0; n < randomChoices_; ++n) {
                std::vector<bool> written(dirty.size());
                for (std::size_t i = 0; i < dirty.size(); ++i)
                    written[i] = Pick(2);
                states_.push_back(make(written, -1, -1));
            }
        }
        // A page torn: some of its sectors on the disk, the rest as before,
        // every other page written back.
        const std::size_t tornPages = std::min<std::size_t>(dirty.size(), everyChoice_ ? 8 : 2);
        for (std::size_t t = 0; t < tornPages; ++t) {
            State state = make(all, 1, 1);
            const std::size_t i = dirty.size() <= tornPages ? t : Pick(dirty.size());
            state.pages.erase(dirty[i]);
            state.torn[dirty[i]] = 1 + static_cast<unsigned>(Pick(254));
            state.where += " (a page torn)";
            states_.push_back(std::move(state));
        }
        // A sector rewritten in place torn within itself, the rest of the
        // files all written back, or none of it: each such sector where
        // they are few, else a few of them.
        std::vector<std::pair<ino_t, std::size_t>> rewritten;  // file, sector
        std::map<ino_t, std::string> named;
        for (const Snapshot::Name& n : s.names) {
            if (!n.now || !tearsWithin_.count(n.name))
                continue;
            named[*n.now] = n.name;
            const Snapshot::File& f = s.files.at(*n.now);
            // A sector that held bytes on the disk and is written again,
            // also where the write only adds bytes past the file's end.
            for (std::size_t at = 0; at < f.old.size() && at < f.now.size(); at += kSector) {
                const std::size_t end = std::min(f.now.size(), at + kSector);
                if (f.old.size() < end || f.old.compare(at, end - at, f.now, at, end - at) != 0)
                    rewritten.emplace_back(*n.now, at / kSector);
            }
        }
        constexpr std::size_t kMostDamaged = 3;
        for (std::size_t d = 0; d < std::min(rewritten.size(), kMostDamaged); ++d) {
            const auto sector = rewritten.size() <= kMostDamaged ? rewritten[d] : rewritten[Pick(rewritten.size())];
            for (const bool rest : {true, false}) {
                State state = make(rest ? all : none, rest ? 1 : 0, rest ? 1 : 0);
                state.pages.erase({sector.first, sector.second * kSector / kPage});
                state.damaged.insert(sector);
                state.where += " (a sector of " + named[sector.first] + " torn within)";
                states_.push_back(std::move(state));
            }
        }
    }

    const std::vector<State>& States() const { return states_; }

    // Makes the folder hold the state: each file under its own inode, or,
    // with `newFiles`, each as a new file.
    void Rebuild(const State& state, bool newFiles = false)
    {
        const Snapshot& snap = snapshots_[state.snapshot];
        std::map<std::string, ino_t> wanted;
        for (std::size_t i = 0; i < snap.names.size(); ++i)
            if (state.inodes[i])
                wanted[snap.names[i].name] = *state.inodes[i];
        for (const auto& entry : Listing()) {
            const auto it = wanted.find(entry.first);
            if (newFiles || it == wanted.end() || it->second != entry.second)
                ::unlink((folder_ + "/" + entry.first).c_str());
        }
        for (const auto& [name, inode] : wanted) {
            const std::string path = folder_ + "/" + name;
            struct stat st;
            if (!newFiles && ::stat(path.c_str(), &st) != 0) {
                EXPECT_EQ(::link(KeepPath(inode).c_str(), path.c_str()), 0) << path;
            }
            const std::string bytes = Bytes(snap.files.at(inode), inode, state);
            // Written over and cut after, never cut to nothing first: the
            // file system would wait for the disk at the close.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
            ASSERT_GE(fd, 0) << path;
            ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
            ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
            ::close(fd);
        }
    }

private:
    struct Snapshot {
        struct Name {
            std::string name;
            std::optional<ino_t> synced;
            std::optional<ino_t> now;
        };
        struct File {
            std::string old;
            std::string now;
        };
        std::string where;
        std::vector<Name> names;
        std::map<ino_t, File> files;
    };

    std::string KeepPath(ino_t inode) const { return keep_ + "/" + std::to_string(inode); }

    // The file's bytes in the state: its synced bytes at the size chosen,
    // with the pages chosen (and the sectors of a page torn) as written.
    static std::string Bytes(const Snapshot::File& f, ino_t inode, const State& state)
    {
        std::string bytes = f.old;
        bytes.resize(state.newSize.count(inode) ? f.now.size() : f.old.size(), '\0');
        for (std::size_t at = 0; at < bytes.size() && at < f.now.size(); at += kPage) {
            const std::pair<ino_t, std::size_t> page{inode, at / kPage};
            const auto torn = state.torn.find(page);
            const std::size_t end = std::min({bytes.size(), f.now.size(), at + kPage});
            for (std::size_t i = at; i < end; ++i) {
                const bool written = state.pages.count(page) ||
                                     (torn != state.torn.end() && ((torn->second >> ((i - at) / kSector)) & 1));
                if (written)
                    bytes[i] = f.now[i];
            }
        }
        for (std::size_t at = 0; at < bytes.size(); at += kSector)
            if (state.damaged.count({inode, at / kSector}))
                for (std::size_t i = at; i < std::min(bytes.size(), at + kSector); ++i)
                    bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
        return bytes;
    }

    // The folder's files now, by name; each one seen gets its hard link.
    std::map<std::string, ino_t> Listing()
    {
        std::map<std::string, ino_t> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            struct stat st;
            if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            names[entry.path().filename().string()] = st.st_ino;
            if (::access(KeepPath(st.st_ino).c_str(), F_OK) != 0) {
                ::link(entry.path().c_str(), KeepPath(st.st_ino).c_str());
                // Made since the model started: nothing of it is on the disk.
                synced_.emplace(st.st_ino, std::string());
            }
        }
        return names;
    }

    std::string Contents(ino_t inode) const
    {
        std::ifstream in(KeepPath(inode), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::size_t Pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

    void BeforeSync(int handle)
    {
        struct stat st;
        if (::fstat(handle, &st) != 0)
            return;
        if (S_ISDIR(st.st_mode)) {
            if (st.st_ino != folderInode_)
                return;
            Note("the folder's sync");
            dirSynced_ = Listing();
            return;
        }
        const std::map<std::string, ino_t> now = Listing();
        if (!synced_.count(st.st_ino))
            return;
        std::string name;
        for (const auto& [n, inode] : now)
            if (inode == st.st_ino)
                name = n;
        Note("the sync of " + name);
        synced_[st.st_ino] = Contents(st.st_ino);
        writtenOnce_.erase(st.st_ino);
        notedBetween_.erase(st.st_ino);
    }

    // A file of the folder written again since its last sync: what a power
    // failure before this write could leave is not among what the next
    // sync notes, which holds only its later bytes. Noted once for each
    // file between two syncs.
    void BeforeWrite(int handle)
    {
        struct stat st;
        if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode) || !synced_.count(st.st_ino) ||
            notedBetween_.count(st.st_ino) || writtenOnce_.insert(st.st_ino).second)
            return;
        notedBetween_.insert(st.st_ino);
        const std::map<std::string, ino_t> now = Listing();
        const auto named = std::find_if(now.begin(), now.end(), [&](const auto& n) { return n.second == st.st_ino; });
        if (named == now.end())
            return;
        const bool every = everyChoice_;
        const int choices = randomChoices_;
        everyChoice_ = false;  // a few of each such point
        randomChoices_ = 4;
        Note("a write of " + named->first + " between two syncs");
        everyChoice_ = every;
        randomChoices_ = choices;
    }

    std::string folder_;
    std::string keep_;
    std::set<std::string> tearsWithin_;
    bool everyChoice_;
    int randomChoices_;
    ino_t folderInode_ = 0;
    std::map<ino_t, std::string> synced_;
    std::map<std::string, ino_t> dirSynced_;
    std::set<ino_t> writtenOnce_;
    std::set<ino_t> notedBetween_;
    std::vector<Snapshot> snapshots_;
    std::vector<State> states_;
    std::mt19937 random_;
};

// A command run under the power-failure model, and what each state it
// could leave must come to.
struct PowerFailureRun {
    PowerFailureRun(std::string folder_, std::string keep_) : folder(std::move(folder_)), keep(std::move(keep_)) {}

    std::string folder;  // the project's folder
    std::string keep;    // a scratch folder on the same file system
    std::string returned = "the command's return";
    // Each state also taken through a power failure during the opening's
    // own recovery, for the states where the folder holds `recovers`.
    std::string recovers;
    bool everyChoice = true;
    // Every other state rebuilt as new files; not for a folder whose
    // project stays open (it would find its files replaced).
    bool newFiles = true;
    // The files whose sectors rewritten in place may be torn within.
    std::set<std::string> tearsWithin;
};

// Runs `command` under the model; then for every state it could leave
// (every other one rebuilt as new files), runs `open` (what the next start
// does with the folder) and `check`, told whether the command had returned
// (it must then be stored). With `run.recovers`, a power failure at each
// sync of the opening's own recovery is followed by another opening and the
// same check.
inline void EveryPowerFailure(const PowerFailureRun& run, const std::function<void()>& command,
                              const std::function<void()>& open,
                              const std::function<void(const PowerFailureModel::State&, bool returned)>& check)
{
    SCOPED_TRACE("power failure states from seed " + std::to_string(PowerFailureModel::Seed()) +
                 " (PLV_POWER_SEED)");
    // The model keeps what each sync put onto the disk: the disk need not.
    FileFaults::SkipSyncs();
    PowerFailureModel model(run.folder, run.keep, run.everyChoice);
    model.TearWithinSectors(run.tearsWithin);
    model.Start();
    command();
    model.Note(run.returned);
    model.Stop();
    FileFaults::Reset();
    FileFaults::SkipSyncs();
    ASSERT_GT(model.States().size(), 8u);
    int recoveries = 0;
    int n = 0;
    for (const PowerFailureModel::State& state : model.States()) {
        const bool newFiles = ++n % 2 == 0 && run.newFiles;
        SCOPED_TRACE("a power failure at " + state.where + (newFiles ? ", the folder copied" : ""));
        const bool returned = state.where == run.returned;
        model.Rebuild(state, newFiles);
        const bool recovers = !run.recovers.empty() &&
                              std::find(state.names.begin(), state.names.end(), run.recovers) != state.names.end();
        // A few states, spread over the command, each with every power
        // failure its opening's recovery could meet.
        if (recovers && n % 7 == 0 && recoveries < 6) {
            ++recoveries;
            PowerFailureModel during(run.folder, run.keep + "/opening" + std::to_string(n), false, 3);
            during.TearWithinSectors(run.tearsWithin);
            during.Start();
            open();
            during.Note("the opening's end");
            during.Stop();
            for (const PowerFailureModel::State& again : during.States()) {
                SCOPED_TRACE("then at " + again.where + " of the opening");
                during.Rebuild(again);
                open();
                check(state, returned);
            }
            continue;
        }
        open();
        check(state, returned);
    }
    FileFaults::Reset();
}
