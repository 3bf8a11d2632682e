#include "platform/help/HelpFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

#include "platform/help/HelpSearchText.h"

const char HelpFile::pageTable[] = "FileDataTable";
const char HelpFile::searchPageTable[] = "SearchPages";
const char HelpFile::searchIndexTable[] = "SearchIndex";

namespace {

QString newConnectionName()
{
    static std::atomic<int> count{0};
    return QStringLiteral("OrbelainHelpFile%1").arg(++count);
}

// A count from a query that must succeed; -1 when it fails (no such table, not a
// database at all).
qint64 count(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

} // namespace

HelpFile::HelpFile() = default;

HelpFile::~HelpFile()
{
    close();
}

bool HelpFile::open(const QString &path)
{
    close();
    const QFileInfo info(path);
    // SQLite would make a missing file, even when asked only to read it.
    if (!info.isFile() || !info.isReadable())
        return false;
    const QString name = newConnectionName();
    bool usable = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(info.absoluteFilePath());
        const auto rows = [&db](const char *table) {
            return count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        };
        // SQLite reads the file only when asked: each table is asked once here, so that a
        // file that is no database, or lacks one of them, fails now rather than at a topic.
        usable = db.open() && rows(pageTable) > 0 && rows(searchPageTable) > 0 &&
                 rows(searchIndexTable) >= 0;
        if (!usable)
            db.close();
    }
    if (!usable) {
        QSqlDatabase::removeDatabase(name);
        return false;
    }
    m_connection = name;
    return true;
}

void HelpFile::close()
{
    if (m_connection.isEmpty())
        return;
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

QByteArray HelpFile::page(const QUrl &url) const
{
    if (!isOpen() || url.scheme() != QLatin1String("qthelp"))
        return QByteArray();
    // qthelp://<namespace>/<virtual folder>/<file>
    QString path = url.path();
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QByteArray();
    const QString folder = path.left(slash);
    const QString file = QDir::cleanPath(path.mid(slash + 1));

    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT d.Data FROM %1 d "
                                 "JOIN FileNameTable f ON d.Id = f.FileId "
                                 "JOIN FolderTable fo ON f.FolderId = fo.Id "
                                 "JOIN NamespaceTable n ON fo.NamespaceId = n.Id "
                                 "WHERE n.Name = ? AND fo.Name = ? AND (f.Name = ? OR f.Name = ?)")
                      .arg(QLatin1String(pageTable)));
    query.addBindValue(url.host());
    query.addBindValue(folder);
    query.addBindValue(file);
    query.addBindValue(QStringLiteral("./") + file);
    if (!query.exec() || !query.next())
        return QByteArray();
    return qUncompress(query.value(0).toByteArray());
}

QList<HelpFile::SearchHit> HelpFile::search(const QString &input) const
{
    QList<SearchHit> hits;
    const QString expression = HelpSearchText::query(input);
    if (!isOpen() || expression.isEmpty())
        return hits;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery query(db);
    // A match in a title counts ten times one in the text.
    query.prepare(QStringLiteral("SELECT p.Url, p.Title, snippet(%1, 1, '', '', '…', 16) "
                                 "FROM %1 JOIN %2 p ON p.Id = %1.rowid "
                                 "WHERE %1 MATCH ? ORDER BY bm25(%1, 10.0, 1.0), p.Id")
                      .arg(QLatin1String(searchIndexTable), QLatin1String(searchPageTable)));
    query.addBindValue(expression);
    if (!query.exec())
        return hits;
    while (query.next())
        hits.append({query.value(1).toString(), QUrl(query.value(0).toString()),
                     HelpSearchText::withoutSeparators(query.value(2).toString())});
    return hits;
}
