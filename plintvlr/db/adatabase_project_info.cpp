// The system records every project holds: the project information (name,
// version, panel type, protocol), their defaults, and reading them back.
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/project_version.h"

#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "platform/base/paths.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase_parts.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/db/quellstor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kPasswordsLength = 42;
constexpr std::uint16_t kSystemSettings2Length = 103;
constexpr std::size_t kChannelRowSize = 36;

// Copies text into a fixed field: at most `width` bytes, the rest zeros.
void PutField(std::uint8_t* field, std::size_t width, std::string_view text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width);
}

void ParseVersion(const std::string& version, int& major, int& minor)
{
    major = minor = 0;
    std::sscanf(version.c_str(), "%d.%d", &major, &minor);
}

}  // namespace

namespace adatabase_detail {

// The text of a fixed field: up to its first NUL, at most `width` bytes.
std::string GetField(const std::uint8_t* field, std::size_t width)
{
    std::size_t n = 0;
    while (n < width && field[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

std::vector<std::uint8_t> PortSettingsDefaults()
{
    std::vector<std::uint8_t> r(kPortSettingsLength, 0);
    PutLe16(r.data(), kRecPortSettings);
    const std::uint8_t serial[4] = {8, 1, 1, 3};
    std::memcpy(&r[2], serial, 4);
    std::memcpy(&r[6], serial, 4);
    PutLe16(&r[10], 0xFFFF);
    return r;
}

std::vector<std::uint8_t> PasswordsDefaults()
{
    std::vector<std::uint8_t> r(kPasswordsLength, 0);
    PutLe16(r.data(), kRecPasswords);
    for (int i = 0; i < 4; ++i)
        std::memset(&r[2 + 10 * i], ' ', 9);
    return r;
}

std::vector<std::uint8_t> ProjectInfo(std::string_view name, std::string_view version, std::string_view protocolName,
                                      int panelType)
{
    std::vector<std::uint8_t> r(kProjectInfoLength, 0);
    PutLe16(r.data(), kRecProjectInfo);
    PutField(&r[2], 16, name);
    PutField(&r[18], 10, version);
    PutField(&r[28], 10, Str(kStrProgramVersion));
    PutField(&r[38], 32, protocolName);
    r[70] = static_cast<std::uint8_t>(panelType);
    return r;
}

// The key's record, padded with zeros to at least minimumSize bytes; nothing
// when it is absent or cannot be read.
// A protocol word as a protocol number. Protocols are numbered 0-199; older
// projects and databases taken out of panels hold "none" as 0x00FF (or any
// other value past 199), which must not pass for a chosen protocol.
int StoredProtocol(std::uint16_t word)
{
    const int protocol = static_cast<std::int16_t>(word);
    return protocol >= 0 && protocol <= 199 ? protocol : -1;
}

std::optional<std::vector<std::uint8_t>> ReadRecordPadded(int handle, std::uint32_t key, std::size_t minimumSize)
{
    std::uint32_t position = 0;
    std::uint16_t length = 0;
    if (handle < 0 || DfRecordInfo(handle, key, position, length) != DF_OK)
        return std::nullopt;
    std::vector<std::uint8_t> record(length);
    std::uint16_t n = length;
    if (DfReadRecord(handle, key, record.data(), n) != DF_OK)
        return std::nullopt;
    record.resize(n);
    if (record.size() < minimumSize)
        record.resize(minimumSize, 0);
    return record;
}

}  // namespace adatabase_detail

using namespace adatabase_detail;

std::vector<std::uint8_t> SystemSettingsDefaults(int panelType)
{
    Quellstor qs(panelType);
    std::vector<std::uint8_t> r(kSystemSettingsLength, 0);
    PutLe16(r.data(), kRecSystemSettings);
    r[2] = 1;
    r[11] = 1;
    r[12] = static_cast<std::uint8_t>(qs.GetDefaultContrast());
    r[13] = 1;
    r[14] = 1;
    r[15] = static_cast<std::uint8_t>(qs.GetDefaultBacklightTimeout());
    return r;
}

std::vector<std::uint8_t> SystemSettings2Defaults()
{
    std::vector<std::uint8_t> r(kSystemSettings2Length, 0);
    PutLe16(r.data(), kRecSystemSettings2);
    r[4] = 64;
    r[5] = 64;
    r[6] = 128;
    return r;
}

void adatabase::GetName(char* buffer, std::size_t n) const
{
    if (!buffer || n == 0)
        return;
    std::size_t count = name_.size() < n - 1 ? name_.size() : n - 1;
    std::memcpy(buffer, name_.data(), count);
    buffer[count] = '\0';
}

void adatabase::FormatVersion(char* buffer, std::size_t n) const
{
    if (!buffer || n == 0)
        return;
    std::snprintf(buffer, n, "%s", FormatVersion().c_str());
}

std::string adatabase::FormatVersion() const
{
    int major = 0;
    int minor = 0;
    ParseVersion(version_, major, minor);
    char text[32];
    std::snprintf(text, sizeof text, "%2d.%02d", major, minor);
    return text;
}

std::string FormatProjectVersion(const std::string& stored)
{
    int major = 0;
    int minor = 0;
    ParseVersion(stored, major, minor);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", major, minor);
    return text;
}

void adatabase::BumpVersion()
{
    version_ = NextVersion(version_);
}

std::string adatabase_detail::NextVersion(const std::string& version)
{
    int major = 0;
    int minor = 0;
    ParseVersion(version, major, minor);
    if (++minor > 99) {
        minor = 0;
        ++major;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", major, minor);
    return text;
}

int adatabase::GetPortProtocol(int port, int& portCode)
{
    portCode = 0;
    auto record = ReadRecordPadded(HandleOf(kTableSystem), kRecChannelProtocols, 0);
    if (!record)
        return port == 1 ? protocol_ : -1;
    const std::size_t rows = record->size() / kChannelRowSize;
    if (port < 1 || static_cast<std::size_t>(port) > rows)
        return -1;
    const std::uint8_t* row = record->data() + 2 + kChannelRowSize * (port - 1);
    portCode = row[2];
    return StoredProtocol(GetLe16(row));
}

int adatabase::SaveProjectInfo()
{
    if (readOnly_)
        return DF_WRITE_ERROR;
    const std::string before = version_;
    BumpVersion();
    std::string protocolName;
    if (protocol_ >= 0 && protocolLibrary_)
        protocolLibrary_->GetProtocolName(protocol_, protocolName);
    const auto record = ProjectInfo(name_, version_, protocolName, panelType_);
    int code = PutSystemRecord(kRecProjectInfo, record.data(), kProjectInfoLength);
    if (code != DF_OK)
        version_ = before;
    return code;
}

int adatabase::ReadProjectInfo(std::string_view name, std::uint8_t* buffer)
{
    // Only reads: the previewed folder is not recorded anywhere, so the open
    // project keeps saving into its own folder.
    std::string folder;
    if (!buffer || !PrepareFolder(name, folder))
        return 0;
    // A project of the previous file generation is converted only when it
    // is opened; its system records are those the conversion copies.
    std::string file = JoinPath(folder, TableFileName(kTableSystem));
    if (!FileExists(file) && FileExists(JoinPath(folder, kOldSystemFile)))
        file = JoinPath(folder, kOldSystemFile);
    int handle = DfOpenReadOnly(file);
    if (handle < 0)
        return 0;
    const auto record = ReadRecordPadded(handle, kRecProjectInfo, kProjectInfoLength);
    DfClose(handle);
    if (!record)
        return 0;
    std::memcpy(buffer, record->data(), kProjectInfoLength);
    return 1;
}

void adatabase::EnsureSystemSettingsRecord()
{
    if (readOnly_)
        return;
    if (GetSystemRecordLength(kRecSystemSettings) != 0)
        return;
    const auto record = SystemSettingsDefaults(panelType_);
    PutSystemRecord(kRecSystemSettings, record.data(), static_cast<std::uint16_t>(record.size()));
}
