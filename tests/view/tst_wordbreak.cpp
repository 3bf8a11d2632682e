// The view's word rule: what a double-click selects and where Ctrl+Left and Ctrl+Right
// stop, in Japanese and Latin text.
#include <QTest>

#include "platform/view/WordBreak.h"

class TestWordBreak : public QObject
{
    Q_OBJECT

private slots:
    void wordAt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("word");
        // The text with the clicked character; the word as the text it covers.
        const auto row = [](const char *name, const QString &text, int index, const QString &word) {
            QTest::newRow(name) << text << index << word;
        };
        const QString mixed = QStringLiteral("日本語のテキストとabc123、ＡＢＣ１２。");
        row("kanji", mixed, 1, QStringLiteral("日本語"));
        row("hiragana after kanji", mixed, 3, QStringLiteral("の"));
        row("katakana", mixed, 5, QStringLiteral("テキスト"));
        row("letters and digits together", mixed, 10, QStringLiteral("abc123"));
        row("ideographic comma alone", mixed, 15, QStringLiteral("、"));
        row("full-width letters and digits", mixed, 17, QStringLiteral("ＡＢＣ１２"));
        row("last character", mixed, int(mixed.size()) - 1, QStringLiteral("。"));
        row("past the end: the last word", mixed, 99, QStringLiteral("。"));
        row("iteration mark with kanji", QStringLiteral("人々が"), 1, QStringLiteral("人々"));
        row("prolonged sound mark with katakana", QStringLiteral("ラーメンを"), 0,
            QStringLiteral("ラーメン"));
        row("half-width katakana", QStringLiteral("ｶﾀｶﾅｰと"), 2, QStringLiteral("ｶﾀｶﾅｰ"));
        row("following spaces belong to the word", QStringLiteral("Hamburg  fonts"), 2,
            QStringLiteral("Hamburg  "));
        row("a click on those spaces", QStringLiteral("Hamburg  fonts"), 8,
            QStringLiteral("Hamburg  "));
        row("ideographic space after kanji", QStringLiteral("見本\u3000帳"), 0,
            QStringLiteral("見本\u3000"));
        row("leading spaces on their own", QStringLiteral("  abc"), 0, QStringLiteral("  "));
        row("punctuation run", QStringLiteral("abc...def"), 4, QStringLiteral("..."));
        row("kanji outside the BMP", QStringLiteral("\U00020B9F\U00020B9Fの"), 2,
            QStringLiteral("\U00020B9F\U00020B9F"));
        row("accented letters", QStringLiteral("café crème"), 3, QStringLiteral("café "));
        row("empty line", QString(), 0, QString());
    }
    void wordAt()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, word);
        const WordBreak::Range range = WordBreak::wordAt(text, index);
        QCOMPARE(text.mid(range.from, range.to - range.from), word);
        // The word holds the character clicked.
        if (!text.isEmpty())
            QVERIFY(range.from <= std::min(index, int(text.size()) - 1) &&
                    std::min(index, int(text.size()) - 1) < range.to);
    }

    void moves_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("stops"); // Ctrl+Right from 0 to the end
        QTest::newRow("mixed Japanese")
            << QStringLiteral("日本語のテキスト、abc ＡＢ") << QList<int>{3, 4, 8, 9, 13, 15};
        QTest::newRow("Latin words and spaces")
            << QStringLiteral("  ab  cd.") << QList<int>{2, 6, 8, 9};
        QTest::newRow("one word") << QStringLiteral("見本帳") << QList<int>{3};
        QTest::newRow("surrogate pairs")
            << QStringLiteral("\U00020B9Fa\U0001F600") << QList<int>{2, 3, 5};
    }
    // Ctrl+Right stops at the start of each word and at the end; Ctrl+Left stops at the
    // same places going back, and both stop inside a word at its ends.
    void moves()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, stops);
        QList<int> forward;
        for (int p = 0; p < text.size();) {
            p = WordBreak::nextWordStart(text, p);
            forward << p;
        }
        QCOMPARE(forward, stops);
        QList<int> back;
        for (int p = int(text.size()); p > 0;) {
            p = WordBreak::previousWordStart(text, p);
            back.prepend(p);
        }
        QList<int> starts = stops;
        starts.removeLast();
        starts.prepend(0);
        QCOMPARE(back, starts);
        // From inside a word: forward to its end, back to its start.
        for (int i = 0; i + 1 < starts.size(); ++i) {
            if (stops[i] - starts[i] < 2)
                continue;
            const int inside = starts[i] + 1;
            if (text.at(inside).isLowSurrogate())
                continue;
            QCOMPARE(WordBreak::nextWordStart(text, inside), stops[i]);
            QCOMPARE(WordBreak::previousWordStart(text, inside), starts[i]);
        }
    }
};

QTEST_APPLESS_MAIN(TestWordBreak)

#include "tst_wordbreak.moc"
