#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "settings/RunSettings.h"

// The program's command line. With no argument but Qt's own the windows open as always;
// -o FILE builds the book without a window and --list prints the families a book would
// hold. Parsing needs no application object, so --help and --version work anywhere.
namespace CommandLine {

enum class Action {
    Window,  // no option of ours: the windows, as without a command line
    Help,    // print helpText(), exit 0
    Version, // print versionText(), exit 0
    Book,    // write the book to output
    List,    // print the admitted families
    Error,   // print error and usageLine() to standard error, exit 2
};

// The filters and sizes the windows offer.
using ::Direction;
using ::Pitch;
enum class Format { Rtf, Pdf };

constexpr int classCount = settingsClassCount; // SYMBOL, ANSI, SHIFTJIS, by class number
constexpr std::array<int, 4> bookSizes = sampleSizes;
// The environment dialog commits heading sizes from 8 to 99 (two digits).
constexpr int smallestHeadingSize = 8;
constexpr int largestHeadingSize = 99;
// The sample text dialog's custom edits take this many CP932 bytes.
constexpr int sampleTextBytes = 64;

struct HeadingFont
{
    QString family;
    int size = 12;
};

// Everything a book is built from, with the windows' defaults.
struct BookSettings
{
    std::array<bool, classCount> classes = {false, true, true};
    std::array<bool, bookSizes.size()> sizes = {false, true, false, false};
    Direction direction = Direction::Horizontal;
    Pitch pitch = Pitch::Both;
    bool ansiAhead = false;
    // Unset: the class's standard heading font, or its standard sample text.
    std::array<std::optional<HeadingFont>, classCount> headings;
    std::array<std::optional<QString>, classCount> samples;
    // A family stays when it matches one of keep (if any is given) and none of drop.
    QList<QRegularExpression> keep;
    QList<QRegularExpression> drop;
};

struct Request
{
    Action action = Action::Window;
    QString error;  // Action::Error
    QString output; // Action::Book
    Format format = Format::Rtf;
    BookSettings settings;
    // The arguments the application object gets: the program's name and Qt's own.
    QStringList qtArguments;
};

// Parses the arguments (the program's name first).
Request parse(const QStringList &arguments);

// Whether the family name passes --family and --exclude.
bool keepsFamily(const BookSettings &settings, const QString &family);

// Texts for the terminal, in Japanese like the windows, each ending in a line break.
QString helpText();
QString versionText();
QString usageLine();

} // namespace CommandLine
