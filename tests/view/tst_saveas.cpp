// Save As under faults, driven through the main window, its save dialog and the exception
// display: a write that fails part way (a failing stream, a full disk), a folder that
// disappears, a read-only target. The message shows, the old file is intact, no temporary
// file is left, the view is unchanged and the next Save As works.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/mount.h>
#include <unistd.h>

#include <functional>

#include "PdfTools.h"
#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/StatusBar.h"
#include "platform/seams/Seams.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {

const QString cannotWrite = QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました.");

QString cannotCreate(const QString &path)
{
    return QStringLiteral("ﾌｧｲﾙ %1 を作成できません.").arg(path);
}

struct ShownBox
{
    QString text;
    QString caption;
    unsigned flags;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == qint64(data.size()) && f.flush();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

bool setMode(const QString &path, QFile::Permissions permissions)
{
    return QFile::setPermissions(path, permissions);
}

const QFile::Permissions openToAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
const QFile::Permissions readOnlyFolder =
    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;

// A small tmpfs mounted over a folder for the life of the object (root only).
class Tmpfs
{
public:
    Tmpfs(const QString &folder, const QByteArray &options) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~Tmpfs()
    {
        if (m_mounted && umount2(m_folder.constData(), MNT_DETACH) != 0)
            qWarning("cannot unmount %s", m_folder.constData());
    }
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;

    bool ok() const { return m_mounted; }
    bool remount(const QByteArray &options, unsigned long flags = 0)
    {
        return mount("tmpfs", m_folder.constData(), "tmpfs", MS_REMOUNT | flags,
                     options.constData()) == 0;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// Types the name into the real save dialog and confirms it, answering Qt's overwrite
// question with Yes; then runs confirmed, once the name can no longer change.
void typeIntoSaveDialog(QFileDialog *dialog, const QString &path,
                        const std::function<void()> &confirmed)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    if (!edit || !buttons) {
        dialog->reject();
        return;
    }
    edit->setText(path);
    QTimer::singleShot(50, dialog, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    QPushButton *save = buttons->button(QDialogButtonBox::Save);
    if (!save)
        save = buttons->button(QDialogButtonBox::Open);
    if (save)
        save->click();
    if (dialog->result() == QDialog::Accepted && confirmed)
        confirmed();
}

// Chooses the dialog's filter entry (from 0) as the user does, in its list.
void chooseEntry(QFileDialog *dialog, int index)
{
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    if (!combo || index >= combo->count())
        return;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    emit combo->textActivated(combo->itemText(index));
}

// The file holds the whole book: its RTF, or a complete PDF of it.
void verifySaved(const QString &path, bool pdf)
{
    const QByteArray data = readAll(path);
    if (!pdf) {
        QCOMPARE(data, Form1->RichEdit1->rtf());
        return;
    }
    QVERIFY2(data.startsWith("%PDF-1."), data.left(16).constData());
    QVERIFY(data.trimmed().endsWith("%%EOF"));
    const QString unsound = PdfTools::soundness(path);
    QVERIFY2(unsound.isEmpty(), qPrintable(unsound));
}

// What Save As must leave as it was.
struct ViewState
{
    QString text;
    int selStart = 0;
    int selLength = 0;
    int lines = 0;
    QString hint;
    QString panel0;

    static ViewState of(TForm1 &form)
    {
        TRichEdit &view = *form.RichEdit1;
        return {viewText(view),   view.selStart(),
                view.selLength(), view.lineCount(),
                form.hint(),      form.StatusBar1->panelText(TStatusBar::Panel::Count)};
    }
    bool operator==(const ViewState &o) const
    {
        return text == o.text && selStart == o.selStart && selLength == o.selLength &&
               lines == o.lines && hint == o.hint && panel0 == o.panel0;
    }
};

// A stream that fails after writing the given share of the data.
TRichEdit::SaveWriter failingAfter(double share, int *calls = nullptr)
{
    return [share, calls](QIODevice &file, const QByteArray &data) {
        if (calls)
            ++*calls;
        // The disk is full after this part, whatever the write itself reports.
        file.write(data.left(qsizetype(data.size() * share)));
        return false;
    };
}

} // namespace

class TestSaveAs : public QObject
{
    Q_OBJECT
public:
    // pdf: every case through the dialog's PDF entry.
    explicit TestSaveAs(bool pdf) : m_pdf(pdf) {}

private:
    bool m_pdf;
    QList<ShownBox> boxes;
    std::unique_ptr<QTemporaryDir> dir;
    QString folder;

