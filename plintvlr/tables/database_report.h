#pragma once
// The database report: the open project written out as a text file that
// people read and the import reads back. Sections in a fixed order, each a
// section line ("\Analog"), a column line ("!" and the titles joined by TAB)
// and one line of TAB-separated fields per record; "\Sysdata" holds label
// lines of the system records instead. Every line ends with CR LF; texts are
// the bytes the project stores; numbers do not depend on the locale.
//
// A record line always has exactly its column line's fields and stays one
// line: a TAB inside a stored text is written as a blank, a line break
// inside a message text as "<cr>", and one inside any other text as a blank.

#include <cstdint>
#include <string>
#include <string_view>

class browseable;
class tagregistry;

// The sections, one bit each, in the order of the report dialog's boxes.
enum : unsigned {
    kReportAnalog = 1u << 0,
    kReportComms = 1u << 1,
    kReportDigital = 1u << 2,
    kReportPages = 1u << 3,  // no section: graphic pages are not reported
    kReportMessages = 1u << 4,
    kReportOverview = 1u << 5,
    kReportSystem = 1u << 6,
};
inline constexpr unsigned kReportDefaultSections = kReportAnalog | kReportDigital;

// Section lines, as the import looks for them.
inline constexpr std::string_view kReportAnalogLine = "\\Analog";
inline constexpr std::string_view kReportCommLine = "\\Comm";
inline constexpr std::string_view kReportDigitalLine = "\\Digital";
inline constexpr std::string_view kReportMessageLine = "\\Message";
inline constexpr std::string_view kReportOverviewLine = "\\Overview";
inline constexpr std::string_view kReportSysdataLine = "\\Sysdata";
inline constexpr char kReportColumnMark = '!';
inline constexpr std::string_view kReportLineEnd = "\r\n";

// The whole report of the open project with the chosen sections.
std::string BuildDatabaseReport(unsigned sections);

// The column line and one line per tag of the registry, walked by ascending
// id, each read through `item` (a browse item of the registry's kind). A tag
// whose record cannot be read has no line.
void WriteTagSection(tagregistry& registry, browseable& item, std::string& report);

// The "\Sysdata" groups: database information; the ports and host comms;
// the system settings with the status LED tags or function-key tags; the
// passwords; the clock communications. Each leaves out the lines of a system
// record that is missing or shorter than its layout.
void WriteDatabaseInformation(std::string& report);
void WritePortSettings(std::string& report);
void WriteSystemSettings(std::string& report);
void WritePasswords(std::string& report);
void WriteClockComms(std::string& report);

// "110" to "19200" and "50" for the codes 0-9; empty for any other code.
std::string BaudRateText(int code);
// A tag reference decoded with the open project's panel sizes: the tag
// number, the bit (0 for a plain reference, 1-4 for a bit of the register)
// and whether it is a digital tag.
int DecodeReportTagRef(std::uint16_t reference, int& bit, bool& digital);
// The name of an analog or digital tag by number in the open project; one
// blank when there is no such tag.
std::string ReportTagName(bool digital, int number);

// A stored text as one field: TAB and line breaks become blanks.
std::string ReportField(std::string_view text);
// A message text as one field: TAB becomes a blank, each line break
// (CR LF, CR or LF) "<cr>".
std::string ReportMessageField(std::string_view text);
