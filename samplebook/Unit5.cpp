#include "samplebook/Unit5.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QProgressBar>
#include <QShowEvent>
#include <QStyleOptionProgressBar>
#include <QStylePainter>

#include <array>

#include "catalogue/CharsetCategory.h"
#include "catalogue/FontCatalogue.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/core/Handler.h"
#include "platform/core/ListBox.h"
#include "platform/core/ModalWindow.h"
#include "platform/core/SysUtils.h"
#include "platform/fonts/FontIndex.h"
#include "resources/WindowIcon.h"
#include "samplebook/BookWindow.h"
#include "samplebook/SampleBookWriter.h"
#include "samplebook/ScreenDc.h"
#include "styles/TextFit.h"
#include "styles/WindowPlacement.h"

TForm5 *Form5 = nullptr;

namespace {

const QString writingText = QStringLiteral("Orbelain ： Writing...");
const QString cancelText = QStringLiteral("Orbelain ： Cancel");
const QString finishedText = QStringLiteral("Orbelain ： 終了");
const QString cancelCaption = QStringLiteral("&Cancel");
const QString okCaption = QStringLiteral("&OK");
const QString standardHeadingFace = FontIndex::proportionalInterfaceFace();
constexpr int standardHeadingSize = 12;

static_assert(settingsClassCount == charsetCategoryCount);

// What a run writes: per charset category, the sample text and the heading font.
struct RunTables
{
    std::array<QString, charsetCategoryCount> sampleTexts;
    std::array<QString, charsetCategoryCount> headingFaces;
    std::array<int, charsetCategoryCount> headingSizes{};
};

// A heading size that is not a whole number fails here, before any family is written.
RunTables runTables(const RunSettings &settings)
{
    RunTables t;
    t.sampleTexts[symbolCategory] = settings.sampleTexts.at(symbolCategory);
    t.sampleTexts[ansiCategory] = settings.sampleTexts.at(ansiCategory);
    if (settings.ansiAhead)
        t.sampleTexts[shiftJisCategory] = t.sampleTexts[ansiCategory] + QStringLiteral("\r\n");
    t.sampleTexts[shiftJisCategory] += settings.sampleTexts.at(shiftJisCategory);

    t.headingFaces.fill(standardHeadingFace);
    t.headingSizes.fill(standardHeadingSize);
    for (int c = 0; c < charsetCategoryCount; ++c) {
        const std::optional<HeadingChoice> &heading = settings.headings.at(c);
        if (!heading)
            continue;
        t.headingFaces.at(c) = heading->face;
        t.headingSizes.at(c) = strToInt(heading->size);
    }
    return t;
}

// Writes the family's heading line and a sample line per ticked size.
void writeFamily(BookWindow *book, int index, const QString &name, const RunSettings &settings,
                 const RunTables &t, CharsetCategory c)
{
    const FamilyLines lines(book);
    AddHeadingLine(book, name, t.headingFaces.at(c), t.headingSizes.at(c));
    for (size_t s = 0; s < sampleSizes.size(); ++s) {
        if (settings.sizes.at(s))
            AddSampleLine(book, index, t.sampleTexts.at(c), sampleSizes.at(s));
    }
}

// Qt draws a bar whose range is 0 to 0 as busy, moving for ever; a run over no family
// ends at 0 of 0, which is drawn as the empty bar it is.
class EmptyRangeAsEmptyBar : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *bar = qobject_cast<QProgressBar *>(watched);
        if (event->type() != QEvent::Paint || !bar || bar->minimum() != 0 || bar->maximum() != 0)
            return QObject::eventFilter(watched, event);
        QStylePainter painter(bar);
        QStyleOptionProgressBar option;
        option.initFrom(bar);
        option.minimum = 0;
        option.maximum = 1;
        option.progress = 0;
        option.textVisible = bar->isTextVisible();
        option.textAlignment = bar->alignment();
        option.state |= QStyle::State_Horizontal;
        painter.drawControl(QStyle::CE_ProgressBar, option);
        return true;
    }
};

} // namespace

