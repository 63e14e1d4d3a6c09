/*
 * Runs the frame exchange of one fieldbus database transfer as a step machine fed by recorded
 * events. CKelmnetEvents gathers what the library's callbacks report, and Step takes those events
 * in a fixed order: broken frames first, then the completion of our send, then the panel's frame,
 * then a closed stream. Only when nothing is awaited does Advance send the next frame. The flags
 * awaitingAnswer_ and awaitingCompletion_ are set by Send and cleared by Step, and they decide
 * whose turn it is. Any failure records its text through Fail, and the result then stays fixed.
 */
#include "qstrans/kelmnet_exchange.h"

#include "platform/base/little_endian.h"
#include "qstrans/qstrans_strings.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::uint8_t kDownload = 2;
constexpr std::uint8_t kUpload = 3;
constexpr std::uint8_t kNextBlock = 'B';
// The send result that Step reports as the node's loss rather than as a numbered failure.
constexpr std::int32_t kConnectionLost = -421;

// Builds the two-byte command frames {kind, argument} that start a transfer and fetch upload
// blocks; the rest of the data buffer stays zero.
CKelmnetFrame TwoByteFrame(std::uint8_t first, std::uint8_t second)
{
    CKelmnetFrame frame;
    frame.length = 2;
    frame.data[0] = first;
    frame.data[1] = second;
    return frame;
}

}  // namespace

void CKelmnetEvents::FrameReceived(const std::uint8_t* data, std::uint32_t length)
{
    // An oversized frame is never copied into the 250-byte buffer; only the first such length is
    // kept, so that Step can report it.
    if (length > CKelmnetFrame::kMaxData) {
        if (tooLongLength == 0)
            tooLongLength = length;
        return;
    }
    // A second frame that comes before Step took the first is not queued: it is flagged, and the
    // first frame stays in place.
    if (frameWaiting) {
        frameOutOfTurn = true;
        return;
    }
    received.length = static_cast<std::uint16_t>(length);
    // A zero-length frame may come with a null pointer, so the copy is skipped.
    if (length > 0)
        std::memcpy(received.data, data, length);
    frameWaiting = true;
}

void CKelmnetEvents::ActionDone(std::uint32_t userValue, std::int32_t result)
{
    // All three send kinds share one completion slot, because at most one of our frames is
    // outstanding at a time; an unknown user value is dropped.
    switch (userValue) {
    case kOpenAction:
        openDone = true;
        openResult = result;
        break;
    case kCloseAction:
        closeDone = true;
        closeResult = result;
        break;
    case kFirstFrameAction:
    case kUploadAckAction:
    case kBlockAction:
        sendDone = true;
        sendResult = result;
        break;
    default:
        break;
    }
}

void CKelmnetExchange::StartUpload(bool background)
{
    kind_ = Kind::Upload;
    // The argument is 0 for a background upload and 1 otherwise.
    Send(TwoByteFrame(kUpload, background ? 0 : 1), CKelmnetEvents::kFirstFrameAction);
}

void CKelmnetExchange::StartDownload(std::uint64_t length)
{
    kind_ = Kind::Download;
    // A download's size is known at once from the file's length, so TakeFrame never expects a size
    // frame for it.
    size_ = length;
    sizeKnown_ = true;
    Send(TwoByteFrame(kDownload, 1), CKelmnetEvents::kFirstFrameAction);
}

CKelmnetExchange::Result CKelmnetExchange::Step(CKelmnetEvents& events)
{
    // Once the result is Done or Failed, Step returns that result again and leaves the events
    // untouched.
    if (result_ != Result::Running)
        return result_;
    if (events.tooLongLength != 0) {
        Fail(QsFormat(kStrFrameTooLong, static_cast<unsigned>(events.tooLongLength)));
        return result_;
    }
    if (events.frameOutOfTurn) {
        Fail(QsString(kStrFrameOutOfTurn));
        return result_;
    }
    // A completion that arrives while none is awaited is left unread in the events.
    if (events.sendDone && awaitingCompletion_) {
        events.sendDone = false;
        awaitingCompletion_ = false;
        // Result 1 is success. The library's connection-lost result is shown as the node lost, and
        // any other result is shown by its number.
        if (events.sendResult != 1) {
            // A send that failed because the stream went says why it went.
            if (events.streamClosed)
                Fail(QsString(events.nodeLost ? kStrNodeLost : kStrPanelClosedStream));
            else
                Fail(events.sendResult == kConnectionLost ? QsString(kStrNodeLost)
                                                          : QsFormat(kStrFrameNotDelivered, static_cast<int>(events.sendResult)));
            return result_;
        }
    }
    if (events.frameWaiting) {
        events.frameWaiting = false;
        // A frame that was not asked for, such as a second answer to one send, ends the transfer.
        if (!awaitingAnswer_) {
            Fail(QsString(kStrFrameOutOfTurn));
            return result_;
        }
        awaitingAnswer_ = false;
        TakeFrame(events.received);
        if (result_ != Result::Running)
            return result_;
    }
    // This is checked after the frame, so an upload block that arrived together with the close is
    // still stored before the transfer fails.
    if (events.streamClosed) {
        Fail(QsString(events.nodeLost ? kStrNodeLost : kStrPanelClosedStream));
        return result_;
    }
    // The next frame goes only when both the answer and the completion are in, whichever of the
    // two arrived first.
    if (!awaitingAnswer_ && !awaitingCompletion_)
        Advance();
    return result_;
}

