#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QHelpContentItem>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngineCore>
#include <QHelpIndexModel>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "platform/core/Application.h"
#include "platform/core/Contrast.h"
#include "platform/help/HelpBrowser.h"
#include "platform/help/HelpFile.h"
#include "platform/help/HelpPopup.h"
#include "platform/help/HelpTopicsDialog.h"
#include "platform/help/HelpViewer.h"
#include "platform/help/HelpWindow.h"
#include "platform/help/WinHelp.h"
#include "platform/seams/Seams.h"

namespace {

const QString builtHelpFile = QStringLiteral(ORBELAIN_HELP_FILE);

QString fileOf(const QUrl &url)
{
    return url.fileName();
}

// A page's text as the reader sees it.
QString plainText(const QByteArray &html)
{
    QTextDocument document;
    document.setHtml(QString::fromUtf8(html));
    return document.toPlainText();
}

// The search index's word boundaries in Japanese text: no face has a glyph for them, so
// Qt would look through every installed font for one wherever they are shown.
constexpr QChar wordBoundary(0x200B);

HelpViewer *viewer()
{
    return HelpViewer::instance();
}

QString cannotOpen(const QString &file)
{
    return QStringLiteral("ヘルプ ファイル %1 を開けません。").arg(QDir::toNativeSeparators(file));
}

bool shown(QWidget *widget)
{
    return widget && widget->isVisible();
}

// Whether a modal window blocks the window watched.
struct BlockWatch : QObject
{
    bool blocked = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (event->type() == QEvent::WindowUnblocked)
            blocked = false;
        return false;
    }
};

// Everything in a folder, hidden files included: name, size and time of last change.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries << QStringLiteral("%1 %2 %3")
                       .arg(info.filePath())
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

// The help file alone in a folder, under a name of its own.
bool copyHelpTo(const QString &file)
{
    return QFile::copy(builtHelpFile, file);
}

// A copy of the help file changed by SQL statements, as a damaged or stray help file.
bool craftHelpFile(const QString &file, const QStringList &statements)
{
    if (!copyHelpTo(file))
        return false;
    bool ok = true;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("craft"));
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (ok && !query.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                ok = false;
            }
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("craft"));
    return ok;
}

void setWritable(const QString &folder, bool writable)
{
    const QFileDevice::Permissions read =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions list =
        QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const QFileDevice::Permissions write =
        writable ? QFileDevice::WriteOwner : QFileDevice::Permissions();
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList folders{folder};
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isDir())
            folders << it.filePath();
        else
            QFile::setPermissions(it.filePath(), read | write);
    }
    for (const QString &f : folders)
        QFile::setPermissions(f, read | list | write);
}

} // namespace

class TestHelpViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyContextHasATopic_data();
    void everyContextHasATopic();
    void contentsLeadToEveryTopic();
    void linksReadableWhateverThePalette_data();
    void linksReadableWhateverThePalette();
    void toolBarMnemonics();
    void noLineStartsWithClosingMarks_data();
    void noLineStartsWithClosingMarks();

    void commands_data();
    void commands();
    void oneHelpWindow();
    void topicsDialogFinds_data();
    void topicsDialogFinds();
    void releasedAfterSearching_data();
    void releasedAfterSearching();
    void popupCloses_data();
    void popupCloses();
    void popupStaysOnTheScreen_data();
    void popupStaysOnTheScreen();

    void unreadableHelpFile_data();
    void unreadableHelpFile();
    void unknownContextOrCommand();

    void closesWithTheMainWindow();
    void modalDialogDoesNotBlockItsHelp();
    void missingPage();
    void readOnlyFolder_data();
    void readOnlyFolder();

private:
    QStringList m_messages;
    std::unique_ptr<QWidget> m_main;

    QWidget *showMain();
    void search(HelpTopicsDialog *finder, const QString &word);
};

void TestHelpViewer::initTestCase()
{
    QVERIFY2(QFileInfo::exists(builtHelpFile), qPrintable(builtHelpFile));
    Seams::setMessageBoxHook(*Application(),
                             [this](const QString &text, const QString &, unsigned flags) {
                                 m_messages << text;
                                 return (flags & 0x0F) == MB_OKCANCEL ? IDCANCEL : IDOK;
                             });
}

void TestHelpViewer::init()
{
    m_messages.clear();
}

void TestHelpViewer::cleanup()
{
    viewer()->release();
    m_main.reset();
}

QWidget *TestHelpViewer::showMain()
{
    m_main = std::make_unique<QWidget>();
    m_main->resize(300, 200);
    m_main->show();
    if (!QTest::qWaitForWindowActive(m_main.get()))
        return nullptr;
    return m_main.get();
}