TForm5::TForm5(BookWindow &book, QWidget *parent) : QDialog(parent), m_book(book)
{
    setupUi(this);
    // A dialog border without title-bar buttons: no system menu, no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(size());
    setWindowIcon(orbelainWindowIcon());
    Image1->setPixmap(orbelainImage());
    keepTextsWhole(this);
    centreByFrame(this, true);
    refuseMinimizing(this);
    ProgressBar1->installEventFilter(new EmptyRangeAsEmptyBar(ProgressBar1));
    connectHandler(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    FormCreate();
}

void TForm5::FormCreate()
{
    setWindowTitle(QStringLiteral("Orbelain") + formatYY(now()));
}

void TForm5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The run starts once per showing, from inside the modal loop of exec (a close
    // asked for before that loop exists would be lost). Showing again after the window
    // system un-minimised it is no new showing.
    if (event->spontaneous() || m_runPending || m_running)
        return;
    m_runPending = true;
    QMetaObject::invokeMethod(this, &TForm5::startRun, Qt::QueuedConnection);
}

void TForm5::startRun()
{
    if (!m_runPending || !isVisible())
        return;
    m_runPending = false;
    m_closeRequested = false;
    runGuarded([this] {
        // Cleared before an error reaches the exception display.
        const QScopedValueRollback<bool> running(m_running, true);
        FormActivate();
    });
    // A press of "&OK" while the run was writing closes the dialog now.
    if (m_closeRequested) {
        m_closeRequested = false;
        closeDialog();
    }
}

void TForm5::runBook(const RunSettings &settings)
{
    m_settings = settings;
    exec();
}

void TForm5::runWithoutShowing(const RunSettings &settings)
{
    m_settings = settings;
    const QScopedValueRollback<bool> running(m_running, true);
    FormActivate();
}

void TForm5::FormActivate()
{
    const int count = m_book.familyList()->count();
    Application()->setScreenCursor(crHourGlass);
    setStateText(writingText);
    Button1->setText(cancelCaption);
    ProgressBar1->setValue(0);
    m_book.showBookWriting(count);
    pumpMessages(0);

    runFamilies(count);
}

void TForm5::runFamilies(int count)
{
    const RunTables tables = runTables(m_settings);

    CancelRequested = false;
    // The whole count: a bar of 16-bit values would wrap past 65,535 families.
    ProgressBar1->setMaximum(count);
    ScreenDc dc;
    try {
        for (int i = 0; i < count; ++i) {
            FontCategory = symbolCategory;
            const QString name = m_book.familyList()->itemText(i);
            const QByteArray nameBytes = Cp932::fromUnicode(name);
            EnumFontFamiliesA(dc.get(), nameBytes.constData(), FontCategoryProc,
                              reinterpret_cast<std::intptr_t>(&FontCategory));
            writeFamily(&m_book, i, name, m_settings, tables, FontCategory);
            ProgressBar1->setValue(i + 1);
            pumpMessages(i + 1);
            if (CancelRequested) {
                dc.release();
                m_book.showBookStopped();
                return;
            }
        }
    } catch (...) {
        // The context and the cursor are given back before the error is shown, and the
        // dialog reads as stopped: one press of Button1 closes it.
        dc.release();
        Application()->setScreenCursor(crDefault);
        setStateText(cancelText);
        Button1->setText(okCaption);
        m_book.showBookStopped();
        throw;
    }
    dc.release();
    setStateText(finishedText);
    m_book.showBookFinished();
    Button1->setText(okCaption);
    Application()->setScreenCursor(crDefault);
}

void TForm5::setStateText(const QString &text)
{
    Label1->setText(text);
    fitText(Label1);
}

void TForm5::pumpMessages(int written)
{
    if (m_beforeMessagePump)
        m_beforeMessagePump(written);
    Application()->processMessages();
}

void TForm5::Button1Click()
{
    Application()->setScreenCursor(crDefault);
    CancelRequested = true;
    setStateText(cancelText);
    if (Button1->text() == okCaption)
        closeDialog();
    Button1->setText(okCaption);
}

void TForm5::closeDialog()
{
    // The dialog never vanishes while families are still being written.
    if (m_running) {
        m_closeRequested = true;
        return;
    }
    done(QDialog::Accepted);
}

void TForm5::FormClose()
{
    Button1->setFocus();
}

void TForm5::done(int result)
{
    runGuarded([this] { FormClose(); });
    QDialog::done(result);
}
