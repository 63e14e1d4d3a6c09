#pragma once
// A program folder of its own for each test: the "DBASE" folder and the
// profile files live in a fresh temporary folder, the global settings start
// with an empty database, no hooks are registered and no file faults armed.

#include "platform/base/files.h"
#include "plintvlr/base/main_window.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/qs_globals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/plv-project-XXXXXX";
        program_ = ::mkdtemp(pattern);
        ::setenv("PLV_PROGRAM_DIR", program_.c_str(), 1);
        ::setenv("PLV_PROFILE_DIR", (program_ + "/profile").c_str(), 1);
        _QSglobals.SetProgramDirectory(program_);
        _QSglobals.SetProjectDirectory("");
        GetProjectHooks() = ProjectHooks{};
        SetMainWindowHandle(nullptr);
        _QSglobals.NewDatabase();
    }

    void TearDown() override
    {
        FileFaults::Reset();
        _QSglobals.NewDatabase();
        GetProjectHooks() = ProjectHooks{};
        SetMainWindowHandle(nullptr);
        std::filesystem::remove_all(program_);
    }

    adatabase& Db() { return _QSglobals.GetDatabase(); }

    // Creates a project of the panel type with the database of the global
    // settings and opens it.
    adatabase& CreateAndOpen(const std::string& name, int panelType = 14)
    {
        adatabase& db = _QSglobals.NewDatabase();
        db.SetPanelType(panelType);
        EXPECT_EQ(db.Create(name), 1);
        EXPECT_EQ(db.OpenProject(name), 1);
        return db;
    }

    // Creates a project whose system record `key` holds `value` at `offset`,
    // as an older or damaged project would, and leaves it closed unsaved.
    void CreateWithSystemByte(const std::string& name, std::uint16_t key, std::size_t offset, std::uint8_t value)
    {
        adatabase& db = CreateAndOpen(name);
        std::vector<std::uint8_t> record = Read(db, 8, key);
        ASSERT_GT(record.size(), offset);
        record[offset] = value;
        ASSERT_EQ(db.PutSystemRecord(key, record.data(), static_cast<std::uint16_t>(record.size())), 0);
        db.SetModified(false);
        _QSglobals.NewDatabase();
    }

    std::string ProjectPath(const std::string& name) const { return program_ + "/DBASE/" + name; }

    // Changes one data byte of a stored record behind the file layer's back,
    // so that the record no longer matches its check.
    static void DamageRecord(const std::string& path, std::uint32_t key, std::size_t offset)
    {
        const int handle = DfOpenReadOnly(path);
        std::uint32_t position = 0;
        std::uint16_t length = 0;
        ASSERT_EQ(DfRecordInfo(handle, key, position, length), 0);
        DfClose(handle);
        ASSERT_LT(offset, length);
        const int raw = FileOpen(path, FileMode::ReadWrite);
        const std::int64_t at = position + DfRecordHeader::kSize + offset;
        std::uint8_t byte = 0;
        ASSERT_EQ(FileReadAt(raw, &byte, 1, at), 1);
        byte ^= 0xFF;
        ASSERT_EQ(FileWriteAt(raw, &byte, 1, at), 1);
        FileClose(raw);
    }

    static std::vector<std::uint8_t> Read(adatabase& db, int table, std::uint32_t key)
    {
        std::vector<std::uint8_t> buffer(65535);
        std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
        if (db.GetRecord(table, key, buffer.data(), length) != 0)
            return {};
        buffer.resize(length);
        return buffer;
    }

    // Runs the body as an ordinary user, for whom file modes count: as is
    // when the test is not run by root, else in a child process that first
    // gives the scratch folder to that user and becomes it. The body's
    // failures are the test's. `asRoot`, when given, runs in that child
    // after the folder was given away and before the user is become, for a
    // set-up only root can make (files of another owner); it is not run
    // when the test is not run by root.
    void AsOrdinaryUser(const std::function<void()>& body, const std::function<void()>& asRoot = {})
    {
        if (::geteuid() != 0) {
            body();
            return;
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::filesystem::recursive_directory_iterator all(program_), end;
            bool ok = ::chown(program_.c_str(), 65534, 65534) == 0;
            for (; all != end; ++all)
                ok = ok && ::chown(all->path().c_str(), 65534, 65534) == 0;
            if (ok && asRoot)
                asRoot();
            if (!ok || ::testing::Test::HasFailure() || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            body();
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the child could not make its set-up or become an ordinary user";
    }

    std::string program_;
};

// Every record of every table of the open project, by table and key.
inline std::map<std::pair<int, std::uint32_t>, std::vector<std::uint8_t>> AllRecords(adatabase& db)
{
    std::map<std::pair<int, std::uint32_t>, std::vector<std::uint8_t>> records;
    std::vector<std::uint8_t> buffer(65535);
    for (int table : kProjectTables) {
        std::uint32_t key = 0;
        std::uint32_t position = 0;
        for (bool first = true;; first = false) {
            std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
            if (db.NextRecord(table, first, buffer.data(), length, key, position) != DF_OK)
                break;
            records[{table, key}].assign(buffer.begin(), buffer.begin() + length);
            if (position == 0)
                break;
        }
    }
    return records;
}

// A stand-in for the shell: records the status panes and whether the size
// warning's window is up.
class FakeShell : public ProjectShell {
public:
    void SetUsedText(const std::string& text) override { used = text; }
    void SetFreeText(const std::string& text) override { free = text; }
    bool BringWindowToTop(const std::string& caption) override
    {
        raised.push_back(caption);
        return warningShown;
    }

    std::string used;
    std::string free;
    bool warningShown = false;
    std::vector<std::string> raised;
};

inline HWND FakeMainWindow()
{
    static int window;
    return reinterpret_cast<HWND>(&window);
}
