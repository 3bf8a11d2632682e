// The last build step of the help file, run at build time so that the program only ever
// reads it:
//   orbelain_help_builder assemble <collection file> <help file>
//     makes the help file: the collection that Qt's help generator made, with the pages of
//     the compiled topics it registers and their full-text search index put into it, so that
//     the one file holds the whole help and refers to no other.

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>

#include <cstdio>

#include "platform/help/HelpFile.h"
#include "platform/help/HelpSearchText.h"

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "orbelain_help_builder: %s\n", qPrintable(message));
    return 1;
}

// Runs one statement; false, with the reason in *error, when it fails.
bool run(QSqlQuery &query, const QString &statement, QString *error)
{
    if (query.exec(statement))
        return true;
    *error = QStringLiteral("%1: %2").arg(statement, query.lastError().text());
    return false;
}

qint64 count(QSqlQuery &query, const QString &statement, QString *error)
{
    if (!run(query, statement, error))
        return -1;
    if (!query.next()) {
        *error = QStringLiteral("%1: no result").arg(statement);
        return -1;
    }
    return query.value(0).toLongLong();
}

// Puts the compiled topics' pages into the collection, keyed by the collection's own file
// ids, and makes the collection refer to itself for them.
bool addPages(QSqlDatabase &db, const QString &topicsFile, const QString &selfName, QString *error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("ATTACH DATABASE ? AS topics"));
    query.addBindValue(topicsFile);
    if (!query.exec()) {
        *error = QStringLiteral("cannot attach %1: %2").arg(topicsFile, query.lastError().text());
        return false;
    }
    const QString pages = QLatin1String(HelpFile::pageTable);
    if (!run(query,
             QStringLiteral("CREATE TABLE %1 (Id INTEGER PRIMARY KEY, Data BLOB)").arg(pages),
             error) ||
        !run(query,
             QStringLiteral("INSERT INTO %1 (Id, Data) "
                            "SELECT f.FileId, d.Data FROM FileNameTable f "
                            "JOIN FolderTable fo ON f.FolderId = fo.Id "
                            "JOIN topics.FolderTable tfo ON tfo.Name = fo.Name "
                            "JOIN topics.FileNameTable tf ON tf.FolderId = tfo.Id "
                            "AND tf.Name = f.Name "
                            "JOIN topics.FileDataTable d ON d.Id = tf.FileId")
                 .arg(pages),
             error))
        return false;
    const qint64 missing = count(query,
                                 QStringLiteral("SELECT COUNT(*) FROM FileNameTable f "
                                                "LEFT JOIN %1 d ON d.Id = f.FileId "
                                                "WHERE d.Id IS NULL")
                                     .arg(pages),
                                 error);
    if (missing != 0) {
        if (missing > 0)
            *error = QStringLiteral("%1 files of the topics have no page").arg(missing);
        return false;
    }
    query.prepare(QStringLiteral("UPDATE NamespaceTable SET FilePath = ?"));
    query.addBindValue(selfName);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    // The time stamps are of the compiled topics' file, which is not shipped.
    return run(query, QStringLiteral("DELETE FROM TimeStampTable"), error) &&
           run(query, QStringLiteral("DETACH DATABASE topics"), error);
}

