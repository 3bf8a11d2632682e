#include "RunDriver.h"

#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "catalogue/FontCatalogue.h"
#include "platform/core/Cp932.h"
#include "platform/seams/Seams.h"
#include "platform/view/RichEdit.h"
#include "samplebook/Unit5.h"
#include "shell/RunSettingsReader.h"
#include "shell/Unit1.h"

namespace RunDriver {

QStringList listFamilies()
{
    Form1->ListBox1->clear();
    FamilyListing listing{readRunSettings().admission, Form1->ListBox1};
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesA(dc, nullptr, FontListProc, reinterpret_cast<std::intptr_t>(&listing));
    ReleaseDC(nullptr, dc);
    return Form1->ListBox1->itemTexts();
}

Snapshot snapshot()
{
    Snapshot s;
    s.label = Form5->Label1->text();
    s.button = Form5->Button1->text();
    s.hint = Form1->hint();
    s.panel0 = Form1->StatusBar1->panelText(TStatusBar::Panel::Count);
    s.panel1 = Form1->StatusBar1->panelText(TStatusBar::Panel::Hint);
    s.cursor = Application()->screenCursor();
    s.barValue = Form5->ProgressBar1->value();
    s.barMaximum = Form5->ProgressBar1->maximum();
    s.visible = Form5->isVisible();
    return s;
}

Outcome run(PumpHook beforePump, int presses, std::function<void()> atEnd)
{
    Outcome outcome;
    Seams::setMessagePumpHook(*Form5, std::move(beforePump));

    // Fires in every event loop, the run's own pumps included; acts only once the run
    // has returned and the dialog waits in its modal loop.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!Form5->isVisible() || Form5->runInProgress())
            return;
        closer.stop();
        outcome.states.append(snapshot());
        if (atEnd)
            atEnd();
        for (int i = 0; i < presses && Form5->isVisible(); ++i) {
            QTest::mouseClick(Form5->Button1, Qt::LeftButton);
            outcome.states.append(snapshot());
        }
    });
    closer.start();

    // Only a safety net against a dialog that never closes; no result depends on it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(60000);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        outcome.timedOut = true;
        Seams::setMessagePumpHook(*Form5, {});
        for (int i = 0; i < 3 && Form5->isVisible(); ++i)
            Form5->Button1Click();
    });
    watchdog.start();

    Form1->RunMenuRun->trigger();

    outcome.closed = !Form5->isVisible();
    Seams::setMessagePumpHook(*Form5, {});
    return outcome;
}

void postPress()
{
    QPushButton *button = Form5->Button1;
    const QPointF centre = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(centre);
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

FabricatedFont font(const QString &face, int charSet, int pitch)
{
    FabricatedFont f;
    f.faceName = Cp932::fromUnicode(face);
    f.fullName = f.faceName;
    f.charSet = BYTE(charSet);
    f.pitchAndFamily = BYTE(pitch);
    return f;
}

FabricatedFont verticalFont(const QString &face, int charSet, int pitch)
{
    return font(QLatin1Char('@') + face, charSet, pitch);
}

std::vector<FabricatedFont> mixedFonts()
{
    using namespace Mixed;
    return {font(symbolic, SYMBOL_CHARSET),
            font(alpha, ANSI_CHARSET),
            font(beta, ANSI_CHARSET, FIXED_PITCH),
            font(gothic, SHIFTJIS_CHARSET, FIXED_PITCH),
            verticalFont(gothic, SHIFTJIS_CHARSET, FIXED_PITCH),
            font(mincho, SHIFTJIS_CHARSET),
            verticalFont(mincho, SHIFTJIS_CHARSET)};
}

QList<Line> bookLines()
{
    TRichEdit *view = Form1->RichEdit1;
    const int selStart = view->selStart();
    QList<Line> lines;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        if (!b.next().isValid() && b.text().isEmpty())
            break; // the empty paragraph after the final line break
        Line line;
        line.text = b.text();
        view->setSelStart(b.position());
        view->setSelLength(1);
        line.face = view->selFaceName();
        line.size = view->selSize();
        view->setSelStart(b.position());
        line.indent = view->paraFirstIndent();
        lines.append(line);
    }
    view->setSelStart(selStart);
    return lines;
}

QString describe(const QList<Line> &lines)
{
    QStringList out;
    for (const Line &l : lines)
        out << QStringLiteral("%1 [%2 %3pt +%4]").arg(l.text, l.face).arg(l.size).arg(l.indent);
    return out.join(QLatin1Char('\n'));
}

MessageBoxes::MessageBoxes()
{
    Seams::setMessageBoxHook(*Application(),
                             [this](const QString &text, const QString &, unsigned) {
                                 texts.append(text);
                                 return IDOK;
                             });
}

MessageBoxes::~MessageBoxes()
{
    Seams::setMessageBoxHook(*Application(), {});
}

} // namespace RunDriver

char *toString(const RunDriver::Line &line)
{
    return QTest::toString(RunDriver::describe({line}));
}
