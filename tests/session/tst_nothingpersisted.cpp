// The program writes no file but the book the user saves: a session of the real start-up
// with Save As, the help viewer and both option dialogs, run in a child process whose home,
// XDG folders and temporary folder are empty folders of their own, leaves them empty apart
// from the saved book once it has ended.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

// A virtual X server for the session, stopped when this goes.
class VirtualDisplay
{
public:
    bool start()
    {
        // Xvfb picks a free display and prints its number.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (!m_server.waitForStarted())
            return false;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        bool ok = false;
        const int screen = number.trimmed().toInt(&ok);
        m_display = QStringLiteral(":%1").arg(screen);
        return ok;
    }
    QString display() const { return m_display; }
    ~VirtualDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished();
            }
        }
    }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace

class TestNothingPersisted : public QObject
{
    Q_OBJECT
private slots:
    void sessionLeavesOnlyTheBook_data();
    void sessionLeavesOnlyTheBook();
};

void TestNothingPersisted::sessionLeavesOnlyTheBook_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("offscreen") << "offscreen";
    // The platform of the users' desktops, on a virtual X server.
    QTest::newRow("xcb") << "xcb";
}

void TestNothingPersisted::sessionLeavesOnlyTheBook()
{
    QFETCH(QString, platform);
    std::unique_ptr<VirtualDisplay> display;
    if (platform == QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed (scripts/setup.sh installs it)");
        display = std::make_unique<VirtualDisplay>();
        QVERIFY2(display->start(), "Xvfb did not start");
    }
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
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (display)
        environment.insert(QStringLiteral("DISPLAY"), display->display());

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
