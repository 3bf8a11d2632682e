#include "platform/fonts/FontconfigLoad.h"

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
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

void appendAll(FcStrList *list, std::vector<QByteArray> &into)
{
    if (!list)
        return;
    while (const FcChar8 *path = FcStrListNext(list))
        into.emplace_back(reinterpret_cast<const char *>(path));
    FcStrListDone(list);
}

// The font folders, their subfolders included once the fonts are built.
std::vector<QByteArray> configuredFolders(FcConfig *config)
{
    std::vector<QByteArray> folders;
    appendAll(FcConfigGetFontDirs(config), folders);
    return folders;
}

// What fontconfig's own check looks at: the font folders, the configuration files and the
// configuration's folders.
std::vector<QByteArray> watchedPaths(FcConfig *config)
{
    std::vector<QByteArray> paths = configuredFolders(config);
    appendAll(FcConfigGetConfigFiles(config), paths);
    appendAll(FcConfigGetConfigDirs(config), paths);
    return paths;
}

// The clock the file systems stamp changes with. Some stamp with its coarse reading, up to a
// tick behind: a change in the first tick of a load may go unseen (fontconfig's own check
// misses those of the load's first second).
qint64 fileClockNs()
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return 0;
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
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

FontFolderStamps::FontFolderStamps(const std::vector<QByteArray> &paths, qint64 loadStartNs)
    : m_loadStartNs(loadStartNs)
{
    m_paths.reserve(paths.size());
    for (const QByteArray &path : paths)
        m_paths.push_back({path, FileStamp::of(path)});
    m_stampedNs = fileClockNs();
}

bool FontFolderStamps::changed() const
{
    for (const Path &p : m_paths) {
        if (FileStamp::of(p.path) != p.stamp)
            return true;
        // Changed while fontconfig read the folders, perhaps after it read that one; a time
        // beyond the stamping is a clock's fault, not a change (fontconfig ignores those too).
        const qint64 at = p.stamp.modifiedNs;
        if (p.stamp.exists() && at > m_loadStartNs && at <= m_stampedNs)
            return true;
    }
    return false;
}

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

// The book's configuration (one reference held), and whether the interface's is current.
// The renderer's thread asks for the book's too.
struct Configurations
{
    std::mutex mutex;
    FontHandles::Config book;
    FontFolderStamps bookFolders; // as the book's load found them
    bool interfaceCurrent = false;
    bool released = false; // let go: loaded again when next asked for
};

Configurations &configurations()
{
    static Configurations held;
    return held;
}

// Holds config as the book's, loaded with the rescan interval given; the lock held.
void keepBook(Configurations &held, FontHandles::Config config, FontFolderStamps folders,
              int interval)
{
    held.book = std::move(config);
    held.bookFolders = std::move(folders);
    held.released = false;
    rescanInterval().store(interval);
}

// Loads the configuration files (FONTCONFIG_FILE or the system's), with the XML given
// added, and builds its fonts with fontconfig's own rescans off and the pipe guard; the
// interval the files asked for into interval, and where given, the folders it read into
// folders. Null on failure.
FontHandles::Config buildConfig(const QByteArray &extraXml, int &interval,
                                FontFolderStamps *folders = nullptr)
{
    const qint64 startNs = fileClockNs();
    FontHandles::Config config(FcInitLoadConfig());
    if (!config)
        return {};
    if (!extraXml.isEmpty() &&
        !FcConfigParseAndLoadFromMemory(
            config.get(), reinterpret_cast<const FcChar8 *>(extraXml.constData()), FcTrue))
        return {};
    interval = FcConfigGetRescanInterval(config.get());
    if (!FcConfigSetRescanInterval(config.get(), 0))
        return {};
    const PipeUnblocker unblocker(irregularFontFiles(configuredFolders(config.get())));
    if (!FcConfigBuildFonts(config.get()))
        return {};
    if (folders)
        *folders = FontFolderStamps(watchedPaths(config.get()), startNs);
    return config;
}

// Fontconfig's globs match "*" and "?" only; the rest of a path is itself, XML-escaped.
QByteArray escapedXml(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Rejects every font file but the given ones (acceptance wins over rejection). Fontconfig
// asks the same of each folder below a configured one before it reads it: the folders that
// lead to the files are accepted too.
QByteArray acceptOnly(const std::vector<QByteArray> &files)
{
    std::set<QByteArray> accepted;
    for (const QByteArray &file : files) {
        accepted.insert(file);
        for (qsizetype slash = file.lastIndexOf('/'); slash > 0;
             slash = file.lastIndexOf('/', slash - 1))
            accepted.insert(file.left(slash));
    }
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
                     "\"urn:fontconfig:fonts.dtd\">\n<fontconfig><selectfont><acceptfont>";
    for (const QByteArray &path : accepted)
        xml += "<glob>" + escapedXml(path) + "</glob>";
    xml += "</acceptfont><rejectfont><glob>*</glob></rejectfont></selectfont></fontconfig>\n";
    return xml;
}

} // namespace

int configuredRescanInterval()
{
    const int seconds = rescanInterval().load();
    // Fontconfig loaded itself (the load here failed, or never ran): its own interval.
    return seconds >= 0 ? seconds : FcConfigGetRescanInterval(bookFontconfig().get());
}

FontHandles::Config bookFontconfig(FontFolderStamps *folders)
{
    Configurations &held = configurations();
    const std::lock_guard<std::mutex> lock(held.mutex);
    if (!held.book && held.released) {
        int interval = 0;
        FontFolderStamps found;
        if (FontHandles::Config config = buildConfig(QByteArray(), interval, &found))
            keepBook(held, std::move(config), std::move(found), interval);
    }
    if (folders) {
        // Fontconfig loaded itself: its folders as they are now.
        *folders = held.book ? held.bookFolders
                             : FontFolderStamps(watchedPaths(FcConfigGetCurrent()), fileClockNs());
    }
    return FontHandles::Config(held.book ? FcConfigReference(held.book.get()) : nullptr);
}

void releaseBookFontconfig()
{
    Configurations &held = configurations();
    const std::lock_guard<std::mutex> lock(held.mutex);
    // Only while the interface's is current: the book's is then no one else's.
    if (held.book && held.interfaceCurrent) {
        held.book.reset();
        held.released = true;
    }
}

bool loadFontconfig()
{
    int interval = 0;
    FontFolderStamps folders;
    FontHandles::Config config = buildConfig(QByteArray(), interval, &folders);
    if (!config)
        return false;
    Configurations &held = configurations();
    const std::lock_guard<std::mutex> lock(held.mutex);
    // The current configuration holds a reference of its own.
    if (!held.interfaceCurrent && !FcConfigSetCurrent(config.get()))
        return false;
    keepBook(held, std::move(config), std::move(folders), interval);
    return true;
}

bool useInterfaceFontconfig(const std::vector<QByteArray> &files)
{
    if (files.empty())
        return false;
    int interval = 0;
    const FontHandles::Config config = buildConfig(acceptOnly(files), interval);
    if (!config)
        return false;
    const FcFontSet *kept = FcConfigGetFonts(config.get(), FcSetSystem);
    if (!kept || kept->nfont == 0)
        return false; // Qt would have no face to draw with
    Configurations &held = configurations();
    const std::lock_guard<std::mutex> lock(held.mutex);
    if (!held.book || !FcConfigSetCurrent(config.get()))
        return false;
    held.interfaceCurrent = true;
    return true;
}

bool interfaceFontconfigInUse()
{
    Configurations &held = configurations();
    const std::lock_guard<std::mutex> lock(held.mutex);
    return held.interfaceCurrent;
}