void TestHelpViewer::everyContextHasATopic_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("word"); // a word the topic must explain
    QTest::newRow("110 help") << 110 << "ﾄﾋﾟｯｸの検索";
    QTest::newRow("120 main window") << 120 << "ステータス バー";
    QTest::newRow("130 charsets") << 130 << "SHIFTJIS";
    QTest::newRow("140 sizes") << 140 << "60 pt";
    QTest::newRow("150 view") << 150 << "見出し行";
    QTest::newRow("160 file") << 160 << "ORBELAIN.RTF";
    QTest::newRow("170 edit") << 170 << "すべて選択";
    QTest::newRow("180 run") << 180 << "F5";
    QTest::newRow("190 options") << 190 << "文字列設定";
    QTest::newRow("240 about") << 240 << "バージョン";
    QTest::newRow("500 heading font") << 500 << "ＭＳ Ｐゴシック";
    QTest::newRow("510 direction") << 510 << "縦書き";
    QTest::newRow("520 pitch") << 520 << "固定幅";
    QTest::newRow("530 ANSI ahead") << 530 << "ANSI の見本文字列";
    QTest::newRow("540 sample texts") << 540 << "64 文字";
}

void TestHelpViewer::everyContextHasATopic()
{
    QFETCH(int, context);
    QFETCH(QString, word);
    QHelpEngineCore engine(builtHelpFile);
    engine.setReadOnly(true);
    QVERIFY2(engine.setupData(), qPrintable(engine.error()));
    HelpFile file;
    QVERIFY(file.open(builtHelpFile));
    const QList<QHelpLink> links =
        engine.documentsForIdentifier(HelpViewer::contextIdentifier(quintptr(context)));
    QCOMPARE(links.size(), 1);
    const QString text = plainText(file.page(links.first().url));
    QVERIFY2(text.contains(word), qPrintable(text));
    QVERIFY2(!text.contains(wordBoundary), qPrintable(text));

    // One topic per number: no other number leads to the same page.
    for (const int other :
         {110, 120, 130, 140, 150, 160, 170, 180, 190, 240, 500, 510, 520, 530, 540}) {
        if (other == context)
            continue;
        const QList<QHelpLink> others =
            engine.documentsForIdentifier(HelpViewer::contextIdentifier(quintptr(other)));
        QVERIFY(!others.isEmpty());
        QVERIFY2(others.first().url != links.first().url, qPrintable(QString::number(other)));
    }
}

void TestHelpViewer::contentsLeadToEveryTopic()
{
    QHelpEngineCore engine(builtHelpFile);
    engine.setReadOnly(true);
    QVERIFY(engine.setupData());
    HelpFile file;
    QVERIFY(file.open(builtHelpFile));
    const QList<QHelpLink> contents =
        engine.documentsForIdentifier(HelpViewer::contentsIdentifier());
    QCOMPARE(contents.size(), 1);
    const QString html = QString::fromUtf8(file.page(contents.first().url));
    for (const int context :
         {110, 120, 130, 140, 150, 160, 170, 180, 190, 240, 500, 510, 520, 530, 540}) {
        const QList<QHelpLink> links =
            engine.documentsForIdentifier(HelpViewer::contextIdentifier(quintptr(context)));
        QVERIFY(!links.isEmpty());
        const QString link = QStringLiteral("href=\"%1\"").arg(fileOf(links.first().url));
        QVERIFY2(html.contains(link), qPrintable(link));
    }
}

void TestHelpViewer::linksReadableWhateverThePalette_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("link");
    QTest::addColumn<bool>("linkKept");
    QTest::newRow("light, blue links")
        << QColor(Qt::white) << QColor(Qt::black) << QColor(0x00, 0x00, 0xff) << true;
    QTest::newRow("dark theme's links") << QColor(0x3d, 0x3d, 0x3d) << QColor(0xf0, 0xf0, 0xf0)
                                        << QColor(0x09, 0x86, 0xd3) << false;
    QTest::newRow("links as dark as the page")
        << QColor(0x20, 0x20, 0x20) << QColor(Qt::white) << QColor(0x20, 0x20, 0x20) << false;
    QTest::newRow("pale links on white")
        << QColor(Qt::white) << QColor(Qt::black) << QColor(0xa0, 0xc8, 0xff) << false;
}

