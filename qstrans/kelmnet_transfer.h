#pragma once
// CKelmnetTransfer: the panel database moved between this PC and a panel on
// the Kelmnet fieldbus through the fieldbus library: a connection from the
// local channel "1" to the panel's node, the stream "STREM" on it, and the
// frames of CKelmnetExchange over the stream.
//
// The library works only inside our polls, so everything runs from the poll
// timer (1027, 100 ms) on the main dialog and the steps posted to it: the
// library's callbacks only record what happened and post WM_USER+12. The
// waits for the connection, the stream and each frame are bounded and never
// block the window. A transfer that fails or is cancelled is said at once;
// the close of its stream, which a lost panel never answers, goes on behind
// on the poll timer; what is left of its wait is waited for only when the
// next transfer starts or the dialog ends, as is a Cancel's once everything
// has gone, a few seconds at most.
//
// An upload writes into a new file beside the engineer's database, which is
// replaced only by a whole database of exactly the announced size.

#include "platform/base/win_types.h"
#include "qstrans/fieldbus_backend.h"
#include "qstrans/kelmnet_exchange.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "varnht32/include/varnht32.h"

class CFieldbusTransferHost;
class CUploadTarget;

class CKelmnetTransfer : public CFieldbusBackend {
public:
    static constexpr UINT kPollTimer = 1027;
    static constexpr UINT kPollMs = 100;
    static constexpr UINT kStepMessage = 0x0400 + 12;  // WM_USER+12
    // The most polls of the library in one tick of the poll timer.
    static constexpr int kPollsPerTick = 8;

    // Open states: what start-up reached. Ready only at 6.
    enum OpenState : int {
        kWrongPlatform = 0,
        kNoLibrary = 1,
        kNoIdentity = 2,
        kNoStreamCallbacks = 3,
        kNoActionCallback = 4,
        kNoCommunication = 5,
        kReady = 6,
    };
    // How the last connection attempt ended.
    enum ConnectionResult : int { kConnectionFailed = 0, kStreamFailed = 1, kOpenOrCancelled = 2, kNoChannel = 3 };

    // Bounds of the waits. The connection's is the library's own default
    // reconnection time-out (20 s) with a margin.
    static constexpr std::chrono::milliseconds kConnectBound{25000};
    static constexpr std::chrono::milliseconds kStreamBound{5000};
    static constexpr std::chrono::milliseconds kFrameBound{5000};
    // Ticks this far apart mean the program did not run between them.
    static constexpr std::chrono::milliseconds kAbsentAfter{1000};
    static constexpr std::chrono::milliseconds kCloseBound{5000};

    // Opens the library (on the NT family, platform id 2; elsewhere the
    // open state stays 0). One back-end per process: the library's
    // callbacks are process-wide.
    CKelmnetTransfer(CFieldbusTransferHost& host, unsigned long platformId);
    ~CKelmnetTransfer() override;
    CKelmnetTransfer(const CKelmnetTransfer&) = delete;
    CKelmnetTransfer& operator=(const CKelmnetTransfer&) = delete;

    void UploadDatabase() override;
    void DownloadDatabase() override;
    // Timer 1027: lets the library work. It runs from the open on, not only
    // while a transfer does: a channel that this program opened moves the
    // messages of every program that shares it only while this one polls.
    void OnPollTimer() override;
    // WM_USER+12: acts on what the library reported.
    void OnTimerStep() override;
    // The dialog's end: a transfer that runs, or a close left behind, closes
    // its stream (waiting a few seconds at most for the panel's answer) and
    // releases the connection.
    void Stop() override;
    // The Cancel Transfer button: the file of the transfer goes at once, the
    // status line says what the panel and the PC now hold, and the stream's
    // close goes on behind. True when a transfer was broken off; false when
    // none ran, or when a download had sent every byte (the panel takes it
    // with the end of the stream) or an upload had replaced the file: its
    // end is then waited for, a few seconds at most, and said as it went.
    bool Cancel() override;
    void ShowError();
    void ShowVersion() override;
    void ShowConfiguration() override;

