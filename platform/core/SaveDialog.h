#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

// The save dialog: a title, its filter entries, a default extension added to a name typed
// without one, an overwrite prompt, and the confirmed name and entry kept for the next run.
// The first entry adds the default extension; another entry adds the extension of its
// own pattern ("*.PDF" adds "pdf"). Always Qt's own
// dialog: native and portal dialogs may ask about overwriting before the extension is
// added, so typing "book" could replace book.rtf unasked.
class TSaveDialog : public QObject
{
    Q_OBJECT
public:
    explicit TSaveDialog(QObject *parent = nullptr);

    void setTitle(const QString &title) { m_title = title; }
    // "description|pattern|description|pattern…", as the layout stores it.
    void setFilter(const QString &filter) { m_filter = filter; }
    // The entry chosen, from 1; the first at start, afterwards the one last confirmed.
    int filterIndex() const { return m_filterIndex; }
    void setFilterIndex(int index) { m_filterIndex = index; }
    void setDefaultExt(const QString &extension) { m_defaultExt = extension; }
    void setFileName(const QString &name) { m_fileName = name; }
    const QString &fileName() const { return m_fileName; }
    void setHelpContext(int context) { m_helpContext = context; }
    // Gives the dialog its help keys once its "HelpContext" property is set; the help
    // viewer lives above this layer, so whoever owns the dialog supplies them.
    using HelpKeysInstaller = std::function<void(QWidget *dialog)>;
    void setHelpKeysInstaller(HelpKeysInstaller install) { m_installHelpKeys = std::move(install); }

    // Runs the dialog modally; true when the user confirmed a name.
    bool execute(QWidget *parent);

    // Tests drive the real dialog: the hook is called with it once it is showing.
    using DialogHook = std::function<void(QFileDialog *dialog)>;
    void setDialogHook(DialogHook hook) { m_hook = std::move(hook); }

private:
    QString m_title;
    QString m_filter;
    QString m_defaultExt;
    QString m_fileName;
    int m_filterIndex = 1;
    int m_helpContext = 0;
    HelpKeysInstaller m_installHelpKeys;
    DialogHook m_hook;
};
