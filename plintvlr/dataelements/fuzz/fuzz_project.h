#pragma once
// What the data elements' fuzz targets stand on: a project made once per
// process in a temporary program folder, holding the tests' tags (so that
// tag names resolve and dialogs' lists fill as in use) and message tables
// with their texts, whose panel type the input's first byte picks among the
// three the data elements differ on (9 monochrome, 14 monochrome with touch
// cells, 5 colour), with an active page editor of that panel that repaints
// nothing and message boxes answered at once with their default button,
// without a word.

#include "plintvlr/dataelements/tests/fixture_project.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/elements/record_reader.h"
#include "plintvlr/elements/record_writer.h"
#include "plintvlr/pageedit/fuzz/fuzz_panel.h"
#include "plintvlr/tables/recipe_groups.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The process's project, made and opened at the first call.
inline adatabase& FuzzProject()
{
    static adatabase* project = [] {
        char pattern[] = "/tmp/plv-fuzz-XXXXXX";
        const char* folder = ::mkdtemp(pattern);
        const std::string program = folder ? folder : "/tmp";
        ::setenv("PLV_PROGRAM_DIR", program.c_str(), 1);
        ::setenv("PLV_PROFILE_DIR", (program + "/profile").c_str(), 1);
        _QSglobals.SetProgramDirectory(program);
        _QSglobals.SetProjectDirectory("");
        adatabase& db = _QSglobals.NewDatabase();
        db.SetPanelType(9);
        if (db.Create("FUZZ") != 1 || db.OpenProject("FUZZ") != 1 || !AddFixtureTags(db) || !AddFixtureMessageTables())
            std::abort();
        return &db;
    }();
    return *project;
}

// The panel of one input, for the input's life: the page editor's fuzz
// panel of the same type, on the process's project.
class FuzzProjectScope {
public:
    // The page editor's fuzz panels begin with the three types, in this
    // order; the corpora rely on it.
    explicit FuzzProjectScope(std::uint8_t selector) : panel_(WithProject(selector % 3)) {}

    int Type() const { return panel_.Type(); }

private:
    // The project is there before the panel's type is set on it.
    static std::uint8_t WithProject(int selector)
    {
        FuzzProject();
        return static_cast<std::uint8_t>(selector);
    }

    FuzzPanelScope panel_;
};

// Two recipe groups, the second of an analog and a digital tag, as the
// project's list, so that the recipe codes of operations find their groups.
inline void InstallFuzzRecipeGroups()
{
    static TRecipeArray recipes = [] {
        TRecipeArray made;
        TRecipeGroup first("ONE");
        first.AddTag(1);
        made.Add(first);
        TRecipeGroup second("TWO");
        second.AddTag(1);
        second.AddTag(0x8001);
        made.Add(second);
        return made;
    }();
    SetProjectRecipeList(&recipes);
}

// The common check of an element record reader: the input's first byte
// picks the panel, the rest is one record, read by a fresh element of
// `make`. A successful read is written back; those bytes must read again
// and write again to the same bytes. A failed write of an element that read
// well is a fault too.
template <class Make>
void FuzzElementRecord(const std::uint8_t* data, std::size_t size, Make make)
{
    if (size < 1)
        return;
    const FuzzProjectScope panel(data[0]);
    auto element = make();
    RecordReader in(data + 1, size - 1);
    if (!element->ReadRecord(in))
        return;
    const auto write = [](const auto& from, std::vector<std::uint8_t>& bytes) {
        bytes.assign(65536, 0);
        RecordWriter out(bytes);
        if (!from.WriteRecord(out) || out.Failed())
            std::abort();
        bytes.resize(out.Written());
    };
    std::vector<std::uint8_t> first;
    write(*element, first);
    auto again = make();
    RecordReader second(first.data(), first.size());
    if (!again->ReadRecord(second) || second.Remaining() != 0)
        std::abort();
    std::vector<std::uint8_t> rewritten;
    write(*again, rewritten);
    if (rewritten != first)
        std::abort();
}
