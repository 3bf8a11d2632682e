#include "settings/OptionDialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QString>

#include "platform/help/HelpKeys.h"
#include "platform/help/WinHelp.h"

void setUpOptionDialog(QDialog *dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowContextHelpButtonHint);
    dialog->setFixedSize(dialog->size());
    installHelpKeys(dialog, HELP_CONTEXTPOPUP);
}

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void paintAsPageText(QLineEdit *edit)
{
    // Styles paint a tab page lighter than its window colour: let the page show through.
    QPalette palette = edit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, Qt::transparent);
    edit->setPalette(palette);
    // Show the start of a text wider than the edit.
    edit->setCursorPosition(0);
}

bool isBlankText(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}
