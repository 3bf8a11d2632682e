#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Reads back the subset of RTF the view writes, rejecting anything else: unbalanced
// groups, control words the writer never emits, raw bytes outside ASCII.
struct RtfBook
{
    struct Font
    {
        QString name;
        int charset = -1;
        int pitch = -1; // -1: not written
    };
    struct Run
    {
        QString text;
        int font = 0;
        int halfPoints = 24;
        int hichFont = -1; // \hich\afN
        int dbchFont = -1; // \dbch\afN
        // What a reader that skips \u sees: plain ASCII, \'hh bytes and the fallbacks.
        QByteArray ansi;
    };
    struct Paragraph
    {
        int li = 0;
        int fi = 0;
        QList<Run> runs;
        QString text() const;
    };
    QMap<int, Font> fonts;
    QList<Paragraph> paragraphs; // one per \par, then the text after the last one if any
    int parCount = 0;

    // Paragraph texts joined by '\n' where a \par stands.
    QString text() const;
};

// Returns an empty string on success, else what is wrong.
QString readRtf(const QByteArray &rtf, RtfBook &book);
