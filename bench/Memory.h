#pragma once

#include <QJsonObject>
#include <QString>

// The process's memory as the walks report it: resident memory, and the C heap in use
// as glibc's allocator counts it.
namespace Memory {

struct Sample
{
    qint64 residentKiB = -1;
    qint64 heapInUseKiB = -1; // arena chunks in use plus mmapped blocks
};

Sample sample();
// Hands the allocator's free memory back to the system, then samples.
Sample trimAndSample();
// Adds <prefix>ResidentKiB and <prefix>HeapKiB to out.
void record(const Sample &s, const QString &prefix, QJsonObject &out);

} // namespace Memory
