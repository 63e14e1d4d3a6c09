#pragma once
// A model of what a power failure can leave of a folder's files: the kernel
// writes a file's pages back in any order, and a file's name in its folder
// (made or removed) only once the folder is synced. The model keeps, for
// every file of the folder, the bytes it held at its last sync, and for the
// folder the names it held at its last sync; at each sync (heard through
// FileFaults::ObserveSyncs) and whenever asked, it notes states a power
// failure at that moment could leave: the pages written since each file's
// last sync, in 4 KB pages, written back or not (none, all, and random
// choices), each file's size old or new, and each name made or removed
// since the folder's last sync there or not. A state is rebuilt in place
// afterwards, each file with the inode it had, so that what an opening
// checks of the files' identity holds as after a real power failure: every
// file the model has seen is kept alive by a hard link of its own.
//
// A sync of a file's bytes and size alone (FileSyncData) is heard as any
// sync: the model keeps no times. Syncs started together (FileSyncAll) are
// each heard before any is done, so the states noted at the first of them
// hold every file as at its last sync with any of its new pages written
// back: among them every file of the group written back whole, or not.

#include "platform/base/file_sync.h"
#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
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

    struct File {
        std::string name;
        ino_t inode = 0;
        std::string bytes;
    };
    struct State {
        std::string where;  // the sync it was noted at
        std::vector<File> files;
    };

    // `keep` is a folder on the same file system for the hard links.
    PowerFailureModel(std::string folder, std::string keep, int randomStates = 6)
        : folder_(std::move(folder)), keep_(std::move(keep)), randomStates_(randomStates)
    {
        std::filesystem::create_directories(keep_);
    }
    ~PowerFailureModel() { Stop(); }

    // Everything the folder holds now is on the disk; from now on syncs and
    // removals are heard.
    void Start()
    {
        struct stat st;
        ::stat(folder_.c_str(), &st);
        folderInode_ = st.st_ino;
        synced_.clear();
        dirSynced_ = Listing();
        for (const auto& [name, inode] : dirSynced_)
            synced_[inode] = Contents(inode);
        FileFaults::ObserveSyncs([this](int handle) { BeforeSync(handle); },
                                 [this](std::string_view) { Listing(); });
    }
    void Stop() { FileFaults::ObserveSyncs({}, {}); }

    // Notes the states a power failure now could leave.
    void Note(const std::string& where)
    {
        const std::map<std::string, ino_t> now = Listing();
        std::set<std::string> names;
        for (const auto& [name, inode] : now)
            names.insert(name);
        for (const auto& [name, inode] : dirSynced_)
            names.insert(name);
        for (int variant = 0; variant < 2 + randomStates_; ++variant) {
            State state;
            state.where = where;
            for (const std::string& name : names) {
                const auto isNow = now.find(name);
                const auto wasSynced = dirSynced_.find(name);
                std::vector<std::optional<ino_t>> options;
                if (wasSynced != dirSynced_.end())
                    options.push_back(wasSynced->second);
                else
                    options.push_back(std::nullopt);
                if (isNow != now.end())
                    options.push_back(isNow->second);
                else
                    options.push_back(std::nullopt);
                const std::optional<ino_t> inode =
                    variant == 0 ? options[0] : variant == 1 ? options[1] : options[Pick(2)];
                if (!inode)
                    continue;
                state.files.push_back({name, *inode, Mixed(*inode, variant)});
            }
            states_.push_back(std::move(state));
        }
    }

    const std::vector<State>& States() const { return states_; }

    // Makes the folder hold the state, each file under its own inode.
    void Rebuild(const State& state)
    {
        for (const auto& entry : Listing()) {
            const auto& name = entry.first;
            const auto it = std::find_if(state.files.begin(), state.files.end(),
                                         [&](const File& f) { return f.name == name; });
            if (it == state.files.end() || it->inode != entry.second)
                ::unlink((folder_ + "/" + name).c_str());
        }
        for (const File& f : state.files) {
            const std::string path = folder_ + "/" + f.name;
            struct stat st;
            if (::stat(path.c_str(), &st) != 0) {
                EXPECT_EQ(::link(KeepPath(f.inode).c_str(), path.c_str()), 0) << path;
            }
            const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0) << path;
            ASSERT_EQ(::write(fd, f.bytes.data(), f.bytes.size()), static_cast<ssize_t>(f.bytes.size()));
            ::close(fd);
        }
    }

private:
    std::string KeepPath(ino_t inode) const { return keep_ + "/" + std::to_string(inode); }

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

    // The file's bytes after a power failure: its synced bytes with none
    // (variant 0), all (1) or a random choice of the pages written since.
    std::string Mixed(ino_t inode, int variant)
    {
        const std::string& old = synced_[inode];
        const std::string now = Contents(inode);
        if (variant == 0)
            return old;
        if (variant == 1)
            return now;
        std::string bytes = old;
        bytes.resize(Pick(2) ? now.size() : old.size(), '\0');
        for (std::size_t at = 0; at < bytes.size(); at += kPage) {
            const std::size_t end = std::min(bytes.size(), at + kPage);
            if (end > now.size() && at >= now.size())
                break;
            if (Pick(2))
                for (std::size_t i = at; i < end && i < now.size(); ++i)
                    bytes[i] = now[i];
        }
        return bytes;
    }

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
        Listing();
        if (!synced_.count(st.st_ino))
            return;
        std::string name;
        for (const auto& [n, inode] : Listing())
            if (inode == st.st_ino)
                name = n;
        Note("the sync of " + name);
        synced_[st.st_ino] = Contents(st.st_ino);
    }

    std::string folder_;
    std::string keep_;
    int randomStates_;
    ino_t folderInode_ = 0;
    std::map<ino_t, std::string> synced_;
    std::map<std::string, ino_t> dirSynced_;
    std::vector<State> states_;
    std::mt19937 random_{20261213};
};