int CKelmnetExchange::Percent() const
{
    // With no size, as in an empty download or an upload before its size frame, there is nothing
    // to divide by.
    if (size_ == 0)
        return result_ == Result::Done ? 100 : 0;
    // Example: 125 of 500 bytes gives 125*100/500 = 25.
    return static_cast<int>(std::min<std::uint64_t>(position_ * 100 / size_, 100));
}

void CKelmnetExchange::Send(const CKelmnetFrame& frame, std::uint32_t userValue)
{
    // Both flags are set before the frame goes, so Step waits for its completion and, except after
    // the last ack, for an answer as well.
    awaitingCompletion_ = true;
    // The ack after the last block fetches nothing.
    awaitingAnswer_ = !lastAckSent_;
    std::int32_t status = 0;
    // A refused frame fails the transfer while the flags stay set; Step then returns early because
    // result_ is no longer Running.
    if (!port_.Send(frame, userValue, &status))
        Fail(QsFormat(kStrFrameNotTaken, static_cast<int>(status)));
}

void CKelmnetExchange::Fail(std::string text)
{
    result_ = Result::Failed;
    failure_ = std::move(text);
}

void CKelmnetExchange::TakeFrame(const CKelmnetFrame& frame)
{
    // A download's answers carry nothing this program needs.
    if (kind_ == Kind::Download)
        return;
    // The first upload answer carries the size, and every later answer is a block.
    if (!sizeKnown_)
        TakeSizeFrame(frame);
    else
        TakeBlock(frame);
}

void CKelmnetExchange::TakeSizeFrame(const CKelmnetFrame& frame)
{
    // The size is read from the first four bytes, little-endian; any further bytes in the frame
    // are ignored.
    if (frame.length < 4) {
        Fail(QsFormat(kStrSizeFrameShort, static_cast<unsigned>(frame.length)));
        return;
    }
    const std::uint32_t size = GetLe32(frame.data);
    // An empty image is no database: nothing would replace the engineer's file.
    if (size == 0) {
        Fail(QsString(kStrEmptyDatabase));
        return;
    }
    // kLargestImage is 64 << 20 = 67108864 bytes.
    if (size > kLargestImage) {
        Fail(QsFormat(kStrSizeTooLarge, static_cast<unsigned>(size)));
        return;
    }
    size_ = size;
    sizeKnown_ = true;
}

void CKelmnetExchange::TakeBlock(const CKelmnetFrame& frame)
{
    // An empty block makes no progress, so the upload could never reach its size.
    if (frame.length == 0) {
        Fail(QsString(kStrEmptyBlock));
        return;
    }
    // Example: with size 300 and position 250, a 60-byte block would end at 310, so it is refused
    // before anything is written.
    if (position_ + frame.length > size_) {
        Fail(QsFormat(kStrBlockPastSize, static_cast<unsigned>(size_)));
        return;
    }
    std::string error;
    if (!port_.Write(frame.data, frame.length, &error)) {
        Fail(QsFormat(kStrUploadWriteFailed, error.c_str()));
        return;
    }
    // The position advances only after the bytes are stored, so it stays equal to the bytes
    // written.
    position_ += frame.length;
}

void CKelmnetExchange::Advance()
{
    // position_ counts bytes already sent, so reaching size_ here means the last block has been
    // both answered and completed.
    if (kind_ == Kind::Download) {
        if (position_ < size_)
            SendNextBlock();
        else
            result_ = Result::Done;
        return;
    }
    // The final ack has completed, and no answer was awaited for it.
    if (lastAckSent_) {
        result_ = Result::Done;
        return;
    }
    // Example: size 300 in blocks of 250 and 50 sends acks at positions 0, 250 and 300. The ack at
    // 300 is marked last, so Send expects no answer for it, and its completion brings Done on the
    // next Advance.
    if (position_ == size_)
        lastAckSent_ = true;
    Send(TwoByteFrame(kUpload, kNextBlock), CKelmnetEvents::kUploadAckAction);
}

void CKelmnetExchange::SendNextBlock()
{
    CKelmnetFrame frame;
    // Example: a 600-byte file goes as blocks of 250, 250 and 100 bytes.
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(CKelmnetFrame::kMaxData, size_ - position_));
    std::string error;
    if (!port_.Read(position_, frame.data, count, &error)) {
        Fail(QsFormat(kStrDownloadReadFailed, error.c_str()));
        return;
    }
    frame.length = static_cast<std::uint16_t>(count);
    Send(frame, CKelmnetEvents::kBlockAction);
    // A block that the port refused is not counted as sent.
    if (result_ == Result::Running)
        position_ += count;
}
