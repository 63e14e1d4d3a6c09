/*
 * Runs a serial download or upload between a panel and disk files as a chain of steps. Each Start
 * method opens the line, arms the host's step timer and posts a first step. OnReceive, OnTimer and
 * OnStep then dispatch on state_.pending, which names the one step expected next, and any posted
 * step that no longer matches it is dropped. A transfer chain asks the panel whether it has system
 * software, then asks its type, checks the chosen file against that type (and, for a database, the
 * version), then sends the file in framed blocks or collects blocks into an upload target; when a
 * kind is done, the chain may start again for the next chosen kind. CDiskTransferFiles gives the
 * machine its disk source and target, and the host gives it the timer, message boxes, progress bar
 * and Stop.
 */
#include "qstrans/serial_transfer.h"

#include "platform/base/file_error.h"
#include "platform/base/files.h"
#include "platform/base/win_types.h"
#include "qstrans/panel_family.h"
#include "qstrans/panel_file.h"
#include "qstrans/qstrans_strings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <limits>

namespace {

using Bytes = std::vector<std::uint8_t>;

// kStart opens every request and download frame sent. kGood follows a kind byte or the upload
// request byte as an acceptance; kBad is sent back for an upload block whose check fails.
constexpr std::uint8_t kStart = 0x10;
constexpr std::uint8_t kGood = 'B';
constexpr std::uint8_t kBad = 'A';
constexpr std::uint8_t kSystemSoftwareRequest = 0x08;
constexpr std::uint8_t kPanelTypeRequest = 0x05;
constexpr std::uint8_t kVersionRequest = 0x06;
constexpr std::uint8_t kUploadRequest = 0x03;
// The count byte of a frame is a single byte, so each of these sizes must stay below 256.
// kFrameData also sizes the read buffer in OnSendBlock, so it must stay the largest of the three.
constexpr std::size_t kFrameData = 250;
constexpr std::size_t kSmallFrameData = 128;
constexpr std::size_t kShortFrameData = 3;
// retryCount counts every send of a request, the first included, because the first send happens on
// the step's first posted run; reaching this count ends the asking.
constexpr int kRequestsAsked = 3;
// Timer period while blocks are exchanged. It is re-armed after each block, so each block gets a
// full period, and a tick with nothing new counts as no answer.
constexpr unsigned kBlockPeriodMs = 5000;
// Between steps, while the machine decides (and may ask the engineer):
// nothing that arrives or ticks runs a step then.
constexpr int kStepDeciding = 0x100;

// Sentinel returned by Find when the pattern is absent; it can never be a real index.
constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

// Index of the first occurrence of pattern in bytes. For example, {9, kStart, 5, 7} searched for
// {kStart, 5} gives 1.
std::size_t Find(const Bytes& bytes, std::initializer_list<std::uint8_t> pattern)
{
    const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    return at == bytes.end() ? kNotFound : static_cast<std::size_t>(at - bytes.begin());
}

// A download frame refused: its kind byte and a letter other than 'B'. Any
// other pair is noise, and is never taken for a refusal: a refusal resends
// the frame, and a frame resent on noise would be stored twice.
bool FindRefusal(const Bytes& bytes, std::uint8_t kind)
{
    // The i + 1 < size test looks at every adjacent pair and also holds for an empty or one-byte
    // buffer, which then gives false.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == kind && bytes[i + 1] >= 'A' && bytes[i + 1] <= 'Z' && bytes[i + 1] != kGood)
            return true;
    }
    return false;
}

// Position as a whole percentage of total. For example, 300 of 1200 gives 25. The product is taken
// in 64 bits, so 32-bit lengths cannot overflow it.
int Percent(std::uint64_t position, std::uint64_t total)
{
    if (total == 0)
        return 100;
    // Clamped so that a position past the total still shows 100; a total of 0 has already given
    // 100.
    return static_cast<int>(std::min<std::uint64_t>(100, position * 100 / total));
}

// The cast to unsigned char keeps negative char values out of toupper's domain.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The up to three characters after the last '.', in upper case.
std::string ExtensionOf(const std::string& name)
{
    // For example, "base.abcd" gives "ABC" and "base.x" gives "X"; a name with no dot gives an
    // empty string.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : Upper(name.substr(dot + 1, 3));
}

// The three characters just before the last '.' (fewer when the name is
// shorter), in upper case: the command file's panel code.
std::string CodeOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    // For example, "dbABC.cmd" has its dot at 5, so from is 2 and the result is "ABC"; in "x.cmd"
    // the dot is at 1, so from is 0 and the result is "X".
    const std::size_t from = dot >= 3 ? dot - 3 : 0;
    return Upper(name.substr(from, dot - from));
}

// No file name at all: empty, or the blank a missing hand-off key leaves.
bool IsBlank(const std::string& name)
{
    // True for "" and for any name made only of spaces.
    return name.find_first_not_of(' ') == std::string::npos;
}

// A digit of the version text at `at`, or 0 past the text or for anything else.
unsigned VersionDigit(const Bytes& text, std::size_t at)
{
    // Only a single digit is read. For the text "V1.2.3" the first digit is at index 1, and
    // indexes 1, 3 and 5 give 1, 2 and 3.
    if (at >= text.size() || !std::isdigit(text[at]))
        return 0;
    return static_cast<unsigned>(text[at] - '0');
}

}  // namespace

