#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// The help file's own tables, read in place. Besides the help engine's contents and
// keywords, the help file holds the pages themselves and their full-text search index, so
// that one file is the whole help: the build writes these tables (resources/help), the
// viewer reads them and nothing else.
class HelpFile
{
public:
    struct SearchHit
    {
        QString title;
        QUrl url;
        QString snippet;
    };

    // Where the build puts the pages and the index. The pages' table has the layout of the
    // help engine's compiled topics, keyed by the file ids of the help file's own file table.
    static const char pageTable[];       // Id, Data (compressed by qCompress)
    static const char searchPageTable[]; // Id, Url, Title, TitleText, Body
    static const char searchIndexTable[];

    HelpFile();
    ~HelpFile();
    HelpFile(const HelpFile &) = delete;
    HelpFile &operator=(const HelpFile &) = delete;

    // Opens a help file read-only. False when it cannot be read or lacks its pages or its
    // search index.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return !m_connection.isEmpty(); }

    // A page by its qthelp: address; empty when the help file has no such page.
    QByteArray page(const QUrl &url) const;

    // The pages that hold every word of what the user typed, best first.
    QList<SearchHit> search(const QString &input) const;

private:
    QString m_connection;
};
