/*
 * Turns POSIX calls into plain results: bools, strings and name lists. Failures come back as
 * false, an empty list or a fallback folder, and WriteFileAtomic also hands out a reason text. The
 * two existence tests carry much of the rest, since folder creation, file search and whole-file
 * reading go through them. The log hook is the one piece of shared state.
 */
#include "platform/osfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zf {

std::function<void(int, const std::string&)> PlatformLogProc;

void PlatformLog(int level, const std::string& text) {
    // Calling an empty std::function throws, so this test is what makes an unset hook silent.
    if (PlatformLogProc) PlatformLogProc(level, text);
}

std::string IncludeTrailingSlash(const std::string& path) {
    // An empty path stays empty because adding "/" would turn it into the root folder.
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

std::string UserConfigDir(const std::string& appName) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // The first-character test also turns down an empty variable, which then falls back to the
    // home folder.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string h;
        if (home && home[0]) {
            h = home;
        } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
            // getpwuid returns storage that a later call may overwrite, so the folder is copied at
            // once.
            h = pw->pw_dir;
        } else {
            h = ".";
        }
        base = IncludeTrailingSlash(h) + ".config";
    }
    return IncludeTrailingSlash(base) + appName + "/";
}

std::string ExeDir() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "./";
    return path.substr(0, slash + 1);
}

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) return false;
    if (DirectoryExists(path)) return true;
    // Without this, "a/b/" would give "a/b" as its own parent instead of "a". The size test keeps
    // "/" itself.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.rfind('/');
    // The recursion ends at an existing folder, at a name directly under the root, or at a
    // relative name without a slash.
    if (slash != std::string::npos && slash > 0) {
        if (!ForceDirectories(p.substr(0, slash))) return false;
    }
    // Another process may create the folder after the test above, so EEXIST is no failure yet; the
    // last test tells a folder from a file of that name.
    if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) return false;
    return DirectoryExists(p);
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    const std::string dirName = folder.empty() ? std::string(".") : folder;
    DIR* dir = opendir(dirName.c_str());
    if (!dir) return names;
    const std::string base = IncludeTrailingSlash(dirName);
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // FNM_PERIOD makes "*" skip names with a leading dot; the pattern must spell that dot out.
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
        if (FileExists(base + name)) names.push_back(name);
    }
    closedir(dir);
    // readdir gives names in no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
    if (DirectoryExists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    // Contents is assigned only here, so a false result leaves the caller's text as it was.
    contents = ss.str();
    return true;
}

bool WriteFileAtomic(const std::string& target, const std::string& contents, std::string& error) {
    // A file that is a link (to a folder of dotfiles, say) is replaced where
    // it really lives, so the link stays.
    std::string path = target;
    struct stat link;
    if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = realpath(target.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    // The temporary file sits beside the target because rename cannot cross file systems. mkstemp
    // fills in the X characters in place, hence the writable, zero-terminated copy.
    std::string tmpl = path + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "cannot create a temporary file for " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::string tmpName(name.data());
    auto fail = [&](const char* what) {
        // The message is built first, since close and unlink may change errno.
        error = std::string(what) + " " + tmpName + ": " + std::strerror(errno);
        close(fd);
        unlink(tmpName.c_str());
        return false;
    };
    size_t done = 0;
    while (done < contents.size()) {
        // write may take fewer bytes than asked, so the loop goes on from what was accepted.
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones for user data.
    struct stat st;
    const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // mkstemp creates the file for its owner alone, so the mode must be set before the rename.
    fchmod(fd, mode);
    // Flushing before the rename keeps a crash from leaving the final name on data that never
    // reached the disk.
    if (fsync(fd) != 0) return fail("cannot flush");
    // The descriptor must not be closed a second time, so this branch cleans up without the fail
    // helper.
    if (close(fd) != 0) {
        error = "cannot close " + tmpName + ": " + std::strerror(errno);
        unlink(tmpName.c_str());
        return false;
    }
    if (rename(tmpName.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        unlink(tmpName.c_str());
        return false;
    }
    return true;
}

}  // namespace zf
