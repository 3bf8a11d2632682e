// The program's entry point: with no argument but Qt's own, creates the five windows,
// shows the main window and runs the message loop until it closes; with the command
// line's options, prints help or the version, or builds the book without a window.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"
#include "shell/CommandLine.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/WindowlessBook.h"

#ifdef ORBELAIN_SESSION_TEST
// The test-only build of the program plays a scripted session once the main window shows.
void startSessionTest();
#endif

namespace {

// Qt's messages while the application object connects to the display are held back:
// when no platform can start, Qt ends the process with a page of plugin advice; the user
// gets one line instead. Once connected, the held messages go out as they would have.
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage> heldMessages;
QtMessageHandler previousHandler = nullptr;
const char *noDisplayLine = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fputs(noDisplayLine, stderr);
        std::_Exit(CommandLine::exitFailure);
    }
    heldMessages.push_back(
        {type, QByteArray(context.category ? context.category : "default"), text});
}

class PlatformStart
{
public:
    explicit PlatformStart(const char *failureLine)
    {
        noDisplayLine = failureLine;
        previousHandler = qInstallMessageHandler(holdMessage);
    }
    // Once the application object stands.
    ~PlatformStart()
    {
        qInstallMessageHandler(previousHandler);
        for (const HeldMessage &m : heldMessages) {
            const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
            if (previousHandler)
                previousHandler(m.type, context, m.text);
            else
                std::fprintf(stderr, "%s\n", m.text.toLocal8Bit().constData());
        }
        heldMessages.clear();
    }
    PlatformStart(const PlatformStart &) = delete;
    PlatformStart &operator=(const PlatformStart &) = delete;
};

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The book is built on the offscreen platform, whatever display there is.
int runWithoutWindow(const CommandLine::Request &request)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::vector<QByteArray> kept;
    for (int i = 0; i < request.qtArguments.size(); ++i) {
        const QString &argument = request.qtArguments.at(i);
        if (argument == QStringLiteral("-platform") || argument == QStringLiteral("--platform")) {
            ++i;
            continue;
        }
        if (argument.startsWith(QStringLiteral("-platform=")) ||
            argument.startsWith(QStringLiteral("--platform=")))
            continue;
        kept.push_back(argument.toLocal8Bit());
    }
    std::vector<char *> argv;
    argv.reserve(kept.size() + 1);
    for (QByteArray &argument : kept)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = int(kept.size());

    std::unique_ptr<TApplication> app;
    {
        const PlatformStart start("orbelain: 見本帳を作るための画面なしの環境を開けません\n");
        app = std::make_unique<TApplication>(argc, argv.data());
    }
    try {
        const Started started = startProgram();
        CommandLine::Streams streams;
        streams.progress = isatty(STDERR_FILENO) == 1;
        return CommandLine::runWindowless(request, streams);
    } catch (const Exception &e) {
        print(stderr, QStringLiteral("orbelain: %1\n").arg(e.message()));
    } catch (const std::exception &e) {
        print(stderr, QStringLiteral("orbelain: %1\n").arg(QString::fromLocal8Bit(e.what())));
    }
    return CommandLine::exitFailure;
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLine::Request request = CommandLine::parse(argumentList(argc, argv));
    switch (request.action) {
    case CommandLine::Action::Help:
        print(stdout, CommandLine::helpText());
        return 0;
    case CommandLine::Action::Version:
        print(stdout, CommandLine::versionText());
        return 0;
    case CommandLine::Action::Error:
        print(stderr, QStringLiteral("orbelain: %1\n").arg(request.error));
        print(stderr, CommandLine::usageLine());
        return CommandLine::exitUsage;
    case CommandLine::Action::Book:
    case CommandLine::Action::List:
        return runWithoutWindow(request);
    case CommandLine::Action::Window:
        break;
    }

    std::unique_ptr<TApplication> application;
    {
        const PlatformStart start("orbelain: ウィンドウを開くにはディスプレイが必要です"
                                  " (見本帳は orbelain -o ファイル で作れます)\n");
        application = std::make_unique<TApplication>(argc, argv);
    }
    TApplication &app = *application;
    Started started;
    try {
        started = startProgram();
        createForms();
        Form1->show();
#ifdef ORBELAIN_SESSION_TEST
        startSessionTest();
#endif
        app.exec();
    } catch (const Exception &e) {
        app.showException(e);
    } catch (const std::exception &e) {
        app.showException(e);
    }
    destroyForms();
    return 0;
}