// Every link of the contents page, as drawn, stands out from the page by 4.5:1 at least;
// a palette's link colour that does is drawn as it is, one that does not is not drawn.
void TestHelpViewer::linksReadableWhateverThePalette()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(QColor, link);
    QFETCH(bool, linkKept);
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(g, QPalette::Base, base);
        palette.setColor(g, QPalette::Text, text);
        palette.setColor(g, QPalette::Link, link);
    }
    QApplication::setPalette(palette);
    QWidget *main = showMain();
    QVERIFY(main);
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_CONTENTS, 0));
    HelpWindow *window = viewer()->helpWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    HelpBrowser *browser = window->browser();
    const QImage image = browser->viewport()->grab().toImage();
    const QColor page = image.pixelColor(2, 2);
    QCOMPARE(page, base);
    int links = 0;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor())
                continue;
            QTextCursor cursor(browser->document());
            cursor.setPosition(fragment.position());
            const QRect start = browser->cursorRect(cursor);
            cursor.setPosition(fragment.position() + fragment.length());
            const QRect end = browser->cursorRect(cursor);
            if (end.top() != start.top() || start.bottom() >= image.height())
                continue; // wrapped or below the view: the others tell
            qreal best = 1;
            bool ownColour = false;
            for (int y = start.top(); y <= start.bottom(); ++y) {
                for (int x = start.left(); x < end.left(); ++x) {
                    best = qMax(best, contrastRatio(image.pixelColor(x, y), page));
                    ownColour = ownColour || image.pixelColor(x, y) == link;
                }
            }
            if (linkKept)
                QVERIFY(ownColour);
            QVERIFY2(
                best >= 4.5,
                qPrintable(QStringLiteral("%1: %2:1").arg(fragment.text()).arg(best, 0, 'f', 2)));
            ++links;
        }
    }
    QApplication::setPalette(saved);
    QVERIFY(links > 3);
}

// The tool bar's buttons show their mnemonics and Alt and the letter presses them.
void TestHelpViewer::toolBarMnemonics()
{
    QWidget *main = showMain();
    QVERIFY(main);
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_CONTEXT, 150));
    HelpWindow *window = viewer()->helpWindow();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QStringList captions;
    for (const QToolButton *button : window->findChildren<QToolButton *>())
        if (button->isVisible())
            captions << button->text();
    QStringList expected{QStringLiteral("目次(&C)"), QStringLiteral("検索(&S)"),
                         QStringLiteral("戻る(&B)"), QStringLiteral("進む(&F)")};
    captions.sort();
    expected.sort();
    QCOMPARE(captions, expected);

    QTRY_COMPARE(QApplication::activeWindow(), window);
    QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(fileOf(window->topic()), QStringLiteral("contents.html"));
    QTest::keyClick(window, Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(fileOf(window->topic()), QStringLiteral("view.html"));
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(fileOf(window->topic()), QStringLiteral("contents.html"));
    QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(shown(viewer()->topicsDialog()));
}

void TestHelpViewer::noLineStartsWithClosingMarks_data()
{
    // The interface's 12 px, and the larger desktop fonts of dark themes and scale 2.
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("12 px") << 12;
    QTest::newRow("16 px") << 16;
    QTest::newRow("24 px") << 24;
}

// Japanese line breaking: no line of any page starts with a comma, a full stop, a closing
// bracket or another mark that belongs to the end of the line before, at any width of
// six characters or more (narrower ones break inside what cannot be broken).
void TestHelpViewer::noLineStartsWithClosingMarks()
{
    QFETCH(int, pixelSize);
    const QString closing = QStringLiteral("、。，．・：；？！）」』】〕〉》ゝゞ々");
    QHelpEngineCore engine(builtHelpFile);
    engine.setReadOnly(true);
    QVERIFY(engine.setupData());
    HelpFile file;
    QVERIFY(file.open(builtHelpFile));
    const QStringList namespaces = engine.registeredDocumentations();
    QCOMPARE(namespaces.size(), 1);
    const QList<QUrl> pages = engine.files(namespaces.first(), QString(), QStringLiteral("html"));
    QVERIFY(pages.size() > 5);
    HelpBrowser browser(file);
    QFont font = browser.font();
    font.setPixelSize(pixelSize);
    browser.setFont(font);
    int lines = 0;
    for (const QUrl &page : pages) {
        browser.setSource(page);
        QTextDocument *document = browser.document();
        for (int width = 160; width <= 600; width += 7) {
            document->setTextWidth(width);
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                const QTextLayout *layout = block.layout();
                const QString text = block.text();
                for (int i = 1; i < layout->lineCount(); ++i) {
                    const int start = layout->lineAt(i).textStart();
                    ++lines;
                    QVERIFY2(start >= text.size() || !closing.contains(text.at(start)),
                             qPrintable(QStringLiteral("%1 at %2 px: a line starts \"%3\"")
                                            .arg(fileOf(page))
                                            .arg(width)
                                            .arg(text.mid(qMax(0, start - 12), 24))));
                }
            }
        }
    }
    QVERIFY(lines > 0); // the widths did wrap lines
}

