#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace AtomicSave {

// Writes data to the opened file and tells whether all of it was written.
using Writer = std::function<bool(QIODevice &file, const QByteArray &data)>;

// Writes data to path, replacing the file only once it has been written completely.
// Raises EFCreateError or EOutOfResources. writer empty: QIODevice::write.
void save(const QString &path, const QByteArray &data, const Writer &writer = {});

// What a producer made of the file it was given.
enum class Outcome { Written, WriteFailed, Cancelled };
using Producer = std::function<Outcome(QIODevice &file)>;
// The same for content made while it is written: produce writes it into the opened file.
// A write failure raises as above; a cancelled produce leaves no file behind and any
// existing one untouched, and the call returns false.
bool save(const QString &path, const Producer &produce);

} // namespace AtomicSave
