#include "shell/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>

#include "OrbelainVersion.h"
#include "platform/core/Cp932.h"

namespace CommandLine {

namespace {

const QStringList classNames = {QStringLiteral("symbol"), QStringLiteral("ansi"),
                                QStringLiteral("shiftjis")};

// Qt's own options, which the application object takes out of the arguments (with one
// dash or two): these leave the windows as they are.
const QStringList qtValueOptions = {
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("session"),
    QStringLiteral("display"),
    QStringLiteral("geometry"),
    QStringLiteral("name"),
    QStringLiteral("title"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
};
const QStringList qtFlagOptions = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"), QStringLiteral("dograb"),
                                   QStringLiteral("sync")};

// The name of a Qt option ("-style", "--style=x", "-qmljsdebugger=x"), or empty.
QString qtOptionName(const QString &argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return {};
    QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    name = name.section(QLatin1Char('='), 0, 0);
    if (name == QStringLiteral("qmljsdebugger") || qtValueOptions.contains(name) ||
        qtFlagOptions.contains(name))
        return name;
    return {};
}

// Our arguments and Qt's, apart; a Qt option keeps its value.
void separateQtArguments(const QStringList &arguments, QStringList &ours, QStringList &qts)
{
    ours << arguments.value(0);
    qts << arguments.value(0);
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QStringLiteral("--")) {
            ours << arguments.mid(i);
            return;
        }
        const QString name = qtOptionName(argument);
        if (name.isEmpty()) {
            ours << argument;
            continue;
        }
        qts << argument;
        if (qtValueOptions.contains(name) && !argument.contains(QLatin1Char('=')) &&
            i + 1 < arguments.size())
            qts << arguments.at(++i);
    }
}

struct Options
{
    QCommandLineOption output{
        {QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("FILE")};
    QCommandLineOption format{QStringLiteral("format"), QString(), QStringLiteral("rtf|pdf")};
    QCommandLineOption list{QStringLiteral("list")};
    QCommandLineOption classes{QStringLiteral("classes"), QString(), QStringLiteral("LIST")};
    QCommandLineOption sizes{QStringLiteral("sizes"), QString(), QStringLiteral("LIST")};
    QCommandLineOption direction{QStringLiteral("direction"), QString(),
                                 QStringLiteral("horizontal|vertical|both")};
    QCommandLineOption pitch{QStringLiteral("pitch"), QString(),
                             QStringLiteral("fixed|proportional|both")};
    QCommandLineOption ansiFirst{QStringLiteral("ansi-first")};
    QCommandLineOption headingFont{QStringLiteral("heading-font"), QString(),
                                   QStringLiteral("CLASS=FAMILY[:SIZE]")};
    QCommandLineOption sample{QStringLiteral("sample"), QString(), QStringLiteral("CLASS=TEXT")};
    QCommandLineOption family{QStringLiteral("family"), QString(), QStringLiteral("REGEX")};
    QCommandLineOption exclude{QStringLiteral("exclude"), QString(), QStringLiteral("REGEX")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}};

    // The options that shape a book, which need -o or --list.
    QList<const QCommandLineOption *> bookOptions() const
    {
        return {&classes,     &sizes,  &direction, &pitch,  &ansiFirst,
                &headingFont, &sample, &family,    &exclude};
    }
};

// Thrown by the checks of the values; the message says what is wrong.
struct BadValue
{
    QString message;
};

