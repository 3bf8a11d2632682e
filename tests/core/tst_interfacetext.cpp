// Collects every character the program's windows and Qt's translated dialogs show and
// checks it against interfaceCharacters(), the set the interface stand-in must carry.
// With ORBELAIN_WRITE_INTERFACE_CHARACTERS=<file> it writes the list the program should
// use (platform/core/InterfaceCharacters.cpp) to that file.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "platform/core/Application.h"
#include "platform/core/InterfaceCharacters.h"
#include "platform/fonts/FontSubstitutes.h"
#include "platform/core/Translations.h"
#include "platform/seams/Seams.h"
#include "samplebook/Unit5.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/Unit4.h"

namespace {

using CharacterSet = QSet<char32_t>;

void addText(CharacterSet &set, const QString &text)
{
    const QString shown =
        Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    for (const uint c : shown.toUcs4()) {
        // Line breaks and tabs are laid out, not drawn; U+2029 is how rich text breaks.
        if (c >= 0x20 && c != 0x7F && c != 0x2028 && c != 0x2029)
            set.insert(c);
    }
}

void addMenu(CharacterSet &set, QMenu *menu);

void addAction(CharacterSet &set, QAction *action)
{
    addText(set, action->text());
    addText(set, action->iconText());
    addText(set, action->toolTip());
    addText(set, action->statusTip());
    addText(set, action->whatsThis());
    addText(set, action->property("Hint").toString());
    if (action->menu())
        addMenu(set, action->menu());
}

void addMenu(CharacterSet &set, QMenu *menu)
{
    addText(set, menu->title());
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->menu() == menu)
            continue;
        addAction(set, action);
        // Shortcuts show in menus only.
        addText(set, action->shortcut().toString(QKeySequence::NativeText));
    }
}

// The entries of a model one level below the given index, as a view shows them.
void addModel(CharacterSet &set, const QAbstractItemModel *model, const QModelIndex &parent)
{
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(parent); ++column) {
        addText(set, model->headerData(column, Qt::Horizontal).toString());
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, column, parent);
            addText(set, model->data(index, Qt::DisplayRole).toString());
            addText(set, model->data(index, Qt::ToolTipRole).toString());
        }
    }
}

// What one widget shows of its own: its text properties, its lists, tabs and headers, its
// actions, and the context menu Qt gives its edit box.
void addWidget(CharacterSet &set, QWidget *widget)
{
    static const char *const textProperties[] = {
        "text",   "title",  "windowTitle",      "toolTip",   "statusTip", "whatsThis",
        "prefix", "suffix", "specialValueText", "plainText", "Hint",      "placeholderText",
    };
    for (const char *name : textProperties) {
        const QVariant value = widget->property(name);
        if (value.typeId() == QMetaType::QString)
            addText(set, value.toString());
    }
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            addText(set, combo->itemText(i));
    }
    if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            addText(set, tabs->tabText(i));
            addText(set, tabs->tabToolTip(i));
        }
    }
    if (auto *header = qobject_cast<QHeaderView *>(widget)) {
        for (int i = 0; i < header->count(); ++i)
            addText(set, header->model()->headerData(i, header->orientation()).toString());
    } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        addModel(set, view->model(), view->rootIndex());
    }
    if (auto *menu = qobject_cast<QMenu *>(widget))
        addMenu(set, menu);
    const QList<QAction *> actions = widget->actions();
    for (QAction *action : actions)
        addAction(set, action);
    std::unique_ptr<QMenu> contextMenu;
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        contextMenu.reset(edit->createStandardContextMenu());
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
        contextMenu.reset(memo->createStandardContextMenu());
    if (contextMenu)
        addMenu(set, contextMenu.get());
}

void addWindow(CharacterSet &set, QWidget *window)
{
    addWidget(set, window);
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        addWidget(set, widget);
    const QList<QAction *> actions = window->findChildren<QAction *>();
    for (QAction *action : actions)
        addAction(set, action);
}

