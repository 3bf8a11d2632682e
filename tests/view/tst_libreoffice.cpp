// A saved book read by a real word processor: LibreOffice converts it headless to flat
// ODT, and every paragraph must come back with its text, its Western and East Asian
// faces, its size and its indents.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <cmath>

#include "ViewTestSupport.h"
#include "platform/core/Application.h"

namespace {

const QString ipaGothic = QStringLiteral("IPAゴシック");
const QString dejaVu = QStringLiteral("DejaVu Sans");
const QString oddFace = QStringLiteral("Odd {;} \\ Face");
const QString ipaGothicVertical = QStringLiteral("@IPAゴシック");
const QString interfaceProportional = QStringLiteral("ＭＳ Ｐゴシック");
const QString interfaceFixed = QStringLiteral("ＭＳ ゴシック");

struct Line
{
    QString text; // as the writer gets it
    QString face;
    int size;
    int indent;
};

// The book: headings at the margin, sample lines indented, Japanese text, RTF specials,
// characters CP932 lacks, two lines from one call, an empty sample, a tab, a vertical
// face and the interface faces.
const QList<Line> &bookLines()
{
    static const QList<Line> lines{
        {dejaVu, ipaGothic, 12, 0},
        {QStringLiteral("ABCDEFG abcdefg"), dejaVu, 8, 20},
        {QStringLiteral("a\\b{c}d"), dejaVu, 12, 20},
        {QStringLiteral("é 한 😀 ü"), dejaVu, 30, 20},
        {ipaGothic, ipaGothic, 12, 0},
        {QStringLiteral("あいうえお 漢字 ｱｲｳ"), ipaGothic, 8, 20},
        {QStringLiteral("ABC abc あいう"), ipaGothic, 12, 20},
        {QStringLiteral("ANSI sample\r\n日本語の見本"), ipaGothic, 30, 20},
        {QString(), ipaGothic, 60, 20},
        {QStringLiteral("tab\there"), ipaGothic, 60, 20},
        {oddFace, dejaVu, 12, 0},
        {QStringLiteral("{odd}"), oddFace, 12, 20},
        // A vertical face's "@" name, and the two interface faces (the first is the view's
        // default face, the font table's first entry).
        {ipaGothicVertical, ipaGothic, 12, 0},
        {QStringLiteral("縦書き abc"), ipaGothicVertical, 30, 20},
        {interfaceProportional, interfaceProportional, 12, 0},
        {QStringLiteral("見本 abc"), interfaceProportional, 12, 20},
        {QStringLiteral("見本 abc"), interfaceFixed, 12, 20},
    };
    return lines;
}

// One paragraph as LibreOffice wrote it: its runs with their resolved properties.
struct OdtRun
{
    QString text;
    QString face;
    QString asianFace;
    QString size;
    QString asianSize;
};
struct OdtParagraph
{
    QList<OdtRun> runs;
    QString marginLeft;
    QString textIndent;
    QString text() const
    {
        QString s;
        for (const OdtRun &r : runs)
            s += r.text;
        return s;
    }
};

// Lengths of ODF ("0.5555in", "-20pt", "1.4cm") in points.
double points(const QString &length)
{
    if (length.isEmpty())
        return 0;
    static const QList<QPair<QString, double>> units{
        {"in", 72.0}, {"cm", 72.0 / 2.54}, {"mm", 72.0 / 25.4}, {"pt", 1.0}, {"pc", 12.0}};
    for (const auto &[suffix, factor] : units) {
        if (length.endsWith(suffix))
            return length.chopped(suffix.size()).toDouble() * factor;
    }
    return std::nan("");
}

// A reader of the flat ODT that LibreOffice writes: font faces, styles and paragraphs.
class FlatOdt
{
public:
    QString read(const QByteArray &xml);
    QList<OdtParagraph> paragraphs;

private:
    struct Style
    {
        QString parent;
        QHash<QString, QString> properties; // qualified attribute name: value
    };
    QString property(const QString &styleKey, const QString &name) const;
    QString family(const QString &fontName) const;
    void readParagraph(QXmlStreamReader &xml);

    QHash<QString, QString> m_fontFamilies; // style:font-face name: family
    QHash<QString, Style> m_styles;         // "family/name", "default/family"
};

QString FlatOdt::property(const QString &styleKey, const QString &name) const
{
    QString key = styleKey;
    for (int depth = 0; depth < 16 && m_styles.contains(key); ++depth) {
        const Style &style = m_styles[key];
        if (style.properties.contains(name))
            return style.properties[name];
        if (style.parent.isEmpty())
            break;
        key = key.section(u'/', 0, 0) + u'/' + style.parent;
    }
    return m_styles.value(QStringLiteral("default/") + styleKey.section(u'/', 0, 0))
        .properties.value(name);
}

// The face name of a font face. LibreOffice reads a name holding ';' as a list of
// alternatives and writes them as a CSS family list: join them back.
QString FlatOdt::family(const QString &fontName) const
{
    const QString list = m_fontFamilies.value(fontName, fontName);
    QStringList names;
    QString name;
    QChar quote;
    for (const QChar c : list) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                name += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u',') {
            names << name.trimmed();
            name.clear();
        } else {
            name += c;
        }
    }
    names << name.trimmed();
    return names.join(u';');
}