// ------------------------------------------------------------ files on disk

CDiskTransferFiles::~CDiskTransferFiles()
{
    // Releases any open source handle; the upload target goes with its owning pointer.
    CloseSource();
}

bool CDiskTransferFiles::OpenSource(const std::string& path, std::uint32_t& length, std::string& error)
{
    // Closing first means a second OpenSource never leaves the previous handle open.
    CloseSource();
    // Cleared so that the text built on failure reflects this open and not an older error.
    errno = 0;
    source_ = FileOpen(path, FileMode::ReadOnly);
    if (source_ < 0) {
        error = FileErrorText(path, errno);
        return false;
    }
    const std::int64_t size = FileLength(source_);
    // The length is handed back as 32 bits, so a larger file is reported as EFBIG. A negative size
    // means FileLength failed, and errno is used then.
    if (size < 0 || size > std::numeric_limits<std::uint32_t>::max()) {
        error = FileErrorText(path, size < 0 ? errno : EFBIG);
        CloseSource();
        return false;
    }
    length = static_cast<std::uint32_t>(size);
    return true;
}

long CDiskTransferFiles::ReadSource(std::uint8_t* buffer, std::size_t count)
{
    // With no source open the result is -1, the same as a failed read, and OnSendBlock reports
    // that as an unreadable source.
    return source_ < 0 ? -1 : FileRead(source_, buffer, count);
}

void CDiskTransferFiles::CloseSource()
{
    if (source_ >= 0)
        FileClose(source_);
    // -1 marks the handle as closed, so CloseSource can be called any number of times.
    source_ = -1;
}

bool CDiskTransferFiles::CreateTarget(const std::string& path, std::string& error)
{
    // If Open fails, the target is dropped again, so WriteTarget, TargetPosition and FinishTarget
    // all see no target.
    target_ = std::make_unique<CUploadTarget>(path);
    if (target_->Open(&error))
        return true;
    target_.reset();
    return false;
}

bool CDiskTransferFiles::WriteTarget(const std::uint8_t* data, std::size_t count, std::string& error)
{
    // Without a target this gives false and leaves error untouched.
    return target_ && target_->Write(data, count, &error);
}

std::uint64_t CDiskTransferFiles::TargetPosition() const
{
    return target_ ? target_->Position() : 0;
}

CUploadTarget::Result CDiskTransferFiles::FinishTarget()
{
    if (!target_)
        return CUploadTarget::Result::NotOpen;
    // The target is dropped whatever Finish returns, so a second FinishTarget gives NotOpen.
    const CUploadTarget::Result result = target_->Finish();
    target_.reset();
    return result;
}

void CDiskTransferFiles::AbandonTarget()
{
    // Drops the target without calling Finish.
    target_.reset();
}

int CDiskTransferFiles::DatabasePanelType(const std::string& path)
{
    // The file's own panel type, which CheckPanelType compares with the type the panel reported.
    return CPanelFile(path).ReadPanelType();
}

void CDiskTransferFiles::DatabaseVersion(const std::string& path, unsigned& major, unsigned& minor,
                                         unsigned& revision)
{
    CPanelFile(path).ReadVersion(major, minor, revision);
}

// ------------------------------------------------------------ the machine

CSerialTransfer::CSerialTransfer(CSerialTransferState& state, CSerialTransferHost& host, CSerialLine& line,
                                 CTransferFiles& files)
    : state_(state), host_(host), line_(line), files_(files)
{
}

CSerialTransfer::~CSerialTransfer()
{
    // Releases the source, the target and the line.
    Cancel();
}

// Releases the files and the line only: it neither calls the host's Stop nor changes
// state_.pending.
void CSerialTransfer::Cancel()
{
    if (sourceOpen_)
        files_.CloseSource();
    if (targetOpen_)
        files_.AbandonTarget();
    sourceOpen_ = false;
    targetOpen_ = false;
    if (line_.IsOpen())
        line_.Close();
}

bool CSerialTransfer::OpenCommPort()
{
    std::string error;
    if (!line_.Open(host_.PortNumber(), error)) {
        // A chain that has begun ends as any stop does; a first step starts nothing.
        if (state_.pending != 0)
            host_.Stop();
        host_.MessageBox(QsFormat(kStrPortCannotOpen, error.c_str()), QsString(kStrCaption), MB_OK | MB_ICONSTOP);
        return false;
    }
    // Input left over from before the open is thrown away, so the first reply is read from a clean
    // start.
    line_.Discard();
    host_.SetProgressFailed(false);
    return true;
}

// The order matters: port, then timer, then threshold and a clean buffer, then controls and
// status, then pending, and only then the posted step.
bool CSerialTransfer::StartStep(const StepStart& start)
{
    if (!OpenCommPort())
        return false;
    if (!host_.SetStepTimer(start.periodMs)) {
        if (state_.pending != 0)
            host_.Stop();
        else
            line_.Close();
        host_.MessageBox(QsString(kStrNoSystemTimer), QsString(kStrCaption), MB_OK | MB_ICONSTOP);
        return false;
    }
    line_.SetReceiveThreshold(start.threshold);
    ClearReceived();
    host_.DisableControls();
    host_.SetStatusText(QsString(start.statusString));
    // Set before PostStep, because OnStep drops any step that is not the pending one.
    state_.pending = start.step;
    host_.PostStep(start.step, StepCause::Posted);
    return true;
}

