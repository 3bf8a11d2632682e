// The program writes no file but the book the user saves: a session of the real start-up
// with Save As, the help viewer and both option dialogs, run in a child process whose home,
// XDG folders and temporary folder are empty folders of their own, leaves them empty apart
// from the saved book once it has ended.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Everything below a folder, hidden files included, relative to it.
QStringList contentsOf(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

} // namespace

class TestNothingPersisted : public QObject
{
    Q_OBJECT
private slots:
    void sessionLeavesOnlyTheBook();
};

void TestNothingPersisted::sessionLeavesOnlyTheBook()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QStringList folders = {QStringLiteral("home"),  QStringLiteral("config"),
                                 QStringLiteral("cache"), QStringLiteral("data"),
                                 QStringLiteral("state"), QStringLiteral("runtime"),
                                 QStringLiteral("tmp")};
    for (const QString &name : folders)
        QVERIFY(QDir(root.path()).mkdir(name));
    // Qt takes a runtime folder only when it is the user's alone.
    QVERIFY(QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), root.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("TMPDIR"), root.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(root.filePath(QStringLiteral("home")));
    program.start(QStringLiteral(ORBELAIN_SESSION_PROGRAM), QStringList());
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    const bool finished = program.waitForFinished(90000);
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    if (!finished) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(finished, qPrintable(output + errors));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // The session did what it was meant to, so that the folders saw all of it.
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &step :
         {QStringLiteral("run done"), QStringLiteral("saved"), QStringLiteral("view mode kept"),
          QStringLiteral("help window"), QStringLiteral("environment pop-up"),
          QStringLiteral("environment dialog closed"), QStringLiteral("sample text pop-up"),
          QStringLiteral("sample text dialog closed"), QStringLiteral("session done")})
        QVERIFY2(lines.contains(step),
                 qPrintable(step + QStringLiteral(" missing from:\n") + output));
    const QStringList hits = lines.filter(QStringLiteral("search hits "));
    QCOMPARE(hits.size(), 1);
    QVERIFY2(hits.first() != QLatin1String("search hits 0"), qPrintable(output));
    QVERIFY2(lines.filter(QStringLiteral("message: ")).isEmpty(), qPrintable(output));

    for (const QString &name : folders) {
        const QStringList expected = name == QLatin1String("home")
                                         ? QStringList{QStringLiteral("ORBELAIN.RTF")}
                                         : QStringList();
        QCOMPARE(contentsOf(root.filePath(name)), expected);
    }
}

QTEST_APPLESS_MAIN(TestNothingPersisted)

#include "tst_nothingpersisted.moc"
