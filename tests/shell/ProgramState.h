#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

// The process-wide state a test program's cases share, as start-up left it: the
// application object's handlers, title, help file and cursor, the help viewer, the clock,
// the font substitutions and the application font. Taken right after startProgram(); each
// case's cleanup calls reset(), so that no case starts in what the one before left.
class ProgramState
{
public:
    ProgramState();

    // Destroys the windows, if they exist, and puts everything back as it was taken.
    void reset() const;

private:
    QString m_title;
    QString m_helpFile;
    QHash<QString, QStringList> m_substitutions;
    QFont m_font;
};
