/*
 * Builds a text report of the open project's database, with one part for each bit set in
 * `sections`, always in the order analog tags, comms blocks, digital tags, message tables,
 * overview groups and system data. Each record part has a header line, then a column-title line
 * prefixed with kReportColumnMark, then one TAB-separated line per record ending in
 * kReportLineEnd. Each record field first passes through ReportField or ReportMessageField, so no
 * TAB, CR or LF inside a value can break a line. The system data part reads fixed-length system
 * records by key and writes "label TAB value" lines; a record that does not read at exactly its
 * layout's length adds none of its value lines, except that a clock record then reads "No".
 */
#include "plintvlr/tables/database_report.h"

#include "plintvlr/comms/fkey_tags.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/project_version.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/browseable.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/db/text_pool.h"

#include "platform/base/little_endian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// System records of the "\Sysdata" section and the lengths of their layouts.
constexpr std::uint16_t kRecHostComms = 106;
// The keys of the two clock records, both read with kClockLength.
constexpr std::uint16_t kRecClockRead = 104;
constexpr std::uint16_t kRecClockWrite = 105;
// Exact byte lengths: ReadSystemRecord accepts a record only when this many bytes are read back.
constexpr std::uint16_t kPortSettingsLength = 12;
constexpr std::uint16_t kSystemSettingsLength = 16;
constexpr std::uint16_t kPasswordsLength = 42;
constexpr std::uint16_t kClockLength = 45;
constexpr std::uint16_t kHostCommsLength = 4;
constexpr std::uint16_t kSystemSettings2Length = 103;

constexpr std::string_view kYes = "Yes";
constexpr std::string_view kNo = "No";
constexpr std::string_view kOn = "ON";
constexpr std::string_view kOff = "OFF";

adatabase& Db()
{
    return _QSglobals.GetDatabase();
}

// A system record read whole: missing, damaged, shorter or longer than its
// layout gives nothing, so no line shows bytes the record does not hold.
std::vector<std::uint8_t> ReadSystemRecord(std::uint16_t key, std::uint16_t length)
{
    // `read` goes in as the buffer size and comes back as the bytes read; a 40-byte passwords
    // record, for example, fails against 42 and gives nothing.
    std::vector<std::uint8_t> record(length);
    std::uint16_t read = length;
    if (Db().GetSystemRecord(key, record.data(), read) != DF_OK || read != length)
        return {};
    return record;
}

// A text field of a system record: up to its first NUL, at most its width.
std::string TextField(const std::vector<std::uint8_t>& record, std::size_t offset, std::size_t width)
{
    // strnlen stops at the width, so a text filling all 16 bytes of a 16-wide field without a NUL
    // gives 16 characters.
    const char* text = reinterpret_cast<const char*>(record.data() + offset);
    return ReportField(std::string_view(text, ::strnlen(text, width)));
}

void Line(std::string& report, std::string_view text)
{
    report += text;
    report += kReportLineEnd;
}

void Label(std::string& report, std::string_view label, std::string_view value)
{
    report += label;
    report += '\t';
    report += value;
    report += kReportLineEnd;
}

// One record line of fields, each a column text already made one field.
void RecordLine(std::string& report, const std::vector<std::string>& fields)
{
    // A TAB goes between fields, with none before the first or after the last.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            report += '\t';
        report += fields[i];
    }
    report += kReportLineEnd;
}

void ColumnLine(std::string& report, const std::vector<std::string>& titles)
{
    report += kReportColumnMark;
    RecordLine(report, titles);
}

std::string_view YesNo(bool yes)
{
    return yes ? kYes : kNo;
}

std::string_view OnOff(bool on)
{
    return on ? kOn : kOff;
}

// --- Sections of records ------------------------------------------------------

