#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <memory>

#include "platform/core/Application.h"
#include "platform/help/HelpKeys.h"
#include "platform/help/WinHelp.h"
#include "platform/seams/Seams.h"

namespace {

const QString helpFile = QStringLiteral("/opt/orbelain/Orbelain.HLP");

struct Request
{
    QWidget *window;
    QString file;
    unsigned command;
    quintptr data;
};

template <typename T> T *named(QObject *parent, T *object, const char *name, int context)
{
    object->setObjectName(QLatin1String(name));
    if (context)
        object->setProperty("HelpContext", context);
    if constexpr (std::is_base_of_v<QWidget, T>) {
        if (parent && parent->isWidgetType() && static_cast<QWidget *>(parent)->layout())
            static_cast<QWidget *>(parent)->layout()->addWidget(object);
    }
    return object;
}

// A main window with nested controls, a main menu with a submenu and a context menu, as
// their layouts set them up: "HelpContext" on controls, items and menus.
struct MainWindow
{
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    QMenu *contextMenu = nullptr;

    MainWindow()
    {
        window->setProperty("HelpContext", 120);
        auto *central = new QWidget;
        central->setObjectName(QStringLiteral("central"));
        new QVBoxLayout(central);
        window->setCentralWidget(central);
        auto *group = named(central, new QGroupBox(QStringLiteral("group"), central), "group", 130);
        new QVBoxLayout(group);
        named(group, new QCheckBox(QStringLiteral("in group"), group), "inGroup", 0);
        named(group, new QCheckBox(QStringLiteral("own"), group), "own", 140);
        named(central, new QTextEdit(central), "view", 150);
        named(central, new QPushButton(QStringLiteral("button"), central), "button", 0);

        QMenu *file = window->menuBar()->addMenu(QStringLiteral("File"));
        file->setObjectName(QStringLiteral("fileMenu"));
        named(file, file->addAction(QStringLiteral("Save")), "save", 160);
        named(file, file->addAction(QStringLiteral("Plain")), "plain", 0);
        QMenu *sub = file->addMenu(QStringLiteral("Sub"));
        sub->setObjectName(QStringLiteral("subMenu"));
        sub->menuAction()->setProperty("HelpContext", 175);
        named(sub, sub->addAction(QStringLiteral("Inner")), "inner", 0);
        named(sub, sub->addAction(QStringLiteral("Inner own")), "innerOwn", 176);

        contextMenu = new QMenu(window.get());
        contextMenu->setObjectName(QStringLiteral("contextMenu"));
        named(contextMenu, contextMenu->addAction(QStringLiteral("Run")), "run", 180);
        named(contextMenu, contextMenu->addAction(QStringLiteral("None")), "none", 0);

        window->resize(400, 300);
    }
};

} // namespace

class TestHelpKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void focusedControl_data();
    void focusedControl();
    void highlightedMenuItem_data();
    void highlightedMenuItem();
    void openMenuWithoutHighlight();
    void windowWithoutContext();
    void popupHelp_data();
    void popupHelp();
    void whatsThisClick_data();
    void whatsThisClick();
    void windowsOfTheirOwn();
    void saveDialog();
    void installedTwice();

private:
    QList<Request> m_requests;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<QDialog> m_dialog;

    void showMain();
    QDialog *popupDialog();
};

void TestHelpKeys::initTestCase()
{
    Application()->setHelpFile(helpFile);
    Seams::setHelpHook(
        [this](QWidget *window, const QString &file, unsigned command, quintptr data) {
            m_requests.append({window, file, command, data});
        });
}

void TestHelpKeys::init()
{
    m_requests.clear();
}

void TestHelpKeys::cleanup()
{
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    m_dialog.reset();
    m_main.reset();
}

void TestHelpKeys::showMain()
{
    m_main = std::make_unique<MainWindow>();
    installHelpKeys(m_main->window.get(), HELP_CONTEXT);
    m_main->window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main->window.get()));
}

void TestHelpKeys::focusedControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("expected");
    QTest::newRow("own context") << "view" << 150;
    QTest::newRow("own context in a group") << "own" << 140;
    QTest::newRow("the group's") << "inGroup" << 130;
    QTest::newRow("the window's") << "button" << 120;
}

