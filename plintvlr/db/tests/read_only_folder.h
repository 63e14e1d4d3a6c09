#pragma once
// A project folder the engineer cannot write, as a copy made read-only, a
// share or a folder of another owner is: for an ordinary user the folder and
// its files lose their write bits; the superuser, whom modes do not stop, is
// stopped by the file system's immutable flag instead. Everything is put
// back when the object goes, so the scratch folder can be removed.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const std::string& folder) : folder_(folder)
    {
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            paths.push_back(entry.path().string());
        paths.push_back(folder);  // last: its files must still be reachable
        made_ = true;
        for (const std::string& path : paths)
            made_ = Protect(path) && made_;
    }

    // Only these files of a folder that stays writable: one table file the
    // engineer cannot write makes the whole project read-only.
    explicit TReadOnlyFolder(const std::vector<std::string>& files)
    {
        made_ = true;
        for (const std::string& path : files)
            made_ = Protect(path) && made_;
    }

    ~TReadOnlyFolder()
    {
        for (auto it = changed_.rbegin(); it != changed_.rend(); ++it)
            Unprotect(*it);
    }

    TReadOnlyFolder(const TReadOnlyFolder&) = delete;
    TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;

    // False when the file system keeps no such flag (the test cannot run).
    bool Made() const { return made_; }

private:
    bool Protect(const std::string& path)
    {
        if (::geteuid() != 0) {
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0 || ::chmod(path.c_str(), st.st_mode & ~0222) != 0)
                return false;
            changed_.push_back(path);
            return true;
        }
        if (!SetImmutable(path, true))
            return false;
        changed_.push_back(path);
        return true;
    }

    void Unprotect(const std::string& path)
    {
        if (::geteuid() != 0) {
            struct stat st {};
            if (::stat(path.c_str(), &st) == 0)
                ::chmod(path.c_str(), st.st_mode | 0200);
            return;
        }
        SetImmutable(path, false);
    }

    static bool SetImmutable(const std::string& path, bool on)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    std::string folder_;
    std::vector<std::string> changed_;
    bool made_ = false;
};

// Every file of a folder with its bytes, to show that nothing was written.
inline std::map<std::string, std::string> FolderBytes(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}
