#include "shell/WindowlessBook.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "catalogue/CharsetCategory.h"
#include "catalogue/FontCatalogue.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/core/SysUtils.h"
#include "platform/fonts/FontIndex.h"
#include "platform/view/RichEdit.h"
#include "samplebook/RunCommand.h"
#include "samplebook/ScreenDc.h"
#include "samplebook/Unit5.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/RunSettingsReader.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace CommandLine {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int)
{
    interrupted = 1;
}

// Ctrl+C only raises a flag, which the run tests between families.
class InterruptWatch
{
public:
    InterruptWatch()
    {
        interrupted = 0;
        struct sigaction action = {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        m_installed = sigaction(SIGINT, &action, &m_previous) == 0;
    }
    ~InterruptWatch()
    {
        if (m_installed)
            sigaction(SIGINT, &m_previous, nullptr);
    }
    InterruptWatch(const InterruptWatch &) = delete;
    InterruptWatch &operator=(const InterruptWatch &) = delete;

private:
    struct sigaction m_previous = {};
    bool m_installed = false;
};

// The windows live for one command; the next one (in a test) starts afresh.
class HiddenWindows
{
public:
    HiddenWindows() { createForms(); }
    ~HiddenWindows() { destroyForms(); }
    HiddenWindows(const HiddenWindows &) = delete;
    HiddenWindows &operator=(const HiddenWindows &) = delete;
};

// A message box has no one to answer it: its text goes to standard error, and the
// command fails.
class MessagesToStandardError
{
public:
    explicit MessagesToStandardError(std::FILE *err)
    {
        Application()->setMessageBoxHandler(
            [this, err](const QString &text, const QString &, unsigned) {
                std::fprintf(err, "orbelain: %s\n", text.toUtf8().constData());
                failed = true;
                return IDOK;
            });
    }
    ~MessagesToStandardError() { Application()->setMessageBoxHandler({}); }
    MessagesToStandardError(const MessagesToStandardError &) = delete;
    MessagesToStandardError &operator=(const MessagesToStandardError &) = delete;

    bool failed = false;
};

// A value that could be checked only once the fonts were known.
struct BadSetting
{
    QString message;
};

void say(std::FILE *err, const QString &message)
{
    std::fprintf(err, "orbelain: %s\n", message.toUtf8().constData());
}

int findFace(const QComboBox *list, const QString &family)
{
    const int exact = list->findText(family, Qt::MatchExactly);
    return exact >= 0 ? exact : list->findText(family, Qt::MatchFixedString);
}

// The settings go into the windows' controls as the user sets them: the check boxes, then
// each option dialog's controls and its OK, which checks and commits them.
void applySettings(const BookSettings &s)
{
    const std::array<QCheckBox *, classCount> classBoxes = {
        Form1->CheckBoxSYMBOL, Form1->CheckBoxANSI, Form1->CheckBoxSHIFTJIS};
    const std::array<QCheckBox *, bookSizes.size()> sizeBoxes = {
        Form1->CheckBox8pt, Form1->CheckBox12pt, Form1->CheckBox30pt, Form1->CheckBox60pt};
    for (size_t i = 0; i < classBoxes.size(); ++i)
        classBoxes.at(i)->setChecked(s.classes.at(i));
    for (size_t i = 0; i < sizeBoxes.size(); ++i)
        sizeBoxes.at(i)->setChecked(s.sizes.at(i));

    switch (s.direction) {
    case Direction::Horizontal:
        Form2->RadioButton1->setChecked(true);
        break;
    case Direction::Vertical:
        Form2->RadioButton2->setChecked(true);
        break;
    case Direction::Both:
        Form2->RadioButton3->setChecked(true);
        break;
    }
    switch (s.pitch) {
    case Pitch::Fixed:
        Form2->RadioButton4->setChecked(true);
        break;
    case Pitch::Proportional:
        Form2->RadioButton5->setChecked(true);
        break;
    case Pitch::Both:
        Form2->RadioButton6->setChecked(true);
        break;
    }
    Form2->CheckBox2->setChecked(s.ansiAhead);
    for (int c = 0; c < classCount; ++c) {
        const std::optional<HeadingFont> &heading = s.headings.at(c);
        if (!heading)
            continue;
        // As the dialog's first showing fills them.
        Form2->fillFontLists();
        const TForm2::HeadingControls controls = Form2->headingControls(c);
        const int index = findFace(controls.face, heading->family);
        if (index < 0)
            throw BadSetting{
                QStringLiteral("--heading-font: 書体 '%1' はインストールされていません")
                    .arg(heading->family)};
        controls.specified->setChecked(true);
        controls.face->setCurrentIndex(index);
        controls.size->setText(QString::number(heading->size));
    }
    Form2->Button2Click();

    for (int c = 0; c < classCount; ++c) {
        const std::optional<QString> &sample = s.samples.at(c);
        if (!sample)
            continue;
        const TForm3::SampleControls controls = Form3->sampleControls(c);
        controls.custom->setChecked(true);
        controls.customText->setText(*sample);
    }
    // A blank custom text falls back to the standard one here, as in the dialog.
    Form3->Button1Click();
}

// The family count as the progress dialog counts it, rewritten in place on a terminal.
class Progress
{
public:
    Progress(const Streams &streams, int count)
        : m_err(streams.err), m_on(streams.progress), m_count(count)
    {
        m_clock.start();
    }
    ~Progress()
    {
        if (m_shown)
            std::fputs("\n", m_err);
    }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void show(int written)
    {
        // A few times a second is enough for the eye.
        if (!m_on || (written != m_count && m_shown && m_clock.elapsed() < 100))
            return;
        m_clock.restart();
        m_shown = true;
        std::fprintf(m_err, "\r対象書体数：%d  %d/%d", m_count, written, m_count);
        std::fflush(m_err);
    }

private:
    std::FILE *m_err;
    bool m_on;
    int m_count;
    bool m_shown = false;
    QElapsedTimer m_clock;
};

const char *className(int category)
{
    switch (category) {
    case symbolCategory:
        return "symbol";
    case ansiCategory:
        return "ansi";
    default:
        return "shiftjis";
    }
}

// The entry that classified the family (the first TrueType one), and the category it
// gave.
struct ClassifyingEntry
{
    CharsetCategory category = symbolCategory;
    bool found = false;
    bool vertical = false;
    BYTE pitchAndFamily = 0;
};

int classifyAndRecord(const ENUMLOGFONT *elf, const NEWTEXTMETRIC *metric, int fontType,
                      std::intptr_t userValue)
{
    auto *entry = reinterpret_cast<ClassifyingEntry *>(userValue);
    const int result =
        FontCategoryProc(elf, metric, fontType, reinterpret_cast<std::intptr_t>(&entry->category));
    if (result == 0) {
        entry->found = true;
        entry->vertical = elf->elfFullName[0] == '@';
        entry->pitchAndFamily = elf->elfLogFont.lfPitchAndFamily;
    }
    return result;
}

const char *pitchName(BYTE pitchAndFamily)
{
    if (pitchAndFamily & FIXED_PITCH)
        return "fixed";
    if (pitchAndFamily & VARIABLE_PITCH)
        return "proportional";
    return "-";
}

// One line per family of the list: name, class, direction, pitch, file.
void printFamilies(std::FILE *out)
{
    const TListBox *list = Form1->ListBox1;
    ScreenDc dc;
    for (int row = 0; row < list->count() && !interrupted; ++row) {
        const QString name = list->itemText(row);
        ClassifyingEntry entry;
        EnumFontFamiliesA(dc.get(), Cp932::fromUnicode(name).constData(), classifyAndRecord,
                          reinterpret_cast<std::intptr_t>(&entry));
        const bool vertical = entry.found ? entry.vertical : name.startsWith(QLatin1Char('@'));
        QByteArray file = FontIndex::instance().faceInfo(name).file;
        if (file.isEmpty())
            file = "-";
        const QByteArray line = name.toUtf8() + '\t' + className(entry.category) + '\t' +
                                (vertical ? "vertical" : "horizontal") + '\t' +
                                pitchName(entry.pitchAndFamily) + '\t' + file + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), out);
    }
}

