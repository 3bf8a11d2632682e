#include "DialogDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/fonts/FontEnum.h"
#include "platform/help/WinHelp.h"
#include "platform/seams/Seams.h"

namespace DialogDriver {

namespace {

FabricatedFont face(const char *name, BYTE charSet = ANSI_CHARSET)
{
    FabricatedFont f;
    f.faceName = Cp932::fromUnicode(QString::fromUtf8(name));
    f.fullName = f.faceName;
    f.charSet = charSet;
    return f;
}

} // namespace

std::vector<FabricatedFont> dialogFonts()
{
    return {face("Zapf"),
            face("alpha"),
            face("Gamma", SHIFTJIS_CHARSET),
            face("Beta"),
            face("Gamma"),
            face("＠ＭＳ 明朝", SHIFTJIS_CHARSET),
            face("@IPA明朝", SHIFTJIS_CHARSET)};
}

bool throughCommand(QAction *command, QDialog *dialog, const std::function<void()> &drive)
{
    bool closedByDrive = false;
    QTimer::singleShot(0, dialog, [&] {
        if (QTest::qWaitForWindowActive(dialog))
            drive();
        closedByDrive = !dialog->isVisible();
        // Never leave the command waiting in the loop.
        if (dialog->isVisible())
            dialog->reject();
    });
    command->trigger();
    return closedByDrive;
}

bool open(QDialog *dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    return QTest::qWaitForWindowActive(dialog);
}

void close(QDialog *dialog, Closer closer, QAbstractButton *ok, QAbstractButton *cancel)
{
    switch (closer) {
    case Closer::OkButton:
        click(ok);
        break;
    case Closer::CancelButton:
        click(cancel);
        break;
    case Closer::EscapeKey:
        pressKey(Qt::Key_Escape);
        break;
    case Closer::CloseBox:
        dialog->close();
        break;
    case Closer::EnterOnCancel:
        cancel->setFocus();
        pressKey(Qt::Key_Return);
        break;
    }
}

void pressKey(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void click(QAbstractButton *button)
{
    // Click on the middle of the indicator or the button face, where the button reacts.
    QPoint where = button->rect().center();
    QStyleOptionButton option;
    option.initFrom(button);
    if (qobject_cast<QRadioButton *>(button))
        where = button->style()
                    ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button)
                    .center();
    else if (qobject_cast<QCheckBox *>(button))
        where =
            button->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, button).center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, where);
}

void typeText(QWidget *widget, const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, n);
        i += n - 1;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
        QApplication::sendEvent(widget, &release);
    }
}

void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

MessageBoxes::MessageBoxes()
{
    Seams::setMessageBoxHook(*Application(),
                             [this](const QString &text, const QString &caption, unsigned flags) {
                                 shown.append({text, caption, flags});
                                 return int(IDOK);
                             });
}

MessageBoxes::~MessageBoxes()
{
    Seams::setMessageBoxHook(*Application(), {});
}

HelpRequests::HelpRequests()
{
    Seams::setHelpHook(
        [this](QWidget *window, const QString &helpFile, unsigned command, quintptr data) {
            made.append({window, helpFile, command, data});
        });
}

HelpRequests::~HelpRequests()
{
    Seams::setHelpHook({});
}

void helpByF1(QWidget *control)
{
    control->setFocus();
    pressKey(Qt::Key_F1);
}

void helpByWhatsThis(QWidget *control)
{
    pressKey(Qt::Key_F1, Qt::ShiftModifier);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    // The request follows once the click has been handled.
    QTest::qWait(20);
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
}

void checkPopUpHelp(QDialog *dialog, QWidget *control, bool byF1, int context)
{
    const QString helpFile = QStringLiteral("/opt/orbelain/Orbelain.HLP");
    Application()->setHelpFile(helpFile);
    HelpRequests help;
    if (byF1)
        helpByF1(control);
    else
        helpByWhatsThis(control);

    QVERIFY(dialog->isVisible());
    if (context == 0) {
        QVERIFY(help.made.isEmpty());
        return;
    }
    QCOMPARE(help.made.size(), 1);
    QCOMPARE(help.made[0].window, dialog);
    QCOMPARE(help.made[0].helpFile, helpFile);
    QCOMPARE(help.made[0].command, HELP_CONTEXTPOPUP);
    QCOMPARE(help.made[0].data, quintptr(context));
}

void verifyPlaced(const QWidget *w, const QRect &layout)
{
    QCOMPARE(w->pos(), layout.topLeft());
    const bool hasText =
        qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w) ||
        (qobject_cast<const QLineEdit *>(w) && static_cast<const QLineEdit *>(w)->isReadOnly());
    if (!hasText || qobject_cast<const QPushButton *>(w)) {
        QCOMPARE(w->size(), layout.size());
        return;
    }
    QVERIFY2(w->width() >= layout.width() && w->height() >= layout.height(),
             qPrintable(w->objectName()));
    const QSize needs = w->sizeHint().expandedTo(
        QSize(0, QFontMetrics(w->font()).height())); // a label's line, whole
    QVERIFY2(
        w->width() == layout.width() || w->width() <= needs.width() + 1,
        qPrintable(
            QStringLiteral("%1 %2 > %3").arg(w->objectName()).arg(w->width()).arg(needs.width())));
    QVERIFY2(w->height() == layout.height() || w->height() <= needs.height(),
             qPrintable(w->objectName()));
}

} // namespace DialogDriver
