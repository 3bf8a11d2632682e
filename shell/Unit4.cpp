#include "shell/Unit4.h"

#include <QPalette>

#include "OrbelainVersion.h"
#include "platform/core/Application.h"
#include "platform/core/Handler.h"
#include "resources/WindowIcon.h"
#include "settings/TextFit.h"

TForm4 *Form4 = nullptr;

TForm4::TForm4(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setWindowIcon(orbelainWindowIcon());
    // The memo takes the panel's colour, so it reads as text on the panel.
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, Panel1->palette().color(QPalette::Window));
    memoPalette.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(memoPalette);
    Memo1->setPlainText(
        QStringLiteral("Orbelain v1.02 (Formality release 4)\n%1\n%2")
            .arg(QStringLiteral(ORBELAIN_COPYRIGHT), QStringLiteral(ORBELAIN_HOMEPAGE)));
    keepTextsWhole(this);
    connectHandler(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    FormCreate();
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
