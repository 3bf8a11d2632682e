#include "RunMeasure.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <vector>

#include "Memory.h"
#include "platform/core/Application.h"
#include "platform/core/SaveDialog.h"
#include "platform/seams/Seams.h"
#include "platform/view/RichEdit.h"
#include "samplebook/Unit5.h"
#include "shell/Unit1.h"

namespace RunMeasure {

namespace {

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// Notes the first time an event of one type reaches an object.
class EventClock : public QObject
{
public:
    EventClock(QObject *watched, QEvent::Type type, const QElapsedTimer &clock)
        : m_type(type), m_clock(clock)
    {
        watched->installEventFilter(this);
    }
    void reset() { m_at = -1; }
    qint64 at() const { return m_at; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type && m_at < 0)
            m_at = m_clock.nsecsElapsed();
        return false;
    }

private:
    QEvent::Type m_type;
    const QElapsedTimer &m_clock;
    qint64 m_at = -1;
};

// Handles events until the view has painted once.
void waitForPaint(const EventClock &paint)
{
    while (paint.at() < 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool triggerEnabled(QAction *action, const char *what)
{
    // Commands are enabled by the idle pass, as after any user action.
    Application()->idle();
    if (!action->isEnabled()) {
        qWarning("%s is disabled", what);
        return false;
    }
    action->trigger();
    return true;
}

} // namespace

bool measureRun(int expectedFamilies, const QString &saveFolder, QJsonObject &out)
{
    TRichEdit *view = Form1->RichEdit1;
    QElapsedTimer clock;
    clock.start();
    EventClock shown(Form5, QEvent::Show, clock);
    EventClock painted(view->viewport(), QEvent::Paint, clock);

    std::vector<qint64> pumps;
    pumps.reserve(size_t(expectedFamilies) + 1);
    std::array<int, 3> categories{};
    Seams::setMessagePumpHook(*Form5, [&](int written) {
        pumps.push_back(clock.nsecsElapsed());
        if (written > 0)
            ++categories.at(size_t(Form5->FontCategory));
    });

    // Once the run has returned and the dialog waits in its modal loop, the user presses OK.
    qint64 returned = -1;
    qint64 pressed = -1;
    int barValue = -1;
    int barMaximum = -1;
    QString label;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!Form5->isVisible() || Form5->runInProgress())
            return;
        returned = clock.nsecsElapsed();
        closer.stop();
        barValue = Form5->ProgressBar1->value();
        barMaximum = Form5->ProgressBar1->maximum();
        label = Form5->Label1->text();
        QTest::mouseClick(Form5->Button1, Qt::LeftButton);
        pressed = clock.nsecsElapsed();
    });
    closer.start();

    Memory::record(Memory::sample(), QStringLiteral("beforeRun"), out);
    painted.reset();
    const qint64 start = clock.nsecsElapsed();
    Form1->RunMenuRun->trigger();
    const qint64 commandReturned = clock.nsecsElapsed();
    waitForPaint(painted);
    const qint64 firstPaint = clock.nsecsElapsed();
    Memory::record(Memory::sample(), QStringLiteral("afterRun"), out);
    Seams::setMessagePumpHook(*Form5, {});

    const int listed = Form1->ListBox1->count();
    if (pumps.size() != size_t(listed) + 1 || returned < 0 || shown.at() < 0) {
        qWarning("the run did not pump once per family or did not end");
        return false;
    }

    // The user waits from F5 to the painted book, less the time the OK press took to come.
    const qint64 userWait = pressed - returned;
    out[QStringLiteral("listed")] = listed;
    out[QStringLiteral("listingMs")] = ms(shown.at() - start);
    out[QStringLiteral("loopMs")] = ms(pumps.back() - pumps.front());
    out[QStringLiteral("closeAndPaintMs")] = ms(firstPaint - pressed);
    out[QStringLiteral("commandAfterCloseMs")] = ms(commandReturned - pressed);
    out[QStringLiteral("runMs")] = ms(firstPaint - start - userWait);

    // Gaps between two message pumps: each family's, and the stretches before the first
    // and after the last.
    std::vector<qint64> families;
    for (size_t i = 1; i < pumps.size(); ++i)
        families.push_back(pumps[i] - pumps[i - 1]);
    qint64 costliest = 0;
    qint64 median = 0;
    if (!families.empty()) {
        const auto worst = std::max_element(families.begin(), families.end());
        costliest = *worst;
        out[QStringLiteral("costliestFamilyIndex")] = qint64(worst - families.begin());
        std::vector<qint64> sorted = families;
        std::nth_element(sorted.begin(), sorted.begin() + qsizetype(sorted.size() / 2),
                         sorted.end());
        median = sorted[sorted.size() / 2];
    }
    out[QStringLiteral("costliestFamilyMs")] = ms(costliest);
    out[QStringLiteral("medianFamilyMs")] = ms(median);
    out[QStringLiteral("beforeFirstPumpMs")] = ms(pumps.front() - shown.at());
    out[QStringLiteral("afterLastPumpMs")] = ms(returned - pumps.back());
    out[QStringLiteral("categories")] = QJsonArray{categories[0], categories[1], categories[2]};

    // Every family written: a heading and four sample lines each; the bar at the count.
    const int lines = view->lineCount();
    const bool complete = listed == expectedFamilies && lines == 5 * listed && barValue == listed &&
                          barMaximum == listed && label == QStringLiteral("Orbelain ： 終了");
    out[QStringLiteral("lines")] = lines;
    out[QStringLiteral("barValue")] = barValue;
    out[QStringLiteral("barMaximum")] = barMaximum;
    out[QStringLiteral("complete")] = complete;

    // Ctrl+End with its paint. The offscreen platform has no window manager to hand the
    // activation back to the main window once the dialog has gone, so the user's click
    // on it is done here.
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1) || QApplication::focusWidget() != view) {
        qWarning("the view does not have the focus");
        return false;
    }
    qint64 t = clock.nsecsElapsed();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    view->viewport()->repaint();
    out[QStringLiteral("ctrlEndMs")] = ms(clock.nsecsElapsed() - t);
    const bool atEnd = view->textCursor().position() == view->textLength();
    // Once more, over lines already laid out and glyphs already drawn.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    view->viewport()->repaint();
    t = clock.nsecsElapsed();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    view->viewport()->repaint();
    out[QStringLiteral("ctrlEndAgainMs")] = ms(clock.nsecsElapsed() - t);
    out[QStringLiteral("ctrlEndAtEnd")] = atEnd;

    // Select all, Copy, and what a paste reads back of every format offered.
    t = clock.nsecsElapsed();
    if (!triggerEnabled(Form1->EditMenuSelectAll, "Select all") ||
        !triggerEnabled(Form1->EditMenuCopy, "Copy"))
        return false;
    const qint64 copied = clock.nsecsElapsed();
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    QJsonObject formats;
    qint64 clipBytes = 0;
    for (const QString &format : clip->formats()) {
        const qint64 f = clock.nsecsElapsed();
        const QByteArray data = clip->data(format);
        formats[format] = QJsonObject{{QStringLiteral("ms"), ms(clock.nsecsElapsed() - f)},
                                      {QStringLiteral("bytes"), qint64(data.size())}};
        clipBytes += data.size();
    }
    out[QStringLiteral("selectAllCopyMs")] = ms(copied - t);
    out[QStringLiteral("clipboardReadMs")] = ms(clock.nsecsElapsed() - copied);
    out[QStringLiteral("clipboardFormats")] = formats;
    const bool clipOk = clipBytes > 0 && view->selLength() == view->textLength();

    // Save As through the save dialog; the hook types the name and presses Save.
    const QString target = QDir(saveFolder).filePath(QStringLiteral("book.rtf"));
    QFile::remove(target);
    qint64 accepted = -1;
    Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QPushButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (!save && buttons)
            save = buttons->button(QDialogButtonBox::Open);
        if (!edit || !save) {
            dialog->reject();
            return;
        }
        edit->setText(target);
        accepted = clock.nsecsElapsed();
        save->click();
    });
    t = clock.nsecsElapsed();
    if (!triggerEnabled(Form1->FileMenuSaveAs, "Save As"))
        return false;
    const qint64 saved = clock.nsecsElapsed();
    Seams::setSaveDialogHook(*Form1->SaveDialog1, {});
    const qint64 fileSize = QFileInfo(target).size();
    out[QStringLiteral("saveAsMs")] = ms(saved - t);
    out[QStringLiteral("saveAfterDialogMs")] = accepted < 0 ? -1.0 : ms(saved - accepted);
    out[QStringLiteral("savedBytes")] = fileSize;
    QFile::remove(target);

    return complete && atEnd && clipOk && fileSize > 0;
}

} // namespace RunMeasure