void TestHelpKeys::focusedControl()
{
    QFETCH(QString, control);
    QFETCH(int, expected);
    showMain();
    auto *widget = m_main->window->findChild<QWidget *>(control);
    QVERIFY(widget);
    widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget);

    QTest::keyClick(widget, Qt::Key_F1);

    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].window, m_main->window.get());
    QCOMPARE(m_requests[0].file, helpFile);
    QCOMPARE(m_requests[0].command, HELP_CONTEXT);
    QCOMPARE(m_requests[0].data, quintptr(expected));
}

void TestHelpKeys::highlightedMenuItem_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("expected"); // 0: nothing is sent
    QTest::newRow("main menu item") << "fileMenu"
                                    << "save" << 160;
    QTest::newRow("main menu item without context") << "fileMenu"
                                                    << "plain" << 0;
    QTest::newRow("submenu item: its menu's") << "subMenu"
                                              << "inner" << 175;
    QTest::newRow("submenu item: its own") << "subMenu"
                                           << "innerOwn" << 176;
    QTest::newRow("context menu item") << "contextMenu"
                                       << "run" << 180;
    QTest::newRow("context menu item without context") << "contextMenu"
                                                       << "none" << 0;
}

void TestHelpKeys::highlightedMenuItem()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(int, expected);
    showMain();
    // The focus rests on a control with a context of its own, which a menu item overrides.
    m_main->window->findChild<QWidget *>(QStringLiteral("view"))->setFocus();
    auto *popup = m_main->window->findChild<QMenu *>(menu);
    auto *action = m_main->window->findChild<QAction *>(item);
    QVERIFY(popup && action);
    popup->popup(m_main->window->mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    popup->setActiveAction(action);
    QCOMPARE(popup->activeAction(), action);

    QTest::keyClick(popup, Qt::Key_F1);

    if (expected == 0) {
        QVERIFY(m_requests.isEmpty());
        return;
    }
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].window, m_main->window.get());
    QCOMPARE(m_requests[0].command, HELP_CONTEXT);
    QCOMPARE(m_requests[0].data, quintptr(expected));
    // The menu makes way for the help.
    QVERIFY(!popup->isVisible());
}

void TestHelpKeys::openMenuWithoutHighlight()
{
    showMain();
    auto *view = m_main->window->findChild<QWidget *>(QStringLiteral("view"));
    view->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), view);
    m_main->contextMenu->popup(m_main->window->mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(m_main->contextMenu));
    m_main->contextMenu->setActiveAction(nullptr);

    QTest::keyClick(m_main->contextMenu, Qt::Key_F1);

    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].data, quintptr(150));
}

void TestHelpKeys::windowWithoutContext()
{
    QWidget window;
    new QVBoxLayout(&window);
    auto *button = named(&window, new QPushButton(QStringLiteral("b"), &window), "b", 0);
    auto *zero = named(&window, new QLineEdit(&window), "zero", 0);
    zero->setProperty("HelpContext", 0);
    installHelpKeys(&window, HELP_CONTEXT);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    for (QWidget *control : {static_cast<QWidget *>(button), static_cast<QWidget *>(zero)}) {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_F1);
    }
    QTest::keyClick(&window, Qt::Key_F1);

    QVERIFY(m_requests.isEmpty());
}

// An option dialog with pop-up help: group boxes and a check box with contexts, a page
// control with one, buttons without.
QDialog *TestHelpKeys::popupDialog()
{
    m_dialog = std::make_unique<QDialog>();
    QDialog *dialog = m_dialog.get();
    new QVBoxLayout(dialog);
    auto *group = named(dialog, new QGroupBox(QStringLiteral("heading"), dialog), "group", 500);
    new QVBoxLayout(group);
    named(group, new QRadioButton(QStringLiteral("standard"), group), "radio", 0);
    auto *combo = named(group, new QComboBox(group), "combo", 0);
    combo->addItem(QStringLiteral("font"));
    combo->setEnabled(false);
    named(dialog, new QCheckBox(QStringLiteral("ansi"), dialog), "check", 530);
    auto *tabs = named(dialog, new QTabWidget(dialog), "tabs", 540);
    auto *page = new QWidget;
    new QVBoxLayout(page);
    named(page, new QLineEdit(page), "edit", 0);
    tabs->addTab(page, QStringLiteral("SYMBOL"));
    tabs->addTab(new QWidget, QStringLiteral("ANSI"));
    named(dialog, new QPushButton(QStringLiteral("OK"), dialog), "ok", 0);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowContextHelpButtonHint);
    installHelpKeys(dialog, HELP_CONTEXTPOPUP);
    dialog->show();
    if (!QTest::qWaitForWindowActive(dialog))
        return nullptr;
    return dialog;
}