void FlatOdt::readParagraph(QXmlStreamReader &xml)
{
    const QString paragraphStyle =
        QStringLiteral("paragraph/") + xml.attributes().value("text:style-name").toString();
    OdtParagraph paragraph;
    QList<QString> spans;                      // text style names of the open spans
    QList<std::pair<QString, QString>> pieces; // text, innermost span style
    auto add = [&](const QString &text) {
        pieces.append({text, spans.isEmpty() ? QString() : spans.last()});
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            add(xml.text().toString());
        } else if (xml.isStartElement()) {
            const QString name = xml.qualifiedName().toString();
            if (name == "text:span")
                spans.append(xml.attributes().value("text:style-name").toString());
            else if (name == "text:s")
                add(QString(qMax(1, xml.attributes().value("text:c").toInt()), u' '));
            else if (name == "text:tab")
                add(QStringLiteral("\t"));
            else if (name == "text:line-break")
                add(QString(QChar(0x2028)));
        } else if (xml.isEndElement()) {
            const QString name = xml.qualifiedName().toString();
            if (name == "text:span")
                spans.removeLast();
            else if (name == "text:p")
                break;
        }
    }
    for (const auto &piece : pieces) {
        const QString &span = piece.second;
        auto get = [&](const char *name) {
            QString value;
            if (!span.isEmpty())
                value = property(QStringLiteral("text/") + span, name);
            return value.isEmpty() ? property(paragraphStyle, name) : value;
        };
        paragraph.runs.append({piece.first, family(get("style:font-name")),
                               family(get("style:font-name-asian")), get("fo:font-size"),
                               get("style:font-size-asian")});
    }
    paragraph.marginLeft = property(paragraphStyle, "fo:margin-left");
    paragraph.textIndent = property(paragraphStyle, "fo:text-indent");
    paragraphs.append(paragraph);
}

QString FlatOdt::read(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    QString styleKey;
    bool inBody = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("office:text"))
            inBody = false;
        if (!xml.isStartElement())
            continue;
        const QString name = xml.qualifiedName().toString();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (name == "style:font-face") {
            m_fontFamilies.insert(attributes.value("style:name").toString(),
                                  attributes.value("svg:font-family").toString());
        } else if (name == "style:style" || name == "style:default-style") {
            const QString family = attributes.value("style:family").toString();
            styleKey = name == "style:style"
                           ? family + u'/' + attributes.value("style:name").toString()
                           : QStringLiteral("default/") + family;
            m_styles[styleKey].parent = attributes.value("style:parent-style-name").toString();
        } else if (name == "style:text-properties" || name == "style:paragraph-properties") {
            for (const QXmlStreamAttribute &a : attributes)
                m_styles[styleKey].properties.insert(a.qualifiedName().toString(),
                                                     a.value().toString());
        } else if (name == "office:text") {
            inBody = true;
        } else if (inBody && (name == "text:p" || name == "text:h")) {
            readParagraph(xml);
        }
    }
    return xml.hasError() ? xml.errorString() : QString();
}

} // namespace

class TestLibreOffice : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    FlatOdt m_odt;
    QList<Line> m_expected; // one per paragraph

private slots:
    // Writes the book with the program's own font index, saves it and lets LibreOffice
    // convert it once; the cases below check its paragraphs.
    void initTestCase()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        QVERIFY2(!soffice.isEmpty(), "LibreOffice is missing: scripts/setup.sh installs it");
        QVERIFY(m_dir.isValid());

        TRichEdit view;
        for (const Line &line : bookLines()) {
            writeLine(view, line.text, line.face, line.size, line.indent);
            for (const QString &part : line.text.split(QStringLiteral("\r\n")))
                m_expected.append({part, line.face, line.size, line.indent});
        }
        const QString rtf = m_dir.filePath(QStringLiteral("book.rtf"));
        view.saveToFile(rtf);

        // A profile and a home of its own, so that parallel runs do not share one.
        const QString home = m_dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
        env.remove(QStringLiteral("DISPLAY"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(
            soffice, {QStringLiteral("-env:UserInstallation=") +
                          QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("profile"))).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--norestore"),
                      QStringLiteral("--convert-to"), QStringLiteral("fodt"),
                      QStringLiteral("--outdir"), m_dir.path(), rtf});
        QVERIFY(process.waitForStarted());
        const bool finished = process.waitForFinished(150000);
        const QByteArray output = process.readAll();
        QVERIFY2(finished, output.constData());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 output.constData());
        QFile converted(m_dir.filePath(QStringLiteral("book.fodt")));
        QVERIFY2(converted.open(QIODevice::ReadOnly), output.constData());
        QCOMPARE(m_odt.read(converted.readAll()), QString());
    }

    void paragraphCount() { QCOMPARE(m_odt.paragraphs.size(), m_expected.size()); }

    void paragraph_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < m_expected.size(); ++i) {
            const Line &line = m_expected[i];
            QTest::addRow("%d %s in %s", i, qPrintable(line.text.left(12)), qPrintable(line.face))
                << i;
        }
    }
    void paragraph()
    {
        QFETCH(int, index);
        QVERIFY(index < m_odt.paragraphs.size());
        const Line &line = m_expected[index];
        const OdtParagraph &p = m_odt.paragraphs[index];
        QCOMPARE(p.text(), line.text);
        // The first line starts indent from the margin, following lines indent further.
        QVERIFY2(std::abs(points(p.marginLeft) - 2 * line.indent) < 0.1, qPrintable(p.marginLeft));
        QVERIFY2(std::abs(points(p.textIndent) + line.indent) < 0.1, qPrintable(p.textIndent));
        const QString size = QString::number(line.size) + QStringLiteral("pt");
        for (const OdtRun &run : p.runs) {
            QCOMPARE(run.face, line.face);
            QCOMPARE(run.asianFace, line.face); // Japanese text in the book's face too
            QCOMPARE(run.size, size);
            QCOMPARE(run.asianSize, size);
        }
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestLibreOffice test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_libreoffice.moc"