    // Runs Save As onto path through the dialog; confirmed runs once the name is chosen.
    void saveAs(const QString &path, const std::function<void()> &confirmed = {})
    {
        Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *d) {
            chooseEntry(d, m_pdf ? 1 : 0);
            typeIntoSaveDialog(d, path, confirmed);
        });
        Form1->FileMenuSaveAs->trigger();
        Seams::setSaveDialogHook(*Form1->SaveDialog1, {});
    }

    // The next Save As, without a fault, writes the whole book.
    void nextSaveAsWorks(const QString &path)
    {
        Seams::setSaveWriterHook(*Form1->RichEdit1, nullptr);
        boxes.clear();
        saveAs(path);
        QCOMPARE(boxes.size(), 0);
        verifySaved(path, m_pdf);
        QCOMPARE(entries(QFileInfo(path).absolutePath()), QStringList{QFileInfo(path).fileName()});
    }

    void expectBox(const QString &text)
    {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, text);
        QCOMPARE(boxes[0].caption, Application()->title());
        QCOMPARE(boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    }

private slots:
    void init()
    {
        boxes.clear();
        Seams::setMessageBoxHook(
            *Application(), [this](const QString &text, const QString &caption, unsigned flags) {
                boxes.append({text, caption, flags});
                return IDOK;
            });
        createForms();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        TRichEdit &view = *Form1->RichEdit1;
        Seams::setFaceResolverHook(view, testFace);
        writeLine(view, "IPAゴシック", "IPAゴシック", 12, 0);
        // Large enough to fill the small disk below.
        for (int i = 0; i < 600; ++i)
            writeLine(view, QString("見本 {%1} \\ sample text, line %1").arg(i), "IPAゴシック", 30,
                      20);
        view.setSelStart(3);
        view.setSelLength(4);

        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // An ordinary user must reach the folder below.
        QVERIFY(setMode(dir->path(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
        folder = dir->path() + "/book";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(setMode(folder, openToAll));
        m_before = ViewState::of(*Form1);
    }

    void cleanup()
    {
        // Whatever failed, the view and the status line are as they were.
        QVERIFY(ViewState::of(*Form1) == m_before);
        destroyForms();
        if (QFileInfo::exists(folder))
            setMode(folder, openToAll);
        dir.reset();
    }

    // The stream fails with nothing, half or everything written: the message shows, the
    // old file (if any) is intact and the temporary file is gone.
    void failingStream_data()
    {
        QTest::addColumn<double>("share");
        QTest::addColumn<bool>("oldFile");
        QTest::newRow("nothing written, new file") << 0.0 << false;
        QTest::newRow("half written, new file") << 0.5 << false;
        QTest::newRow("nothing written over an old file") << 0.0 << true;
        QTest::newRow("half written over an old file") << 0.5 << true;
        QTest::newRow("all written, then the stream fails") << 1.0 << true;
    }
    void failingStream()
    {
        QFETCH(double, share);
        QFETCH(bool, oldFile);
        const QString path = folder + "/" + bookName();
        if (oldFile)
            QVERIFY(writeFile(path, "old book"));
        int calls = 0;
        Seams::setSaveWriterHook(*Form1->RichEdit1, failingAfter(share, &calls));
        saveAs(path);
        QCOMPARE(calls, 1);
        expectBox(cannotWrite);
        QCOMPARE(entries(folder), oldFile ? QStringList{bookName()} : QStringList());
        if (oldFile)
            QCOMPARE(readAll(path), QByteArray("old book"));
        nextSaveAsWorks(path);
    }

    // A real full disk: the book does not fit on a small tmpfs that holds the old file.
    void diskFull_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::newRow("temporary file") << false;
        QTest::newRow("direct write into a read-only folder") << true;
    }
    void diskFull()
    {
        QFETCH(bool, direct);
        if (geteuid() != 0)
            QSKIP("mounting a tmpfs needs root");
        Tmpfs disk(folder, "size=16k,mode=0777");
        if (!disk.ok())
            QSKIP("cannot mount a tmpfs here");
        const QString path = folder + "/" + bookName();
        const QByteArray old(8 * 1024, 'o');
        QVERIFY(writeFile(path, old));
        QVERIFY(m_pdf || Form1->RichEdit1->rtf().size() > 64 * 1024);
        if (direct) {
            // The folder takes no new file, the file itself may be written: written in
            // place, which is the one case that may leave it incomplete.
            QVERIFY(giveToUser(path));
            QVERIFY(giveToUser(folder));
            QVERIFY(setMode(folder, readOnlyFolder));
            AsUser user;
            QVERIFY(user.ok());
            saveAs(path);
        } else {
            saveAs(path);
        }
        expectBox(cannotWrite);
        QCOMPARE(entries(folder), QStringList{bookName()});
        if (!direct)
            QCOMPARE(readAll(path), old);
        QVERIFY(disk.remount("size=1m"));
        if (direct) {
            AsUser user;
            QVERIFY(user.ok());
            nextSaveAsWorks(path);
        } else {
            nextSaveAsWorks(path);
        }
        // The book could not have fitted the small disk.
        QVERIFY(QFileInfo(path).size() > 16 * 1024);
    }

    // The folder goes away after the name was chosen, or while the book is written.
    void folderDisappears_data()
    {
        QTest::addColumn<bool>("duringWrite");
        QTest::newRow("before the write") << false;
        QTest::newRow("during the write") << true;
    }
    void folderDisappears()
    {
        QFETCH(bool, duringWrite);
        const QString path = folder + "/" + bookName();
        const auto removeFolder = [this] { QDir(folder).removeRecursively(); };
        if (duringWrite) {
            Seams::setSaveWriterHook(*Form1->RichEdit1,
                                     [&](QIODevice &file, const QByteArray &data) {
                                         removeFolder();
                                         return file.write(data) == data.size();
                                     });
            saveAs(path);
        } else {
            saveAs(path, removeFolder);
        }
        QVERIFY(!QFileInfo::exists(folder));
        expectBox(cannotCreate(path));
        QCOMPARE(entries(dir->path()), QStringList()); // nothing left behind anywhere
        QVERIFY(QDir().mkpath(folder));
        nextSaveAsWorks(path);
    }

    // A target that may not be written is not replaced, though a rename would succeed.
    void readOnlyTarget_data()
    {
        QTest::addColumn<bool>("readOnlyDisk");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only file system") << true;
    }
    void readOnlyTarget()
    {
        QFETCH(bool, readOnlyDisk);
        const QString path = folder + "/" + bookName();
        if (readOnlyDisk) {
            if (geteuid() != 0)
                QSKIP("mounting a tmpfs needs root");
            Tmpfs disk(folder, "size=1m,mode=0777");
            if (!disk.ok())
                QSKIP("cannot mount a tmpfs here");
            QVERIFY(writeFile(path, "old book"));
            QVERIFY(disk.remount("", MS_RDONLY));
            saveAs(path);
            expectBox(cannotCreate(path));
            QCOMPARE(entries(folder), QStringList{bookName()});
            QCOMPARE(readAll(path), QByteArray("old book"));
            QVERIFY(disk.remount(""));
            nextSaveAsWorks(path);
            return;
        }
        QVERIFY(writeFile(path, "old book"));
        QVERIFY(setMode(path, QFile::ReadOwner | QFile::ReadOther));
        {
            AsUser user;
            if (!user.ok())
                QSKIP("cannot run as an ordinary user");
            saveAs(path);
        }
        expectBox(cannotCreate(path));
        QCOMPARE(entries(folder), QStringList{bookName()});
        QCOMPARE(readAll(path), QByteArray("old book"));
        QVERIFY(setMode(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        nextSaveAsWorks(path);
    }

    // Direct write (the folder takes no new file) with a failing stream: the message
    // shows, nothing else appears in the folder, and the next Save As writes it whole.
    void directWriteFails()
    {
        const QString path = folder + "/" + bookName();
        QVERIFY(writeFile(path, "old book"));
        QVERIFY(giveToUser(path));
        QVERIFY(giveToUser(folder));
        QVERIFY(setMode(folder, readOnlyFolder));
        AsUser user;
        if (!user.ok())
            QSKIP("cannot run as an ordinary user");
        Seams::setSaveWriterHook(*Form1->RichEdit1, failingAfter(0.5));
        saveAs(path);
        expectBox(cannotWrite);
        QCOMPARE(entries(folder), QStringList{bookName()});
        nextSaveAsWorks(path);
    }

    // The PDF entry stands second, after the RTF entry, which is chosen at first; each
    // writes its own format whatever the name's extension, the PDF entry adds "pdf" to a
    // name without one, and the next Save As proposes the entry and name chosen last.
    void filterEntries_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("RTF entry, no extension") << 0 << "book"
                                                 << "book.rtf";
        QTest::newRow("RTF entry, .pdf name") << 0 << "book.pdf"
                                              << "book.pdf";
        QTest::newRow("PDF entry, no extension") << 1 << "book"
                                                 << "book.pdf";
        QTest::newRow("PDF entry, .rtf name") << 1 << "book.rtf"
                                              << "book.rtf";
    }
    void filterEntries()
    {
        if (m_pdf)
            QSKIP("once is enough");
        QFETCH(int, entry);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QStringList filters;
        QString proposed;
        Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *d) {
            filters = d->nameFilters();
            proposed = d->selectedNameFilter();
            chooseEntry(d, entry);
            typeIntoSaveDialog(d, folder + "/" + typed, {});
        });
        Form1->FileMenuSaveAs->trigger();
        QCOMPARE(filters, (QStringList{"ﾘｯﾁﾃｷｽﾄ(*.rtf) (*.RTF)", "PDF(*.pdf) (*.PDF)"}));
        QCOMPARE(proposed, QString("ﾘｯﾁﾃｷｽﾄ(*.rtf)")); // the patterns are not shown twice
        QCOMPARE(boxes.size(), 0);
        QCOMPARE(entries(folder), QStringList{saved});
        verifySaved(folder + "/" + saved, entry == 1);

        // The next run proposes what was chosen.
        QString field;
        Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *d) {
            proposed = d->selectedNameFilter();
            if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                field = edit->text();
            d->reject();
        });
        Form1->FileMenuSaveAs->trigger();
        Seams::setSaveDialogHook(*Form1->SaveDialog1, {});
        QVERIFY2(filters.value(entry).startsWith(proposed + " ("), qPrintable(proposed));
        QCOMPARE(field, saved);
    }

    // Choosing the PDF entry turns the proposed ORBELAIN.RTF into ORBELAIN.PDF, and back.
    void entryChangesTheExtension()
    {
        if (m_pdf)
            QSKIP("once is enough");
        QStringList fields;
        Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!edit) {
                d->reject();
                return;
            }
            fields << edit->text();
            chooseEntry(d, 1);
            fields << edit->text();
            chooseEntry(d, 0);
            fields << edit->text();
            d->reject();
        });
        Form1->FileMenuSaveAs->trigger();
        Seams::setSaveDialogHook(*Form1->SaveDialog1, {});
        QCOMPARE(fields, (QStringList{"ORBELAIN.RTF", "ORBELAIN.PDF", "ORBELAIN.RTF"}));
    }

private:
    QString bookName() const
    {
        return m_pdf ? QStringLiteral("book.pdf") : QStringLiteral("book.rtf");
    }
    ViewState m_before;
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestSaveAs rtf(false);
    TestSaveAs pdf(true);
    const int failed = QTest::qExec(&rtf, argc, argv);
    return failed + QTest::qExec(&pdf, argc, argv);
}

#include "tst_saveas.moc"
