#pragma once
// The parsers of the report's "\Comm" and "\Overview" sections: each line one
// comms block or overview group of the open project, keyed by its number (1
// to the panel model's limit). A record is built and checked whole, then
// stored; only a stored record changes the program's list of its kind, and
// the list's record of that number is updated in place, since an open editor
// may hold it.

#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/tables/report_parser.h"
#include "plintvlr/tables/tag_import.h"

#include <cstdint>
#include <string>

class TNumberedParser : public TParser {
public:
    bool ParseLine(std::string_view line, int lineNumber) override;

protected:
    TNumberedParser(TImportOwner& owner, int kindId, const TImportProject& project, std::size_t fields,
                    int limitKind);

    // The record of the fields and its number; false with the refusal line.
    virtual bool Build(int lineNumber, std::uint16_t number) = 0;
    virtual bool Exists(std::uint16_t number) const = 0;
    // Stores the record and updates the list; false when it was not stored.
    virtual bool Store() = 0;
    void ImportPending() override;

    const TImportProject& project_;
    std::string name_;  // the number as written, which the lines show
    int line_ = 0;

private:
    void Import();

    std::size_t fields_;
    int limitKind_;
};

class TCommsBlock : public TNumberedParser {
public:
    TCommsBlock(TImportOwner& owner, const TImportProject& project);

protected:
    bool Build(int lineNumber, std::uint16_t number) override;
    bool Exists(std::uint16_t number) const override;
    bool Store() override;

private:
    cbClass block_;
};

class TOverviewGroup : public TNumberedParser {
public:
    TOverviewGroup(TImportOwner& owner, const TImportProject& project);

protected:
    bool Build(int lineNumber, std::uint16_t number) override;
    bool Exists(std::uint16_t number) const override;
    bool Store() override;

private:
    ovClass group_;
};
