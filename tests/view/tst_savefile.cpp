// Saving the book, as RTF and as PDF: the target is replaced only once it has been
// written completely, with the messages of the class library when it cannot be created
// or written.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "PdfTools.h"
#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"
#include "platform/seams/Seams.h"

namespace {

const QString cannotWrite = QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました");

QString cannotCreate(const QString &path)
{
    return QStringLiteral("ﾌｧｲﾙ %1 を作成できません").arg(path);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), qint64(data.size()));
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT
public:
    explicit TestSaveFile(bool pdf) : m_pdf(pdf) {}

private slots:
    void init()
    {
        m_view = std::make_unique<TRichEdit>();
        Seams::setFaceResolverHook(*m_view, testFace);
        writeLine(*m_view, "Heading", "DejaVu Sans", 12, 0);
        writeLine(*m_view, "見本 {x}", "IPAゴシック", 30, 20);
        m_view->setSelStart(3);
        m_view->setSelLength(2);
        QVERIFY(m_dir.isValid());
        // An ordinary user must reach the folder below.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ExeOther);
        m_folder = m_dir.path() + "/book";
        QDir().mkpath(m_folder);
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    }
    void cleanup()
    {
        // The view is unchanged by any save, good or failed.
        QCOMPARE(viewText(*m_view), QString("Heading\n見本 {x}\n"));
        QCOMPARE(m_view->selStart(), 3);
        QCOMPARE(m_view->selLength(), 2);
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(m_folder).removeRecursively();
        m_view.reset();
    }

    void newFile()
    {
        const QString path = m_folder + "/ORBELAIN.RTF";
        save(path);
        verifySaved(path);
        QCOMPARE(entries(m_folder), QStringList{"ORBELAIN.RTF"});
    }

    void replaceExisting()
    {
        const QString path = m_folder + "/book.txt";
        writeFile(path, "old content that is longer than nothing at all");
        save(path);
        verifySaved(path);
        QCOMPARE(entries(m_folder), QStringList{"book.txt"});
    }

    // A write that fails part way keeps the old file and leaves no temporary file.
    void failedWriteKeepsOldFile()
    {
        const QString path = m_folder + "/book.rtf";
        writeFile(path, "old");
        int calls = 0;
        Seams::setSaveWriterHook(*m_view, [&](QIODevice &file, const QByteArray &data) {
            ++calls;
            file.write(data.left(data.size() / 2));
            return false; // the disk is full
        });
        try {
            save(path);
            QFAIL("no exception");
        } catch (const EOutOfResources &e) {
            QCOMPARE(e.message(), cannotWrite);
        }
        QCOMPARE(calls, 1);
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(entries(m_folder), QStringList{"book.rtf"});
        // The next save works.
        Seams::setSaveWriterHook(*m_view, nullptr);
        save(path);
        verifySaved(path);
        QCOMPARE(entries(m_folder), QStringList{"book.rtf"});
    }

    void cannotCreate_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("folder missing") << "no/such/folder/book.rtf";
        QTest::newRow("a folder of that name") << "sub";
        QTest::newRow("empty name") << "";
    }
    void cannotCreate()
    {
        QFETCH(QString, relative);
        QDir(m_folder).mkdir("sub");
        const QString path = relative.isEmpty() ? QString() : m_folder + "/" + relative;
        try {
            save(path);
            QFAIL("no exception");
        } catch (const EFCreateError &e) {
            QCOMPARE(e.message(), ::cannotCreate(path));
        }
        QCOMPARE(entries(m_folder), QStringList{"sub"});
    }

    // A folder that takes no new file: nothing is created.
    void readOnlyFolder()
    {
        const QString path = m_folder + "/book.rtf";
        QVERIFY(giveToUser(m_folder));
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                            QFile::ExeOther);
        AsUser user;
        if (!user.ok())
            QSKIP("cannot run as an ordinary user");
        try {
            save(path);
            QFAIL("no exception");
        } catch (const EFCreateError &e) {
            QCOMPARE(e.message(), ::cannotCreate(path));
        }
        QCOMPARE(entries(m_folder), QStringList());
    }

    // The one exception: the folder takes no new file, the file itself may be written.
    void readOnlyFolderWritableFile()
    {
        const QString path = m_folder + "/book.rtf";
        writeFile(path, "old");
        QVERIFY(giveToUser(path));
        QVERIFY(giveToUser(m_folder));
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                            QFile::ExeOther);
        {
            AsUser user;
            if (!user.ok())
                QSKIP("cannot run as an ordinary user");
            save(path);
        }
        verifySaved(path);
        QCOMPARE(entries(m_folder), QStringList{"book.rtf"});
    }

    // A read-only file is not replaced, though the folder would allow a rename.
    void readOnlyTarget()
    {
        const QString path = m_folder + "/book.rtf";
        writeFile(path, "old");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther);
        {
            AsUser user;
            if (!user.ok())
                QSKIP("cannot run as an ordinary user");
            try {
                save(path);
                QFAIL("no exception");
            } catch (const EFCreateError &e) {
                QCOMPARE(e.message(), ::cannotCreate(path));
            }
        }
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(entries(m_folder), QStringList{"book.rtf"});
    }

    // A folder that disappears between two saves.
    void folderRemoved()
    {
        const QString path = m_folder + "/book.rtf";
        save(path);
        QVERIFY(QDir(m_folder).removeRecursively());
        QVERIFY_THROWS_EXCEPTION(EFCreateError, save(path));
        QDir().mkpath(m_folder);
        save(path);
        verifySaved(path);
    }

private:
    void save(const QString &path)
    {
        if (m_pdf)
            QVERIFY(m_view->saveToPdf(path));
        else
            m_view->saveToFile(path);
    }
    // The file holds the whole book: the RTF itself, or a complete PDF.
    void verifySaved(const QString &path)
    {
        const QByteArray data = readAll(path);
        if (!m_pdf) {
            QCOMPARE(data, m_view->rtf());
            return;
        }
        QVERIFY2(data.startsWith("%PDF-1."), data.left(16).constData());
        QVERIFY(data.trimmed().endsWith("%%EOF"));
        const QString unsound = PdfTools::soundness(path);
        QVERIFY2(unsound.isEmpty(), qPrintable(unsound));
    }

    bool m_pdf;
    std::unique_ptr<TRichEdit> m_view;
    QTemporaryDir m_dir;
    QString m_folder;
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestSaveFile rtf(false);
    TestSaveFile pdf(true);
    const int failed = QTest::qExec(&rtf, argc, argv);
    return failed + QTest::qExec(&pdf, argc, argv);
}

#include "tst_savefile.moc"
