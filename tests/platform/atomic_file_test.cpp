// A file the game writes: every kind of thing that may already be at its path, and what is
// there afterwards.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "platform/AtomicFile.h"

namespace mj {
namespace {

namespace fs = std::filesystem;

// Exercises AtomicFile against a table of things that may already stand at its path, each case in
// a fresh temporary folder that is removed when the case ends. A case first prepares the path; the
// test then records the target's state and the folder's names, writes once, and compares what is
// there with that record. An empty refusal selects the checks for an accepted write, any other
// text those for a refused one. A separate test covers a path whose parent folder is missing.
class Scratch {
  public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "mj-atomic-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and `pattern` holds
        // the real folder name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~Scratch() {
        // With an error code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(path))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::string path;
};

std::string Read(const std::string& path) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Makes a socket file at the path (and closes it: the file stays).
bool MakeSocket(const std::string& path) {
    sockaddr_un address{};
    // An equal length is refused too: the copy below adds no terminating zero and relies on the
    // one left by the zeroed address.
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made =
        fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return made;
}

struct PathCase {
    const char* name;
    // Puts something at `target` (or nothing); false when this machine cannot make it.
    std::function<bool(const Scratch&, const std::string& target)> prepare;
    // Empty when the write is taken, else a part of why it is refused.
    std::string refusal;
};

const PathCase kPathCases[] = {
    {"missing", [](const Scratch&, const std::string&) { return true; }, ""},
    {"regular file",
     [](const Scratch&, const std::string& target) {
         // Longer old text shows a write that fails to drop the old tail. The chmod fixes the mode
         // whatever the umask is, so the test can tell whether it survives the write.
         Put(target, "old content that is longer than the new");
         return chmod(target.c_str(), 0640) == 0;
     },
     ""},
    {"folder",
     [](const Scratch&, const std::string& target) { return fs::create_directory(target); },
     "is a folder, not a file"},
    {"FIFO",
     [](const Scratch&, const std::string& target) { return mkfifo(target.c_str(), 0644) == 0; },
     "is a FIFO, not a file"},
    {"socket", [](const Scratch&, const std::string& target) { return MakeSocket(target); },
     "is a socket, not a file"},
    // Like /dev/full: a character device node, made in the scratch folder (needs root).
    {"device",
     [](const Scratch&, const std::string& target) {
         return mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
     },
     "is a device, not a file"},
    {"link to a file",
     [](const Scratch& scratch, const std::string& target) {
         // The link is relative, so it resolves inside the scratch folder. A write that followed
         // it would change the text of "victim", which the test reads back.
         Put(scratch.File("victim"), "victim");
         return symlink("victim", target.c_str()) == 0;
     },
     "is a symbolic link, not a file"},
    {"dangling link",
     [](const Scratch&, const std::string& target) {
         return symlink("nowhere", target.c_str()) == 0;
     },
     "is a symbolic link, not a file"},
    // A link where an older version of the game put its temporary file.
    {"link at the old temporary name",
     [](const Scratch& scratch, const std::string& target) {
         // The target itself stays missing here, so the write must succeed while the link beside
         // it and the file it points to stay as they are.
         Put(scratch.File("victim"), "victim");
         return symlink("victim", (target + ".tmp").c_str()) == 0;
     },
     ""},
};

TEST(AtomicFile, EachKindOfPathIsWrittenOrRefusedAndLeftAsItWas) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        const std::string target = scratch.File("state.json");
        if (!c.prepare(scratch, target)) {
            ASSERT_STREQ(c.name, "device") << "only a device node may need privileges";
            continue;
        }
        struct stat before {};
        // lstat looks at the link itself, so a dangling link counts as existing; stat would follow
        // it and report nothing there.
        const bool existed = lstat(target.c_str(), &before) == 0;
        // Taken after the preparation and before the AtomicFile exists, so a leftover from its
        // constructor or its write shows up as a difference.
        const std::set<std::string> names = scratch.Names();
        const AtomicFile file(target);

        std::string why;
        const bool written = file.Write("{\"new\": true}\n", why);
        // Asked after the write: an accepted path must still be writable now that a file is there.
        // The match is exact here, while `why` need only contain the refusal.
        EXPECT_EQ(file.WhyNotWritable(), c.refusal);
        if (c.refusal.empty()) {
            EXPECT_TRUE(written) << why;
            EXPECT_EQ(why, "");
            EXPECT_EQ(Read(target), "{\"new\": true}\n");
            struct stat after {};
            ASSERT_EQ(lstat(target.c_str(), &after), 0);
            EXPECT_TRUE(S_ISREG(after.st_mode));
            if (existed) {
                EXPECT_EQ(after.st_mode & 0777, before.st_mode & 0777);
            }
        } else {
            EXPECT_FALSE(written);
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
            struct stat after {};
            ASSERT_EQ(lstat(target.c_str(), &after), 0);
            // The same inode and full mode mean the refused object was neither replaced nor
            // altered.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
        if (fs::exists(scratch.File("victim"))) {
            EXPECT_EQ(Read(scratch.File("victim")), "victim");
        }
        // No temporary file is left behind, and nothing else is touched.
        std::set<std::string> expected = names;
        // For "missing" the set grows from nothing to state.json; for a regular file the name is
        // already in it and the set stays the same.
        expected.insert("state.json");
        if (!existed && !c.refusal.empty()) expected.erase("state.json");
        EXPECT_EQ(scratch.Names(), expected);
    }
}

TEST(AtomicFile, AFolderThatIsNotThereIsSaidSo) {
    Scratch scratch;
    // The folder "none" is never created, so the write must fail with the system's own reason and
    // not make the folder.
    const AtomicFile file(scratch.File("none/state.json"));
    std::string why;
    EXPECT_FALSE(file.Write("x", why));
    EXPECT_EQ(why, "cannot be written (No such file or directory)");
    EXPECT_EQ(file.WhyNotWritable(), why);
}

}  // namespace
}  // namespace mj