void WriteCommSection(std::string& report)
{
    // A block numbered 0 serves only to supply the column titles.
    const cbClass titles(0);
    std::vector<std::string> fields;
    for (int column = 0; column < cbClass::kColumnCount; ++column)
        fields.push_back(titles.GetColumnTitle(column));
    ColumnLine(report, fields);
    for (const cbClass& block : GetCbList()) {
        fields.clear();
        // Column text 3 is two fields, the register or bit letter and the
        // address, joined by a TAB of the format's own.
        for (int column = 0; column < cbClass::kColumnCount - 1; ++column) {
            const std::string text = block.GetColumnText(column);
            // Only the first TAB splits; any later TAB in the address part becomes a space through
            // ReportField.
            const std::size_t tab = column == 3 ? text.find('\t') : std::string::npos;
            if (tab == std::string::npos) {
                fields.push_back(ReportField(text));
                continue;
            }
            fields.push_back(ReportField(text.substr(0, tab)));
            fields.push_back(ReportField(text.substr(tab + 1)));
        }
        RecordLine(report, fields);
    }
}

void WriteMessageSection(std::string& report)
{
    // The message tables read their texts through the loaded pool, so the pool and registry are
    // loaded before any table Read.
    pile pool(kTextPoolCapacity);
    pool.Load();
    Menv_registry registry(Menv_registry::kCapacity);
    registry.Load();
    menv table(&pool, 0);

    std::vector<std::string> fields;
    std::string text;
    for (int column = 0; column < menv::kColumnCount; ++column) {
        table.GetColumnTitle(text, column);
        fields.push_back(text);
    }
    ColumnLine(report, fields);

    std::string name;
    std::uint32_t id = 0;
    registry.SetIteration(1, 0);
    // The registry is walked forward by name, and each name gives the id of the table to read.
    while (registry.Next(name, id, kWalkForward)) {
        // A table that does not read is left out, rather than repeating the previous table's
        // values.
        if (!table.Read(static_cast<std::int32_t>(id)))
            continue;
        // A table without values still has its one line.
        const int rows = std::max(table.GetEntryCount(), 1);
        for (int row = 0; row < rows; ++row) {
            fields.clear();
            for (int column = 0; column < menv::kColumnCount; ++column) {
                // GetColumnText takes the row as a modifiable int, so it gets a copy and the
                // loop's row stays intact.
                int at = row;
                table.GetColumnText(text, column, at);
                // Column 4 holds the message text, whose line breaks are shown as <cr> instead of
                // spaces.
                fields.push_back(column == 4 ? ReportMessageField(text) : ReportField(text));
            }
            RecordLine(report, fields);
        }
    }
}

void WriteOverviewSection(std::string& report)
{
    // A default group serves only to supply the column titles.
    const ovClass titles;
    std::vector<std::string> fields;
    for (int column = 0; column < ovClass::kColumnCount; ++column)
        fields.push_back(titles.GetColumnTitle(column));
    ColumnLine(report, fields);
    for (const ovClass& group : GetOvList()) {
        fields.clear();
        for (int column = 0; column < ovClass::kColumnCount; ++column)
            fields.push_back(ReportField(group.GetColumnText(column)));
        RecordLine(report, fields);
    }
}

// --- "\Sysdata" ---------------------------------------------------------------

void WriteOnePort(std::string& report, const std::vector<std::uint8_t>& record, std::size_t at)
{
    // A port is four bytes from `at`: baud code, parity, stop bits and data bits.
    Label(report, "Baud Rate", BaudRateText(record[at]));
    // A stored 2 means 7 data bits and any other value 8; for stop bits, 1 means one and any other
    // value two.
    Label(report, "Data Bits", record[at + 3] == 2 ? "7" : "8");
    Label(report, "Stop Bits", record[at + 2] == 1 ? "1" : "2");
    static constexpr std::array<std::string_view, 4> kParity = {"", "None", "Odd", "Even"};
    // Parity codes 1 to 3 are named; 0 and anything past the table show blank.
    Label(report, "Parity", record[at + 1] < kParity.size() ? kParity[record[at + 1]] : "");
}