void TestHelpViewer::commands_data()
{
    QTest::addColumn<unsigned>("command");
    QTest::addColumn<int>("data");
    QTest::addColumn<QString>("shows"); // "window", "finder" or "popup"
    QTest::addColumn<QString>("topic");
    QTest::newRow("contents") << HELP_CONTENTS << 0 << "window"
                              << "contents.html";
    QTest::newRow("context 150") << HELP_CONTEXT << 150 << "window"
                                 << "view.html";
    QTest::newRow("context 160") << HELP_CONTEXT << 160 << "window"
                                 << "file.html";
    QTest::newRow("finder") << HELP_FINDER << 0 << "finder"
                            << "";
    QTest::newRow("pop-up 520") << HELP_CONTEXTPOPUP << 520 << "popup"
                                << "pitch.html";
    QTest::newRow("pop-up 540") << HELP_CONTEXTPOPUP << 540 << "popup"
                                << "sample-text.html";
}

void TestHelpViewer::commands()
{
    QFETCH(unsigned, command);
    QFETCH(int, data);
    QFETCH(QString, shows);
    QFETCH(QString, topic);
    QWidget *main = showMain();
    QVERIFY(main);

    QVERIFY(WinHelpA(main, builtHelpFile, command, quintptr(data)));

    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
    QCOMPARE(shown(viewer()->helpWindow()), shows == QLatin1String("window"));
    QCOMPARE(shown(viewer()->topicsDialog()), shows == QLatin1String("finder"));
    QCOMPARE(shown(viewer()->popup()), shows == QLatin1String("popup"));
    if (shows == QLatin1String("window")) {
        HelpWindow *window = viewer()->helpWindow();
        QCOMPARE(fileOf(window->topic()), topic);
        QVERIFY(!window->browser()->toPlainText().isEmpty());
        QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
    } else if (shows == QLatin1String("popup")) {
        HelpPopup *popup = viewer()->popup();
        QCOMPARE(fileOf(popup->topic()), topic);
        QCOMPARE(popup->windowType(), Qt::Popup);
        QVERIFY(!popup->text().isEmpty());
        // Sized to its text, from the first showing on: all of it in view, little room left.
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        auto *browser = popup->findChild<QTextBrowser *>();
        QTRY_COMPARE(browser->verticalScrollBar()->maximum(), 0);
        const int room = browser->viewport()->height() - int(browser->document()->size().height());
        QVERIFY2(room >= 0 && room < 30, qPrintable(QString::number(room)));
    } else {
        HelpTopicsDialog *finder = viewer()->topicsDialog();
        QCOMPARE(finder->pages()->count(), 3);
        QVERIFY(!finder->testAttribute(Qt::WA_QuitOnClose));
    }
}

void TestHelpViewer::oneHelpWindow()
{
    QWidget *main = showMain();
    QVERIFY(main);
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_CONTEXT, 130));
    QPointer<HelpWindow> first = viewer()->helpWindow();
    QVERIFY(first);
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_CONTENTS, 0));
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_CONTEXT, 180));
    QCOMPARE(viewer()->helpWindow(), first.data());
    QCOMPARE(fileOf(first->topic()), QStringLiteral("run.html"));
    // The history of the one window holds the earlier topics.
    QVERIFY(first->browser()->isBackwardAvailable());
}

void TestHelpViewer::search(HelpTopicsDialog *finder, const QString &word)
{
    finder->pages()->setCurrentIndex(2);
    finder->searchEdit()->setText(word);
    QSignalSpy finished(finder, &HelpTopicsDialog::searchFinished);
    QTest::mouseClick(finder->searchButton(), Qt::LeftButton);
    QVERIFY(finished.count() > 0 || finished.wait(20000));
}

void TestHelpViewer::topicsDialogFinds_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("topic");
    QTest::newRow("contents: 文字幅") << "contents"
                                      << "文字幅"
                                      << "pitch.html";
    QTest::newRow("contents: 実行") << "contents"
                                    << "実行"
                                    << "run.html";
    QTest::newRow("keyword: 固定幅") << "keyword"
                                     << "固定幅"
                                     << "pitch.html";
    QTest::newRow("keyword: RTF") << "keyword"
                                  << "RTF"
                                  << "file.html";
    QTest::newRow("search: 等幅フォント") << "search"
                                          << "等幅フォント"
                                          << "pitch.html";
    QTest::newRow("search: 上書き") << "search"
                                    << "上書き"
                                    << "file.html";
    QTest::newRow("search: F5") << "search"
                                << "F5"
                                << "run.html";
    QTest::newRow("search: Ctrl+Del") << "search"
                                      << "Ctrl+Del"
                                      << "edit.html";
    QTest::newRow("search: punctuation in Japanese") << "search"
                                                     << "すべて削除（Ctrl+Del）"
                                                     << "edit.html";
    QTest::newRow("search: two words") << "search"
                                       << "縦書き 両方"
                                       << "direction.html";
}

