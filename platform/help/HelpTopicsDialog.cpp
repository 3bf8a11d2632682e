#include "platform/help/HelpTopicsDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/help/HelpFile.h"
#include "platform/help/HelpSearchText.h"

namespace {

// The dialog opens at this size: the contents tree and a list of found topics fit without
// scrolling sideways.
constexpr QSize initialSize(420, 460);

} // namespace

HelpTopicsDialog::HelpTopicsDialog(QHelpEngine &engine, const HelpFile &file, QWidget *parent)
    : QDialog(parent), m_engine(engine), m_file(file), m_pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("HelpTopicsDialog"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("ヘルプ トピック"));

    m_pages->addTab(createContentsPage(), QStringLiteral("目次"));
    m_pages->addTab(createKeywordPage(), QStringLiteral("キーワード"));
    m_pages->addTab(createSearchPage(), QStringLiteral("検索"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setText(QStringLiteral("閉じる"));
    // Enter belongs to the page: it opens the chosen topic or starts the search, and must
    // not press a button of the dialog as well.
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    resize(initialSize);
}

QWidget *HelpTopicsDialog::createContentsPage()
{
    auto *page = new QWidget;
    m_contents = m_engine.contentWidget();
    connect(m_contents, &QHelpContentWidget::linkActivated, this, &HelpTopicsDialog::topicChosen);
    // The contents hang under one book: open it, so that the chapters show at once.
    QHelpContentModel *model = m_engine.contentModel();
    connect(model, &QHelpContentModel::contentsCreated, m_contents,
            [this] { m_contents->expandToDepth(0); });
    if (!model->isCreatingContents())
        m_contents->expandToDepth(0);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("トピックをダブルクリックしてください。")));
    layout->addWidget(m_contents);
    return page;
}

QWidget *HelpTopicsDialog::createKeywordPage()
{
    auto *page = new QWidget;
    m_keywordEdit = new QLineEdit;
    m_keywords = m_engine.indexWidget();
    auto *label = new QLabel(QStringLiteral("探したい言葉の最初の数文字を入力してください(&W):"));
    label->setBuddy(m_keywordEdit);
    connect(m_keywordEdit, &QLineEdit::textChanged, m_keywords,
            [this](const QString &text) { m_keywords->filterIndices(text); });
    connect(m_keywordEdit, &QLineEdit::returnPressed, m_keywords,
            &QHelpIndexWidget::activateCurrentItem);
    connect(m_keywords, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink &document, const QString &) { emit topicChosen(document.url); });
    connect(m_keywords, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink> &documents, const QString &) {
                if (!documents.isEmpty())
                    emit topicChosen(documents.first().url);
            });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(m_keywordEdit);
    layout->addWidget(m_keywords);
    return page;
}

QWidget *HelpTopicsDialog::createSearchPage()
{
    auto *page = new QWidget;
    m_searchEdit = new QLineEdit;
    m_searchButton = new QPushButton(QStringLiteral("検索開始(&S)"));
    m_searchButton->setAutoDefault(false);
    m_results = new QListWidget;
    auto *label = new QLabel(QStringLiteral("検索する言葉を入力してください(&W):"));
    label->setBuddy(m_searchEdit);
    connect(m_searchEdit, &QLineEdit::returnPressed, this, &HelpTopicsDialog::search);
    connect(m_searchButton, &QPushButton::clicked, this, &HelpTopicsDialog::search);
    connect(m_results, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const QUrl url = item->data(Qt::UserRole).toUrl();
        if (url.isValid())
            emit topicChosen(url);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(m_searchEdit);
    row->addWidget(m_searchButton);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addLayout(row);
    m_status = new QLabel(QStringLiteral("見つかったトピック:"));
    layout->addWidget(m_status);
    layout->addWidget(m_results);
    return page;
}

// The index is in the help file and answers in milliseconds: the search runs here, with
// no thread of its own.
void HelpTopicsDialog::search()
{
    m_results->clear();
    if (HelpSearchText::query(m_searchEdit->text()).isEmpty()) {
        m_status->setText(QStringLiteral("見つかったトピック:"));
        emit searchFinished();
        return;
    }
    for (const HelpFile::SearchHit &hit : m_file.search(m_searchEdit->text())) {
        auto *item = new QListWidgetItem(hit.title, m_results);
        item->setData(Qt::UserRole, hit.url);
        item->setToolTip(hit.snippet);
    }
    if (m_results->count() > 0) {
        m_results->setCurrentRow(0);
        m_status->setText(QStringLiteral("見つかったトピック: %1 件").arg(m_results->count()));
    } else {
        m_status->setText(QStringLiteral("見つかりませんでした。"));
    }
    emit searchFinished();
}