// Why a file cannot be created, in the system's words where it has them.
QString reasonNotWritable(const QString &path)
{
    const QFileInfo target(path);
    if (target.isDir())
        return QStringLiteral("フォルダです");
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return QStringLiteral("フォルダ %1 がありません").arg(folder.filePath());
    const QByteArray checked = QFile::encodeName(target.exists() ? path : folder.filePath());
    if (faccessat(AT_FDCWD, checked.constData(), W_OK, AT_EACCESS) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

int writeBook(const Request &request, std::FILE *err)
{
    try {
        // The same writing as the main window's Save As, in either format.
        if (request.format == Format::Rtf) {
            Form1->RichEdit1->saveToFile(request.output);
        } else if (!Form1->RichEdit1->saveToPdf(request.output,
                                                [](int, int) { return !interrupted; })) {
            // Cancelled by Ctrl+C: no file made, an existing one untouched.
            return exitInterrupted;
        }
    } catch (const EFCreateError &e) {
        const QString reason = reasonNotWritable(request.output);
        say(err, reason.isEmpty() ? e.message() : e.message() + QStringLiteral(": ") + reason);
        return exitFailure;
    } catch (const Exception &e) {
        say(err, e.message());
        return exitFailure;
    }
    return 0;
}

} // namespace

int runWindowless(const Request &request, const Streams &streams)
{
    const InterruptWatch watch;
    const HiddenWindows windows;
    MessagesToStandardError messages(streams.err);
    try {
        applySettings(request.settings);
    } catch (const BadSetting &bad) {
        say(streams.err, bad.message);
        std::fputs(usageLine().toUtf8().constData(), streams.err);
        return exitUsage;
    }
    if (messages.failed)
        return exitFailure;

    // Read back from the controls once, as the Run command reads them.
    const RunSettings run = readRunSettings();
    const BookSettings &settings = request.settings;
    listFamiliesWithoutDialog(run,
                              [&](const QString &family) { return keepsFamily(settings, family); });
    const int count = Form1->ListBox1->count();
    if (count == 0)
        say(streams.err,
            request.action == Action::List
                ? QStringLiteral("対象となる書体はありません")
                : QStringLiteral("対象となる書体がないので、空の見本帳を書き出します"));

    if (request.action == Action::List) {
        printFamilies(streams.out);
        std::fflush(streams.out);
    } else if (!interrupted) {
        Progress progress(streams, count);
        Form5->setBeforeMessagePump([&](int written) {
            progress.show(written);
            // The run stops after the family in progress, as after a press of Cancel.
            if (interrupted)
                Form5->CancelRequested = true;
        });
        try {
            runWithoutDialog(run);
        } catch (const Exception &e) {
            say(streams.err, e.message());
            return exitFailure;
        } catch (const std::exception &e) {
            say(streams.err, QString::fromLocal8Bit(e.what()));
            return exitFailure;
        }
    }
    if (interrupted) {
        say(streams.err, QStringLiteral("中断しました。何も書き出していません"));
        return exitInterrupted;
    }
    if (messages.failed)
        return exitFailure;
    if (request.action == Action::List)
        return 0;
    const int written = writeBook(request, streams.err);
    if (written == exitInterrupted)
        say(streams.err, QStringLiteral("中断しました。何も書き出していません"));
    return written;
}

} // namespace CommandLine
