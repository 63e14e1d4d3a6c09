/*
 * Finds and starts a program for a command line: the first word names the program and the other
 * words become its arguments. SplitCommandLine cuts the line into words, and FindIn looks for the
 * named file in one folder. WinExec then searches only the named path when the name holds a slash,
 * and otherwise the current folder, the program's own folder and each PATH entry, in that order.
 * Each failure returns its own small number; a started program returns kWinExecStarted.
 */
#include "platform/ui/program_start.h"

#include "platform/base/file_names.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/ui/single_instance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The words of a command line; double quotes keep blanks in a word.
std::vector<std::string> SplitCommandLine(const std::string& line)
{
    // Example: `a "b c" ""` gives the three words "a", "b c" and an empty word, because a quote
    // always sets inWord.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// The file for a name in a folder, the ".EXE" dropped when only the name without it is there.
std::string FindIn(const std::string& folder, const std::string& name)
{
    const std::string path = folder.empty() ? name : JoinPath(folder, name);
    if (FileExists(path))
        return ResolveProgramPath(path);
    // Example: for "tool.exe", when no such file exists, the file "tool" is tried; the last four
    // characters of the joined path are cut.
    if (WildcardMatch("*.exe", name)) {
        const std::string bare = path.substr(0, path.size() - 4);
        if (FileExists(bare))
            return ResolveProgramPath(bare);
    }
    return {};
}

}  // namespace

UINT WinExec(const char* commandLine, UINT showCommand)
{
    return WinExec(commandLine, showCommand, nullptr);
}

// showCommand is never used. processId is cleared first, so it is nonzero only after a successful
// start.
UINT WinExec(const char* commandLine, UINT /*showCommand*/, long long* processId)
{
    if (processId)
        *processId = 0;
    const std::vector<std::string> words = SplitCommandLine(commandLine ? commandLine : "");
    if (words.empty())
        return 2;
    const std::string& name = words.front();
    std::string program;
    // A slash or backslash means a path. Its folder part runs through the last '/' of the POSIX
    // form, so "bin\tool" checks "bin/". The lookup itself uses the name as given.
    if (name.find_first_of("/\\") != std::string::npos) {
        const std::string posix = ToPosixPath(name);
        const std::string folder = posix.substr(0, posix.find_last_of('/') + 1);
        if (!folder.empty() && !DirExists(folder))
            return 3;
        program = FindIn("", name);
    } else {
        std::vector<std::string> folders = {ProgramPathOf(QFile::encodeName(QDir::currentPath()).toStdString()),
                                            ProgramFolder()};
        if (const char* path = std::getenv("PATH")) {
            std::string entry;
            // Splits PATH on ':' and skips empty entries, so "/usr/bin::/bin" adds two folders.
            for (const char* p = path;; ++p) {
                if (*p == ':' || *p == '\0') {
                    if (!entry.empty())
                        folders.push_back(entry);
                    entry.clear();
                    if (*p == '\0')
                        break;
                } else {
                    entry += *p;
                }
            }
        }
        // The first folder that holds the file wins.
        for (const std::string& folder : folders) {
            program = FindIn(folder, name);
            if (!program.empty())
                break;
        }
    }
    if (program.empty())
        return 2;
    const std::string system = ResolvePath(program);
    // The file must be no folder, and its resolved path must be executable.
    if (DirExists(program) || ::access(system.c_str(), X_OK) != 0)
        return 11;
    // A program whose instance is already running is not started a second time.
    if (IsProgramRunning(ProgramInstanceName(program)))
        return 16;
    QStringList arguments;
    for (std::size_t i = 1; i < words.size(); ++i)
        arguments << QString::fromStdString(words[i]);
    qint64 pid = 0;
    // The child runs detached in the current folder. Its pid is handed out only when the start
    // succeeded.
    if (!QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(system)), arguments, QDir::currentPath(), &pid))
        return 0;
    if (processId)
        *processId = pid;
    return kWinExecStarted;
}