// The characters of the string literals in one C++ source: the texts the program sets
// while it runs (status panels, message boxes, the help windows). Comments are skipped.
void addLiterals(CharacterSet &set, const QString &source)
{
    enum { Code, String, Character, LineComment, BlockComment } state = Code;
    QString literal;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == u'"') {
                state = String;
            } else if (c == u'\'') {
                state = Character;
            } else if (c == u'/' && next == u'/') {
                state = LineComment;
            } else if (c == u'/' && next == u'*') {
                state = BlockComment;
                ++i;
            }
            break;
        case String:
        case Character:
            if (c == u'\\') {
                // An escaped quote or backslash is text; other escapes are ASCII letters.
                if (state == String && (next == u'"' || next == u'\\' || next == u'\''))
                    literal += next;
                ++i;
            } else if (c == (state == String ? u'"' : u'\'')) {
                if (state == String)
                    addText(set, literal);
                literal.clear();
                state = Code;
            } else if (state == String) {
                literal += c;
            }
            break;
        case LineComment:
            if (c == u'\n')
                state = Code;
            break;
        case BlockComment:
            if (c == u'*' && next == u'/') {
                state = Code;
                ++i;
            }
            break;
        }
    }
}

QString literalOf(const QList<char32_t> &characters)
{
    QString body;
    QString line;
    int width = 0;
    for (const char32_t c : characters) {
        QString piece = QString::fromUcs4(&c, 1);
        if (c == U'"' || c == U'\\')
            piece.prepend(u'\\');
        line += piece;
        // Wide characters take two columns.
        width += c < 0x1100 || (c >= 0xFF61 && c <= 0xFFDC) ? piece.size() : 2;
        if (width >= 60) {
            body += QStringLiteral("        \"%1\"\n").arg(line);
            line.clear();
            width = 0;
        }
    }
    if (!line.isEmpty())
        body += QStringLiteral("        \"%1\"\n").arg(line);
    body.chop(1);
    return body;
}

QString listFile(const CharacterSet &set)
{
    QList<char32_t> characters(set.cbegin(), set.cend());
    std::sort(characters.begin(), characters.end());
    return QStringLiteral(
               "#include \"platform/core/InterfaceCharacters.h\"\n\n"
               "// Written by tests/core/tst_interfacetext, which collects what the windows "
               "and Qt's\n"
               "// translated dialogs show and fails when they show more or less than this.\n"
               "QString interfaceCharacters()\n{\n    return QString::fromUtf8(\n%1);\n}\n")
        .arg(literalOf(characters));
}

QString describe(const CharacterSet &set)
{
    QList<char32_t> characters(set.cbegin(), set.cend());
    std::sort(characters.begin(), characters.end());
    QString text;
    for (const char32_t c : characters)
        text += QStringLiteral("%1 (U+%2) ")
                    .arg(QString::fromUcs4(&c, 1))
                    .arg(uint(c), 4, 16, QLatin1Char('0'));
    return text;
}

// Answers the next message box that comes up, once its texts are collected.
void collectNextBox(CharacterSet &set, QMessageBox::StandardButton answer, bool &seen)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [&set, answer, &seen, poll] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        addWindow(set, box);
        seen = true;
        if (QAbstractButton *button = box->button(answer))
            button->click();
        else
            box->reject();
    });
    poll->start(10);
}

} // namespace

