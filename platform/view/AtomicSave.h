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

} // namespace AtomicSave