void CSerialTransfer::StartFileStep(const StepStart& start)
{
    // Releases the source opened by StartDownload, or the target made by StartUpload, when the
    // step could not begin.
    if (!StartStep(start)) {
        Cancel();
        return;
    }
    host_.SetProgressActive(true);
    host_.SetProgressPos(0);
}

void CSerialTransfer::Fail(const std::string& text, const std::string& caption)
{
    // The chain is stopped before the modal box, so no step is left running behind it.
    host_.Stop();
    host_.MessageBox(text, caption, MB_OK | MB_ICONSTOP);
}

void CSerialTransfer::FailUpload(const std::string& why)
{
    // Wraps the reason in the text telling the engineer that the existing file was kept.
    Fail(QsFormat(kStrFileKept, why.c_str()), QsString(kStrCaption));
}

void CSerialTransfer::ClearReceived()
{
    // What arrives from here on answers what goes out next.
    state_.receiveBytes.clear();
    line_.Discard();
}

void CSerialTransfer::Await(int bytes)
{
    // At least one byte, so a computed count of zero or less still wakes on the next byte.
    line_.SetReceiveThreshold(std::max(1, bytes));
}

void CSerialTransfer::Send(std::initializer_list<std::uint8_t> bytes)
{
    line_.Send(bytes.begin(), bytes.size());
}

