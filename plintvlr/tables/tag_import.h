#pragma once
// The parsers of the report's "\Analog" and "\Digital" sections: each line one
// tag of the open project, registered by name. A tag is built and checked
// whole from its line first; only then is it stored under its number (a new
// name's number is the registry's first free one), and only once it is
// stored does a new name enter the registry (which announces it). An analog
// tag gets a run of the panel's internal memory; when a replacement cannot
// be stored, the existing tag keeps its record, its name and exactly its run.

#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/tables/report_parser.h"

#include <cstdint>
#include <string>

// What both tag parsers read of the open project once: the protocols of its
// two channels, whether it keeps a channel per address (record 122).
struct TImportProject {
    int protocolA = -1;
    int protocolB = -1;
    bool portTable = false;
    int panelType = 0;
    // The open project's, read now.
    static TImportProject Read();
    int Protocol(int channelIndex) const { return channelIndex == 1 ? protocolB : protocolA; }
};

class TTagParser : public TParser {
public:
    bool ParseLine(std::string_view line, int lineNumber) override;

protected:
    TTagParser(TImportOwner& owner, int kindId, const TImportProject& project, bool digital, std::size_t fields);

    // The tag of the fields; false with the refusal line.
    virtual bool Build(int lineNumber) = 0;
    // Stores the built tag under the number; false when it could not be.
    virtual bool Store(std::uint32_t number, bool replacing, std::string& reason) = 0;
    virtual bool IsSystemTag(std::uint32_t number) = 0;
    void ImportPending() override;

    // An address column with the protocol of its channel: false when it is
    // no address; the bytes and kind are put into address i of the tag.
    bool ReadAddress(tagbase& tag, int i, std::size_t field, int channelIndex, std::string_view format);
    // Flag 0x80 and the address's channel, as the editors set them: only for a
    // protocol address of a project with a channel per address.
    void SetChannel(tagbase& tag, int i, int channelIndex);
    // The name column: false with the refusal line when empty or too long.
    bool CheckName(int lineNumber);

    const TImportProject& project_;
    std::string name_;
    int line_ = 0;

private:
    void Import();

    bool digital_;
    std::size_t fields_;
    std::uint32_t number_ = 0;
};

class TWordTag : public TTagParser {
public:
    TWordTag(TImportOwner& owner, const TImportProject& project);

protected:
    bool Build(int lineNumber) override;
    bool Store(std::uint32_t number, bool replacing, std::string& reason) override;
    bool IsSystemTag(std::uint32_t number) override;

private:
    // Limits of columns first..first+count-1 by the data type.
    bool ReadLimits(std::size_t first, std::uint32_t* raw, int count, int decimals, bool fixed);

    atag tag_;
    std::uint32_t size_ = 0;
    bool inWords_ = true;
};

class TBitTag : public TTagParser {
public:
    TBitTag(TImportOwner& owner, const TImportProject& project);

protected:
    bool Build(int lineNumber) override;
    bool Store(std::uint32_t number, bool replacing, std::string& reason) override;
    bool IsSystemTag(std::uint32_t number) override;

private:
    dtag tag_;
};
