/*
 * Turns names written with '\' separators and drive prefixes into POSIX paths, and finds the
 * program folder and the profile folder. ProgramFolder and ProfileFolder each take an environment
 * variable first. Failing that, ProgramFolder works from /proc/self/exe and ProfileFolder from
 * XDG_CONFIG_HOME or the home folder. Both then pass the folder through ToPosixPath,
 * WithoutTrailingSeparators and AdoptSystemFolder. JoinPath normalises both sides with ToPosixPath
 * and puts exactly one '/' at the join; ProgramPath is JoinPath applied to ProgramFolder.
 */
#include "platform/base/paths.h"

#include "platform/base/file_names.h"
#include "platform/base/files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool HasDrive(std::string_view name)
{
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

std::string EnvFolder(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value ? std::string(value) : std::string();
}

// Stops at one character, so the root "/" stays "/" instead of becoming empty, while "/opt/qs//"
// becomes "/opt/qs".
std::string WithoutTrailingSeparators(std::string folder)
{
    while (folder.size() > 1 && IsSeparator(folder.back()))
        folder.pop_back();
    return folder;
}

std::string HomeFolder()
{
    // A non-empty HOME wins; the password entry comes next, and "/tmp" is the answer when neither
    // gives a folder.
    std::string home = EnvFolder("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

}  // namespace

std::string ProgramFolder()
{
    std::string folder = EnvFolder("PLV_PROGRAM_DIR");
    if (folder.empty()) {
        std::string exe(4096, '\0');
        // readlink writes no terminating nul and returns the byte count, so the string is cut to
        // exactly the n bytes it wrote.
        ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
        if (n <= 0)
            return ".";
        exe.resize(static_cast<std::size_t>(n));
        std::size_t slash = exe.rfind('/');
        // An executable directly in the root ("/prog") has its slash at index 0, so the folder is
        // "/" rather than empty.
        folder = slash == 0 ? std::string("/") : exe.substr(0, slash);
    }
    return AdoptSystemFolder(WithoutTrailingSeparators(ToPosixPath(folder)));
}

std::string ProfileFolder()
{
    std::string folder = EnvFolder("PLV_PROFILE_DIR");
    if (folder.empty()) {
        std::string config = EnvFolder("XDG_CONFIG_HOME");
        // A relative XDG_CONFIG_HOME is ignored, so the profile folder is always built from an
        // absolute base.
        if (config.empty() || config[0] != '/')
            config = HomeFolder() + "/.config";
        folder = config + "/plintvlr";
    }
    folder = AdoptSystemFolder(WithoutTrailingSeparators(ToPosixPath(folder)));
    if (!DirExists(folder))
        MakeDir(folder);
    return folder;
}

std::string ToPosixPath(std::string_view name)
{
    std::string path;
    // Worked cases: "C:\Images\pump.bmp" drops "C:", sees a separator, so path starts as "/" and
    // the rest "Images\pump.bmp" is appended and becomes "/Images/pump.bmp"; "C:" alone gives "/";
    // "C:pump.bmp" gives "pump.bmp".
    if (HasDrive(name)) {
        name.remove_prefix(2);
        if (name.empty() || IsSeparator(name[0]))
            path = "/";
        while (!name.empty() && IsSeparator(name[0]))
            name.remove_prefix(1);
    }
    path.append(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool IsAbsolutePath(std::string_view name)
{
    return (!name.empty() && IsSeparator(name[0])) || HasDrive(name);
}

bool IsBareName(std::string_view name)
{
    return !name.empty() && !HasDrive(name) && name.find_first_of("/\\") == std::string_view::npos;
}

// Only trailing separators go: "C:\" gives "C:", "/" gives "" and "/qs/" gives "/qs", so no length
// test is involved.
std::string ShortenDriveRoot(std::string_view folder)
{
    std::string path(folder);
    while (!path.empty() && IsSeparator(path.back()))
        path.pop_back();
    return path;
}

std::string JoinPath(std::string_view folder, std::string_view tail)
{
    if (folder.empty())
        return ToPosixPath(tail);
    std::string joined = ToPosixPath(folder);
    // A folder of "/" empties here, and the join below then yields "/tail" with a single
    // separator.
    while (!joined.empty() && joined.back() == '/')
        joined.pop_back();
    if (tail.empty())
        return joined.empty() ? std::string("/") : joined;
    // JoinPath("/opt/qs/", "\DBASE\X") trims to "/opt/qs", drops the tail's leading '\', and gives
    // "/opt/qs/DBASE/X".
    while (!tail.empty() && IsSeparator(tail[0]))
        tail.remove_prefix(1);
    return joined + '/' + ToPosixPath(tail);
}

std::string ProgramPath(std::string_view tail)
{
    return JoinPath(ProgramFolder(), tail);
}
