#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

#include "settings/CommittedSlots.h"
#include "ui_Unit3.h"

// The sample text dialog: the standard or a custom sample text for each charset class.
// The run reads its controls; OK commits them and every close puts the committed values
// back.
class TForm3 : public QDialog, public Ui::TForm3
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    // The layout's handlers. OK, Cancel and the radios call what they do by name.
    void FormCreate();
    void Button1Click(); // OK: commitAndClose()
    void Button2Click(); // Cancel: closeWithoutCommitting()
    void FormClose();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void RadioButton5Click();
    void RadioButton6Click();

    void CommitControls();
    void RevertControls();

    // The sample text of one charset class; the pages run in the order of the class
    // numbers (symbol, ANSI, SHIFTJIS).
    struct SampleControls
    {
        QRadioButton *standard;
        QRadioButton *custom;
        QLineEdit *standardText;
        QLineEdit *customText;
    };
    static constexpr int sampleClassCount = 3;
    SampleControls sampleControls(int charsetClass) const;

    // Custom edits take at most this many CP932 bytes.
    static constexpr int customTextBytes = 64;

    // The committed settings: the radios and the custom edits of the classes in turn.
    QRadioButton *RadioSlots[slotCapacity] = {};
    QLineEdit *EditSlots[slotCapacity] = {};
    std::int32_t RadioCount = 0;
    std::int32_t EditCount = 0;
    bool SavedRadio[slotCapacity] = {};
    QString SavedText[slotCapacity];

protected:
    // Accept, reject, Esc and the close box all end here.
    void done(int result) override;

private:
    // OK: a custom choice whose text is blank falls back to the standard text (the blanks
    // stay in the edit), then the controls are committed and the dialog closes.
    void commitAndClose();
    void closeWithoutCommitting();
    void chooseCustom(QLineEdit *custom, QLineEdit *standard, QWidget *page);
    void chooseStandard(QLineEdit *custom, QLineEdit *standard);
};

extern TForm3 *Form3;
