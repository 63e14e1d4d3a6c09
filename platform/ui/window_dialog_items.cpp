// A window's dialog items by id: their texts, numbers, messages and checks.

#include "platform/ui/window.h"

#include "platform/ui/window_api.h"

#include <cstdio>
#include <string>

// ---------------------------------------------------------------- dialog items

HWND TWindow::GetDlgItem(int id) const
{
    // Null when no child has the id; the text, number and message calls below pass that handle on
    // unchanged.
    TWindow* child = ChildWithId(id);
    return child ? child->GetHandle() : nullptr;
}

int TWindow::GetDlgItemText(int id, char* buffer, int size) const
{
    return ::GetWindowText(GetDlgItem(id), buffer, size);
}

std::string TWindow::GetDlgItemText(int id) const
{
    return ::GetWindowText(GetDlgItem(id));
}

void TWindow::SetDlgItemText(int id, const char* text)
{
    ::SetWindowText(GetDlgItem(id), text);
}

// Example: " -5 " with isSigned trims to "-5", sets negative, and returns 0u - 5, which reads back
// as -5 through an int. Unsigned, a minus sign gives 0 with *translated left false.
UINT TWindow::GetDlgItemInt(int id, bool* translated, bool isSigned) const
{
    if (translated)
        *translated = false;
    const std::string text = GetDlgItemText(id);
    std::size_t i = 0;
    std::size_t end = text.size();
    // Only spaces are trimmed; a tab or any other non-digit makes the whole call fail with 0.
    while (i < end && text[i] == ' ')
        ++i;
    while (end > i && text[end - 1] == ' ')
        --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-' && !isSigned)
            return 0;
        negative = text[i] == '-';
        ++i;
    }
    if (i == end)
        return 0;
    unsigned long long value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Checked after each digit, so the 64-bit sum never wraps: text too large for 32 bits
        // fails.
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    // Signed text may reach 2147483648 when negative and 2147483647 otherwise.
    if (isSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return 0;
    if (translated)
        *translated = true;
    const auto v = static_cast<unsigned>(value);
    return negative ? static_cast<UINT>(0u - v) : v;
}

void TWindow::SetDlgItemInt(int id, UINT value, bool isSigned)
{
    // Sixteen bytes hold the longest result, "-2147483648", plus its terminator.
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    SetDlgItemText(id, text);
}

LRESULT TWindow::SendDlgItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(GetDlgItem(id), msg, wParam, lParam);
}

void TWindow::CheckDlgButton(int id, UINT check)
{
    SendDlgItemMessage(id, BM_SETCHECK, check);
}

UINT TWindow::IsDlgButtonChecked(int id) const
{
    return static_cast<UINT>(::SendMessage(GetDlgItem(id), BM_GETCHECK));
}

void TWindow::CheckRadioButton(int firstId, int lastId, int checkId)
{
    // The range includes both ends; a checkId outside it unchecks every button.
    for (int id = firstId; id <= lastId; ++id)
        SendDlgItemMessage(id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

UINT TWindow::Transfer(void* /*buffer*/, TTransferDirection /*direction*/)
{
    return 0;
}