// A status LED tag of record 101: its name and the tag state that counts.
void WriteLedTag(std::string& report, std::string_view tagLabel, std::string_view dataLabel, std::uint16_t reference)
{
    static constexpr std::array<std::string_view, 5> kData = {"Value", "Alarm", "Unack", "Low", "High"};
    // Without a tag both lines still appear with blank values, so the labels are always present.
    if (reference == 0) {
        Label(report, tagLabel, "");
        Label(report, dataLabel, "");
        return;
    }
    int bit = 0;
    bool digital = false;
    // Decoding gives the tag number, whether it is digital, and an index into kData.
    const int number = DecodeReportTagRef(reference, bit, digital);
    Label(report, tagLabel, ReportTagName(digital, number));
    // An index past the five names shows blank.
    Label(report, dataLabel, static_cast<std::size_t>(bit) < kData.size() ? kData[static_cast<std::size_t>(bit)] : "");
}

// The name of the analog or digital tag a function key names, as one field.
bool FunctionKeyTagName(std::uint16_t reference, std::string& name)
{
    // A reference with no name returns false to WriteFunctionKeyLine.
    if (!GetTagName(reference, name))
        return false;
    name = ReportField(name);
    return true;
}

void WriteFunctionKeyTags(std::string& report)
{
    FKeyTagsRecord record;
    // The record is initialised before reading; a failed read adds no function key lines.
    InitFKeyTagsRecord(record);
    if (ReadFKeyTagsRecord(record) != DF_OK)
        return;
    std::string lines;
    // Lines are written for function keys 1 to 4.
    for (int key = 1; key <= 4; ++key)
        WriteFunctionKeyLine(record, key, lines, FunctionKeyTagName);
    // The lines end with LF alone; the report's lines with CR LF.
    for (char c : lines) {
        if (c == '\n')
            report += kReportLineEnd;
        else
            report += c;
    }
}

}  // namespace

// Replaces each TAB, CR and LF with a space, keeping the length, so "a\tb" becomes "a b".
std::string ReportField(std::string_view text)
{
    std::string field(text);
    for (char& c : field) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return field;
}

// Turns a CR LF pair into one <cr>, each lone CR or LF into its own <cr>, and a TAB into a space:
// "A\r\nB\nC" gives "A<cr>B<cr>C", while "\n\r" gives two <cr>.
std::string ReportMessageField(std::string_view text)
{
    std::string field;
    field.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            field += "<cr>";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            field += c == '\t' ? ' ' : c;
        }
    }
    return field;
}

std::string BaudRateText(int code)
{
    // Indexed by the stored code 0 to 9, so code 9 shows "50"; a code outside that range gives an
    // empty text.
    static constexpr std::array<std::string_view, 10> kBaud = {"110",  "150",  "300",  "600",   "1200",
                                                               "2400", "4800", "9600", "19200", "50"};
    if (code < 0 || static_cast<std::size_t>(code) >= kBaud.size())
        return {};
    return std::string(kBaud[static_cast<std::size_t>(code)]);
}

int DecodeReportTagRef(std::uint16_t reference, int& bit, bool& digital)
{
    // The panel model's internal register count and analog tag limit decide how the reference
    // splits into tag number, bit and kind.
    const Quellstor model(Db().GetPanelType());
    return DecodeTagRefFor(reference, model.GetInternalRegisterCount(), model.GetMaxAnalogTags(), bit, digital);
}

std::string ReportTagName(bool digital, int number)
{
    const tagregistry* registry = digital ? static_cast<const tagregistry*>(Db().GetDigitalRegistry())
                                          : static_cast<const tagregistry*>(Db().GetAnalogRegistry());
    std::string name;
    // A single space stands for a missing registry, a number of 0 or below, or an unnamed tag.
    if (!registry || number <= 0 || !registry->GetName(static_cast<std::uint32_t>(number), name))
        return " ";
    return ReportField(name);
}

