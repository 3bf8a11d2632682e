#include "platform/fonts/FontconfigLoad.h"

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <utility>

namespace {

struct DirCloser
{
    void operator()(DIR *dir) const { closedir(dir); }
};

// Fontconfig reads no deeper than this either way; the bound keeps a loop of links from
// going on for ever.
constexpr int deepestFolder = 32;

void walk(const QByteArray &folder, int depth, std::set<std::pair<dev_t, ino_t>> &seen,
          std::vector<QByteArray> &found)
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
    if (!dir)
        return;
    struct stat self;
    if (fstat(dirfd(dir.get()), &self) != 0 || !seen.emplace(self.st_dev, self.st_ino).second)
        return;
    while (const dirent *entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.')
            continue; // fontconfig skips hidden names, and . and .. with them
        unsigned char type = entry->d_type;
        if (type == DT_REG)
            continue; // nearly every entry: no path made for it
        const QByteArray path = folder + '/' + entry->d_name;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            // stat() of a pipe or a device never blocks; only opening one may.
            struct stat st;
            if (::stat(path.constData(), &st) != 0)
                continue; // a dangling link: fontconfig's open fails at once
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
        }
        if (type == DT_DIR) {
            if (depth < deepestFolder)
                walk(path, depth + 1, seen, found);
        } else if (type != DT_REG) {
            found.push_back(path);
        }
    }
}

std::vector<QByteArray> configuredFolders(FcConfig *config)
{
    std::vector<QByteArray> folders;
    if (FcStrList *list = FcConfigGetFontDirs(config)) {
        while (const FcChar8 *dir = FcStrListNext(list))
            folders.emplace_back(reinterpret_cast<const char *>(dir));
        FcStrListDone(list);
    }
    return folders;
}

// While it lives, opens each of the files for writing, without blocking, and closes it:
// a reader blocked in open() of a pipe returns with an empty file.
class PipeUnblocker
{
public:
    explicit PipeUnblocker(std::vector<QByteArray> files) : m_files(std::move(files))
    {
        if (!m_files.empty())
            m_thread = std::thread([this] { run(); });
    }
    ~PipeUnblocker()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    PipeUnblocker(const PipeUnblocker &) = delete;
    PipeUnblocker &operator=(const PipeUnblocker &) = delete;

private:
    void run()
    {
        while (!m_done) {
            for (const QByteArray &file : m_files) {
                // Fails (ENXIO) while no one reads the pipe; never blocks.
                const int fd = ::open(file.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::vector<QByteArray> m_files;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

std::vector<QByteArray> irregularFontFiles(const std::vector<QByteArray> &folders)
{
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<QByteArray> found;
    for (const QByteArray &folder : folders)
        walk(folder, 0, seen, found);
    return found;
}

namespace {

// Fontconfig's configuration is process-wide; so is what it asked for before it was
// turned off. Negative while fontconfig has not been loaded here.
std::atomic<int> &rescanInterval()
{
    static std::atomic<int> seconds{-1};
    return seconds;
}

} // namespace

int configuredRescanInterval()
{
    const int seconds = rescanInterval().load();
    // Fontconfig loaded itself (the load here failed, or never ran): its own interval.
    return seconds >= 0 ? seconds : FcConfigGetRescanInterval(nullptr);
}

bool loadFontconfig()
{
    FcConfig *config = FcInitLoadConfig();
    if (!config)
        return false;
    const int interval = FcConfigGetRescanInterval(config);
    if (!FcConfigSetRescanInterval(config, 0)) {
        FcConfigDestroy(config);
        return false;
    }
    bool built = false;
    {
        const PipeUnblocker unblocker(irregularFontFiles(configuredFolders(config)));
        built = FcConfigBuildFonts(config);
    }
    // The current configuration holds a reference of its own.
    const bool current = built && FcConfigSetCurrent(config);
    if (current)
        rescanInterval().store(interval);
    FcConfigDestroy(config);
    return current;
}
