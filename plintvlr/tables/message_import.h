#pragma once
// The parser of the report's "\Message" section. Each line is one row of a
// message table; the rows of one table follow each other under its name
// (letter case aside) and the table is one record: its rows are gathered and
// checked, and when its last row has been read its new texts go into the
// text pool, the pool is stored, then the table. A table that fails anywhere
// is skipped whole and leaves no trace: no registry name, no pool text.

#include "plintvlr/db/menv.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/tables/report_parser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMessageTable : public TParser {
public:
    // The program's message-table registry, updated in place; with none the
    // parser loads one of its own from the project.
    TMessageTable(TImportOwner& owner, Menv_registry* registry);
    ~TMessageTable() override;

    bool ParseLine(std::string_view line, int lineNumber) override;
    void RefuseLine(std::string_view line, int lineNumber, int reasonId) override;
    void BeginSection() override;
    void EndSection() override;
    void Abandon() override;

    // The registry's names and the text pool read again from the project,
    // after a refused change put its tables back.
    void Reload();

    // The type code of a DataType word: 1-5 for the integer and float types,
    // 127 for "Text" and "Digital"; -1 when it is none of the words.
    static std::int32_t TypeCode(std::string_view word);

protected:
    void ImportPending() override;
    void SkipPending() override;

private:
    struct Row {
        long double value = 0;
        std::string text;
    };

    // A new table begins with this line's fields.
    void StartTable(int lineNumber);
    // One row of the current table from this line's fields.
    void AddRow(int lineNumber);
    void Fail(int lineNumber, std::string reason);
    // The gathered table is stored (or refused), and gathering ends.
    void Flush();
    bool StoreTable(std::string& reason);
    void DropTexts(const std::vector<std::string>& added);
    // A line of a switched-off section: counted once for its table, the
    // table's rows following each other under its name.
    void SkipSwitchedOff(std::string_view name);

    std::unique_ptr<Menv_registry> ownRegistry_;
    Menv_registry* registry_;
    pile pool_;

    bool gathering_ = false;
    bool skip_ = false;  // answered No or Never, or no room: its rows are passed over
    bool replacing_ = false;
    std::uint32_t number_ = 0;
    std::string name_;
    int firstLine_ = 0;
    std::uint8_t decimals_ = 0;
    std::int32_t type_ = kMsgTypeUnsignedWord;
    std::vector<Row> rows_;
    int failLine_ = 0;
    std::string failure_;
    bool offTable_ = false;      // a table of a switched-off section was counted
    std::string offName_;        // and this is its name
};