void TestHelpKeys::popupHelp_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("expected"); // 0: nothing is sent
    QTest::newRow("in a group") << "radio" << 500;
    QTest::newRow("check box") << "check" << 530;
    QTest::newRow("inside the page control") << "edit" << 540;
    QTest::newRow("button") << "ok" << 0;
}

void TestHelpKeys::popupHelp()
{
    QFETCH(QString, control);
    QFETCH(int, expected);
    QDialog *dialog = popupDialog();
    QVERIFY(dialog);
    auto *widget = dialog->findChild<QWidget *>(control);
    QVERIFY(widget);
    widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget);

    QTest::keyClick(widget, Qt::Key_F1);

    if (expected == 0) {
        QVERIFY(m_requests.isEmpty());
        return;
    }
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].window, dialog);
    QCOMPARE(m_requests[0].file, helpFile);
    QCOMPARE(m_requests[0].command, HELP_CONTEXTPOPUP);
    QCOMPARE(m_requests[0].data, quintptr(expected));
}

void TestHelpKeys::whatsThisClick_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("expected"); // 0: nothing is sent
    QTest::newRow("disabled control in a group") << "combo" << 500;
    QTest::newRow("check box") << "check" << 530;
    QTest::newRow("page tab") << "tabBar" << 540;
    QTest::newRow("button") << "ok" << 0;
}

void TestHelpKeys::whatsThisClick()
{
    QFETCH(QString, control);
    QFETCH(int, expected);
    QDialog *dialog = popupDialog();
    QVERIFY(dialog);
    QWidget *widget = control == QLatin1String("tabBar")
                          ? dialog->findChild<QTabWidget *>()->tabBar()
                          : dialog->findChild<QWidget *>(control);
    QVERIFY(widget);

    QTest::keyClick(dialog->findChild<QWidget *>(QStringLiteral("ok")), Qt::Key_F1,
                    Qt::ShiftModifier);
    QVERIFY(QWhatsThis::inWhatsThisMode());
    QVERIFY(m_requests.isEmpty());

    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));

    QTRY_VERIFY(!QWhatsThis::inWhatsThisMode());
    QTest::qWait(20);
    if (expected == 0) {
        QVERIFY(m_requests.isEmpty());
        return;
    }
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].window, dialog);
    QCOMPARE(m_requests[0].command, HELP_CONTEXTPOPUP);
    QCOMPARE(m_requests[0].data, quintptr(expected));
}

void TestHelpKeys::windowsOfTheirOwn()
{
    showMain();
    // A dialog of the main window with help keys of its own, and one without any (as the
    // About box): neither asks for the main window's help.
    QDialog options(m_main->window.get());
    new QVBoxLayout(&options);
    auto *check = named(&options, new QCheckBox(QStringLiteral("c"), &options), "c", 530);
    installHelpKeys(&options, HELP_CONTEXTPOPUP);
    QDialog about(m_main->window.get());
    new QVBoxLayout(&about);
    auto *ok = named(&about, new QPushButton(QStringLiteral("OK"), &about), "ok", 0);

    options.show();
    QVERIFY(QTest::qWaitForWindowActive(&options));
    check->setFocus();
    QTest::keyClick(check, Qt::Key_F1);
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].window, &options);
    QCOMPARE(m_requests[0].command, HELP_CONTEXTPOPUP);
    QCOMPARE(m_requests[0].data, quintptr(530));
    options.hide();

    m_requests.clear();
    about.show();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_F1);
    QVERIFY(m_requests.isEmpty());
}

void TestHelpKeys::saveDialog()
{
    showMain();
    QFileDialog dialog(m_main->window.get(), QStringLiteral("見本帳を保存"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setProperty("HelpContext", 160);
    installHelpKeys(&dialog, HELP_CONTEXT);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), name);

    QTest::keyClick(name, Qt::Key_F1);

    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].window, &dialog);
    QCOMPARE(m_requests[0].command, HELP_CONTEXT);
    QCOMPARE(m_requests[0].data, quintptr(160));
    QVERIFY(dialog.isVisible());
}

void TestHelpKeys::installedTwice()
{
    QWidget window;
    window.setProperty("HelpContext", 120);
    installHelpKeys(&window, HELP_CONTEXT);
    installHelpKeys(&window, HELP_CONTEXTPOPUP);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_F1);

    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].command, HELP_CONTEXTPOPUP);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestHelpKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helpkeys.moc"