void TestHelpViewer::topicsDialogFinds()
{
    QFETCH(QString, page);
    QFETCH(QString, word);
    QFETCH(QString, topic);
    QWidget *main = showMain();
    QVERIFY(main);
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_FINDER, 0));
    HelpTopicsDialog *finder = viewer()->topicsDialog();
    QVERIFY(shown(finder));
    QSignalSpy searched(finder, &HelpTopicsDialog::searchFinished);

    if (page == QLatin1String("contents")) {
        finder->pages()->setCurrentIndex(0);
        QHelpContentWidget *view = finder->contents();
        auto *model = qobject_cast<QHelpContentModel *>(view->model());
        QVERIFY(model);
        QTRY_VERIFY(!model->isCreatingContents() && model->rowCount() > 0);
        QModelIndex found;
        QList<QModelIndex> pending{QModelIndex()};
        while (!pending.isEmpty() && !found.isValid()) {
            const QModelIndex parent = pending.takeFirst();
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (model->contentItemAt(index)->title().contains(word)) {
                    found = index;
                    break;
                }
                pending << index;
            }
        }
        QVERIFY2(found.isValid(), qPrintable(word));
        view->setFocus();
        view->setCurrentIndex(found);
        QTest::keyClick(view, Qt::Key_Return);
    } else if (page == QLatin1String("keyword")) {
        finder->pages()->setCurrentIndex(1);
        auto *model = qobject_cast<QHelpIndexModel *>(finder->keywords()->model());
        QVERIFY(model);
        QTRY_VERIFY(!model->isCreatingIndex() && model->rowCount() > 0);
        finder->keywordEdit()->setText(word);
        QVERIFY(finder->keywords()->currentIndex().data().toString().startsWith(word));
        QTest::keyClick(finder->keywordEdit(), Qt::Key_Return);
    } else {
        search(finder, word);
        QListWidget *results = finder->searchResults();
        QListWidgetItem *hit = nullptr;
        for (int row = 0; row < results->count(); ++row) {
            if (fileOf(results->item(row)->data(Qt::UserRole).toUrl()) == topic)
                hit = results->item(row);
        }
        QVERIFY2(hit, qPrintable(word));
        for (int row = 0; row < results->count(); ++row) {
            QVERIFY(!results->item(row)->text().contains(wordBoundary));
            QVERIFY(!results->item(row)->toolTip().isEmpty());
            QVERIFY2(!results->item(row)->toolTip().contains(wordBoundary),
                     qPrintable(results->item(row)->toolTip()));
        }
        results->setFocus();
        results->setCurrentItem(hit);
        QTest::keyClick(results, Qt::Key_Return);
    }

    QTRY_VERIFY(shown(viewer()->helpWindow()));
    QCOMPARE(fileOf(viewer()->helpWindow()->topic()), topic);
    QVERIFY(m_messages.isEmpty());
    // Enter opened the topic and did nothing else: it neither closed the dialog nor pressed
    // its search button.
    QVERIFY(shown(finder));
    QCOMPARE(searched.count(), page == QLatin1String("search") ? 1 : 0);
}

void TestHelpViewer::releasedAfterSearching_data()
{
    QTest::addColumn<int>("searches");
    QTest::newRow("one search") << 1;
    QTest::newRow("a search started over another") << 2;
}

void TestHelpViewer::releasedAfterSearching()
{
    QFETCH(int, searches);
    QWidget *main = showMain();
    QVERIFY(main);
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_FINDER, 0));
    HelpTopicsDialog *finder = viewer()->topicsDialog();
    QVERIFY(finder);
    finder->pages()->setCurrentIndex(2);
    finder->searchEdit()->setText(QStringLiteral("固定幅"));
    for (int i = 0; i < searches; ++i)
        QTest::mouseClick(finder->searchButton(), Qt::LeftButton);
    QVERIFY(finder->searchResults()->count() > 0);

    // The help closes at once, as when the program ends right after a search.
    viewer()->release();
    QVERIFY(!viewer()->topicsDialog());

    QVERIFY(WinHelpA(main, builtHelpFile, HELP_FINDER, 0));
    search(viewer()->topicsDialog(), QStringLiteral("固定幅"));
    QVERIFY(viewer()->topicsDialog()->searchResults()->count() > 0);
    QVERIFY(m_messages.isEmpty());
}

void TestHelpViewer::popupCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("key") << "key";
    QTest::newRow("click on it") << "click on it";
    QTest::newRow("click beside it") << "click beside it";
}