// The title line comes from `item`, whose column count also sets each record line's field count;
// each registry name's id is read into `item` in turn.
void WriteTagSection(tagregistry& registry, browseable& item, std::string& report)
{
    std::vector<std::string> fields;
    std::string text;
    for (int column = 0; column < item.GetColumnCount(); ++column) {
        item.GetColumnTitle(text, column);
        fields.push_back(text);
    }
    ColumnLine(report, fields);

    std::string name;
    std::uint32_t id = 0;
    registry.SetIteration(1, 0);
    while (registry.Next(name, id, kWalkForward)) {
        // A tag the registry names but whose record does not read would show
        // the previous tag's fields under its number.
        if (!item.Read(static_cast<std::int32_t>(id)))
            continue;
        fields.clear();
        for (int column = 0; column < item.GetColumnCount(); ++column) {
            item.GetReportColumnText(text, column);
            fields.push_back(ReportField(text));
        }
        RecordLine(report, fields);
    }
}

void WriteDatabaseInformation(std::string& report)
{
    Line(report, "Database Information");
    // Without a project information record, only the heading line is written.
    const std::vector<std::uint8_t> info = ReadSystemRecord(kRecProjectInfo, kProjectInfoLength);
    if (info.empty())
        return;
    Label(report, "DatabaseName", TextField(info, 2, 16));
    // As the project dialogs show it: a new project's "1.0" is "1.00".
    const char* version = reinterpret_cast<const char*>(info.data() + 18);
    // The version text is at most 10 bytes from offset 18, formatted the same way the project
    // dialogs show it.
    Label(report, "Database Version", ReportField(FormatProjectVersion(std::string(version, ::strnlen(version, 10)))));
    // Byte 70 holds the panel type, which is shown as its model name.
    Label(report, "Quellstor Type", ReportField(Quellstor(info[70]).GetModelName()));
    Label(report, "Protocol Name", TextField(info, 38, 32));
    // The label as older reports have it, '<' included: readers look for it.
    Label(report, "Plintorvaler Version<", TextField(info, 28, 10));
}

void WritePortSettings(std::string& report)
{
    // An empty line separates this part from the one before.
    Line(report, "");
    Line(report, "Quellstor Communications Port");
    const std::vector<std::uint8_t> ports = ReadSystemRecord(kRecPortSettings, kPortSettingsLength);
    // Both ports come from one record at offsets 2 and 6; without it the port lines are left out,
    // but host comms is still read.
    if (!ports.empty()) {
        WriteOnePort(report, ports, 2);
        Line(report, "");
        Line(report, "Quellstor Printer Port");
        WriteOnePort(report, ports, 6);
    }
    const std::vector<std::uint8_t> host = ReadSystemRecord(kRecHostComms, kHostCommsLength);
    if (!host.empty()) {
        // Only 0xFF means enabled, and the ID byte is shown only in that case.
        const bool enabled = host[2] == 0xFF;
        Label(report, "Host Comms Enabled", YesNo(enabled));
        Label(report, "ID", enabled ? std::to_string(host[3]) : "None");
    }
}

void WriteSystemSettings(std::string& report)
{
    Line(report, "");
    Line(report, "System Settings");
    const std::vector<std::uint8_t> settings = ReadSystemRecord(kRecSystemSettings, kSystemSettingsLength);
    if (!settings.empty()) {
        // The backlight is on only when byte 13 is 1, and its timeout is shown only then.
        const bool backlight = settings[13] == 1;
        Line(report, "Display Choices");
        Label(report, "BackLight", OnOff(backlight));
        Label(report, "BackLight Timeout", backlight ? std::to_string(settings[15]) : "None");
        // The stored contrast is one above the value shown: a stored 5 shows 4, and a stored 0
        // shows -1.
        Label(report, "LCD Contrast", std::to_string(int{settings[12]} - 1));
        Line(report, "Status LED");
        Label(report, "Keyboard Select", OnOff(settings[2] == 1));
        // Text panels show function key tags here in place of the three LED tags.
        if (Quellstor(Db().GetPanelType()).IsTextPanel()) {
            WriteFunctionKeyTags(report);
        } else {
            // The LED tag references are little-endian 16-bit values at offsets 3, 5 and 7.
            WriteLedTag(report, "Steady Tag", "Steady Data", GetLe16(&settings[3]));
            WriteLedTag(report, "Slow Tag", "Slow Data", GetLe16(&settings[5]));
            WriteLedTag(report, "Fast Tag", "Fast Data", GetLe16(&settings[7]));
        }
        Line(report, "System");
        Label(report, "Page Change", OnOff(settings[14] == 1));
        Label(report, "Startup page", std::to_string(GetLe16(&settings[9])));
    }
    // The second settings record is read on its own, so its lines appear even when the first one
    // is missing.
    const std::vector<std::uint8_t> more = ReadSystemRecord(kRecSystemSettings2, kSystemSettings2Length);
    if (!more.empty()) {
        Label(report, "Return to last Graphic Page", OnOff(more[2] == 1));
        Label(report, "Network Node ID", std::to_string(more[13]));
        // A stored 2 means Com 2; any other value means the parallel port.
        Label(report, "SWB Printer Port Choice", more[14] == 2 ? "Com 2" : "Parallel Port");
    }
}

