// What every fuzz program does once before its first input, under libFuzzer
// and under the replay driver alike.
//
// An input is read, written and rewritten as a real command would, and a
// command waits for the disk at each sync; thousands of inputs a second
// cannot. The syncs are answered done without waiting: every write, read
// and check of the files layer still runs, and a fuzz program's files live
// in scratch folders that no power failure need keep.
#include "platform/base/file_sync.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    FileFaults::SkipSyncs();
    return 0;
}
