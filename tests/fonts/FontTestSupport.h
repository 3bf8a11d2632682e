#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// What the enumeration delivered for one entry, as the callbacks see it.
struct Delivered
{
    QByteArray faceBytes;
    QString faceName;
    QString fullName;
    int charSet = -1;
    int pitch = -1; // the low two bits of lfPitchAndFamily
    int fontType = -1;
    bool fieldsTerminated = false; // both name fields hold a NUL inside them
};

namespace FontTest {

// One pass of EnumFontFamiliesA on a fresh device context; familyName null for the
// whole list, else CP932 bytes.
std::vector<Delivered> enumerate(const QByteArray *familyName = nullptr);
std::vector<Delivered> enumerateFamily(const QString &faceName);
// The face names of a pass, in delivery order.
QStringList faceNames(const std::vector<Delivered> &entries);
// The entry with that face name (exact match), or null.
const Delivered *find(const std::vector<Delivered> &entries, const QString &faceName);

// The character format a view (the program's, resolving faces through the font index)
// gives a line set in faceName: what it draws the line from.
QTextCharFormat viewFormatOf(const QString &faceName);

// A table of an sfnt file read with FreeType; empty when it has none.
QByteArray sfntTable(const QString &file, int faceIndex, const char *tag);
// Empty when path (bytes of the file system, as the index and the view hold it) is file,
// through whatever links; else what is wrong.
QString isFile(const QByteArray &path, const QString &file);

// The table directory of an sfnt file.
struct TableRecord
{
    QByteArray tag;
    quint32 offset = 0;
    quint32 length = 0;
    int recordOffset = 0; // where the record itself sits in the file
};
std::vector<TableRecord> tableDirectory(const QByteArray &font);

// Replaces every "00000" of the name table (UTF-16BE or single bytes) with the number,
// five digits: the crafted sources carry that mark in their names.
bool numberNames(QByteArray &font, int number);

// A name as the enumeration writes it into a field of maxBytes: each character CP932
// lacks, and each control character, is one "?", and the cut falls at a character
// boundary.
QString writtenName(const QString &name, int maxBytes = 31);

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);

// A fonts.conf listing these folders, from the tests' template.
QByteArray fontsConf(const QStringList &dirs, const QString &cacheDir);

// Ends the test process with a message when it is still alive after the given wall-clock
// time: a step that may block for ever (an open() of a named pipe) fails instead of
// holding the suite until its own timeout.
class Watchdog
{
public:
    Watchdog(int seconds, const char *what);
    ~Watchdog();
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace FontTest
