#include "shell/Unit4.h"

#include <QEvent>
#include <QPalette>

#include "OrbelainVersion.h"
#include "platform/core/Application.h"
#include "platform/core/Handler.h"
#include "platform/core/ModalWindow.h"
#include "resources/WindowIcon.h"
#include "settings/TextFit.h"
#include "settings/WindowPlacement.h"

TForm4 *Form4 = nullptr;

TForm4::TForm4(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setWindowIcon(orbelainWindowIcon());
    Image1->setPixmap(orbelainImage());
    paintMemoAsPanelText();
    Memo1->setPlainText(
        QStringLiteral("Orbelain v1.02 (Formality release 4)\n%1\n%2")
            .arg(QStringLiteral(ORBELAIN_COPYRIGHT), QStringLiteral(ORBELAIN_HOMEPAGE)));
    keepTextsWhole(this);
    centreByFrame(this, true);
    refuseMinimizing(this);
    connectHandler(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    FormCreate();
}

void TForm4::paintMemoAsPanelText()
{
    // The memo takes the panel's colours, so it reads as text on the panel, in a light
    // theme black on grey and in a dark one light on dark.
    QPalette memoPalette = Memo1->palette();
    const QPalette panel = Panel1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        memoPalette.setColor(group, QPalette::Base, panel.color(group, QPalette::Window));
        memoPalette.setColor(group, QPalette::Text, panel.color(group, QPalette::WindowText));
    }
    Memo1->setPalette(memoPalette);
    m_memoPainted = true;
}

void TForm4::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Not before the constructor has painted it first: the layout's controls exist only
    // from then on.
    if (event->type() == QEvent::PaletteChange && m_memoPainted)
        paintMemoAsPanelText();
}

void TForm4::FormCreate()
{
    setWindowTitle(Application()->title() + QStringLiteral("について"));
}

void TForm4::Button1Click()
{
    accept();
}

void TForm4::FormClose()
{
    Button1->setFocus();
}

void TForm4::done(int result)
{
    runGuarded([this] { FormClose(); });
    QDialog::done(result);
}
