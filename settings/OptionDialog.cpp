#include "settings/OptionDialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QString>

#include "platform/core/ModalWindow.h"
#include "platform/help/HelpKeys.h"
#include "platform/help/WinHelp.h"
#include "styles/WindowPlacement.h"

void setUpOptionDialog(QDialog *dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowContextHelpButtonHint);
    dialog->setFixedSize(dialog->size());
    installHelpKeys(dialog, HELP_CONTEXTPOPUP);
    centreByFrame(dialog, true);
    refuseMinimizing(dialog);
}

namespace {

// A radio group is entered by Tab at the button that holds the tab stop. Qt hands the
// stop to the button that last took the focus, so a radio checked by code (the revert at
// every close) left it on its unchecked neighbour.
void giveTabStopToChecked(QRadioButton *checked)
{
    const QWidget *group = checked->parentWidget();
    if (!group || !checked->autoExclusive())
        return;
    for (QRadioButton *radio : group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly)) {
        if (!radio->autoExclusive())
            continue;
        const Qt::FocusPolicy policy = radio->focusPolicy();
        radio->setFocusPolicy(radio == checked ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                               : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

} // namespace

void keepTabStopsOnCheckedRadios(QWidget *dialog)
{
    for (QRadioButton *radio : dialog->findChildren<QRadioButton *>()) {
        QObject::connect(radio, &QAbstractButton::toggled, radio, [radio](bool checked) {
            if (checked)
                giveTabStopToChecked(radio);
        });
        if (radio->isChecked())
            giveTabStopToChecked(radio);
    }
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