void TestHelpViewer::popupCloses()
{
    QFETCH(QString, how);
    QWidget *main = showMain();
    QVERIFY(main);
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_CONTEXTPOPUP, 510));
    HelpPopup *popup = viewer()->popup();
    QVERIFY(shown(popup));
    QVERIFY(QTest::qWaitForWindowExposed(popup));

    if (how == QLatin1String("key"))
        QTest::keyClick(popup, Qt::Key_Space);
    else if (how == QLatin1String("click on it"))
        QTest::mouseClick(popup->findChild<QTextBrowser *>()->viewport(), Qt::LeftButton);
    else
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(-20, popup->height() + 20));

    QTRY_VERIFY(!popup->isVisible());
    // The next request shows it again.
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_CONTEXTPOPUP, 500));
    QVERIFY(shown(viewer()->popup()));
    QCOMPARE(fileOf(viewer()->popup()->topic()), QStringLiteral("heading-font.html"));
}

// Wherever the pointer is, the pop-up opens beside it and whole on the screen: pushed
// left from the right edge, above the pointer from the bottom edge. The pop-up topics
// of both dialogs, the longest among them.
void TestHelpViewer::popupStaysOnTheScreen_data()
{
    QTest::addColumn<QPointF>("where"); // the pointer, as fractions of the available area
    QTest::addColumn<int>("context");
    const struct
    {
        const char *name;
        QPointF where;
    } places[] = {{"centre", {0.5, 0.5}},         {"right edge", {1, 0.5}},
                  {"bottom edge", {0.5, 1}},      {"bottom right corner", {1, 1}},
                  {"top left corner", {0, 0}},    {"top right corner", {1, 0}},
                  {"bottom left corner", {0, 1}}, {"near the right", {0.9, 0.3}},
                  {"near the bottom", {0.3, 0.9}}};
    for (const auto &place : places) {
        for (const int context : {500, 510, 520, 530, 540})
            QTest::addRow("%s, %d", place.name, context) << place.where << context;
    }
}

void TestHelpViewer::popupStaysOnTheScreen()
{
    QFETCH(QPointF, where);
    QFETCH(int, context);
    QWidget *main = showMain();
    QVERIFY(main);
    const QRect available = main->screen()->availableGeometry();
    const QPoint pointer(available.left() + int(where.x() * (available.width() - 1)),
                         available.top() + int(where.y() * (available.height() - 1)));
    QCursor::setPos(main->screen(), pointer);
    if (QCursor::pos(main->screen()) != pointer)
        QSKIP("this platform does not move the pointer");

    QVERIFY(WinHelpA(main, builtHelpFile, HELP_CONTEXTPOPUP, quintptr(context)));
    HelpPopup *popup = viewer()->popup();
    QVERIFY(shown(popup));
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    const QRect frame = popup->frameGeometry();
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5,%6 %7x%8")
                                                       .arg(frame.x())
                                                       .arg(frame.y())
                                                       .arg(frame.width())
                                                       .arg(frame.height())
                                                       .arg(available.x())
                                                       .arg(available.y())
                                                       .arg(available.width())
                                                       .arg(available.height())));
    // Beside the pointer, not under it, and all its text in view.
    QVERIFY(!frame.contains(pointer));
    QCOMPARE(popup->findChild<QTextBrowser *>()->verticalScrollBar()->maximum(), 0);
    popup->close();
}

void TestHelpViewer::unreadableHelpFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("no name") << "no name";
    QTest::newRow("a folder") << "a folder";
    QTest::newRow("unreadable") << "unreadable";
    QTest::newRow("empty") << "empty";
    QTest::newRow("not a help file") << "not a help file";
    QTest::newRow("another database") << "another database";
    QTest::newRow("truncated") << "truncated";
    // The help collection as Qt's help generator makes it, which refers to its compiled
    // topics in a file of their own: copied alone, it has contents but no pages.
    QTest::newRow("collection without its topics") << "collection without its topics";
    QTest::newRow("no search index") << "no search index";
    QTest::newRow("no contents page") << "no contents page";
}

