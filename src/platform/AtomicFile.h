#pragma once

#include <string>
#include <string_view>

namespace mj {

// A file the game writes whole (the state and timing files, a screenshot). The new content
// goes into a fresh file beside it, made under a name no one can guess and never through a
// link, synced to the disk and renamed over the old one: a reader sees the old content or
// the new, never a part, and a crash leaves one of them. Only a regular file, or nothing,
// may be at the path: a folder, a link, a device, a FIFO or a socket there is refused and
// left as it is.
class AtomicFile {
  public:
    explicit AtomicFile(std::string path) : _path(std::move(path)) {}

    const std::string& path() const { return _path; }

    // Why the file cannot be written, in words that follow its path ("is a FIFO, not a
    // file", "cannot be written (Permission denied)"); empty when it can. Tries a temporary
    // file beside it, and removes it again.
    std::string WhyNotWritable() const;

    // Replaces the file with `contents`. False, with the file as it was and `why` in the
    // words of WhyNotWritable, when it cannot.
    bool Write(std::string_view contents, std::string& why) const;

    // What is at the path when it is there and not a regular file, in words that follow the
    // path ("is a symbolic link, not a file"); empty for a regular file or nothing. A link is
    // looked at itself, not what it points to.
    static std::string NotAFile(const std::string& path);

  private:
    std::string _path;
};

}  // namespace mj
