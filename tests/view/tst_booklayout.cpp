// The view's own layout on a large book: only what is in sight is laid out, and caret,
// mouse and keyboard selection, scrolling and hit tests stay right.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWheelEvent>

#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/seams/Seams.h"
#include "platform/view/BookLayout.h"

namespace {

constexpr int families = 5000;

QPoint pointOf(TRichEdit &view, int position)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(position);
    const QRect r = view.cursorRect(cursor);
    return QPoint(r.left() + 1, r.center().y());
}

bool hasColor(const QImage &image, QColor color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

} // namespace

class TestBookLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_view = std::make_unique<TRichEdit>();
        Seams::setFaceResolverHook(*m_view, testFace);
        m_view->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        m_view->resize(640, 480);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

        QElapsedTimer timer;
        timer.start();
        m_view->beginUpdate();
        for (int i = 0; i < families; ++i) {
            const QString face = QString(i % 3 ? "DejaVu %1" : "IPA %1").arg(i);
            writeLine(*m_view, face, "IPAゴシック", 12, 0);
            for (int size : {8, 12, 30, 60})
                writeLine(*m_view, "ABCDEFG abcdefg あいうえお 永", face, size, 20);
        }
        m_view->setSelStart(0);
        const qint64 append = timer.restart();
        m_view->endUpdate();
        m_view->viewport()->repaint();
        const qint64 paint = timer.elapsed();
        qInfo("append %d x 5 lines: %lld ms; end of update and first paint: %lld ms", families,
              append, paint);
        QVERIFY(append < 20000);
    }
    void cleanupTestCase() { m_view.reset(); }

    void onlyWhatIsInSightIsLaidOut()
    {
        QCOMPARE(m_view->lineCount(), families * 5);
        const int laid = m_view->bookLayout()->laidOutBlockCount();
        QVERIFY2(laid > 0 && laid < 200, qPrintable(QString::number(laid)));
        QVERIFY(m_view->verticalScrollBar()->maximum() > 100000);
    }

    void ctrlEnd()
    {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(m_view->viewport(), Qt::Key_End, Qt::ControlModifier);
        m_view->viewport()->repaint();
        qInfo("Ctrl+End and paint: %lld ms", timer.elapsed());
        QCOMPARE(m_view->textCursor().position(), m_view->textLength());
        QScrollBar *bar = m_view->verticalScrollBar();
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
        const QRect caret = m_view->cursorRect();
        QVERIFY2(m_view->viewport()->rect().contains(caret),
                 qPrintable(QString("%1 %2").arg(caret.top()).arg(caret.bottom())));
        QVERIFY(m_view->bookLayout()->laidOutBlockCount() < 400);

        QTest::keyClick(m_view->viewport(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(m_view->textCursor().position(), 0);
        QCOMPARE(bar->value(), 0);
    }

    // A click anywhere lands on the character under the pointer, even far into the book.
    void clickAndHitTest_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("start") << 0 << 2;
        QTest::newRow("a sample line") << 3 << 5;
        QTest::newRow("middle of the book") << 12502 << 9;
        QTest::newRow("near the end") << families * 5 - 2 << 12;
    }
    void clickAndHitTest()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        const int position = m_view->document()->findBlockByNumber(line).position() + column;
        m_view->setSelStart(position); // scrolls it into sight
        m_view->viewport()->repaint();
        m_view->setSelStart(0);
        m_view->viewport()->repaint();
        if (line > 100) {
            m_view->setSelStart(position);
            m_view->viewport()->repaint();
        }
        const QPoint at = pointOf(*m_view, position);
        QVERIFY(m_view->viewport()->rect().contains(at));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(m_view->textCursor().position(), position);
        QCOMPARE(m_view->selLength(), 0);
        // The layout's own hit test agrees.
        const QPointF document = QPointF(at) + QPointF(0, m_view->verticalScrollBar()->value());
        QCOMPARE(m_view->bookLayout()->hitTest(document, Qt::FuzzyHit), position);
    }

    void mouseSelection()
    {
        const int base = m_view->document()->findBlockByNumber(6).position();
        m_view->setSelStart(base);
        QWidget *vp = m_view->viewport();
        // drag
        QTest::mousePress(vp, Qt::LeftButton, {}, pointOf(*m_view, base + 2));
        QTest::mouseMove(vp, pointOf(*m_view, base + 8));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, pointOf(*m_view, base + 8));
        QCOMPARE(m_view->selStart(), base + 2);
        QCOMPARE(m_view->selLength(), 6);
        // Shift+click extends
        QTest::mouseClick(vp, Qt::LeftButton, {}, pointOf(*m_view, base + 1));
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, pointOf(*m_view, base + 5));
        QCOMPARE(m_view->selStart(), base + 1);
        QCOMPARE(m_view->selLength(), 4);
        // double-click selects the word and the space after it
        QTest::mouseDClick(vp, Qt::LeftButton, {}, pointOf(*m_view, base + 10));
        QCOMPARE(m_view->textCursor().selectedText(), QString("abcdefg "));
    }

    // A third click soon after a double-click, where it was, selects the whole line and
    // its break; one a drag's distance away, or one after the double-click time, does not.
    void tripleClickSelectsTheLine()
    {
        const QTextBlock block = m_view->document()->findBlockByNumber(2);
        const int base = block.position();
        QWidget *vp = m_view->viewport();
        const QPoint at = pointOf(*m_view, base + 10);
        QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
        QTest::mouseClick(vp, Qt::LeftButton, {}, at);
        QCOMPARE(m_view->selStart(), base);
        QCOMPARE(m_view->selLength(), block.length());

        const QPoint away = at + QPoint(QApplication::startDragDistance() + 2, 0);
        QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
        QTest::mouseClick(vp, Qt::LeftButton, {}, away);
        QCOMPARE(m_view->selLength(), 0);

        QTest::mouseDClick(vp, Qt::LeftButton, {}, at);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(vp, Qt::LeftButton, {}, at);
        QCOMPARE(m_view->selLength(), 0);
    }

    void keyboardSelection()
    {
        const int base = m_view->document()->findBlockByNumber(2).position();
        m_view->setFocus();
        m_view->setSelStart(base);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(m_view->viewport(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(m_view->selStart(), base);
        QCOMPARE(m_view->selLength(), 3);
        QTest::keyClick(m_view->viewport(), Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(m_view->selStart() + m_view->selLength() >
                m_view->document()->findBlockByNumber(3).position());
        QTest::keyClick(m_view->viewport(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_view->selLength(), m_view->textLength());
    }

    void pageKeysAndWheel()
    {
        QScrollBar *bar = m_view->verticalScrollBar();
        m_view->setSelStart(0);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(m_view->viewport(), Qt::Key_PageDown);
        const int afterPage = bar->value();
        QVERIFY(afterPage > 0);
        QVERIFY(m_view->textCursor().position() > 0);
        QTest::keyClick(m_view->viewport(), Qt::Key_PageDown);
        QVERIFY(bar->value() > afterPage);
        QTest::keyClick(m_view->viewport(), Qt::Key_PageUp);
        QTest::keyClick(m_view->viewport(), Qt::Key_PageUp);
        QTest::keyClick(m_view->viewport(), Qt::Key_PageUp);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(m_view->document()->findBlock(m_view->textCursor().position()).blockNumber(), 0);

        QWheelEvent wheel(QPointF(100, 100), m_view->viewport()->mapToGlobal(QPointF(100, 100)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view->viewport(), &wheel);
        QVERIFY(bar->value() > 0);
    }

    // Dragging the scroll bar to the middle shows the blocks that lie there.
    void scrollBar()
    {
        QScrollBar *bar = m_view->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        m_view->viewport()->repaint();
        BookLayout *layout = m_view->bookLayout();
        const qreal y = bar->value() + 10;
        const int position = layout->hitTest(QPointF(20, y), Qt::FuzzyHit);
        const QTextBlock block = m_view->document()->findBlock(position);
        const QRectF rect = layout->blockBoundingRect(block);
        QVERIFY2(rect.top() <= y && y < rect.bottom(),
                 qPrintable(QString("%1 %2 %3").arg(rect.top()).arg(y).arg(rect.bottom())));
        QVERIFY(block.blockNumber() > families);
    }

    void selectionIsDrawn()
    {
        m_view->setSelStart(0);
        m_view->viewport()->repaint();
        const QColor highlight = m_view->palette().color(QPalette::Inactive, QPalette::Highlight);
        const QColor active = m_view->palette().color(QPalette::Active, QPalette::Highlight);
        QImage before = m_view->viewport()->grab().toImage();
        QVERIFY(!hasColor(before, highlight) && !hasColor(before, active));
        m_view->setSelLength(20);
        m_view->viewport()->repaint();
        QImage after = m_view->viewport()->grab().toImage();
        QVERIFY(hasColor(after, highlight) || hasColor(after, active));
    }

    void focusAndContextMenu()
    {
        QWidget window;
        window.setContextMenuPolicy(Qt::CustomContextMenu);
        int requests = 0;
        connect(&window, &QWidget::customContextMenuRequested, [&] { ++requests; });
        TRichEdit view(&window);
        Seams::setFaceResolverHook(view, testFace);
        writeLine(view, "abc", "DejaVu Sans", 12, 0);
        window.resize(300, 200);
        view.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                view.viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(view.viewport(), &event);
        QCOMPARE(requests, 1); // the window's menu, not the view's own
        QVERIFY(!QApplication::activePopupWidget());
        view.setFocus();
        QVERIFY(view.hasFocus());
    }

    void copyWholeBook()
    {
        m_view->selectAllText();
        QElapsedTimer timer;
        timer.start();
        m_view->copyToClipboard();
        const qint64 copy = timer.restart();
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        const QByteArray rtf = mime->data("text/rtf");
        const qint64 rtfTime = timer.restart();
        const QString text = mime->text();
        const qint64 textTime = timer.restart();
        const QString html = mime->html();
        const qint64 htmlTime = timer.elapsed();
        qInfo("copy of the whole book: %lld ms; then RTF %lld ms, text %lld ms, HTML %lld ms", copy,
              rtfTime, textTime, htmlTime);
        QCOMPARE(text.count(u'\n'), families * 5);
        QVERIFY(rtf.size() > 1000000);
        QVERIFY(html.contains("IPA 4998"));
        QVERIFY(m_view->bookLayout()->laidOutBlockCount() < 1000); // no face was loaded
    }

private:
    std::unique_ptr<TRichEdit> m_view;
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestBookLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_booklayout.moc"