void CSerialTransfer::Send(std::string_view text)
{
    // The text's bytes are sent as they are, with no terminator.
    line_.Send(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void CSerialTransfer::SendBytes(const Bytes& bytes)
{
    line_.Send(bytes.data(), bytes.size());
}

// ------------------------------------------------------------ events

bool CSerialTransfer::TakeReceived()
{
    if (!line_.IsOpen())
        return false;
    // The line is read even when no step is pending, so bytes that arrive after a stop are drained
    // and dropped.
    const Bytes bytes = line_.Receive();
    if (state_.pending == 0 || bytes.empty())
        return false;
    Bytes& received = state_.receiveBytes;
    received.insert(received.end(), bytes.begin(), bytes.end());
    // Keeps only the newest kMostReceived bytes; if the buffer is 10 bytes over the limit, the 10
    // oldest are erased.
    if (received.size() > kMostReceived)
        received.erase(received.begin(), received.end() - static_cast<std::ptrdiff_t>(kMostReceived));
    return true;
}

void CSerialTransfer::OnReceive()
{
    if (TakeReceived())
        OnReceived();
}

void CSerialTransfer::OnReceived()
{
    // Version replies and upload data are gathered here at once. While a whole upload block waits
    // for its posted step, or while the machine is deciding, arrivals run nothing. Every other
    // step is posted with cause Received.
    switch (state_.pending) {
    case kStepVersionRequest:
    case kStepVersionData:
        CollectPanelData();
        break;
    case kStepUploadAck:
        // The first block follows the size reply at once: the reply is taken
        // as it comes, before anything else can read the line.
        OnUploadAck(StepCause::Received);
        break;
    case kStepUploadWait:
        CollectUploadData();
        break;
    case kStepUploadBlock:
    case kStepDeciding:
        break;
    default:
        host_.PostStep(state_.pending, StepCause::Received);
        break;
    }
}

void CSerialTransfer::OnTimer()
{
    if (state_.pending == 0) {
        host_.KillStepTimer();
        return;
    }
    // Bytes that came without reaching the receive threshold count as
    // arrived: a reply cut at the tick waits one more period for its rest
    // rather than being asked for again or taken for silence.
    if (TakeReceived()) {
        OnReceived();
        return;
    }
    // A tick with nothing new runs the pending step as silence: each step then resends its
    // request, gives up on the reply, or fails.
    OnStep(state_.pending, StepCause::Timer);
}

void CSerialTransfer::OnStep(int step, StepCause cause)
{
    // A step posted before a stop, or before the step moved on, is stale.
    if (step == 0 || step != state_.pending)
        return;
    // kStepDeciding and unknown steps fall to default and do nothing.
    switch (step) {
    case kStepSendBlock:
        OnSendBlock(cause);
        break;
    case kStepDownloadAck:
        OnDownloadAck(cause);
        break;
    case kStepEraseFlash:
        OnEraseFlashStep();
        break;
    case kStepHandshake:
        OnHandshake(cause);
        break;
    case kStepDownloadDone:
        OnDownloadDone();
        break;
    case kStepPanelType:
        OnPanelTypeReply(cause);
        break;
    case kStepVersionRequest:
    case kStepVersionData:
        OnPanelVersionReply(cause);
        break;
    case kStepUploadAck:
        OnUploadAck(cause);
        break;
    case kStepUploadWait:
    case kStepUploadBlock:
        // A block that does not come within the block period: the panel is gone.
        if (cause == StepCause::Timer)
            FailUpload(QsString(kStrNoResponse));
        else if (step == kStepUploadBlock)
            OnUploadBlock();
        break;
    case kStepSystemSoftware:
        OnSystemSoftwareReply(cause);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ service commands

void CSerialTransfer::StartEraseFlash()
{
    // The erase is confirmed with the engineer before the port is even opened.
    host_.SetProgressActive(false);
    if (host_.MessageBox(QsString(kStrEraseFlashQuestion), QsString(kStrEraseFlashCaption),
                         MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    StartStep({400, kStrSendingFlashErase, kStepEraseFlash, 1});
}

void CSerialTransfer::OnEraseFlashStep()
{
    // The panel answers nothing: what arrives is let go.
    ClearReceived();
    // This runs on the first posted step, on each tick and on each arrival, so the command is sent
    // again each time; only a stop ends the step.
    Send("EFN");
}

void CSerialTransfer::StartGotoTransfer()
{
    host_.SetProgressActive(false);
    StartStep({300, kStrSendingMessage, kStepHandshake, 5});
}

void CSerialTransfer::OnHandshake(StepCause cause)
{
    // The expected answer ends the chain through Stop.
    if (Find(state_.receiveBytes, {'A', 'X', 'F', 'E', 'R'}) != kNotFound) {
        host_.Stop();
        return;
    }
    // Part of the answer may have come; wait for one more byte.
    if (cause == StepCause::Received) {
        Await(1);
        return;
    }
    // On the first post and on each tick, the request is sent again on a clean buffer.
    ClearReceived();
    Send("GXFER");
}

// ------------------------------------------------------------ the checks

void CSerialTransfer::StartTransfer(int kind)
{
    // Reset only here, not in StartChain, so the chains that follow a system software download
    // remember that it was sent.
    systemSoftwareSent_ = false;
    // The kind is kept only when the first step could start.
    if (StartChain())
        state_.kind = kind;
}

bool CSerialTransfer::StartChain()
{
    // Per-chain panel facts are reset for the first kind and again for every kind OnDownloadDone
    // chains to.
    state_.noSystemSoftware = 0;
    state_.hardwareIndex = 0;
    state_.retryCount = 0;
    return StartStep({500, kStrCheckingSystemSoftware, kStepSystemSoftware, 3});
}

// Returns true once the answer is decided, with value and replied set; false means keep waiting.
// For example, received {7, kStart, request, 5} finds the prefix at 1, and 3 < 4 bytes, so value
// is 5; with no prefix, {a, b, c} gives c.
bool CSerialTransfer::ThreeByteReply(StepCause cause, std::uint8_t request, bool& replied, std::uint8_t& value)
{
    const Bytes& received = state_.receiveBytes;
    const std::size_t have = received.size();
    // The reply repeats the request before its value; a byte before it is
    // noise. A panel that begins its reply otherwise is read from the start.
    const std::size_t at = Find(received, {kStart, request});
    const bool whole = at != kNotFound ? at + 2 < have : have >= 3;
    if (whole) {
        value = received[at != kNotFound ? at + 2 : 2];
        // A reply to the last request that could be asked comes too late to be used.
        replied = state_.retryCount < kRequestsAsked;
        return true;
    }
    if (cause == StepCause::Received) {
        // A partial reply waits only for what is missing; for example, one byte and no prefix
        // waits for 2 more.
        Await(at != kNotFound ? 1 : static_cast<int>(3 - have));
        return false;
    }
    if (state_.retryCount < kRequestsAsked) {
        ++state_.retryCount;
        ClearReceived();
        Send({kStart, request});
        Await(3);
        return false;
    }
    // Every request has been sent and a tick came with no whole reply: decided, with no reply.
    replied = false;
    return true;
}

void CSerialTransfer::EndStep()
{
    // The timer stops and the status clears before the next choice, which may show a message box.
    host_.KillStepTimer();
    host_.SetStatusText("");
    state_.pending = kStepDeciding;
}

void CSerialTransfer::OnSystemSoftwareReply(StepCause cause)
{
    bool replied = false;
    std::uint8_t state = 0;
    if (!ThreeByteReply(cause, kSystemSoftwareRequest, replied, state))
        return;
    EndStep();
    if (replied) {
        // A set top bit marks a panel without system software; its low seven bits give the
        // hardware index. For example, 0x83 gives index 3.
        if (state & 0x80) {
            state_.noSystemSoftware = 1;
            state_.hardwareIndex = state & 0x7F;
        }
    }
    // The count restarts so the type request gets its full number of sends.
    state_.retryCount = 0;
    StartStep({500, kStrRequestingPanelType, kStepPanelType, 3});
}

void CSerialTransfer::OnPanelTypeReply(StepCause cause)
{
    bool replied = false;
    std::uint8_t reported = 0;
    if (!ThreeByteReply(cause, kPanelTypeRequest, replied, reported))
        return;
    EndStep();
    int type = 0;
    if (replied) {
        type = reported;
    } else if (state_.noSystemSoftware) {
        // The hardware index stands for a type the panel could not tell.
        type = state_.hardwareIndex;
        state_.retryCount = 0;
        replied = true;
    }
    // Whatever TypeTakenFor gives outside the known types falls back to type 0.
    type = TypeTakenFor(type);
    if (type < 0 || type >= kPanelTypeCount)
        type = 0;
    state_.panelType = type;
    CheckPanelType(replied);
}

void CSerialTransfer::CheckPanelType(bool replied)
{
    // Each kind below either starts the next step or ends the chain through Fail or Stop.
    const int type = state_.panelType;
    const std::string model = PanelModelName(type);
    const std::string caption = QsString(kStrVerificationProblem);
    int kind = state_.kind;
    // Without system software the panel can take nothing else; once it has
    // been sent, the chain goes on with what was chosen, whatever the panel
    // says, so a panel that never learns it has some cannot loop the chain.
    if (state_.noSystemSoftware && !systemSoftwareSent_)
        kind = CSerialTransferState::kSystemSoftware;
    state_.kind = kind;
    const CProtocolExtensions extensions = ProtocolExtensions(type);
    switch (kind) {
    case CSerialTransferState::kProtocol1: {
        const std::string extension = ExtensionOf(host_.FileName(kind));
        // Without a reply, a file whose extension is anything but "PCG" goes ahead.
        if (extension == extensions.comm1First || extension == extensions.comm1Second ||
            (!replied && extension != "PCG")) {
            StartDownload(kind);
        } else {
            Fail(replied ? QsFormat(kStrProtocolTypeMismatch, model.c_str()) : QsString(kStrNoResponse), caption);
        }
        break;
    }
    case CSerialTransferState::kDatabase: {
        // The panel type stored in the chosen database file, read from disk.
        int fileType = files_.DatabasePanelType(host_.FileFolder(kind) + host_.FileName(kind));
        // The second revisions run the first one's databases.
        if (const int older = RunsDatabasesOf(type); older && fileType == older)
            fileType = type;
        // Without a reply, a database goes ahead only if it does not need a panel type.
        if (fileType == type || (!replied && !DatabaseNeedsPanelType(fileType))) {
            StartPanelVersion();
        } else {
            const std::string fileModel = PanelModelName(fileType);
            Fail(replied ? QsFormat(kStrDatabaseTypeMismatch, fileModel.c_str(), model.c_str())
                         : QsString(kStrNoResponse),
                 caption);
        }
        break;
    }
    case CSerialTransferState::kUpload:
        StartUpload();
        break;
    case CSerialTransferState::kSystemSoftware: {
        // The file name the panel needs, when the panel has told its type.
        const std::string prefix = replied ? CommandFilePrefix(type) : std::string();
        const std::string needed =
            prefix.empty() ? std::string() : QsFormat(kStrSystemFileNamed, model.c_str(), prefix.c_str());
        const std::string before = needed.empty() ? needed : needed + " ";
        bool asked = false;
        if (state_.noSystemSoftware && IsBlank(host_.FileName(kind))) {
            std::string text = QsString(kStrNoSystemSoftware);
            if (!needed.empty())
                text += "\n\n" + needed;
            host_.MessageBox(text, QsString(kStrNoSystemFound), MB_OK);
            host_.ChooseSystemSoftware(type);
            // After the modal choice, pending is still kStepDeciding unless a stop came meanwhile.
            if (state_.pending != kStepDeciding)
                return;  // stopped meanwhile
            asked = true;
        }
        const std::string name = host_.FileName(kind);
        if (IsBlank(name)) {
            // Nothing to compare: say what is missing, not a mismatch of nothing.
            Fail(QsFormat(asked ? kStrSystemChoiceCancelled : kStrNoSystemFileChosen, before.c_str()),
                 QsString(kStrCaption));
            break;
        }
        const std::string code = CodeOf(name);
        // After a reply the file's code must equal the panel's prefix; without one, any non-empty
        // code is accepted. For example, "dbABC.cmd" has the code "ABC".
        if (!code.empty() && (code == CommandFilePrefix(type) || !replied))
            StartDownload(kind);
        else if (replied)
            Fail(QsFormat(kStrSystemFileOfOtherPanel,
                          QsFormat(kStrSystemTypeMismatch, code.c_str(), model.c_str()).c_str(), name.c_str(),
                          before.c_str()),
                 caption);
        else
            Fail(QsString(kStrNoResponse), caption);
        break;
    }
    case CSerialTransferState::kProtocol2: {
        const std::string extension = ExtensionOf(host_.FileName(kind));
        // Only a told type with the wrong extension is refused; without a reply the file goes
        // ahead.
        if (replied && extension != extensions.comm2)
            Fail(QsFormat(kStrProtocol2TypeMismatch, model.c_str()), caption);
        else
            StartDownload(kind);
        break;
    }
    default:
        // An unknown kind ends the chain.
        host_.Stop();
        break;
    }
}

void CSerialTransfer::StartPanelVersion()
{
    // The count restarts so the version request gets its full number of sends.
    state_.retryCount = 0;
    StartStep({1000, kStrRequestingPanelVersion, kStepVersionRequest, 3});
}

void CSerialTransfer::CollectPanelData()
{
    const Bytes& received = state_.receiveBytes;
    // The reply is a three-byte header whose third byte counts the text that follows; if that byte
    // is 6, the whole reply is 9 bytes.
    if (received.size() < 3) {
        Await(static_cast<int>(3 - received.size()));
        return;
    }
    // Marks that the header has come; a resend in OnPanelVersionReply sets the step back to
    // kStepVersionRequest.
    state_.pending = kStepVersionData;
    const std::size_t whole = 3u + received[2];
    if (received.size() < whole) {
        Await(static_cast<int>(whole - received.size()));
        return;
    }
    host_.PostStep(kStepVersionData, StepCause::Received);
}

void CSerialTransfer::OnPanelVersionReply(StepCause cause)
{
    const Bytes& received = state_.receiveBytes;
    // Same completeness test as CollectPanelData, so the text bounds used in CheckPanelVersion are
    // within the buffer.
    const bool whole = received.size() >= 3 && received.size() >= 3u + received[2];
    if (whole) {
        CheckPanelVersion(true);
        return;
    }
    // An incomplete reply keeps waiting; CollectPanelData has already set the threshold for its
    // rest.
    if (cause == StepCause::Received)
        return;
    if (state_.retryCount < kRequestsAsked) {
        ++state_.retryCount;
        ClearReceived();
        state_.pending = kStepVersionRequest;
        Send({kStart, kVersionRequest});
        Await(3);
        return;
    }
    CheckPanelVersion(false);
}

void CSerialTransfer::CheckPanelVersion(bool replied)
{
    EndStep();
    unsigned major = 0, minor = 0, revision = 0;
    const int kind = state_.kind;
    files_.DatabaseVersion(host_.FileFolder(kind) + host_.FileName(kind), major, minor, revision);
    unsigned panelMajor = 0, panelMinor = 0, panelRevision = 0;
    // retryCount counts sends, so a value below 2 means the reply answered the first request.
    const bool answeredFirst = state_.retryCount < 2;
    if (replied && answeredFirst) {
        const Bytes& received = state_.receiveBytes;
        // The version text sits after the header, and its length is the header's third byte.
        const Bytes text(received.begin() + 3, received.begin() + 3 + received[2]);
        const auto digit = std::find_if(text.begin(), text.end(), [](std::uint8_t c) { return std::isdigit(c); });
        if (digit != text.end()) {
            const auto at = static_cast<std::size_t>(digit - text.begin());
            panelMajor = VersionDigit(text, at);
            panelMinor = VersionDigit(text, at + 2);
            panelRevision = VersionDigit(text, at + 4);
        }
    }
    // When this holds, or the reply came only after a resend, the download goes ahead without
    // asking; otherwise the engineer is asked. Panel digits stay 0 when no text was parsed.
    const bool older = major < panelMajor || (major == panelMajor && minor < panelMinor) ||
                       (major == panelMajor && minor == panelMinor && panelRevision >= revision);
    if (older || !answeredFirst) {
        StartDownload(kind);
        return;
    }
    const std::string text = QsFormat(kStrDatabaseNewer, static_cast<int>(major), static_cast<int>(minor),
                                      static_cast<int>(revision), static_cast<int>(panelMajor),
                                      static_cast<int>(panelMinor), static_cast<int>(panelRevision));
    // pending is checked after the modal box, because a stop during it leaves pending no longer
    // kStepDeciding.
    if (host_.MessageBox(text, QsString(kStrVerificationProblem), MB_OKCANCEL | MB_ICONQUESTION) == IDOK &&
        state_.pending == kStepDeciding)
        StartDownload(kind);
    else
        host_.Stop();
}

// ------------------------------------------------------------ download

void CSerialTransfer::StartDownload(int kind)
{
    // Picks the status text for the kind; any other kind shows the database text.
    int status = kStrDownloadingDatabase;
    switch (kind) {
    case CSerialTransferState::kProtocol1:
        status = kStrDownloadingProtocol;
        break;
    case CSerialTransferState::kSystemSoftware:
        status = kStrDownloadingSystem;
        break;
    case CSerialTransferState::kProtocol2:
        status = kStrDownloadingProtocol2;
        break;
    default:
        break;
    }
    const std::string path = host_.FileFolder(kind) + host_.FileName(kind);
    std::string error;
    std::uint32_t length = 0;
    // If the source cannot be opened, the chain stops before anything is sent.
    if (!files_.OpenSource(path, length, error)) {
        host_.Stop();
        host_.MessageBox(error, QsString(kStrCaption), MB_OK | MB_ICONSTOP);
        return;
    }
    sourceOpen_ = true;
    sourcePath_ = path;
    // Each download starts at position 0 with no refusals counted.
    position_ = 0;
    refusals_ = 0;
    state_.fileLength = length;
    state_.kind = kind;
    StartFileStep({1000, status, kStepDownloadAck, 2});
}

void CSerialTransfer::OnDownloadAck(StepCause cause)
{
    // The kind number doubles as the byte the panel echoes and tags its acknowledgements with.
    const auto kind = static_cast<std::uint8_t>(state_.kind);
    if (Find(state_.receiveBytes, {kStart, kind}) != kNotFound) {
        // The echo: the panel takes frames now; the first goes as if acknowledged.
        host_.SetStepTimer(kBlockPeriodMs);
        line_.SetReceiveThreshold(2);
        // A made-up acceptance lets OnSendBlock send the first frame by the same path as any
        // acknowledged one.
        state_.receiveBytes = {kind, kGood};
        state_.pending = kStepSendBlock;
        host_.PostStep(kStepSendBlock, StepCause::Posted);
        return;
    }
    if (cause == StepCause::Received) {
        Await(1);
        return;
    }
    // On the first post and on each tick, the request is sent again until the panel echoes it.
    ClearReceived();
    Send({kStart, kind});
    line_.SetReceiveThreshold(2);
}

void CSerialTransfer::OnSendBlock(StepCause cause)
{
    const auto kind = static_cast<std::uint8_t>(state_.kind);
    const Bytes& received = state_.receiveBytes;
    // Only an acceptance moves on; a refusal sends the same frame again, with at most
    // kMostRefusals refusals in a row.
    if (Find(received, {kind, kGood}) == kNotFound) {
        if (FindRefusal(received, kind)) {
            if (++refusals_ > kMostRefusals) {
                Fail(QsFormat(kStrRefusedTooOften, refusals_), QsString(kStrCaption));
                return;
            }
            host_.SetStepTimer(kBlockPeriodMs);
            ClearReceived();
            SendBytes(state_.sendBytes);
            return;
        }
        // No answer within the block period. The frame is not sent again:
        // the panel may have stored it and lost only its acknowledgement.
        if (cause == StepCause::Timer)
            Fail(QsString(kStrNoResponse), QsString(kStrCaption));
        else
            Await(1);
        return;
    }
    // Re-armed so the next frame gets a full block period.
    host_.SetStepTimer(kBlockPeriodMs);
    refusals_ = 0;
    host_.SetProgressPos(Percent(position_, state_.fileLength));
    // With the source already closed, no further frame is built.
    if (!sourceOpen_)
        return;

    const int type = state_.panelType;
    // Small-frame panels take a first frame of 3 bytes for protocol and system software downloads.
    const bool shortFirst = HasSmallFrames(type) && position_ == 0 &&
                            (kind == CSerialTransferState::kProtocol1 || kind == CSerialTransferState::kSystemSoftware);
    // On a small-frame panel the first frame carries 3 bytes and the rest 128 each; other panels
    // take 250.
    const std::size_t most = shortFirst ? kShortFrameData : HasSmallFrames(type) ? kSmallFrameData : kFrameData;
    std::uint8_t data[kFrameData];
    const long read = files_.ReadSource(data, most);
    if (read < 0) {
        Fail(QsFormat(kStrSourceUnreadable, sourcePath_.c_str()), QsString(kStrCaption));
        return;
    }
    const auto count = static_cast<std::size_t>(read);
    position_ += static_cast<std::uint32_t>(count);
    Bytes& frame = state_.sendBytes;
    // A frame is kStart, the count, the data and an XOR check. For example, data {1, 2, 3} gives
    // check 0 (1^2 = 3, 3^3 = 0), so the frame is kStart, 3, 1, 2, 3, 0.
    frame.assign(1, kStart);
    if (shortFirst) {
        // Count and check go without: the panel knows the first frame's length.
        frame.insert(frame.end(), data, data + count);
    } else {
        std::uint8_t check = 0;
        for (std::size_t i = 0; i < count; ++i)
            check ^= data[i];
        frame.push_back(static_cast<std::uint8_t>(count));
        frame.insert(frame.end(), data, data + count);
        frame.push_back(check);
    }
    // Cleared before the send, so only the answer to this frame is seen.
    ClearReceived();
    Await(2);
    SendBytes(frame);
    // A read of 0 bytes has just sent the empty end frame kStart, 0, 0; a short first frame never
    // counts as the end.
    if (!shortFirst && count == 0) {
        files_.CloseSource();
        sourceOpen_ = false;
        // The download-done step then runs when the panel's answer is posted or at the next tick.
        state_.pending = kStepDownloadDone;
        // Panels that answer the end frame are done when they do (or at the tick).
        if (!AnswersEndFrame(type))
            host_.PostStep(kStepDownloadDone, StepCause::Posted);
    }
}

void CSerialTransfer::OnDownloadDone()
{
    // Also reached at the end of an upload, which has no following kind and so stops.
    EndStep();
    if (sourceOpen_)
        files_.CloseSource();
    sourceOpen_ = false;
    const int kind = state_.kind;
    // Kept so that the next chain's CheckPanelType does not force system software again.
    if (kind == CSerialTransferState::kSystemSoftware)
        systemSoftwareSent_ = true;
    int next = CSerialTransferState::kNone;
    // The following kind: a database goes on to protocol 1 if that is chosen; protocol 1 goes on
    // to protocol 2 if that has a file name; system software goes on to a chosen database, or else
    // to a chosen protocol 1.
    if (kind == CSerialTransferState::kDatabase && host_.IsChosen(CSerialTransferState::kProtocol1))
        next = CSerialTransferState::kProtocol1;
    else if (kind == CSerialTransferState::kProtocol1 && !host_.FileName(CSerialTransferState::kProtocol2).empty())
        next = CSerialTransferState::kProtocol2;
    else if (kind == CSerialTransferState::kSystemSoftware && host_.IsChosen(CSerialTransferState::kDatabase))
        next = CSerialTransferState::kDatabase;
    else if (kind == CSerialTransferState::kSystemSoftware && host_.IsChosen(CSerialTransferState::kProtocol1))
        next = CSerialTransferState::kProtocol1;
    state_.kind = next;
    if (next == CSerialTransferState::kNone)
        host_.Stop();
    else
        StartChain();
}

// ------------------------------------------------------------ upload

void CSerialTransfer::StartUpload()
{
    const int kind = CSerialTransferState::kUpload;
    std::string error;
    // The old file stays until a whole database has come; one that cannot
    // be made stops the upload before anything is sent.
    if (!files_.CreateTarget(host_.FileFolder(kind) + host_.FileName(kind), error)) {
        host_.Stop();
        host_.MessageBox(error, QsString(kStrCaption), MB_OK | MB_ICONSTOP);
        return;
    }
    targetOpen_ = true;
    refusals_ = 0;
    state_.fileLength = 0;
    // Large-upload panels answer the size request with 6 bytes, the others with 4.
    const int replyLength = HasLargeUpload(state_.panelType) ? 6 : 4;
    StartFileStep({1000, kStrUploadingDatabase, kStepUploadAck, replyLength});
}

void CSerialTransfer::OnUploadAck(StepCause cause)
{
    const bool large = HasLargeUpload(state_.panelType);
    const std::size_t replyLength = large ? 6 : 4;
    Bytes& received = state_.receiveBytes;
    const std::size_t at = Find(received, {kStart, kUploadRequest});
    if (at != kNotFound && received.size() - at >= replyLength) {
        // The size drives the bar only: whether the upload is whole is told
        // by its end block and by the image itself. The third byte counts
        // 65535s, as the panels' firmware was read to count them.
        std::uint32_t size = received[at + 2] + received[at + 3] * 256u;
        if (large)
            size += received[at + 4] * 65535u;
        state_.fileLength = size;
        // The reply is erased, so what is left begins the first block, which is read at once.
        received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(at + replyLength));
        host_.SetStepTimer(kBlockPeriodMs);
        state_.pending = kStepUploadWait;
        CollectUploadData();
        return;
    }
    // An arrival waits for the rest of the reply; the first post and each tick ask again.
    if (cause != StepCause::Timer && cause != StepCause::Posted) {
        Await(at == kNotFound ? 1 : static_cast<int>(replyLength - (received.size() - at)));
        return;
    }
    ClearReceived();
    Send({kStart, kUploadRequest});
    Await(static_cast<int>(replyLength));
}

void CSerialTransfer::CollectUploadData()
{
    const Bytes& received = state_.receiveBytes;
    if (received.size() < 2) {
        Await(static_cast<int>(2 - received.size()));
        return;
    }
    // The count is the second byte, and count data bytes and an XOR check follow. For example, a
    // count of 100 makes a whole block of 103 bytes.
    const std::size_t count = received[1];
    // A count of 0 ends the upload.
    if (count == 0) {
        EndUpload();
        return;
    }
    const std::size_t whole = 2 + count + 1;
    if (received.size() < whole) {
        Await(static_cast<int>(whole - received.size()));
        return;
    }
    // While the posted block step waits, arrivals run nothing, so the block is not handled twice.
    state_.pending = kStepUploadBlock;
    host_.PostStep(kStepUploadBlock, StepCause::Posted);
}

void CSerialTransfer::OnUploadBlock()
{
    const Bytes& received = state_.receiveBytes;
    // A stale post whose block is no longer whole in the buffer does nothing.
    if (received.size() < 2 || received.size() < 3u + received[1])
        return;
    const std::size_t count = received[1];
    const std::uint8_t* data = received.data() + 2;
    std::uint8_t check = 0;
    for (std::size_t i = 0; i < count; ++i)
        check ^= data[i];
    // A good block is written and accepted with kGood. A bad check is refused with kBad, with at
    // most kMostRefusals refusals in a row.
    if (check == data[count]) {
        std::string error;
        if (!files_.WriteTarget(data, count, error)) {
            FailUpload(QsFormat(kStrUploadWriteFailed, error.c_str()));
            return;
        }
        refusals_ = 0;
        host_.SetProgressPos(Percent(files_.TargetPosition(), state_.fileLength));
        ClearReceived();
        Send({kUploadRequest, kGood});
    } else {
        if (++refusals_ > kMostRefusals) {
            FailUpload(QsFormat(kStrRefusedTooOften, refusals_));
            return;
        }
        ClearReceived();
        Send({kUploadRequest, kBad});
    }
    // Back to waiting for the next block, with a full period.
    host_.SetStepTimer(kBlockPeriodMs);
    Await(2);
    state_.pending = kStepUploadWait;
}

void CSerialTransfer::EndUpload()
{
    // Cleared first: FinishTarget drops the target whatever it returns, so Cancel must not abandon
    // it again.
    targetOpen_ = false;
    const std::string path = host_.FileFolder(CSerialTransferState::kUpload) +
                             host_.FileName(CSerialTransferState::kUpload);
    switch (files_.FinishTarget()) {
    // Only Replaced counts as success; the posted done step finds no following kind for an upload
    // and stops.
    case CUploadTarget::Result::Replaced:
        host_.SetProgressPos(100);
        state_.pending = kStepDownloadDone;
        host_.PostStep(kStepDownloadDone, StepCause::Posted);
        break;
    case CUploadTarget::Result::NotWhole:
    case CUploadTarget::Result::WrongSize:
        FailUpload(QsString(kStrUploadNotWhole));
        break;
    default:
        // Any other result is reported as an I/O error on the target's path.
        FailUpload(QsFormat(kStrUploadWriteFailed, FileErrorText(path, EIO).c_str()));
        break;
    }
}
