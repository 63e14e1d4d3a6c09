/*
 * Copies a table text into the next of eight static buffers in turn, cut to 254 characters, so
 * callers get a nul-ended text they need not free.
 */
#include "plintvlr/base/str.h"

#include "plintvlr/base/string_table.h"

#include <cstring>

namespace {

constexpr int kBufferCount = 8;
constexpr std::size_t kBufferSize = 255;

char g_buffers[kBufferCount][kBufferSize];
unsigned char g_next = 0;

}  // namespace

char* Str(int id)
{
    if (g_next >= kBufferCount)
        g_next = 0;
    char* buffer = g_buffers[g_next++];
    const char* text = FindStringText(id);
    // strnlen stops at 254, which leaves room for the nul; an id the table lacks copies nothing
    // and gives an empty text.
    std::size_t length = text ? ::strnlen(text, kBufferSize - 1) : 0;
    std::memcpy(buffer, text ? text : "", length);
    buffer[length] = '\0';
    return buffer;
}

void ResetStrBuffers()
{
    g_next = 0;
}
