// Where the windows open on a real X server, with and without a window manager: centred
// on the screen by their whole frame from the first showing on, and the main window
// 463 x 229 pixels outside where the window manager tells its frame, at every scale (in
// device pixels, as near as whole logical pixels inside the frame allow). With a window
// manager, a modal dialog that it minimises comes back at once.
#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "platform/core/Application.h"
#include "samplebook/Unit5.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/Unit4.h"

namespace {

bool expectFrame()
{
    return qEnvironmentVariableIntValue("ORBELAIN_EXPECT_FRAME") != 0;
}

// The frame as the window system last told it: the client area and the frame's margins.
QRect frameOf(const QWidget *w)
{
    return w->windowHandle()->frameGeometry();
}

bool isCentred(const QWidget *w)
{
    const QPointF centre = QRectF(w->screen()->availableGeometry()).center();
    const QPointF frame = QRectF(frameOf(w)).center();
    return qAbs(frame.x() - centre.x()) <= 1 && qAbs(frame.y() - centre.y()) <= 1;
}

// Shown, mapped, and given its frame by the window manager if one runs.
bool showAndSettle(QWidget *w)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    // On a loaded machine the window manager takes seconds to frame a window and to answer
    // a move: wait for the condition, long, and let the caller judge what it sees.
    constexpr int patienceMs = 20000;
    if (expectFrame() && !QTest::qWaitFor(
                             [w] {
                                 // Negative margins come from the 1 x 1 placeholder frame
                                 // while the window is being reparented: no frame yet.
                                 const QMargins m = w->windowHandle()->frameMargins();
                                 return !m.isNull() && m.left() >= 0 && m.top() >= 0 &&
                                        m.right() >= 0 && m.bottom() >= 0;
                             },
                             patienceMs))
        return false;
    const bool settled = QTest::qWaitFor(
        [w] { return isCentred(w) && frameOf(w).size() != QSize(1, 1); }, patienceMs);
    Q_UNUSED(settled); // the caller checks what it sees
    return true;
}

QString describe(const QWidget *w)
{
    const QRect f = frameOf(w);
    const QMargins m = w->windowHandle()->frameMargins();
    return QStringLiteral("%1: frame %2,%3 %4x%5 (margins %6 %7 %8 %9), screen centre %10,%11")
        .arg(w->objectName())
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(m.left())
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom())
        .arg(w->screen()->availableGeometry().center().x())
        .arg(w->screen()->availableGeometry().center().y());
}

void verifyCentred(const QWidget *w)
{
    QVERIFY2(isCentred(w), qPrintable(describe(w)));
}

