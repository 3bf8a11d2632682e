#include "Memory.h"

#include <QFile>

#include <malloc.h>
#include <unistd.h>

namespace Memory {

Sample sample()
{
    Sample s;
    // statm: total and resident size, in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        const long pageSize = sysconf(_SC_PAGESIZE);
        bool ok = false;
        const qint64 pages = fields.size() > 1 ? fields[1].toLongLong(&ok) : 0;
        if (ok && pageSize > 0)
            s.residentKiB = pages * pageSize / 1024;
    }
    const struct mallinfo2 info = mallinfo2();
    s.heapInUseKiB = qint64((info.uordblks + info.hblkhd) / 1024);
    return s;
}

Sample trimAndSample()
{
    malloc_trim(0);
    return sample();
}

void record(const Sample &s, const QString &prefix, QJsonObject &out)
{
    out[prefix + QStringLiteral("ResidentKiB")] = s.residentKiB;
    out[prefix + QStringLiteral("HeapKiB")] = s.heapInUseKiB;
}

} // namespace Memory
