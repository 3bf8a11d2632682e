// Qt's own floor for start-up: a bare Qt window showing Japanese text in the given face
// (the face the program's windows use), on whatever fonts fontconfig lists. Start-up of
// the program is measured against this (bench/run.sh, with orbelain_startwatch).
//   orbelain_qtfloor FAMILY
#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QFont font;
    font.setFamilies({QString::fromLocal8Bit(argv[1])});
    font.setPixelSize(12);
    QLabel window(QStringLiteral("見本帳は作成されていません"));
    window.setFont(font);
    window.setWindowTitle(QStringLiteral("OrbelainFloor"));
    window.resize(463, 229);
    window.show();
    return app.exec();
}
