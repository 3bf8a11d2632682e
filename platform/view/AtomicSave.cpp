#include "platform/view/AtomicSave.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/SysUtils.h"

namespace {

// Whether this process may write path, by its effective user as open() decides.
bool mayWrite(const QString &path)
{
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

bool writeData(const AtomicSave::Writer &writer, QFileDevice &file, const QByteArray &data)
{
    if (writer ? !writer(file, data) : file.write(data) != qint64(data.size()))
        return false;
    // A short write (a file size limit, a full disk) can pass for a whole one while it
    // is buffered: what reached the file is counted once it is flushed.
    return file.flush() && file.size() == qint64(data.size());
}

} // namespace

void AtomicSave::save(const QString &path, const QByteArray &data, const Writer &writer)
{
    save(path, [&](QIODevice &device) {
        bool written = false;
        if (auto *file = qobject_cast<QFileDevice *>(&device))
            written = writeData(writer, *file, data);
        else
            written = writer ? writer(device, data) : device.write(data) == qint64(data.size());
        return written ? Outcome::Written : Outcome::WriteFailed;
    });
}

bool AtomicSave::save(const QString &path, const Producer &produce)
{
    const QString cannotCreate = QStringLiteral("ﾌｧｲﾙ %1 を作成できません").arg(path);
    const QString cannotWrite = QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました");

    const QFileInfo target(path);
    if (path.isEmpty())
        throw EFCreateError(cannotCreate);
    // Renaming over a read-only file would succeed; creating it must not.
    if (target.exists() && (!target.isFile() || !mayWrite(path)))
        throw EFCreateError(cannotCreate);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const Outcome outcome = produce(file);
        // What reached the file is counted once it is flushed, as for data.
        if (outcome != Outcome::Written || !file.flush() || file.size() != file.pos()) {
            file.cancelWriting();
            if (outcome == Outcome::Cancelled)
                return false;
            throw EOutOfResources(cannotWrite);
        }
        if (!file.commit()) {
            // Written but not put in place: the target could not be replaced.
            if (file.error() == QFileDevice::RenameError)
                throw EFCreateError(cannotCreate);
            throw EOutOfResources(cannotWrite);
        }
        return true;
    }
    // Where the folder takes no new file but the file itself may be written, write it in
    // place (QSaveFile's own fallback depends on errno surviving its clean-up).
    if (!target.exists() || mayWrite(target.absolutePath()))
        throw EFCreateError(cannotCreate);
    // The content is made first, so that a cancelled one leaves the file as it was.
    QBuffer made;
    made.open(QIODevice::WriteOnly);
    const Outcome outcome = produce(made);
    if (outcome == Outcome::Cancelled)
        return false;
    if (outcome == Outcome::WriteFailed)
        throw EOutOfResources(cannotWrite);
    QFile direct(path);
    if (!direct.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(cannotCreate);
    if (!writeData({}, direct, made.data()))
        throw EOutOfResources(cannotWrite);
    direct.close();
    if (direct.error() != QFileDevice::NoError)
        throw EOutOfResources(cannotWrite);
    return true;
}
