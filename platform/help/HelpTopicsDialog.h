#pragma once

#include <QDialog>
#include <QUrl>

class HelpFile;
class QHelpContentWidget;
class QHelpEngine;
class QHelpIndexWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

// The help topics dialog: the contents, the keyword index and the full-text search of the
// help file. A chosen topic opens in the help window.
class HelpTopicsDialog : public QDialog
{
    Q_OBJECT
public:
    HelpTopicsDialog(QHelpEngine &engine, const HelpFile &file, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    QHelpContentWidget *contents() const { return m_contents; }
    QLineEdit *keywordEdit() const { return m_keywordEdit; }
    QHelpIndexWidget *keywords() const { return m_keywords; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QPushButton *searchButton() const { return m_searchButton; }
    QListWidget *searchResults() const { return m_results; }

signals:
    void topicChosen(const QUrl &url);
    // The last search has finished; its results are in searchResults().
    void searchFinished();

private:
    QWidget *createContentsPage();
    QWidget *createKeywordPage();
    QWidget *createSearchPage();
    void search();

    QHelpEngine &m_engine;
    const HelpFile &m_file;
    QTabWidget *m_pages;
    QHelpContentWidget *m_contents = nullptr;
    QLineEdit *m_keywordEdit = nullptr;
    QHelpIndexWidget *m_keywords = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_searchButton = nullptr;
    QListWidget *m_results = nullptr;
    QLabel *m_status = nullptr;
};
