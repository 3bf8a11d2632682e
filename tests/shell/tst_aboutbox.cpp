// The About box: caption, memo, icon, and every way of closing it.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "OrbelainVersion.h"
#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"
#include "platform/seams/Seams.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/Unit4.h"

class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Seams::setClockHook([] { return QDateTime(QDate(2005, 6, 1), QTime(12, 0)); });
        createForms();
        Form1->show();
    }
    void cleanup()
    {
        destroyForms();
        Seams::setClockHook({});
    }

    void captionCarriesTheStartYear()
    {
        QCOMPARE(Form4->windowTitle(), QStringLiteral("Orbelain05について"));
        QVERIFY(!Form4->isVisible());
    }

    void memoShowsNameVersionCopyrightAndHomePage()
    {
        const QStringList lines = Form4->Memo1->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Orbelain v1.02 (Formality release 4)"));
        QCOMPARE(lines[1], QStringLiteral(ORBELAIN_COPYRIGHT));
        QCOMPARE(lines[2], QStringLiteral(ORBELAIN_HOMEPAGE));
        QVERIFY(Form4->Memo1->isReadOnly());
        QVERIFY(Form4->Memo1->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(Form4->Memo1->focusPolicy() != Qt::TabFocus &&
                Form4->Memo1->focusPolicy() != Qt::StrongFocus);
        QVERIFY(!Form4->Image1->pixmap().isNull());
        QCOMPARE(Form4->Image1->pixmap().size(), QSize(32, 32));
    }

    void memoLinesFitTheBox()
    {
        // The memo neither wraps nor scrolls: a line wider than it would be cut off.
        QPlainTextEdit *memo = Form4->Memo1;
        const QFontMetrics metrics(memo->font());
        const qreal room = memo->contentsRect().width() - 2 * memo->document()->documentMargin();
        const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= room,
                     qPrintable(QStringLiteral("%1: %2 > %3")
                                    .arg(line)
                                    .arg(metrics.horizontalAdvance(line))
                                    .arg(room)));
        QVERIFY(metrics.lineSpacing() * lines.size() <= memo->contentsRect().height());
    }

    void memoTextCannotBeChanged()
    {
        QTimer::singleShot(0, Form4, [] {
            Form4->Memo1->setFocus();
            QTest::keyClicks(Form4->Memo1, QStringLiteral("xyz"));
            Form4->Button1->click();
        });
        Form1->HelpMenuAbout->trigger();
        QVERIFY(!Form4->Memo1->toPlainText().contains(QStringLiteral("xyz")));
    }

    void everyWayOfClosingHidesTheBoxAndFocusesOk_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("OK button") << 0;
        QTest::newRow("Enter") << 1;
        QTest::newRow("Esc") << 2;
        QTest::newRow("close box") << 3;
    }
    void everyWayOfClosingHidesTheBoxAndFocusesOk()
    {
        QFETCH(int, how);
        bool sawOpen = false;
        QTimer::singleShot(0, Form4, [&] {
            sawOpen = Form4->isVisible();
            // Clicking into the memo first must not change what the next opening focuses.
            Form4->Memo1->setFocus();
            switch (how) {
            case 0:
                Form4->Button1->click();
                break;
            case 1:
                Form4->Button1->setFocus();
                QTest::keyClick(Form4, Qt::Key_Return);
                break;
            case 2:
                QTest::keyClick(Form4->Memo1, Qt::Key_Escape);
                break;
            case 3:
                Form4->close();
                break;
            }
        });
        Form1->HelpMenuAboutClick();
        QVERIFY(sawOpen);
        QVERIFY(!Form4->isVisible());
        QCOMPARE(Form4->focusWidget(), static_cast<QWidget *>(Form4->Button1));
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestAboutBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aboutbox.moc"
