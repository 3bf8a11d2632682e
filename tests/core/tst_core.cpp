// The platform's basic services: text-to-integer conversion, the "yy" date format,
// CP932 byte counting and cutting, the list box's order, and the idle handler's done flag.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/core/ListBox.h"
#include "platform/core/NameOrder.h"
#include "platform/core/SysUtils.h"
#include "platform/seams/Seams.h"

class TestCore : public QObject
{
    Q_OBJECT

private slots:
    void strToIntAcceptsSignAndDigitsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "12" << true << 12;
        QTest::newRow("leading zero") << "09" << true << 9;
        QTest::newRow("plus") << "+9" << true << 9;
        QTest::newRow("minus") << "-5" << true << -5;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("int max") << "2147483647" << true << 2147483647;
        QTest::newRow("int min") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("leading blank") << " 9" << false << 0;
        QTest::newRow("trailing blank") << "9 " << false << 0;
        QTest::newRow("letters") << "ab" << false << 0;
        QTest::newRow("digit then letter") << "1a" << false << 0;
        QTest::newRow("full-width digit") << "１２" << false << 0;
        QTest::newRow("overflow") << "2147483648" << false << 0;
        QTest::newRow("two signs") << "+-1" << false << 0;
    }
    void strToIntAcceptsSignAndDigitsOnly()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        if (ok) {
            QCOMPARE(strToInt(text), value);
            return;
        }
        try {
            strToInt(text);
            QFAIL("no exception");
        } catch (const EConvertError &e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' は整数ではありません").arg(text));
        }
    }

    void formatYYHasTwoDigits_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("yy");
        QTest::newRow("2005") << 2005 << "05";
        QTest::newRow("1997") << 1997 << "97";
        QTest::newRow("2000") << 2000 << "00";
        QTest::newRow("2026") << 2026 << "26";
    }
    void formatYYHasTwoDigits()
    {
        QFETCH(int, year);
        QFETCH(QString, yy);
        QCOMPARE(formatYY(QDateTime(QDate(year, 1, 1), QTime(0, 0))), yy);
    }

    void clockCanBeSetAndRestored()
    {
        Seams::setClockHook([] { return QDateTime(QDate(2005, 3, 4), QTime(1, 2)); });
        QCOMPARE(now().date().year(), 2005);
        Seams::setClockHook({});
        QVERIFY(qAbs(now().secsTo(QDateTime::currentDateTime())) < 5);
    }

    void cp932ByteLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("ascii") << "abc" << 3;
        QTest::newRow("half-width kana") << "ﾌｫﾝﾄ" << 4;
        QTest::newRow("kanji") << "美しい" << 6;
        QTest::newRow("full-width blank") << "\u3000" << 2;
        QTest::newRow("outside CP932") << "\u00e9" << 2; // é is not in CP932
        QTest::newRow("beyond the BMP") << "\U0001F600" << 2;
        QTest::newRow("mixed") << "ＭＳ Ｐゴシック" << 15;
        QTest::newRow("line break") << "a\r\nb" << 4;
    }
    void cp932ByteLength()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(Cp932::byteLength(text), bytes);
    }

    void cp932LeftBytesCutsAtCharacterBoundary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("cut");
        QTest::newRow("fits") << "abc" << 3 << "abc";
        QTest::newRow("single bytes") << "abcdef" << 4 << "abcd";
        QTest::newRow("inside a double-byte char") << "a美し" << 2 << "a";
        QTest::newRow("after a double-byte char") << "a美し" << 3 << "a美";
        QTest::newRow("surrogate pair kept whole") << "a\U0001F600b" << 2 << "a";
        QTest::newRow("surrogate pair fits") << "a\U0001F600b" << 3 << "a\U0001F600";
        QTest::newRow("zero") << "abc" << 0 << "";
        QTest::newRow("31 of a 32-byte name")
            << QString(15, QChar(0x7F8E)) + "ab" << 31 << QString(15, QChar(0x7F8E)) + "a";
    }
    void cp932LeftBytesCutsAtCharacterBoundary()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, cut);
        QCOMPARE(Cp932::leftBytes(text, limit), cut);
    }

    void cp932RoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Aa" << QByteArray("Aa");
        QTest::newRow("kanji") << "美" << QByteArray("\x94\xfc");
        QTest::newRow("half-width kana") << "ﾌ" << QByteArray("\xcc");
        QTest::newRow("full-width blank") << "\u3000" << QByteArray("\x81\x40");
        QTest::newRow("MS P Gothic") << "ＭＳ Ｐゴシック"
                                     << QByteArray("\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56"
                                                   "\x83\x62\x83\x4e");
    }
    void cp932RoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Cp932::fromUnicode(text), bytes);
        QCOMPARE(Cp932::toUnicode(bytes), text);
    }

    void cp932UnencodableBecomesQuestionMark()
    {
        QCOMPARE(Cp932::fromUnicode(QStringLiteral("a\u00e9\U0001F600b")), QByteArray("a??b"));
        char out[2];
        QCOMPARE(Cp932::encode(0xE9, out), 0);
        QCOMPARE(Cp932::encode(0x7F8E, out), 2);
    }

    void cp932InvalidBytesAreReplaced()
    {
        // One converter serves every call: what one leaves unfinished (a lead byte with
        // nothing after it, a lead byte with a byte that cannot follow it) must not reach
        // into the next, which starts afresh.
        const struct
        {
            QByteArray bytes;
            QString text;
        } calls[] = {
            {QByteArray("a\x82"), QStringLiteral("a\uFFFD")},
            {QByteArray("l\x82 r"), QStringLiteral("l\uFFFD r")},
            {QByteArray("\x82"), QStringLiteral("\uFFFD")},
            {QByteArray("\x94\xfc"), QStringLiteral("美")},
            {QByteArray("\x82\x0a\x82\x6c"), QStringLiteral("\uFFFD\nＭ")},
            {QByteArray("\x82\x6c"), QStringLiteral("Ｍ")},
        };
        for (const auto &call : calls)
            QCOMPARE(Cp932::toUnicode(call.bytes), call.text);
    }

    void listBoxSortsJapaneseCaseInsensitively()
    {
        TListBox list;
        const QStringList names{QStringLiteral("VL ゴシック"),  QStringLiteral("dejavu Sans"),
                                QStringLiteral("DejaVu Sans"),  QStringLiteral("Bitstream"),
                                QStringLiteral("@VL ゴシック"), QStringLiteral("DejaVu Sans")};
        for (const QString &n : names)
            list.addSorted(n);
        QCOMPARE(list.count(), names.size()); // duplicates are kept
        const QStringList items = list.itemTexts();
        for (int i = 1; i < items.size(); ++i)
            QVERIFY2(!lessName(items[i], items[i - 1]), qPrintable(items.join(QLatin1Char('|'))));
        // Case does not separate equal names; code point order breaks the tie.
        const int upper = items.indexOf(QStringLiteral("DejaVu Sans"));
        const int lower = items.indexOf(QStringLiteral("dejavu Sans"));
        QCOMPARE(lower, upper + 2);
        QVERIFY(items.indexOf(QStringLiteral("Bitstream")) < upper);
    }

    // Names the collation finds equal, one of them beyond the BMP: the list box and the
    // font index's lists break the tie alike, by code point (U+FF21 before U+1D400),
    // whichever comes first.
    void listBoxBreaksTiesByCodePoint_data()
    {
        QTest::addColumn<QStringList>("added");
        const QString fullWidth = QStringLiteral("\uFF21 Font");
        const QString mathBold = QString::fromUcs4(U"\U0001D400 Font");
        QTest::newRow("in order") << QStringList{fullWidth, mathBold};
        QTest::newRow("reversed") << QStringList{mathBold, fullWidth};
    }
    void listBoxBreaksTiesByCodePoint()
    {
        QFETCH(QStringList, added);
        const QString fullWidth = QStringLiteral("\uFF21 Font");
        const QString mathBold = QString::fromUcs4(U"\U0001D400 Font");
        TListBox list;
        for (const QString &n : added)
            list.addSorted(n);
        QCOMPARE(list.itemTexts(), (QStringList{fullWidth, mathBold}));
        QVERIFY(lessName(fullWidth, mathBold));
        QVERIFY(!lessName(mathBold, fullWidth));
    }

    // The font index's sort by collation keys gives the list box's order: case and width
    // folded, ties by code point, equal names in the order given.
    void sortedOrderIsTheListBoxOrder()
    {
        const QStringList names{QStringLiteral("VL ゴシック"),
                                QStringLiteral("dejavu Sans"),
                                QStringLiteral("DejaVu Sans"),
                                QString::fromUcs4(U"\U0001D400 Font"),
                                QStringLiteral("Bitstream"),
                                QStringLiteral("@VL ゴシック"),
                                QStringLiteral("\uFF21 Font"),
                                QStringLiteral("ＭＳ Ｐゴシック"),
                                QStringLiteral("ms pゴシック"),
                                QStringLiteral("DejaVu Sans"),
                                QString()};
        TListBox list;
        for (const QString &n : names)
            list.addSorted(n);
        QStringList sorted;
        for (const qsizetype i : sortedOrder(names))
            sorted.append(names[i]);
        QCOMPARE(sorted, list.itemTexts());
        QVERIFY(sortedOrder({}).empty());
    }

    // A batch between beginUpdate() and endUpdate() ends as the same items added one by
    // one: equal names after those already there and in the order they came, into an
    // empty list or one that has items; nothing goes in before the outermost end.
    void listBoxBatchGivesTheOneByOneOrder_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("batch");
        const QStringList names{
            QStringLiteral("VL ゴシック"),  QStringLiteral("dejavu Sans"),
            QStringLiteral("DejaVu Sans"),  QString::fromUcs4(U"\U0001D400 Font"),
            QStringLiteral("Bitstream"),    QStringLiteral("\uFF21 Font"),
            QStringLiteral("ms pゴシック"), QStringLiteral("ＭＳ Ｐゴシック")};
        QTest::newRow("empty list") << QStringList() << names;
        QTest::newRow("list with items")
            << QStringList{QStringLiteral("DEJAVU SANS"), QStringLiteral("ＶＬ ゴシック"),
                           QStringLiteral("Zapf")}
            << names;
        QTest::newRow("nothing added") << QStringList{QStringLiteral("A")} << QStringList();
    }
    void listBoxBatchGivesTheOneByOneOrder()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, batch);
        TListBox oneByOne;
        TListBox batched;
        for (const QString &n : before) {
            oneByOne.addSorted(n);
            batched.addSorted(n);
        }
        for (const QString &n : batch)
            oneByOne.addSorted(n);
        batched.beginUpdate();
        batched.beginUpdate();
        for (const QString &n : batch)
            QCOMPARE(batched.addSorted(n), -1);
        batched.endUpdate();
        QCOMPARE(batched.count(), before.size()); // the inner end inserts nothing
        batched.endUpdate();
        QCOMPARE(batched.itemTexts(), oneByOne.itemTexts());
        batched.endUpdate(); // one end too many changes nothing
        QCOMPARE(batched.itemTexts(), oneByOne.itemTexts());
        // After the batch, items go to their place at once again.
        QVERIFY(batched.addSorted(QStringLiteral("Zzz")) >= 0);
        QCOMPARE(batched.count(), before.size() + batch.size() + 1);
    }

    // An idle handler that is not done is run again at once, with no event to wake the
    // loop; one that is done lets the loop wait for the next event.
    void idleHandlerRunsAgainUntilDone()
    {
        TApplication *app = Application();
        int passes = 0;
        int passesWhenDone = -1;
        QEventLoop loop;
        app->setOnIdle([&](bool &done) {
            ++passes;
            done = passes >= 5;
            if (done && passesWhenDone < 0) {
                passesWhenDone = passes;
                // The loop now waits: only this timer's event wakes it again.
                QTimer::singleShot(300, &loop, &QEventLoop::quit);
            }
        });
        QElapsedTimer clock;
        clock.start();
        // The only event: a stop far off, that the passes must not wait for.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        app->setOnIdle({});
        QCOMPARE(passesWhenDone, 5);
        // Five passes came before the 300 ms wait, not after the 10 s stop.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Once done, the waiting loop ran the handler again only when an event woke it
        // (the quit timer), not over and over.
        QVERIFY2(passes <= passesWhenDone + 3, qPrintable(QString::number(passes)));
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestCore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_core.moc"