void WritePasswords(std::string& report)
{
    Line(report, "");
    Line(report, "System Passwords");
    const std::vector<std::uint8_t> passwords = ReadSystemRecord(kRecPasswords, kPasswordsLength);
    if (passwords.empty())
        return;
    // Each slot under its fixed label: the report shows what the record holds.
    Label(report, "Offline", TextField(passwords, 2, 10));
    // Each password is a 10-byte slot, at offsets 2, 12, 22 and 32.
    Label(report, "Graphic Page Driveout", TextField(passwords, 12, 10));
    Label(report, "Overview Driveout", TextField(passwords, 22, 10));
    Label(report, "Monitor Driveout", TextField(passwords, 32, 10));
}

void WriteClockComms(std::string& report)
{
    Line(report, "");
    Line(report, "Clock Communications");
    const std::pair<std::uint16_t, std::string_view> clocks[] = {
        {kRecClockRead, "Read Time from PLC Enabled"},
        {kRecClockWrite, "Write Time to PLC Enabled"},
    };
    for (const auto& [key, label] : clocks) {
        const std::vector<std::uint8_t> clock = ReadSystemRecord(key, kClockLength);
        // A clock record that does not read shows "No" and none of its detail lines.
        if (clock.empty()) {
            Label(report, label, kNo);
            continue;
        }
        Label(report, label, kYes);
        Label(report, "Frequency x 15 minutes", std::to_string(clock[4]));
        // A content code of 3 means the date alone; any other code means date and time.
        Label(report, "Content", GetLe16(&clock[5]) == 3 ? "Date" : "Date & Time");
    }
}

std::string BuildDatabaseReport(unsigned sections)
{
    adatabase& db = Db();
    std::string report;
    // Each bit only switches its part on; with kReportComms and kReportSystem set, the comms part
    // still comes before the system data.
    if (sections & kReportAnalog) {
        Line(report, kReportAnalogLine);
        // Without an analog registry, the part is its header line alone.
        if (Atag_registry* registry = db.GetAnalogRegistry()) {
            // The item is owned here and lives until its part has been written.
            const std::unique_ptr<browseable> item = registry->CreateItem();
            WriteTagSection(*registry, *item, report);
        }
    }
    if (sections & kReportComms) {
        Line(report, kReportCommLine);
        WriteCommSection(report);
    }
    if (sections & kReportDigital) {
        Line(report, kReportDigitalLine);
        if (Dtag_registry* registry = db.GetDigitalRegistry()) {
            const std::unique_ptr<browseable> item = registry->CreateItem();
            WriteTagSection(*registry, *item, report);
        }
    }
    if (sections & kReportMessages) {
        Line(report, kReportMessageLine);
        WriteMessageSection(report);
    }
    if (sections & kReportOverview) {
        Line(report, kReportOverviewLine);
        WriteOverviewSection(report);
    }
    if (sections & kReportSystem) {
        Line(report, kReportSysdataLine);
        WriteDatabaseInformation(report);
        WritePortSettings(report);
        WriteSystemSettings(report);
        WritePasswords(report);
        WriteClockComms(report);
    }
    return report;
}
