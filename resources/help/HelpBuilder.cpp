// Build steps of the help file, run at build time so that the program only ever reads it:
//   orbelain_help_builder prepare <topic folder> <output folder>
//     copies the topic sources, marking the word boundaries of Japanese text in the pages
//     for the search index;
//   orbelain_help_builder index <collection file>
//     builds the collection's full-text search index.

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QHelpSearchEngine>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>

#include "platform/help/HelpSearchText.h"

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "orbelain_help_builder: %s\n", qPrintable(message));
    return 1;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

int prepare(const QString &sourceFolder, const QString &outputFolder)
{
    const QDir source(sourceFolder);
    if (!source.exists())
        return fail(QStringLiteral("no folder %1").arg(sourceFolder));
    if (!QDir().mkpath(outputFolder))
        return fail(QStringLiteral("cannot create %1").arg(outputFolder));
    const QDir output(outputFolder);
    const QFileInfoList files = source.entryInfoList(QDir::Files, QDir::Name);
    if (files.isEmpty())
        return fail(QStringLiteral("no topics in %1").arg(sourceFolder));
    for (const QFileInfo &info : files) {
        QFile in(info.filePath());
        if (!in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(info.filePath()));
        QByteArray data = in.readAll();
        if (info.suffix().compare(QLatin1String("html"), Qt::CaseInsensitive) == 0)
            data = HelpSearchText::separateHtml(QString::fromUtf8(data)).toUtf8();
        if (!writeFile(output.filePath(info.fileName()), data))
            return fail(QStringLiteral("cannot write %1").arg(output.filePath(info.fileName())));
    }
    return 0;
}

// Where the search engine keeps the index of a collection: a hidden folder beside it.
QString indexFolder(const QString &collectionFile)
{
    const QFileInfo info(collectionFile);
    const QString name = info.fileName();
    return info.absolutePath() + QLatin1String("/.") + name.left(name.lastIndexOf(".qhc"));
}

int index(QGuiApplication &app, const QString &collectionFile)
{
    const QString collection = QFileInfo(collectionFile).absoluteFilePath();
    if (!QFileInfo(collection).isReadable())
        return fail(QStringLiteral("cannot read %1").arg(collection));

    // Start from nothing, so that no entry of an earlier build survives.
    QDir folder(indexFolder(collection));
    if (folder.exists() && !folder.removeRecursively())
        return fail(QStringLiteral("cannot remove %1").arg(folder.path()));

    QHelpEngineCore engine(collection);
    if (!engine.setupData())
        return fail(QStringLiteral("cannot open %1: %2").arg(collection, engine.error()));
    if (engine.registeredDocumentations().isEmpty())
        return fail(QStringLiteral("%1 registers no documentation").arg(collection));

    QHelpSearchEngine search(&engine);
    bool finished = false;
    QObject::connect(&search, &QHelpSearchEngine::indexingFinished, &app, [&] {
        finished = true;
        app.quit();
    });
    // Indexing runs in a thread of the search engine; a minute is far more than it needs.
    QTimer::singleShot(60000, &app, &QGuiApplication::quit);
    QTimer::singleShot(0, &search, &QHelpSearchEngine::reindexDocumentation);
    app.exec();
    if (!finished)
        return fail(QStringLiteral("indexing %1 did not finish").arg(collection));

    const QFileInfo index(folder.filePath(QStringLiteral("fts")));
    if (!index.isFile() || index.size() == 0)
        return fail(QStringLiteral("no index was written to %1").arg(folder.path()));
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
    if (args.size() == 4 && args.at(1) == QLatin1String("prepare"))
        return prepare(args.at(2), args.at(3));
    if (args.size() == 3 && args.at(1) == QLatin1String("index"))
        return index(app, args.at(2));
    return fail(QStringLiteral("usage: orbelain_help_builder prepare <topic folder> <output "
                               "folder> | index <collection file>"));
}