// What an X tool prints for the window, or nothing if it fails.
QString xTool(const QString &tool, const QWidget *w, const QStringList &arguments)
{
    QProcess process;
    process.start(tool,
                  QStringList{QStringLiteral("-id"), QString::number(w->winId())} + arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The frame's extents in device pixels as the window manager tells them (left, right, top,
// bottom), or an empty list.
QList<int> frameExtents(const QWidget *w)
{
    const QString out = xTool(QStringLiteral("xprop"), w, {QStringLiteral("_NET_FRAME_EXTENTS")});
    const int at = out.indexOf(QLatin1Char('='));
    if (at < 0)
        return {};
    QList<int> extents;
    for (const QString &field : out.mid(at + 1).split(QLatin1Char(','))) {
        bool ok = false;
        extents.append(field.trimmed().toInt(&ok));
        if (!ok)
            return {};
    }
    return extents.size() == 4 ? extents : QList<int>();
}

// The client window's size in device pixels, as the X server tells it.
QSize clientDeviceSize(const QWidget *w)
{
    const QString out = xTool(QStringLiteral("xwininfo"), w, {});
    auto field = [&out](const QString &name) {
        const int at = out.indexOf(name);
        return at < 0 ? -1 : out.mid(at + name.size()).section(QLatin1Char('\n'), 0, 0).toInt();
    };
    return QSize(field(QStringLiteral("Width: ")), field(QStringLiteral("Height: ")));
}

// The state the window manager gives the window, from its WM_STATE property.
QString windowManagerState(const QWidget *w)
{
    const QString out = xTool(QStringLiteral("xprop"), w, {QStringLiteral("WM_STATE")});
    const int at = out.indexOf(QStringLiteral("window state: "));
    return at < 0 ? QString() : out.mid(at + 14).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// Notes whether the window has been minimised, by whoever.
class MinimizeWatch : public QObject
{
public:
    explicit MinimizeWatch(QWidget *w) : m_window(w) { w->installEventFilter(this); }
    ~MinimizeWatch() override { m_window->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange &&
            (m_window->windowState() & Qt::WindowMinimized))
            seen = true;
        return false;
    }
    bool seen = false;

private:
    QWidget *m_window;
};

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { createForms(); }
    void cleanupTestCase() { destroyForms(); }

    void mainWindow()
    {
        QVERIFY(showAndSettle(Form1));
        verifyCentred(Form1);
        if (!expectFrame()) {
            QCOMPARE(Form1->size(), QSize(463, 229));
            return;
        }
        // Measured in device pixels, from the X server and the window manager: Qt's own
        // frame geometry at a scale above 1 is rounded to logical pixels.
        const int scale = qRound(Form1->devicePixelRatioF());
        QCOMPARE(Form1->devicePixelRatioF(), qreal(scale));
        const QList<int> extents = frameExtents(Form1);
        QCOMPARE(extents.size(), 4);
        // The X server has the size Qt asked for (it may still be on its way).
        QTRY_COMPARE_WITH_TIMEOUT(clientDeviceSize(Form1), Form1->size() * scale, 10000);
        const QSize client = clientDeviceSize(Form1);
        const QSize outer = client + QSize(extents[0] + extents[1], extents[2] + extents[3]);
        const QSize wanted = QSize(463, 229) * scale;
        qInfo("scale %d: client %dx%d, frame %d %d %d %d, outside %dx%d", scale, client.width(),
              client.height(), extents[0], extents[1], extents[2], extents[3], outer.width(),
              outer.height());
        // The client area is a whole number of logical pixels, so where the frame's device
        // pixels leave a part of one over, the nearest size is that part away.
        const struct
        {
            const char *axis;
            int outer, wanted, frame;
        } axes[] = {{"width", outer.width(), wanted.width(), extents[0] + extents[1]},
                    {"height", outer.height(), wanted.height(), extents[2] + extents[3]}};
        for (const auto &a : axes) {
            const int over = (a.wanted - a.frame) % scale;
            const int nearest = qMin(over, scale - over);
            QVERIFY2(
                qAbs(a.outer - a.wanted) == nearest,
                qPrintable(QStringLiteral("%1 %2, wanted %3 (the nearest reachable: %4 from it)")
                               .arg(QLatin1String(a.axis))
                               .arg(a.outer)
                               .arg(a.wanted)
                               .arg(nearest)));
        }
    }

    void dialogsFromTheirFirstShowingOn_data()
    {
        QTest::addColumn<int>("window");
        QTest::newRow("environment") << 2;
        QTest::newRow("sample texts") << 3;
        QTest::newRow("About") << 4;
    }
    void dialogsFromTheirFirstShowingOn()
    {
        QFETCH(int, window);
        QWidget *const windows[] = {Form2, Form3, Form4};
        QWidget *dialog = windows[window - 2];
        for (int showing = 1; showing <= 2; ++showing) {
            QVERIFY(showAndSettle(dialog));
            verifyCentred(dialog);
            if (expectFrame())
                QVERIFY(frameOf(dialog).size() != dialog->size());
            dialog->hide();
            QTest::qWait(100);
        }
    }

    // A user's minimise, as the window manager's button sends it (xdotool asks the window
    // manager as a pager does, behind the program's back): the modal dialog must come back
    // by itself, or the main window stays blocked behind nothing.
    void modalDialogsComeBackWhenMinimised_data()
    {
        QTest::addColumn<int>("window");
        QTest::newRow("environment") << 2;
        QTest::newRow("sample texts") << 3;
        QTest::newRow("About") << 4;
        QTest::newRow("progress") << 5;
    }
    void modalDialogsComeBackWhenMinimised()
    {
        if (!expectFrame())
            QSKIP("no window manager to minimise the dialog");
        QFETCH(int, window);
        QWidget *const windows[] = {Form2, Form3, Form4, Form5};
        QWidget *dialog = windows[window - 2];
        dialog->setWindowModality(Qt::ApplicationModal);
        QVERIFY(showAndSettle(dialog));
        QCOMPARE(windowManagerState(dialog), QStringLiteral("Normal"));
        MinimizeWatch watch(dialog);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"),
                                                               QString::number(dialog->winId())}),
                 0);
        // The window manager did minimise it...
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen, 20000);
        // ... and it is back, for the window manager too, and stays.
        QTRY_VERIFY_WITH_TIMEOUT(!(dialog->windowState() & Qt::WindowMinimized) &&
                                     windowManagerState(dialog) == QStringLiteral("Normal"),
                                 20000);
        QTest::qWait(500);
        QCOMPARE(windowManagerState(dialog), QStringLiteral("Normal"));
        QVERIFY(dialog->isVisible());
        QVERIFY(!(dialog->windowState() & Qt::WindowMinimized));
        dialog->hide();
        dialog->setWindowModality(Qt::NonModal);
        QTest::qWait(100);
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"