class TestInterfaceText : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        createForms();
        Form1->show();
    }
    void cleanup() { destroyForms(); }

    void listHoldsWhatTheInterfaceShows()
    {
        CharacterSet shown;
        // Names typed or listed in the file dialog, and numbers: every printable ASCII
        // character.
        for (char32_t c = 0x20; c < 0x7F; ++c)
            shown.insert(c);

        for (QWidget *form : std::initializer_list<QWidget *>{Form1, Form2, Form3, Form4, Form5})
            addWindow(shown, form);

        // Qt's file dialog as Save As opens it, on a folder with a subfolder and a book, and
        // its question before it replaces a file.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        QFile book(folder.filePath(QStringLiteral("book.rtf")));
        QVERIFY(book.open(QIODevice::WriteOnly));
        QVERIFY(book.write("{\\rtf1}") > 0);
        book.close();
        bool dialogSeen = false;
        bool folderListed = false;
        bool overwriteSeen = false;
        Seams::setSaveDialogHook(*Form1->SaveDialog1, [&](QFileDialog *dialog) {
            dialog->setDirectory(folder.path());
            // The folder is listed by a thread of the file dialog's model.
            folderListed = QTest::qWaitFor(
                [dialog] {
                    const QList<QAbstractItemView *> views =
                        dialog->findChildren<QAbstractItemView *>();
                    for (QAbstractItemView *view : views) {
                        if (view->model() && view->model()->rowCount(view->rootIndex()) >= 2)
                            return true;
                    }
                    return false;
                },
                5000);
            addWindow(shown, dialog);
            dialogSeen = true;
            dialog->selectFile(folder.filePath(QStringLiteral("book.rtf")));
            collectNextBox(shown, QMessageBox::No, overwriteSeen);
            QVERIFY(QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection));
            dialog->reject();
        });
        Form1->FileMenuSaveAs->trigger();
        Seams::setSaveDialogHook(*Form1->SaveDialog1, {});
        QVERIFY(dialogSeen);
        QVERIFY(folderListed);
        QVERIFY(overwriteSeen);

        // The program's own message boxes, as the Delete-all command shows one.
        bool deleteSeen = false;
        collectNextBox(shown, QMessageBox::Cancel, deleteSeen);
        Form1->EditMenuDelete->setEnabled(true);
        Form1->EditMenuDelete->trigger();
        QVERIFY(deleteSeen);

        // The texts the program sets while it runs.
        int sources = 0;
        for (const char *area : {"shell", "settings", "samplebook", "catalogue", "platform"}) {
            QDirIterator it(QStringLiteral(ORBELAIN_SOURCE_DIR "/") + QLatin1String(area),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path.endsWith(QLatin1String("/InterfaceCharacters.cpp")))
                    continue;
                QFile file(path);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                addLiterals(shown, QString::fromUtf8(file.readAll()));
                ++sources;
            }
        }
        QVERIFY(sources > 10);

        const QByteArray target = qgetenv("ORBELAIN_WRITE_INTERFACE_CHARACTERS");
        if (!target.isEmpty()) {
            QFile out(QFile::decodeName(target));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(out.write(listFile(shown).toUtf8()) > 0);
        }

        const QList<uint> listed = interfaceCharacters().toUcs4();
        const CharacterSet list(listed.cbegin(), listed.cend());
        const CharacterSet missing = CharacterSet(shown).subtract(list);
        const CharacterSet extra = CharacterSet(list).subtract(shown);
        const QString rewrite =
            QStringLiteral("; run this test with ORBELAIN_WRITE_INTERFACE_CHARACTERS="
                           "<source>/platform/core/InterfaceCharacters.cpp to rewrite the list");
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("shown but not listed: ") +
                                               describe(missing) + rewrite));
        QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("listed but never shown: ") +
                                             describe(extra) + rewrite));
    }

    void literalsAreReadWithoutComments()
    {
        CharacterSet set;
        addLiterals(set, QStringLiteral("a = \"見\\\"本\"; // \"帳\"\n"
                                        "/* \"終\" */ c = '\"'; d = \"https://x\" \"了\";"));
        QList<char32_t> found(set.cbegin(), set.cend());
        std::sort(found.begin(), found.end());
        QCOMPARE(QString::fromUcs4(found.constData(), found.size()),
                 QStringLiteral("\"/:hpstx了本見"));
    }
};

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    loadJapaneseTranslations();
    TestInterfaceText test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interfacetext.moc"