// The full-text search index of the pages: their text as the reader sees it, with word
// boundaries marked in Japanese text. Only the index holds the marks: a page shown
// carries none, since no face has a glyph for them and Qt would look through every
// installed font for one.
bool addSearchIndex(QSqlDatabase &db, QString *error)
{
    const QString pages = QLatin1String(HelpFile::searchPageTable);
    const QString index = QLatin1String(HelpFile::searchIndexTable);
    QSqlQuery query(db);
    if (!run(query,
             QStringLiteral("CREATE TABLE %1 (Id INTEGER PRIMARY KEY, Url TEXT, Title TEXT, "
                            "TitleText TEXT, Body TEXT)")
                 .arg(pages),
             error) ||
        !run(query,
             QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(TitleText, Body, content='%2', "
                            "content_rowid='Id', tokenize='porter unicode61')")
                 .arg(index, pages),
             error))
        return false;

    struct Page
    {
        QString url, title, body;
    };
    QList<Page> found;
    if (!run(query,
             QStringLiteral("SELECT n.Name, fo.Name, f.Name, f.Title, d.Data FROM FileNameTable f "
                            "JOIN FolderTable fo ON f.FolderId = fo.Id "
                            "JOIN NamespaceTable n ON fo.NamespaceId = n.Id "
                            "JOIN %1 d ON d.Id = f.FileId ORDER BY f.FileId")
                 .arg(QLatin1String(HelpFile::pageTable)),
             error))
        return false;
    while (query.next()) {
        const QString name = query.value(2).toString();
        if (!name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            continue;
        QTextDocument document;
        document.setHtml(QString::fromUtf8(qUncompress(query.value(4).toByteArray())));
        QString title = query.value(3).toString();
        if (title.isEmpty())
            title = document.metaInformation(QTextDocument::DocumentTitle);
        found.append({QStringLiteral("qthelp://%1/%2/%3")
                          .arg(query.value(0).toString(), query.value(1).toString(), name),
                      title, document.toPlainText()});
    }
    if (found.isEmpty()) {
        *error = QStringLiteral("no pages to index");
        return false;
    }
    for (const Page &page : found) {
        query.prepare(QStringLiteral("INSERT INTO %1 (Url, Title, TitleText, Body) "
                                     "VALUES (?, ?, ?, ?)")
                          .arg(pages));
        query.addBindValue(page.url);
        query.addBindValue(page.title);
        query.addBindValue(HelpSearchText::separateCharacters(page.title));
        query.addBindValue(HelpSearchText::separateCharacters(page.body));
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
    }
    return run(query, QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(index), error);
}

// Reads the finished help file as the viewer does: it opens, with its pages and search
// index, and the contents topic has its page. (That every file has its page was checked
// when the pages went in.)
bool verify(const QString &helpFile, QString *error)
{
    QHelpEngineCore engine(helpFile);
    engine.setReadOnly(true);
    if (!engine.setupData()) {
        *error = engine.error();
        return false;
    }
    HelpFile file;
    if (!file.open(helpFile)) {
        *error = QStringLiteral("the viewer cannot open it");
        return false;
    }
    const QList<QHelpLink> contents = engine.documentsForIdentifier(QStringLiteral("contents"));
    if (contents.isEmpty() || file.page(contents.first().url).isEmpty()) {
        *error = QStringLiteral("no contents topic");
        return false;
    }
    return true;
}

int assemble(const QString &collectionFile, const QString &helpFile)
{
    const QFileInfo collection(collectionFile);
    if (!collection.isReadable())
        return fail(QStringLiteral("cannot read %1").arg(collectionFile));
    const QFileInfo target(helpFile);
    const QString work = target.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(work);
    if (!QFile::copy(collection.absoluteFilePath(), work))
        return fail(QStringLiteral("cannot write %1").arg(work));

    QString error;
    bool done = false;
    const QString connection = QStringLiteral("assemble");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(work);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            QStringList registered;
            if (run(query, QStringLiteral("SELECT FilePath FROM NamespaceTable"), &error)) {
                while (query.next())
                    registered << query.value(0).toString();
                if (registered.size() != 1)
                    error = QStringLiteral("the collection must register exactly one file");
            }
            const QString topics =
                registered.size() == 1
                    ? collection.absoluteDir().absoluteFilePath(registered.first())
                    : QString();
            query.finish();
            if (!topics.isEmpty()) {
                done = addPages(db, topics, target.fileName(), &error) &&
                       addSearchIndex(db, &error) && run(query, QStringLiteral("VACUUM"), &error);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!done) {
        QFile::remove(work);
        return fail(QStringLiteral("cannot assemble %1: %2").arg(helpFile, error));
    }
    QFile::remove(helpFile);
    if (!QFile::rename(work, helpFile))
        return fail(QStringLiteral("cannot write %1").arg(helpFile));
    if (!verify(helpFile, &error)) {
        QFile::remove(helpFile);
        return fail(QStringLiteral("%1 is not usable: %2").arg(helpFile, error));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The index reads the pages as rich text, which needs the fonts of a GUI application,
    // though never a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("assemble"))
        return assemble(args.at(2), args.at(3));
    return fail(QStringLiteral("usage: orbelain_help_builder assemble <collection file> <help "
                               "file>"));
}