void TestHelpViewer::unreadableHelpFile()
{
    QFETCH(QString, kind);
    QWidget *main = showMain();
    QVERIFY(main);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString file = folder.filePath(QStringLiteral("Orbelain.HLP"));
    const auto write = [&file](const QByteArray &data) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(data) == data.size();
    };
    if (kind == QLatin1String("no name")) {
        file.clear();
    } else if (kind == QLatin1String("a folder")) {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Orbelain.HLP")));
    } else if (kind == QLatin1String("unreadable")) {
        QVERIFY(copyHelpTo(file));
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        if (QFileInfo(file).isReadable())
            QSKIP("The file stays readable to this user (root)");
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(write(QByteArray()));
    } else if (kind == QLatin1String("not a help file")) {
        QVERIFY(write("This is no help file.\n"));
    } else if (kind == QLatin1String("another database")) {
        QVERIFY(craftHelpFile(file, {QStringLiteral("DROP TABLE NamespaceTable"),
                                     QStringLiteral("DROP TABLE FolderTable"),
                                     QStringLiteral("VACUUM")}));
    } else if (kind == QLatin1String("truncated")) {
        QFile built(builtHelpFile);
        QVERIFY(built.open(QIODevice::ReadOnly));
        QVERIFY(write(built.read(built.size() / 2)));
    } else if (kind == QLatin1String("collection without its topics")) {
        QVERIFY(craftHelpFile(
            file, {QStringLiteral("DROP TABLE %1").arg(QLatin1String(HelpFile::pageTable)),
                   QStringLiteral("DROP TABLE %1").arg(QLatin1String(HelpFile::searchIndexTable)),
                   QStringLiteral("DROP TABLE %1").arg(QLatin1String(HelpFile::searchPageTable)),
                   QStringLiteral("UPDATE NamespaceTable SET FilePath = 'Orbelain.qch'")}));
    } else if (kind == QLatin1String("no search index")) {
        QVERIFY(craftHelpFile(
            file, {QStringLiteral("DROP TABLE %1").arg(QLatin1String(HelpFile::searchIndexTable)),
                   QStringLiteral("DROP TABLE %1").arg(QLatin1String(HelpFile::searchPageTable))}));
    } else if (kind == QLatin1String("no contents page")) {
        QVERIFY(craftHelpFile(
            file, {QStringLiteral("DELETE FROM %1 WHERE Id = (SELECT FileId FROM FileNameTable "
                                  "WHERE Name = 'contents.html')")
                       .arg(QLatin1String(HelpFile::pageTable))}));
    }
    const QStringList before = snapshot(folder.path());

    const struct
    {
        unsigned command;
        quintptr data;
    } requests[] = {
        {HELP_CONTENTS, 0}, {HELP_CONTEXT, 150}, {HELP_FINDER, 0}, {HELP_CONTEXTPOPUP, 500}};
    for (const auto &request : requests) {
        m_messages.clear();
        QVERIFY(!WinHelpA(main, file, request.command, request.data));
        QCOMPARE(m_messages, QStringList{cannotOpen(file)});
        QVERIFY(!shown(viewer()->helpWindow()));
        QVERIFY(!shown(viewer()->topicsDialog()));
        QVERIFY(!shown(viewer()->popup()));
    }
    // The viewer made nothing where the help file should be.
    QCOMPARE(snapshot(folder.path()), before);

    // The program goes on, and the help works again with a good file.
    m_messages.clear();
    QVERIFY(main->isVisible());
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_CONTEXT, 170));
    QCOMPARE(fileOf(viewer()->helpWindow()->topic()), QStringLiteral("edit.html"));
    QVERIFY(m_messages.isEmpty());
}

void TestHelpViewer::unknownContextOrCommand()
{
    QWidget *main = showMain();
    QVERIFY(main);
    QVERIFY(!WinHelpA(main, builtHelpFile, HELP_CONTEXT, 999));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().contains(QStringLiteral("999")));
    QVERIFY(!shown(viewer()->helpWindow()));

    m_messages.clear();
    QVERIFY(!WinHelpA(main, builtHelpFile, 2, 0));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(!shown(viewer()->helpWindow()));
}

void TestHelpViewer::closesWithTheMainWindow()
{
    QWidget *main = showMain();
    QVERIFY(main);
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_CONTEXT, 120));
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_FINDER, 0));
    QVERIFY(shown(viewer()->helpWindow()));
    QVERIFY(shown(viewer()->topicsDialog()));

    main->close();

    QVERIFY(!shown(viewer()->helpWindow()));
    QVERIFY(!shown(viewer()->topicsDialog()));
    // Nothing of the help is the main window's any more: deleting it leaves the viewer whole.
    QPointer<HelpWindow> window = viewer()->helpWindow();
    m_main.reset();
    QVERIFY(window);

    QWidget *again = showMain();
    QVERIFY(again);
    QVERIFY(WinHelpA(again, builtHelpFile, HELP_CONTEXTPOPUP, 530));
    QVERIFY(shown(viewer()->popup()));
    again->close();
    QVERIFY(!shown(viewer()->popup()));
}

