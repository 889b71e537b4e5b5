#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mj {

namespace {

std::string CannotWrite(int code) {
    return std::string("cannot be written (") + std::strerror(code) + ")";
}

const char* KindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

std::string NotAFileText(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return "";
    return std::string("is ") + KindName(info.st_mode) + ", not a file";
}

// Empty when a regular file or nothing is at the path; the link itself is looked at, not
// what it points to.
std::string KindProblem(const std::string& path, struct stat& info, bool& exists) {
    exists = lstat(path.c_str(), &info) == 0;
    if (!exists) return errno == ENOENT ? "" : CannotWrite(errno);
    return NotAFileText(info);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The permissions a program's new file gets from the process's file mode mask; the mask is
// read, not set, as setting it would race with other threads making files.
mode_t NewFileMode() {
    static const mode_t mode = [] {
        mode_t mask = 077;  // when the mask cannot be read, the file stays the owner's
        if (FILE* status = std::fopen("/proc/self/status", "re")) {
            char line[256];
            unsigned value = 0;
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "Umask: %o", &value) == 1) mask = value & 0777;
            std::fclose(status);
        }
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// A fresh file beside the target, ".NAME.XXXXXX" with six random characters, made with
// O_EXCL so that nothing already at that name, a link least of all, is ever opened. Removed
// again unless it was renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& target) {
        const size_t slash = target.rfind('/');
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        _path = FolderOf(target) + "/." + name + ".XXXXXX";
        _fd = mkostemp(_path.data(), O_CLOEXEC);
        _error = _fd < 0 ? errno : 0;
        _onDisk = _fd >= 0;
    }
    ~TemporaryFile() {
        if (_fd >= 0) close(_fd);
        if (_onDisk) unlink(_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // 0, or the system's error that stopped the file being made.
    int error() const { return _error; }

    // Writes, syncs and closes the file; 0 or the system's error.
    int Fill(std::string_view contents, mode_t mode) {
        for (size_t done = 0; done < contents.size();) {
            const size_t chunk = std::min<size_t>(contents.size() - done, size_t{1} << 20);
            const ssize_t written = write(_fd, contents.data() + done, chunk);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return written < 0 ? errno : EIO;
            done += static_cast<size_t>(written);
        }
        if (fchmod(_fd, mode) != 0 || fsync(_fd) != 0) return errno;
        const int fd = _fd;
        _fd = -1;
        return close(fd) == 0 ? 0 : errno;
    }

    // Moves the file over the target; 0 or the system's error.
    int RenameOver(const std::string& target) {
        if (rename(_path.c_str(), target.c_str()) != 0) return errno;
        _onDisk = false;
        return 0;
    }

  private:
    std::string _path;
    int _fd = -1;
    int _error = 0;
    bool _onDisk = false;  // still to be removed
};

// Makes the rename itself survive a power cut; a folder that cannot be synced (some file
// systems refuse) still has the file.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

std::string AtomicFile::NotAFile(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? NotAFileText(info) : "";
}

std::string AtomicFile::WhyNotWritable() const {
    struct stat info {};
    bool exists = false;
    if (std::string problem = KindProblem(_path, info, exists); !problem.empty()) return problem;
    TemporaryFile probe(_path);
    return probe.error() == 0 ? "" : CannotWrite(probe.error());
}

bool AtomicFile::Write(std::string_view contents, std::string& why) const {
    struct stat info {};
    bool exists = false;
    why = KindProblem(_path, info, exists);
    if (!why.empty()) return false;
    const mode_t mode = exists ? (info.st_mode & 0777) : NewFileMode();
    TemporaryFile temporary(_path);
    int code = temporary.error();
    if (code == 0) code = temporary.Fill(contents, mode);
    if (code != 0) {
        why = CannotWrite(code);
        return false;
    }
    // Whatever came to the path meanwhile is looked at again just before it is replaced.
    why = KindProblem(_path, info, exists);
    if (!why.empty()) return false;
    code = temporary.RenameOver(_path);
    if (code != 0) {
        why = CannotWrite(code);
        return false;
    }
    SyncFolder(FolderOf(_path));
    return true;
}

}  // namespace mj
