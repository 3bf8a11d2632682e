#include <QTest>

#include "platform/help/HelpSearchText.h"

// The help's search index finds Japanese text only through the zero-width spaces that the
// build puts between its characters, and through the phrase the search makes of a query.
class TestHelpSearchText : public QObject
{
    Q_OBJECT
private slots:
    void separateCharacters_data();
    void separateCharacters();
    void query_data();
    void query();
};

namespace {
// Shows the zero-width spaces as "|" to keep the expected texts readable.
QString visible(QString text)
{
    return text.replace(QChar(0x200B), QLatin1Char('|'));
}
} // namespace

void TestHelpSearchText::separateCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("latin stays") << "Orbelain saves RTF"
                                 << "Orbelain saves RTF";
    QTest::newRow("kana and kanji") << "見出しの書体"
                                    << "見|出|し|の|書|体";
    QTest::newRow("latin next to kana") << "12ptが標準"
                                        << "12pt|が|標|準";
    QTest::newRow("half-width katakana") << "ﾌｫﾝﾄ"
                                         << "ﾌ|ｫ|ﾝ|ﾄ";
    QTest::newRow("full-width latin") << "ＭＳ Ｐゴシック"
                                      << "Ｍ|Ｓ Ｐ|ゴ|シ|ッ|ク";
    QTest::newRow("spaces stay single") << "横 縦\n両方"
                                        << "横 縦\n両|方";
    QTest::newRow("punctuation") << "選びます。次"
                                 << "選|び|ま|す|。|次";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHelpSearchText::separateCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(visible(HelpSearchText::separateCharacters(text)), expected);
    // Twice gives the same: no doubled separators.
    QCOMPARE(visible(HelpSearchText::separateCharacters(HelpSearchText::separateCharacters(text))),
             expected);
    // What a snippet of the index shows is the text itself again.
    QCOMPARE(HelpSearchText::withoutSeparators(HelpSearchText::separateCharacters(text)), text);
}

void TestHelpSearchText::query_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("latin word") << "RTF"
                                << "\"RTF\"";
    QTest::newRow("japanese word") << "固定幅"
                                   << "\"固 定 幅\"";
    QTest::newRow("mixed word") << "RTF形式"
                                << "\"RTF 形 式\"";
    QTest::newRow("two words") << "  見出し   SHIFTJIS "
                               << "\"見 出 し\" \"SHIFTJIS\"";
    QTest::newRow("operators are words") << "Ctrl+Del (F) -x"
                                         << "\"Ctrl+Del\" \"(F)\" \"-x\"";
    QTest::newRow("quotes dropped") << "\"書体\""
                                    << "\"書 体\"";
    QTest::newRow("blank") << "   "
                           << "";
}

void TestHelpSearchText::query()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(HelpSearchText::query(input), expected);
}

QTEST_APPLESS_MAIN(TestHelpSearchText)
#include "tst_helpsearchtext.moc"