void TestHelpViewer::modalDialogDoesNotBlockItsHelp()
{
    QWidget *main = showMain();
    QVERIFY(main);
    QVERIFY(WinHelpA(main, builtHelpFile, HELP_CONTEXT, 150));
    HelpWindow *window = viewer()->helpWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Qt tells a window when a modal window starts or stops blocking it; simulated clicks
    // would pass a block, so the test follows these events.
    BlockWatch watch;
    window->installEventFilter(&watch);

    QDialog dialog(main);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The help the main window asked for is blocked by the modal dialog...
    QVERIFY(watch.blocked);

    // ...but the help the dialog asks for is not.
    QVERIFY(WinHelpA(&dialog, builtHelpFile, HELP_CONTEXT, 160));
    QCOMPARE(viewer()->helpWindow(), window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(!watch.blocked);
    QCOMPARE(fileOf(window->topic()), QStringLiteral("file.html"));

    // When the dialog closes, the help stays open over the main window.
    dialog.close();
    QVERIFY(shown(window));
    QVERIFY(!watch.blocked);
    QCOMPARE(window->parentWidget(), main);
}

// A help file that lacks one page: the topics it has still open, the one it lacks is
// reported wherever it is asked for.
void TestHelpViewer::missingPage()
{
    QWidget *main = showMain();
    QVERIFY(main);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Orbelain.HLP"));
    QVERIFY(craftHelpFile(
        file, {QStringLiteral("DELETE FROM %1 WHERE Id = (SELECT FileId FROM FileNameTable "
                              "WHERE Name = 'pitch.html')")
                   .arg(QLatin1String(HelpFile::pageTable))}));

    QVERIFY(WinHelpA(main, file, HELP_CONTEXT, 510));
    QCOMPARE(fileOf(viewer()->helpWindow()->topic()), QStringLiteral("direction.html"));
    QVERIFY(m_messages.isEmpty());

    for (const unsigned command : {HELP_CONTEXT, HELP_CONTEXTPOPUP}) {
        m_messages.clear();
        QVERIFY(!WinHelpA(main, file, command, 520));
        QCOMPARE(m_messages, QStringList{cannotOpen(file)});
        QVERIFY(!shown(viewer()->popup()));
    }
    QCOMPARE(fileOf(viewer()->helpWindow()->topic()), QStringLiteral("direction.html"));

    // Chosen in the topics dialog.
    m_messages.clear();
    QVERIFY(WinHelpA(main, file, HELP_FINDER, 0));
    HelpTopicsDialog *finder = viewer()->topicsDialog();
    search(finder, QStringLiteral("固定幅"));
    QListWidget *results = finder->searchResults();
    QListWidgetItem *hit = nullptr;
    for (int row = 0; row < results->count(); ++row) {
        if (fileOf(results->item(row)->data(Qt::UserRole).toUrl()) == QLatin1String("pitch.html"))
            hit = results->item(row);
    }
    QVERIFY(hit);
    results->setFocus();
    results->setCurrentItem(hit);
    QTest::keyClick(results, Qt::Key_Return);
    QCOMPARE(m_messages, QStringList{cannotOpen(file)});
    QCOMPARE(fileOf(viewer()->helpWindow()->topic()), QStringLiteral("direction.html"));
}

void TestHelpViewer::readOnlyFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Orbelain.HLP") << "Orbelain.HLP";
    // The executable renamed, and its help file with it.
    QTest::newRow("renamed") << "Specimen.HLP";
}

// The help file is all of the help: alone in a folder that cannot be written, under the
// name of its executable, every command, topic, keyword and search works, and nothing is
// written.
void TestHelpViewer::readOnlyFolder()
{
    QFETCH(QString, name);
    QWidget *main = showMain();
    QVERIFY(main);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(name);
    QVERIFY(copyHelpTo(file));
    setWritable(folder.path(), false);
    const QStringList before = snapshot(folder.path());
    QCOMPARE(before.size(), 1);

    QVERIFY(WinHelpA(main, file, HELP_CONTENTS, 0));
    QVERIFY(!viewer()->helpWindow()->browser()->toPlainText().isEmpty());
    for (const int context :
         {110, 120, 130, 140, 150, 160, 170, 180, 190, 240, 500, 510, 520, 530, 540}) {
        QVERIFY(WinHelpA(main, file, HELP_CONTEXT, quintptr(context)));
        QVERIFY2(!viewer()->helpWindow()->browser()->toPlainText().isEmpty(),
                 qPrintable(QString::number(context)));
    }
    QVERIFY(WinHelpA(main, file, HELP_FINDER, 0));
    HelpTopicsDialog *finder = viewer()->topicsDialog();
    auto *keywords = qobject_cast<QHelpIndexModel *>(finder->keywords()->model());
    QVERIFY(keywords);
    QTRY_VERIFY(!keywords->isCreatingIndex() && keywords->rowCount() > 0);
    search(finder, QStringLiteral("固定幅"));
    QVERIFY(finder->searchResults()->count() > 0);
    QVERIFY(WinHelpA(main, file, HELP_CONTEXTPOPUP, 520));
    QVERIFY(!viewer()->popup()->text().isEmpty());
    QTest::qWait(200);
    viewer()->release();

    const QStringList after = snapshot(folder.path());
    setWritable(folder.path(), true);
    QCOMPARE(after, before);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('\n')));
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestHelpViewer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helpviewer.moc"
