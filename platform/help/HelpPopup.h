#pragma once

#include <QFrame>
#include <QUrl>

class HelpBrowser;
class HelpFile;

// A topic shown small, beside the pointer; the next click or key closes it.
class HelpPopup : public QFrame
{
    Q_OBJECT
public:
    explicit HelpPopup(const HelpFile &file, QWidget *parent = nullptr);

    void showTopic(const QUrl &url, const QPoint &pointer);
    QUrl topic() const;
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    HelpBrowser *m_browser;
};