QString optionLabel(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

int classIndex(const QString &name, const QString &option)
{
    const auto index = classNames.indexOf(name.trimmed().toLower());
    if (index < 0)
        throw BadValue{
            QStringLiteral("%1: 属性 '%2' はありません (symbol, ansi, shiftjis のいずれか)")
                .arg(option, name)};
    return int(index);
}

template <typename Value>
Value oneOf(const QString &text, const QStringList &names, const QList<Value> &values,
            const QString &option)
{
    const auto index = names.indexOf(text.toLower());
    if (index < 0)
        throw BadValue{QStringLiteral("%1: '%2' は使えません (%3 のいずれか)")
                           .arg(option, text, names.join(QStringLiteral(", ")))};
    return values.at(index);
}

// A comma-separated list; an empty value is the empty list.
QStringList listItems(const QString &value)
{
    if (value.trimmed().isEmpty())
        return {};
    return value.split(QLatin1Char(','));
}

bool isDecimal(const QString &text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::pair<int, QString> classAndValue(const QString &argument, const QString &option)
{
    const auto equals = argument.indexOf(QLatin1Char('='));
    if (equals < 0)
        throw BadValue{
            QStringLiteral("%1: '%2' に '=' がありません (属性=値)").arg(option, argument)};
    return {classIndex(argument.left(equals), option), argument.mid(equals + 1)};
}

HeadingFont headingFont(const QString &value, const QString &option)
{
    HeadingFont heading;
    heading.family = value;
    // The size follows the last colon; a name may hold colons of its own.
    const auto colon = value.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString size = value.mid(colon + 1);
        if (!isDecimal(size))
            throw BadValue{
                QStringLiteral("%1: サイズ '%2' は整数ではありません").arg(option, size)};
        heading.family = value.left(colon);
        heading.size = size.size() > 3 ? largestHeadingSize + 1 : size.toInt();
        if (heading.size < smallestHeadingSize || heading.size > largestHeadingSize)
            throw BadValue{QStringLiteral("%1: サイズ %2 は %3 から %4 までにしてください")
                               .arg(option, size)
                               .arg(smallestHeadingSize)
                               .arg(largestHeadingSize)};
    }
    if (heading.family.isEmpty())
        throw BadValue{QStringLiteral("%1: 書体名がありません").arg(option)};
    return heading;
}

QString sampleText(const QString &text, const QString &option)
{
    // What the dialog's edit can hold: one line, no control characters.
    if (std::any_of(text.begin(), text.end(),
                    [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
        throw BadValue{QStringLiteral("%1: 見本文字列に制御文字は使えません").arg(option)};
    const int bytes = Cp932::byteLength(text);
    if (bytes > sampleTextBytes)
        throw BadValue{QStringLiteral("%1: 見本文字列が %2 バイトあります (%3 バイトまで)")
                           .arg(option)
                           .arg(bytes)
                           .arg(sampleTextBytes)};
    return text;
}

QRegularExpression pattern(const QString &text, const QString &option)
{
    QRegularExpression expression(text, QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid())
        throw BadValue{QStringLiteral("%1: 正規表現 '%2' の %3 文字目が誤りです: %4")
                           .arg(option, text)
                           .arg(expression.patternErrorOffset() + 1)
                           .arg(expression.errorString())};
    return expression;
}

BookSettings bookSettings(const QCommandLineParser &parser, const Options &o)
{
    BookSettings s;
    if (parser.isSet(o.classes)) {
        s.classes.fill(false);
        for (const QString &name : listItems(parser.value(o.classes)))
            s.classes.at(classIndex(name, QStringLiteral("--classes"))) = true;
    }
    if (parser.isSet(o.sizes)) {
        s.sizes.fill(false);
        for (const QString &item : listItems(parser.value(o.sizes))) {
            const QString size = item.trimmed();
            const auto *at = std::find_if(bookSizes.begin(), bookSizes.end(), [&](int points) {
                return size == QString::number(points);
            });
            if (at == bookSizes.end())
                throw BadValue{
                    QStringLiteral("--sizes: サイズ '%1' はありません (8, 12, 30, 60 のいずれか)")
                        .arg(item)};
            s.sizes.at(at - bookSizes.begin()) = true;
        }
    }
    if (parser.isSet(o.direction))
        s.direction = oneOf<Direction>(
            parser.value(o.direction),
            {QStringLiteral("horizontal"), QStringLiteral("vertical"), QStringLiteral("both")},
            {Direction::Horizontal, Direction::Vertical, Direction::Both},
            QStringLiteral("--direction"));
    if (parser.isSet(o.pitch))
        s.pitch = oneOf<Pitch>(
            parser.value(o.pitch),
            {QStringLiteral("fixed"), QStringLiteral("proportional"), QStringLiteral("both")},
            {Pitch::Fixed, Pitch::Proportional, Pitch::Both}, QStringLiteral("--pitch"));
    s.ansiAhead = parser.isSet(o.ansiFirst);
    // Given twice for a class, the last one holds.
    for (const QString &value : parser.values(o.headingFont)) {
        const auto [c, font] = classAndValue(value, QStringLiteral("--heading-font"));
        s.headings.at(c) = headingFont(font, QStringLiteral("--heading-font"));
    }
    for (const QString &value : parser.values(o.sample)) {
        const auto [c, text] = classAndValue(value, QStringLiteral("--sample"));
        s.samples.at(c) = sampleText(text, QStringLiteral("--sample"));
    }
    for (const QString &value : parser.values(o.family))
        s.keep << pattern(value, QStringLiteral("--family"));
    for (const QString &value : parser.values(o.exclude))
        s.drop << pattern(value, QStringLiteral("--exclude"));
    return s;
}

// QCommandLineParser's own message names the option in quotes; ours is Japanese.
QString parseError(const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("不明なオプションです: %1").arg(optionLabel(unknown.first()));
    QString english = parser.errorText();
    const auto open = english.indexOf(QLatin1Char('\''));
    const auto close = english.lastIndexOf(QLatin1Char('\''));
    if (english.startsWith(QStringLiteral("Missing value")) && open >= 0 && close > open)
        return QStringLiteral("%1 に値がありません").arg(english.mid(open + 1, close - open - 1));
    if (english.startsWith(QStringLiteral("Unexpected value")) && open >= 0 && close > open)
        return QStringLiteral("%1 は値をとりません").arg(english.mid(open + 1, close - open - 1));
    return english;
}

Request error(Request request, const QString &message)
{
    request.action = Action::Error;
    request.error = message;
    return request;
}

} // namespace

Request parse(const QStringList &arguments)
{
    Request request;
    QStringList ours;
    separateQtArguments(arguments, ours, request.qtArguments);
    if (ours.size() <= 1)
        return request;

    const Options o;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOptions({o.output, o.format, o.list, o.classes, o.sizes, o.direction, o.pitch,
                       o.ansiFirst, o.headingFont, o.sample, o.family, o.exclude, o.help,
                       o.version});
    if (!parser.parse(ours))
        return error(request, parseError(parser));
    if (!parser.positionalArguments().isEmpty())
        return error(
            request,
            QStringLiteral("余分な引数です: %1").arg(parser.positionalArguments().first()));
    if (parser.isSet(o.help)) {
        request.action = Action::Help;
        return request;
    }
    if (parser.isSet(o.version)) {
        request.action = Action::Version;
        return request;
    }

    const bool book = parser.isSet(o.output);
    const bool list = parser.isSet(o.list);
    if (book && list)
        return error(request, QStringLiteral("-o と --list は同時には使えません"));
    if (parser.isSet(o.format) && !book)
        return error(request, QStringLiteral("--format は -o と共に使います"));
    if (!book && !list) {
        for (const QCommandLineOption *option : o.bookOptions()) {
            if (parser.isSet(*option))
                return error(request, QStringLiteral("%1 は -o か --list と共に使います")
                                          .arg(optionLabel(option->names().constLast())));
        }
    }
    try {
        request.settings = bookSettings(parser, o);
        if (book) {
            request.output = parser.value(o.output);
            if (request.output.isEmpty())
                return error(request, QStringLiteral("-o: ファイル名がありません"));
            request.format = request.output.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
                                 ? Format::Pdf
                                 : Format::Rtf;
            if (parser.isSet(o.format))
                request.format = oneOf<Format>(
                    parser.value(o.format), {QStringLiteral("rtf"), QStringLiteral("pdf")},
                    {Format::Rtf, Format::Pdf}, QStringLiteral("--format"));
        }
    } catch (const BadValue &bad) {
        return error(request, bad.message);
    }
    request.action = book ? Action::Book : Action::List;
    return request;
}

bool keepsFamily(const BookSettings &settings, const QString &family)
{
    const auto matches = [&](const QRegularExpression &e) { return e.match(family).hasMatch(); };
    if (!settings.keep.isEmpty() &&
        std::none_of(settings.keep.begin(), settings.keep.end(), matches))
        return false;
    return std::none_of(settings.drop.begin(), settings.drop.end(), matches);
}

QString usageLine()
{
    return QStringLiteral("使い方: orbelain [-o ファイル | --list] [オプション...]"
                          " (詳しくは orbelain --help)\n");
}

QString versionText()
{
    return QStringLiteral("Orbelain " ORBELAIN_VERSION "\n");
}

QString helpText()
{
    return QStringLiteral(
        "使い方: orbelain [オプション...]\n"
        "インストールされている書体の見本帳を作成します。\n"
        "オプションなしではウィンドウを開きます。-o か --list を付けるとウィンドウなしで\n"
        "動き、ディスプレイは要りません。\n"
        "\n"
        "  -o, --output ファイル    見本帳をファイルに保存する (名前が .pdf で終われば PDF、\n"
        "                           ほかは RTF)\n"
        "  --format rtf|pdf         保存する形式 (ファイル名より優先)\n"
        "  --list                   見本帳の代わりに対象書体を一行に一つずつ表示する\n"
        "                           (タブ区切り: 書体名、属性、縦書きか、文字幅、ファイル)\n"
        "  --classes 属性,...       対象の属性 symbol, ansi, shiftjis (既定: ansi,shiftjis)\n"
        "  --sizes サイズ,...       見本文字列のサイズ 8, 12, 30, 60 (既定: 12)\n"
        "  --direction horizontal|vertical|both\n"
        "                           SHIFTJIS の書式: 横、縦、両方 (既定: horizontal)\n"
        "  --pitch fixed|proportional|both\n"
        "                           SHIFTJIS の文字幅: 固定幅、ﾌﾟﾛﾎﾟｰｼｮﾅﾙ、両方 (既定: both)\n"
        "  --ansi-first             出力文字列にANSI設定も有効とする\n"
        "  --heading-font 属性=書体[:サイズ]\n"
        "                           その属性の見出しの書体とサイズ (8 から 99、既定: 12)\n"
        "  --sample 属性=文字列     その属性の見本文字列 (64 バイトまで)\n"
        "  --family 正規表現        名前が合う書体だけを残す (繰り返せます)\n"
        "  --exclude 正規表現       名前が合う書体を除く (繰り返せます)\n"
        "  -h, --help               このヘルプを表示する\n"
        "  -v, --version            バージョンを表示する\n"
        "\n"
        "例:\n"
        "  orbelain -o 見本帳.rtf --classes ansi,shiftjis --sizes 12,30\n"
        "  orbelain --list --classes shiftjis --direction both --exclude '^@'\n"
        "\n"
        "終了コード: 0 成功、1 ファイルが書けない・ディスプレイがない、2 オプションの誤り、\n"
        "130 Ctrl+C で中断 (何も書きません)。\n");
}

} // namespace CommandLine