    int GetOpenState() const { return openState_; }
    int GetConnectionResult() const { return connectionResult_; }
    // False once the engineer has been told how the transfer ended, though
    // the stream's close may still be on its way.
    bool IsTransferring() const override { return phase_ != Phase::Idle && !behind_; }

private:
    enum class Phase { Idle, Connecting, Opening, Transferring, Closing };
    class Port;

    void Open();
    // A window, no transfer running, and a library that is ready (else its error is shown).
    bool ReadyToStart();
    // The node dialog and the connection; the file of the transfer is open.
    void StartTransfer(bool upload);
    // The node dialog and the connection; false when it cannot start.
    bool Connect(bool askBackground);
    void BeginTransfer(bool upload, int statusId);
    void StepConnecting();
    void StepOpening();
    void StepTransferring();
    void StepClosing();
    // The exchange ended (well or not): the stream is closed, then Finish.
    void BeginClose();
    // Asks the library to close the stream; true when the close is on its
    // way, or owed while a stopped program holds the library.
    bool RequestClose();
    // Sends the close; true when the library took it. While a stopped
    // program holds the library the close stays owed, and is sent again.
    bool SendOwedClose();
    // The transfer ends for the engineer now: its file goes, and the close of
    // the stream goes on behind on the poll timer.
    void CloseBehind();
    // Polls until the close is answered or its deadline has passed.
    void WaitForClose();
    void FailConnect(int connectionResult);
    // `panelSilent`, or when the channel waits for the stopped program that
    // drives it, that program named.
    std::string Silence(std::string panelSilent) const;
    // `failure`, and for a download whose every byte has gone, that the
    // panel may yet take it.
    std::string EndMayBeTaken(std::string failure) const;
    void Fail(std::string text);
    // Ends the transfer and tells the engineer how it went.
    void Finish();
    // The bar, the controls, the status line and the failure's message.
    void Tell();
    // The transfer's files: the database being sent, the upload's new file.
    void LetFilesGo();
    void ReleaseConnection();
    void EndTransfer();
    void Deadline(std::chrono::milliseconds bound);
    bool PastDeadline() const;
    int Message(const std::string& text, const char* caption, UINT type);

    CFieldbusTransferHost& host_;
    const bool ntFamily_;
    HWND window_ = nullptr;
    int openState_ = kWrongPlatform;
    // Why the library could not start, as it said; "" when it did not say.
    std::string libraryProblem_;
    int connectionResult_ = kOpenOrCancelled;
    int background_ = 0;
    std::string channel_;  // the local channel of the last connection attempt

    Phase phase_ = Phase::Idle;
    bool upload_ = false;
    VNHHandle connection_ = 0;
    VNHHandle stream_ = 0;
    bool connectionDefined_ = false;
    bool streamOpen_ = false;
    bool closeOwed_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::steady_clock::time_point lastTick_;
    std::unique_ptr<Port> port_;
    std::unique_ptr<CKelmnetExchange> exchange_;
    std::unique_ptr<CUploadTarget> target_;
    int download_ = -1;  // the database file being sent
    bool failed_ = false;
    // The engineer has been told; only the stream's close is left.
    bool behind_ = false;
    std::string failure_;
};

// The local channel a transfer opens its connection on: "1" when channel 1
// is switched on (the first adapter card, or the TCP/IP channel numbered 1),
// else the TCP/IP channel when it is on, else the first card that is on; ""
// when none is. The settings dialog switches channels on and off but does
// not number the TCP/IP channel, so the transfer follows what it can set.
std::string KelmnetLocalChannel();

// The string that tells why a fieldbus back-end cannot transfer: by its open
// state and, when it is ready, the last connection result; 0 for none (the
// node dialog was cancelled).
int KelmnetErrorString(int openState, int connectionResult);
