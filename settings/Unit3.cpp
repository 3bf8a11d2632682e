#include "settings/Unit3.h"

#include <QApplication>
#include <QTimer>

#include "platform/core/Handler.h"
#include "settings/ByteLimitValidator.h"
#include "settings/OptionDialog.h"
#include "styles/CompactTabStyle.h"
#include "styles/TextFit.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setUpOptionDialog(this);
    keepTabStopsOnCheckedRadios(this);
    keepTextsWhole(this);
    CompactTabStyle::install(PageControl1);
    for (QLineEdit *edit : {Edit1, Edit2, Edit3})
        edit->setValidator(new ByteLimitValidator(customTextBytes, edit));
    // Japanese text is typed only into the SHIFTJIS sample.
    Edit1->setInputMethodAllowed(false);
    Edit2->setInputMethodAllowed(false);
    Edit3->setInputMethodAllowed(true);
    paintAsPageText(Edit4);
    paintAsPageText(Edit5);
    paintAsPageText(Edit6);

    connectHandler(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connectHandler(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connectRadioHandler(RadioButton1, this, &TForm3::RadioButton1Click);
    connectRadioHandler(RadioButton2, this, &TForm3::RadioButton2Click);
    connectRadioHandler(RadioButton3, this, &TForm3::RadioButton3Click);
    connectRadioHandler(RadioButton4, this, &TForm3::RadioButton4Click);
    connectRadioHandler(RadioButton5, this, &TForm3::RadioButton5Click);
    connectRadioHandler(RadioButton6, this, &TForm3::RadioButton6Click);

    // Cancel is first in the tab order: the first opening starts there, as every later
    // one does after FormClose.
    Button2->setFocus();
    FormCreate();
}

void TForm3::FormCreate()
{
    RadioCount = 0;
    EditCount = 0;
    for (int c = 0; c < sampleClassCount; ++c) {
        const SampleControls sample = sampleControls(c);
        RadioSlots[RadioCount++] = sample.standard;
        RadioSlots[RadioCount++] = sample.custom;
        EditSlots[EditCount++] = sample.customText;
    }
    CommitControls();
}

void TForm3::Button1Click()
{
    commitAndClose();
}

void TForm3::Button2Click()
{
    closeWithoutCommitting();
}

void TForm3::commitAndClose()
{
    // A blank custom text falls back to the standard one; the blanks stay in the edit.
    for (int c = 0; c < sampleClassCount; ++c) {
        const SampleControls sample = sampleControls(c);
        if (sample.custom->isChecked() && isBlankText(sample.customText->text()))
            sample.standard->setChecked(true); // unchecks the custom radio
    }
    CommitControls();
    accept();
}

void TForm3::closeWithoutCommitting()
{
    reject();
}

TForm3::SampleControls TForm3::sampleControls(int charsetClass) const
{
    Q_ASSERT(charsetClass >= 0 && charsetClass < sampleClassCount);
    const SampleControls samples[sampleClassCount] = {{RadioButton1, RadioButton2, Edit4, Edit1},
                                                      {RadioButton3, RadioButton4, Edit5, Edit2},
                                                      {RadioButton5, RadioButton6, Edit6, Edit3}};
    return samples[charsetClass];
}

void TForm3::FormClose()
{
    RevertControls();
    PageControl1->setCurrentWidget(TabSheet1);
    Button2->setFocus();
}

void TForm3::chooseStandard(QLineEdit *custom, QLineEdit *standard)
{
    standard->setEnabled(true);
    custom->setEnabled(false);
}

void TForm3::chooseCustom(QLineEdit *custom, QLineEdit *standard, QWidget *page)
{
    custom->setEnabled(true);
    standard->setEnabled(false);
    // Only a choice made on the showing page moves the caret, so typing replaces the text.
    if (PageControl1->currentWidget() == page) {
        custom->setFocus();
        custom->selectAll();
        // An arrow key checks the radio by a click and then gives the radio the focus:
        // take it back, unless it has gone elsewhere meanwhile.
        QTimer::singleShot(0, custom, [this, custom, page] {
            QWidget *focus = QApplication::focusWidget();
            if (custom->isEnabled() && PageControl1->currentWidget() == page &&
                qobject_cast<QRadioButton *>(focus) && focus->parentWidget() == page) {
                custom->setFocus();
                custom->selectAll();
            }
        });
    }
}

void TForm3::RadioButton1Click()
{
    chooseStandard(Edit1, Edit4);
}

void TForm3::RadioButton2Click()
{
    chooseCustom(Edit1, Edit4, TabSheet1);
}

void TForm3::RadioButton3Click()
{
    chooseStandard(Edit2, Edit5);
}

void TForm3::RadioButton4Click()
{
    chooseCustom(Edit2, Edit5, TabSheet2);
}

void TForm3::RadioButton5Click()
{
    chooseStandard(Edit3, Edit6);
}

void TForm3::RadioButton6Click()
{
    chooseCustom(Edit3, Edit6, TabSheet3);
}

void TForm3::CommitControls()
{
    saveRadioStates(RadioSlots, RadioCount, SavedRadio);
    for (std::int32_t i = 0; i < EditCount; ++i)
        SavedText[i] = EditSlots[i]->text();
}

void TForm3::RevertControls()
{
    restoreRadioStates(RadioSlots, RadioCount, SavedRadio);
    for (std::int32_t i = 0; i < EditCount; ++i)
        EditSlots[i]->setText(SavedText[i]);
}

void TForm3::done(int result)
{
    runGuarded([this] { FormClose(); });
    QDialog::done(result);
}
