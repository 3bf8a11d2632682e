// The X11 primary selection follows every selection the user makes in the view, by keys,
// by Select all and by double- and triple-clicks; run on a virtual X server.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/seams/Seams.h"

namespace {

TRichEdit::FaceData resolve(const QString &faceName)
{
    TRichEdit::FaceData data = testFace(faceName);
    data.file = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
    data.metrics.unitsPerEm = 0;
    return data;
}

QString primary()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
    return data ? data->text() : QString();
}

} // namespace

class TestPrimarySelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::clipboard()->supportsSelection(),
                 qPrintable(QGuiApplication::platformName()));
    }

    void followsTheUsersSelections()
    {
        TRichEdit view;
        Seams::setFaceResolverHook(view, resolve);
        view.resize(700, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        writeLine(view, QStringLiteral("見本帳のテキスト abc"), "IPAGothic", 30, 0);
        writeLine(view, QStringLiteral("second line"), "IPAGothic", 30, 0);
        // What the program writes is not the user's selection.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"), QClipboard::Selection);
        QCOMPARE(primary(), QStringLiteral("before"));
        view.setFocus();
        view.setSelStart(0);
        QWidget *vp = view.viewport();

        QTest::keyClick(vp, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(primary(), QStringLiteral("見"));
        view.selectAllText();
        QCOMPARE(primary(), QStringLiteral("見本帳のテキスト abc\nsecond line\n"));
        view.setSelStart(0);
        QTest::keyClick(vp, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(primary(), QStringLiteral("見本帳"));
        // A caret move that selects nothing leaves the last selection there.
        QTest::keyClick(vp, Qt::Key_Right);
        QCOMPARE(primary(), QStringLiteral("見本帳"));

        const QTextBlock block = view.document()->firstBlock();
        QTextCursor a(block), b(block);
        a.setPosition(5);
        b.setPosition(6);
        const QPoint on((view.cursorRect(a).left() + view.cursorRect(b).left()) / 2,
                        view.cursorRect(a).center().y());
        QTest::mouseDClick(vp, Qt::LeftButton, {}, on);
        QCOMPARE(primary(), QStringLiteral("テキスト "));
        QTest::mouseClick(vp, Qt::LeftButton, {}, on);
        QCOMPARE(primary(), QStringLiteral("見本帳のテキスト abc\n"));
        // A drag selects as it always did (from outside the selection, or it drags it).
        view.setSelStart(0);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mousePress(vp, Qt::LeftButton, {}, view.cursorRect(a).center());
        QTest::mouseMove(vp, view.cursorRect(b).center());
        QTest::mouseRelease(vp, Qt::LeftButton, {}, view.cursorRect(b).center());
        QCOMPARE(primary(), QStringLiteral("キ"));
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestPrimarySelection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_primaryselection.moc"
